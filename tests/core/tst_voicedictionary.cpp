// The voice's exception dictionary: the grammar of its lines, where an
// exception matches, the file the Russian voices read and re-read, and how
// marked words reach espeak-ng's input.

#include "support/TestFiles.h"
#include "dictionary/DictionaryFile.h"
#include "speech/ExceptionTable.h"
#include "speech/EspeakMarkup.h"
#include "speech/ExceptionFile.h"
#include "speech/VoiceMarks.h"
#include "text/Cp1251.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using dictionary::ExceptionTable;

namespace {

// In the expected strings this mark stands right after the stressed vowel, as in за + kStress +
// мок.
const QString kStress = QString(QChar(voicemarks::kStress));
// Wraps codes in the pair of marks that apply puts round a pronunciation given in square brackets,
// and that toEspeakInput turns into [[ and ]].
QString phonemes(const QString &codes)
{
    return QChar(voicemarks::kPhonemesOpen) + codes + QChar(voicemarks::kPhonemesClose);
}

VoiceToken voice(const QString &language)
{
    VoiceToken t;
    t.id = language;
    t.attributes.insert(QStringLiteral("Language"), language);
    return t;
}

// What espeak-ng says for a few words, one token per phoneme.
QStringList lookup(const QString &word)
{
    // A quote in front of a token marks the stressed vowel: замок is listed with its stress on the
    // o, so a test that marks the а makes the stress move.
    static const QHash<QString, QStringList> known{
        {u"замок"_qs, {u"z"_qs, u"a"_qs, u"m"_qs, u"'o"_qs, u"k"_qs}},
        {u"берег"_qs, {u"b"_qs, u";"_qs, u"i"_qs, u"r"_qs, u";"_qs, u"'e"_qs, u"k"_qs}},
        {u"мама"_qs, {u"m"_qs, u"'A"_qs, u"m"_qs, u"a#"_qs}},
        {u"время"_qs, {u"v"_qs, u"@-"_qs, u"r"_qs, u";"_qs, u"'e"_qs, u"m;"_qs, u"V"_qs}},
    };
    // A shout: "а-а-а..." as the engine says it, one "a" a letter.
    const QString lower = word.toLower();
    // A word of nothing but а and hyphens has as many of the two as it has characters. A stress
    // mark left in the word would break that sum, so the shout is recognised only once the mark is
    // taken off.
    if (!lower.isEmpty() && lower.count(u'а') + lower.count(u'-') == lower.size())
        return QStringList(lower.count(u'а'), u"a"_qs);
    // A word not in the table gives an empty list; the rows with книга rely on this for a word the
    // engine cannot help with.
    return known.value(word.toLower());
}

// The longest run of phoneme codes without a space in espeak-ng's input.
qsizetype longestPhonemeWord(const QString &input)
{
    // Spaces split a [[...]] block into words, so "[[aa aaa]]" gives 3. Text outside the brackets
    // does not count, and input without a block gives 0.
    qsizetype longest = 0;
    for (qsizetype open = input.indexOf(u"[["_qs); open >= 0; open = input.indexOf(u"[["_qs, open + 2)) {
        const qsizetype close = input.indexOf(u"]]"_qs, open);
        for (const QString &word : input.mid(open + 2, close - open - 2).split(u' '))
            longest = qMax(longest, word.size());
    }
    return longest;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus _data, so the two
// names and the column names must change together. The matching tests fill a table in memory;
// fileInTheVoiceDataFolder is the one that goes through the disk.
class TestVoiceDictionary : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The plus follows the а here and means that the а is stressed, which gives the string in
        // stressed.
        const QStringList zamok{u"замок :\t<за+мок> /i"_qs};
        const QString stressed = u"за"_qs + kStress + u"мок"_qs;
        QTest::newRow("letters, stress") << zamok << u"Старый замок стоял на горе"_qs
                                         << u"Старый "_qs + stressed + u" стоял на горе"_qs;
        QTest::newRow("only whole words") << zamok << u"Замки, замокнуть, подзамок, замок-дворец"_qs
                                          << u"Замки, замокнуть, подзамок, замок-дворец"_qs;
        QTest::newRow("/i ignores case") << zamok << u"Замок. ЗАМОК!"_qs
                                         << stressed + u". "_qs + stressed + u"!"_qs;
        QTest::newRow("case must match") << QStringList{u"Замок :\t<за+мок>"_qs} << u"замок Замок"_qs
                                         << u"замок "_qs + stressed;
        // The pronunciation holds ## and then a plain space, and both come out, hence two spaces
        // in the result. The run of space, tab and space in the text still counts as one gap
        // between the words.
        QTest::newRow("two words, any spacing") << QStringList{u"на горе :\t<на## г+оре> /i"_qs}
                                                << u"Горе; стоял на \t горе."_qs
                                                << u"Горе; стоял на  го"_qs + kStress + u"ре."_qs;
        // The lines are added with one, three and two words. From the left, the text gives up
        // three words (х), then two (у), then the single one left over (нна).
        QTest::newRow("longest wins, in any order")
            << QStringList{u"на :\t<нна>"_qs, u"на горе стоял :\t<х>"_qs, u"на горе :\t<у>"_qs}
            << u"на горе стоял на горе на"_qs << u"х у нна"_qs;
        // A vowel after the plus is preferred: ко+ала stresses the а, not the о. Without one the
        // vowel before it is taken, as in за+мок, and between two consonants the plus stays an
        // ordinary character.
        QTest::newRow("+ before its vowel, or after it")
            << QStringList{u"замок :\t<з+амок>"_qs, u"замком :\t<замк+ом>"_qs, u"коала :\t<ко+ала>"_qs,
                           u"сс :\t<с+с>"_qs}
            << u"замок замком коала сс"_qs
            << stressed + u" замко"_qs + kStress + u"м коа"_qs + kStress + u"ла с+с"_qs;
        QTest::newRow("the earlier of equals") << QStringList{u"дом :\t<раз>"_qs, u"дом :\t<два>"_qs}
                                               << u"дом"_qs << u"раз"_qs;
        // The note in round brackets before the colon is not part of the word to match, and spaces
        // do as well as a tab after the colon.
        QTest::newRow("phoneme codes, ## a space") << QStringList{u"замок (сущ) :  [z'AmVk##a] /i"_qs}
                                                   << u"Замок!"_qs << phonemes(u"z'AmVk a"_qs) + u"!"_qs;
        QTest::newRow("a marked word is no exception") << zamok << stressed << stressed;
        QTest::newRow("not inside a hyphenated word") << QStringList{u"то :\t<ТО>"_qs}
                                                      << u"кто-то то"_qs << u"кто-то ТО"_qs;
        // The good line comes last. As the earlier of equals wins, a bad line wrongly accepted for
        // замок would be spoken in its place.
        QTest::newRow("damaged lines skipped")
            << QStringList{u"// замок :\t<комментарий>"_qs, u"замок <нет двоеточия>"_qs, u"замок :\tзамок"_qs,
                           u"замок :\t<не закрыто"_qs, u"за,мок :\t<знак>"_qs, u"а б в г д е :\t<шесть>"_qs,
                           u"замок :\t<> /i"_qs, u" :\t<пусто> /i"_qs, u"замок :\t<за+мок> /i"_qs}
            << u"замок"_qs << stressed;
    }

    void matching()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        ExceptionTable table;
        // The result of addLine is not checked, since some rows contain lines that must be
        // refused.
        for (const QString &line : lines)
            table.addLine(line);
        QCOMPARE(table.apply(text), spoken);
    }

    void textWithoutExceptionsIsTheSameString()
    {
        ExceptionTable table;
        QVERIFY(table.addLine(u"замок :\t<за+мок> /i"_qs));
        QVERIFY(!table.addLine(u"замок :\tзамок"_qs));
        QCOMPARE(table.size(), 1);
        const QString text = u"Старый дом стоял на горе"_qs;
        // The pointers are compared, not the letters: when nothing matches, apply hands back the
        // shared buffer of its argument without making a copy.
        QCOMPARE(table.apply(text).constData(), text.constData());
    }

    void fileInTheVoiceDataFolder()
    {
        QTemporaryDir home;
        // Set before the first path is asked for, so that everything below happens in the
        // temporary folder and not in the user's own dictionary.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        QCOMPARE(ExceptionFile::standardPath(), home.path() + u"/vilmeru/exc_rus.txt"_qs);
        QVERIFY(QDir().mkpath(ExceptionFile::dataFolder()));
        // One object serves all the steps, because what it remembers between calls to pronounce is
        // the thing under test. The steps depend on their order.
        ExceptionFile file;
        const VoiceToken ru = voice(u"ru"_qs);
        const QString text = u"Старый замок"_qs;

        // Missing: an empty dictionary.
        QCOMPARE(file.pronounce(text, ru), text);

        // Saved with its header, in cp1251: heard in the next utterance, by
        // the Russian voices only.
        dictionary::writeDictionaryFile(file.path(), {cp1251::encode(u"замок :\t<з+амок> /i"), "bad line"});
        // The second line of the file has no colon and is passed over without spoiling the first.
        QCOMPARE(file.pronounce(text, ru), u"Старый за"_qs + kStress + u"мок"_qs);
        QCOMPARE(file.pronounce(text, voice(u"ru-LV"_qs)), u"Старый за"_qs + kStress + u"мок"_qs);
        QCOMPARE(file.pronounce(text, voice(u"en"_qs)), text);

        // Changed by hand in place, same size, at once: read again.
        QVERIFY(testfiles::write(file.path(), cp1251::encode(u"замок :\t<зам+ок> /i")));
        // The plus now stands before the о, so the stress is heard there, though nobody told the
        // object of the change.
        QCOMPARE(file.pronounce(text, ru), u"Старый замо"_qs + kStress + u"к"_qs);

        // Unreadable (a folder in its place): the dictionary in force stays.
        QVERIFY(QFile::remove(file.path()));
        // The path exists but cannot be read as a file. This has to follow a good read, or there
        // would be no dictionary in force to keep.
        QVERIFY(QDir().mkdir(file.path()));
        QCOMPARE(file.pronounce(text, ru), u"Старый замо"_qs + kStress + u"к"_qs);

        // Gone: an empty dictionary again.
        QVERIFY(QDir().rmdir(file.path()));
        // A missing file empties the dictionary, where an unreadable one leaves it alone.
        QCOMPARE(file.pronounce(text, ru), text);
    }

    void stressMoves_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("phonemes");
        // The table gives z a m 'o k. The stress goes to the first vowel, which turns a into 'A,
        // and the o that lost it is reduced to V.
        QTest::newRow("to the first syllable, o reduced") << u"за́мок"_qs << u"z'AmVk"_qs;
        QTest::newRow("where it already is") << u"замо́к"_qs << u"zam'ok"_qs;
        // From b ; i r ; 'e k the first vowel becomes 'e and the second, now unstressed, i. The
        // lookup lowers the case, so the capital does no harm.
        QTest::newRow("capital, e reduced") << u"Бе́рег"_qs << u"b;'er;ik"_qs;
        QTest::newRow("final a reduced") << u"мама́"_qs << u"mVm'A"_qs;
        // The token @- answers to no letter of the word. Counted as a vowel, it would take the
        // stress meant for the е.
        QTest::newRow("inserted vowel ignored") << u"вре́мя"_qs << u"v@-r;'em;V"_qs;
        QTest::newRow("unknown to the engine") << u"кни́га"_qs << QString();
        // The mark follows the м, so there is no vowel to stress and the answer is empty, as for
        // an unknown word.
        QTest::newRow("mark after a consonant") << u"зам́ок"_qs << QString();
    }

    void stressMoves()
    {
        QFETCH(QString, word);
        QFETCH(QString, phonemes);
        // The engine is passed in as a function, so the expected codes rest on the table in lookup
        // and not on an installed espeak-ng.
        QCOMPARE(espeakmarkup::stressedPhonemes(word, lookup), phonemes);
    }

    void espeakInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("input");
        QTest::newRow("marked word") << u"Старый за́мок, да."_qs << u"Старый [[z'AmVk]], да."_qs;
        QTest::newRow("dictionary codes") << u"Вот "_qs + phonemes(u"z'amok"_qs) + u"!"_qs
                                          << u"Вот [[z'amok]]!"_qs;
        QTest::newRow("unknown marked word read without its mark") << u"кни́га"_qs << u"книга"_qs;
        // Double square brackets open phoneme codes in espeak-ng's input. The text's own pair is
        // parted by a space, so that only the block made from the marked word is read as codes.
        QTest::newRow("text's own brackets stay text") << u"[[за́мок]]"_qs << u"[ [[[z'AmVk]]]]"_qs;
    }

    void espeakInput()
    {
        QFETCH(QString, text);
        QFETCH(QString, input);
        QVERIFY(espeakmarkup::hasMarks(text));
        QCOMPARE(espeakmarkup::toEspeakInput(text, lookup), input);
    }

    // espeak-ng overruns its buffer on a longer phoneme word, so long marked
    // words and codes reach it in words it takes, and nothing is lost.
    void longPhonemeWordsAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("codes");
        // One stressed letter and 899 more make 900 vowels. With the stress sign that is 901
        // codes; the hyphens leave none.
        QString shout = u"А"_qs + kStress;
        for (int i = 1; i < 900; ++i)
            shout += u"-а"_qs;
        QTest::newRow("stressed shout of 900 letters") << shout << 901;
        QTest::newRow("codes of 353 vowels") << phonemes(QString(353, u'a')) << 353;
        QTest::newRow("codes of 2000 vowels") << phonemes(QString(2000, u'a')) << 2000;
    }

    void longPhonemeWordsAreCut()
    {
        QFETCH(QString, text);
        QFETCH(int, codes);
        const QString input = espeakmarkup::toEspeakInput(text, lookup);
        QVERIFY2(input.startsWith(u"[["_qs), qPrintable(input.left(40)));
        QVERIFY(longestPhonemeWord(input) <= espeakmarkup::kMaxPhonemeWord);
        // Cutting may add spaces and brackets but no codes. With those taken away, the length must
        // equal the number of codes put in, so a lost or doubled one shows.
        QCOMPARE(input.size() - input.count(u' ') - input.count(u'[') - input.count(u']'), codes);
    }

    // An entry too long for the voice is said as plain text, and the editor
    // can tell.
    void overlongEntriesArePlainText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("tooLong");
        // Codes that are too long fall back to the word itself, крик. Stressed letters in the next
        // row keep their 900 letters and lose only the stress.
        QTest::newRow("codes of 353 vowels") << u"крик :\t["_qs + QString(353, u'a') + u"]"_qs << u"крик"_qs << true;
        QTest::newRow("stressed letters of 900") << u"крик :\t<+"_qs + QString(900, u'а') + u">"_qs
                                                 << QString(900, u'а') << true;
        QTest::newRow("letters of 1 MB") << u"крик :\t<"_qs + QString(1 << 20, u'а') + u"> /i"_qs << u"крик"_qs << true;
        QTest::newRow("long letters without stress") << u"крик :\t<"_qs + QString(900, u'а') + u">"_qs
                                                     << QString(900, u'а') << false;
        // The limit is on a word, not on the whole entry: 300 codes pass as two words of 150,
        // while 353 in one word do not.
        QTest::newRow("codes in short words") << u"крик :\t["_qs + QString(150, u'a') + u"##"_qs + QString(150, u'a') + u"]"_qs
                                              << phonemes(QString(150, u'a') + u" "_qs + QString(150, u'a')) << false;
        QTest::newRow("an ordinary stressed entry") << u"замок :\t<за+мок>"_qs << u"за"_qs + kStress + u"мок"_qs << false;
    }

    void overlongEntriesArePlainText()
    {
        QFETCH(QString, line);
        QFETCH(QString, spoken);
        QFETCH(bool, tooLong);
        QCOMPARE(dictionary::pronunciationTooLong(line), tooLong);
        // No row expects an empty string, so a line without a pronunciation fails here too.
        QCOMPARE(dictionary::spokenPronunciation(line).value_or(QString()), spoken);
        ExceptionTable table;
        // An overlong entry is still accepted. The table must then say the same as
        // spokenPronunciation does for the bare line.
        QVERIFY(table.addLine(line));
        const QString word = line.section(u' ', 0, 0);
        QCOMPARE(table.apply(u"Громкий "_qs + word + u"!"_qs), u"Громкий "_qs + spoken + u"!"_qs);
    }
};

// A core application without a GUI is enough, so the test needs no display.
QTEST_GUILESS_MAIN(TestVoiceDictionary)
#include "tst_voicedictionary.moc"
