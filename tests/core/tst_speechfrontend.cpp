// The speech front end: what the voice is given for a printed sentence, and
// where a full stop does not end one.

#include "reader/SentenceCursor.h"
#include "speech/LatinPassages.h"
#include "speech/SpeechFrontEnd.h"
#include "speech/VoiceMarks.h"
#include "speech/YoWords.h"

#include <QTemporaryDir>
#include <QTest>

// Checks how printed Russian text is prepared for the voice, by comparing whole strings. Each
// data-driven test is a pair: the _data function fills a table and the function of the same name
// runs once per row. One pair covers spoken words and another passages in Latin letters; a third
// walks text sentence by sentence, since abbreviations matter there as well. The spoken rows share
// m_yo, which initTestCase must load before any of them runs. The installed ё list is tested
// apart, because a build may lack it.
class TestSpeechFrontEnd : public QObject
{
    Q_OBJECT

    YoWords m_yo;

private slots:
    // Qt Test calls this once, before the other slots, and runs none of them if a check here
    // fails.
    void initTestCase()
    {
        // A few lines in the list's own form; the real list is tested below.
        QTemporaryDir dir;
        // The directory and this file are deleted when the function returns, so m_yo must not need
        // the file again when the rows are run.
        QFile f(dir.filePath(u"safe.txt"_qs));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Brackets hold the endings a stem may take, an empty one included: шёлк(|а|ом) stands for
        // шёлк, шёлка and шёлком. «все» is left out on purpose, as a row below expects it
        // unchanged.
        f.write("ещё\nеё\nшёл\nвперёд\nшёлк(|а|ом)\nАлёш(|а|е)\n");
        // Closing flushes the buffered bytes; load() opens the file by name and could otherwise
        // find it empty.
        f.close();
        QVERIFY(m_yo.load(f.fileName()));
    }

    // Each row is a printed text and exactly what should be said for it. Rows whose two texts are
    // equal matter as much as the others: they guard against rewriting something that merely looks
    // like a number or a numeral.
    void spoken_data()
    {
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("said");
        const auto row = [](const char *name, const char *printed, const char *said) {
            QTest::newRow(name) << QString::fromUtf8(printed) << QString::fromUtf8(said);
        };
        // Roman numerals after the words that take them, in their case.
        row("chapter", "ГЛАВА IV", "ГЛАВА четвёртая");
        row("chapter, lower case", "Глава I", "Глава первая");
        row("part", "Часть XII", "Часть двенадцатая");
        // The form of the neighbouring word decides the case: «томе» is locative, so II becomes
        // «втором», where «том» would ask for «второй».
        row("volume, locative", "в томе II", "в томе втором");
        row("century, after", "в XIX веке", "в девятнадцатом веке");
        row("century, genitive", "начало XX века", "начало двадцатого века");
        // After a ruler's name the ordinal takes a capital and follows the name in gender and
        // case: Пётр Первый, Петра Первого, Екатерина Вторая.
        row("monarch", "Пётр I", "Пётр Первый");
        row("monarch, genitive", "при дворе Петра I", "при дворе Петра Первого");
        row("empress", "Екатерина II", "Екатерина Вторая");
        // Alone on its line a numeral is read as a plain count, «Четыре», not as an ordinal, and
        // the line breaks around it are kept.
        row("heading line", "\r\nIV\r\n", "\r\nЧетыре\r\n");
        row("English I stays", "I think, said he", "I think, said he");
        row("English V stays", "V for Vendetta", "V for Vendetta");
        // Letters from the Roman set are not enough: four is written IV and ten X, so IIII and VV
        // are left as printed.
        row("not a numeral", "IIII и VV", "IIII и VV");
        // Years and dates.
        row("year with its word", "в 1812 году", "в тысяча восемьсот двенадцатом году");
        // «г.» is spelled out in the case its surroundings ask for, and its full stop goes: «году»
        // after «в», «года» after a date, «год» after «по».
        row("year, abbreviated", "в 1905 г.", "в тысяча девятьсот пятом году");
        row("date", "12 марта", "двенадцатого марта");
        row("date and year", "12 марта 1905 г.", "двенадцатого марта тысяча девятьсот пятого года");
        // The two years differ in case: «с» takes the genitive, «первого», and «по» the
        // accusative, «пятый».
        row("range of years", "с 1861 по 1865 год",
            "с тысяча восемьсот шестьдесят первого по тысяча восемьсот шестьдесят пятый год");
        row("range of years, abbreviated", "с 1861 по 1865 г.",
            "с тысяча восемьсот шестьдесят первого по тысяча восемьсот шестьдесят пятый год");
        // The ending -х is printed once but holds for both decades, so 1860 also becomes a plural
        // ordinal. «в» then makes «гг.» «годах», while «после» in the next row makes it «годов».
        row("decades with гг.", "в 1860–1870-х гг.",
            "в тысяча восемьсот шестидесятых–тысяча восемьсот семидесятых годах");
        // A plain hyphen between the decades comes out as a dash with spaces around it; a dash
        // already in the text keeps its own spacing, as the rows on either side show.
        row("decades joined, genitive", "после 1860-1870-х гг.",
            "после тысяча восемьсот шестидесятых – тысяча восемьсот семидесятых годов");
        row("years with their noun", "в 1812 — 1814 годах",
            "в тысяча восемьсот двенадцатом — тысяча восемьсот четырнадцатом годах");
        row("decade, genitive", "после 1990-х", "после тысяча девятьсот девяностых");
        row("centuries", "XVIII–XIX вв.", "восемнадцатый–девятнадцатый века");
        // With «в» in front, both ordinals and «вв.» turn locative; the row above has no
        // preposition and stays nominative.
        row("centuries, locative", "в XVIII–XIX вв. жили", "в восемнадцатом–девятнадцатом веках жили");
        row("century abbreviated", "в XIX в.", "в девятнадцатом веке");
        // No preposition here: the noun «конец» before the numeral calls for the genitive.
        row("century of a noun", "конец XIX в.", "конец девятнадцатого века");
        row("chapters", "главы III–IV", "главы третьей–четвёртой");
        // The same numerals are read out one row above, after «главы». Without such a word there
        // is nothing to take gender and case from.
        row("numerals without their word stay", "III–IV", "III–IV");
        // Four digits do not make a year by themselves: with «домов» after it 1200 is a quantity,
        // and both of its words take the genitive.
        row("thousand, genitive", "из 1200 домов", "из тысячи двухсот домов");
        // Numbers that agree.
        row("feminine one", "21 книга", "двадцать одна книга");
        // Gender comes from the noun and shows in the last word of the number: «две сестры», «одно
        // окно», and «двадцать одна» for 21 before «книга».
        row("feminine two", "2 сестры", "две сестры");
        row("neuter one", "1 окно", "одно окно");
        // Digits may remain in the result: this number needs no change of gender or case, so it is
        // passed on as printed.
        row("masculine stays", "2 дома", "2 дома");
        row("genitive after из", "из 5 домов", "из пяти домов");
        row("genitive after около", "около 40 человек", "около сорока человек");
        row("dative after к", "к 3 часам", "к трём часам");
        row("one after a preposition stays", "из 1 дома", "из 1 дома");
        // The printed ending settles the form: -й gives «пятый», -го gives «первого».
        row("ordinal ending", "5-й полк", "пятый полк");
        row("ordinal genitive", "с 1-го числа", "с первого числа");
        row("decade", "в 1990-х", "в тысяча девятьсот девяностых");
        row("one after a number", "1861 по", "1861 по");
        // The sign becomes a noun that agrees with the number: «процентов» after 5, but «процента»
        // after any decimal, as in the next row.
        row("percent", "5 %", "пять процентов");
        row("decimal percent", "5,5 %", "пять целых пять десятых процента");
        // The count of digits after the comma names the fraction: one gives tenths, two
        // hundredths, three thousandths. So 2,25 ends in «сотых», and 0,001 in the singular «одна
        // тысячная».
        row("decimal below one", "0,5", "ноль целых пять десятых");
        row("decimal, one whole", "1,5 литра", "одна целая пять десятых литра");
        row("decimal, hundredths", "2,25", "две целых двадцать пять сотых");
        row("decimal, thousandth", "0,001", "ноль целых одна тысячная");
        // A preposition changes both halves, the whole part and the fraction: «двух целых пяти
        // десятых».
        row("decimal after a preposition", "из 2,5", "из двух целых пяти десятых");
        // A second comma shows that this is a list, so 1,2 is not taken for a decimal.
        row("list of numbers stays", "1,2,3", "1,2,3");
        row("leading zero stays", "007", "007");
        // Abbreviations.
        row("that is", "т. е. так", "то есть так");
        row("and so on", "и т. д.", "и так далее");
        // The last full stop is absent because the sentence walk hands sentences over without it;
        // the «and so on at the end» row further down yields just such a text.
        row("and so on, the sentence's end", "ели и т. д", "ели и так далее");
        row("and the like", "и т. п.", "и тому подобное");
        row("and others", "и др.", "и другие");
        row("see", "см. выше", "смотри выше");
        row("millions", "3 млн", "3 миллионов");
        // ё where the word is always written with it; «все» may be either.
        row("yo", "Он шел вперед, а ее еще не было", "Он шёл вперёд, а её ещё не было");
        row("yo, capital", "Шелк", "Шёлк");
        row("yo, a name", "Алеша", "Алёша");
        row("either stays", "все", "все");
        row("plain text", "Мой дядя самых честных правил", "Мой дядя самых честных правил");
        // The dictionary's phoneme codes are left alone.
        row("codes", "\uE000z'AmVk IV 5\uE001 глава IV", "\uE000z'AmVk IV 5\uE001 глава четвёртая");
    }
    void spoken()
    {
        // m_yo holds the short list from initTestCase, so the ё rows do not depend on what the
        // build has installed.
        QFETCH(QString, printed);
        QFETCH(QString, said);
        QCOMPARE(frontend::spoken(printed, m_yo), said);
    }

    // Passages in Latin letters and their languages, as «language:passage»;
    // Roman numerals, letters inside a Russian word, addresses stay Russian.
    void latinPassages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("passages");
        const auto row = [](const char *name, const char *text, QStringList passages) {
            QTest::newRow(name) << QString::fromUtf8(text) << passages;
        };
        // A passage takes in the punctuation that follows its words, here the comma, but not the
        // space after it.
        row("French phrase", "Он сказал: c'est la vie, и ушёл.", {u"fr:c'est la vie,"_qs});
        // A Russian word splits the French in two, while the full stop after «prince» does not: a
        // passage may run over the end of a sentence.
        row("French of a salon", "— Eh bien, mon prince. Gênes et Lucques ne sont plus que des apanages, des поместья, "
                                 "de la famille Buonaparte.",
            {u"fr:Eh bien, mon prince. Gênes et Lucques ne sont plus que des apanages, des"_qs,
             u"fr:de la famille Buonaparte."_qs});
        row("a form of address", "Вошла m-lle Bourienne.", {u"fr:m-lle Bourienne."_qs});
        row("typographic apostrophe", "Это — c’est tout", {u"fr:c’est tout"_qs});
        row("elision alone", "Вот l'homme", {u"fr:l'homme"_qs});
        // Guillemets stay outside the passage, unlike commas and full stops.
        row("French word in quotes", "Он ответил: «Oui», и ушёл", {u"fr:Oui"_qs});
        // A number between Latin words belongs to the passage; one after the last of them, 1789,
        // is left to the Russian voice.
        row("a date inside", "Это было le 14 juillet 1789.", {u"fr:le 14 juillet"_qs});
        row("English, with a single I", "Она сказала: I love you.", {u"en:I love you."_qs});
        row("English by default", "Надпись: Keep calm!", {u"en:Keep calm!"_qs});
        row("a name in a Russian sentence", "Купил iPhone вчера", {u"en:iPhone"_qs});
        row("German words", "Он крикнул: Ich liebe dich!", {u"de:Ich liebe dich!"_qs});
        row("German letters", "На открытке: Schöne Grüße", {u"de:Schöne Grüße"_qs});
        row("lines apart", "Hello\nworld", {u"en:Hello"_qs, u"en:world"_qs});
        row("monarch", "Пётр I", {});
        row("century", "XIX век", {});
        row("range of numerals", "главы III–IV", {});
        row("a single letter", "пункт a", {});
        row("Latin letter inside a Russian word", "Мoсква и Zaкат", {});
        // A hyphen joins the parts into one word, and a Cyrillic part makes the whole word
        // Russian. «m-lle» above has Latin on both sides and is kept whole.
        row("joined to a Russian word", "Wi-Fi-роутер сломан", {});
        row("address", "Сайт www.example.com открыт", {});
        row("link", "См. https://example.org/page", {});
        row("e-mail", "Пишите на ivan@mail.ru сегодня", {});
        row("letters and digits", "файл MP3", {});
        row("Russian only", "Мой дядя самых честных правил", {});
        row("dictionary codes", "\uE000z'AmVk\uE001 стоит", {});
    }
    void latinPassages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, passages);
        QStringList found;
        // Positions are offsets into the text, with «to» just past the last character, hence the
        // subtraction.
        for (const latinpassages::Passage &p : latinpassages::find(text))
            found << p.language + u':' + text.sliced(p.from, p.to - p.from);
        QCOMPARE(found, passages);
    }

    // The voice's text marks only the passages whose language it has a voice
    // for, and keeps everything else as it was.
    void markedPassages()
    {
        const QString text = u"Он сказал: c'est la vie, а она: I see."_qs;
        const QString fr = u"\uE002fr\uE003"_qs;
        const QString en = u"\uE002en\uE003"_qs;
        const QString end = u"\uE004"_qs;
        QCOMPARE(latinpassages::marked(text, {u"fr"_qs}), u"Он сказал: "_qs + fr + u"c'est la vie,"_qs + end + u" а она: I see."_qs);
        // English is named first, yet the marks follow the order of the text: the order of the
        // languages carries no meaning.
        QCOMPARE(latinpassages::marked(text, {u"en"_qs, u"fr"_qs}),
                 u"Он сказал: "_qs + fr + u"c'est la vie,"_qs + end + u" а она: "_qs + en + u"I see."_qs + end);
        QCOMPARE(latinpassages::marked(text, {}), text);
        // A book's own marks never reach the voice.
        QCOMPARE(voicemarks::withoutMarkers(fr + u"да"_qs + end), u"frда"_qs);
    }

    // A full stop after an abbreviation or an initial does not end the
    // sentence: the reader hands the whole sentence over.
    void sentencesGoOnPastAbbreviations_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        // Each later sentence keeps the space in front of it, and the closing full stop is
        // dropped, whereas the question mark in «Кто там?» below is kept.
        QTest::newRow("initials") << u"А. С. Пушкин родился в Москве. Потом вырос."_qs
                                  << QStringList{u"А. С. Пушкин родился в Москве"_qs, u" Потом вырос"_qs};
        QTest::newRow("that is") << u"Он ушёл, т. е. сбежал. Да."_qs << QStringList{u"Он ушёл, т. е. сбежал"_qs, u" Да"_qs};
        // The same abbreviation can end a sentence: a capital letter follows here, while «т. е.»
        // above goes on in lower case.
        QTest::newRow("and so on at the end") << u"Ели, пили и т. д. Потом спали."_qs
                                              << QStringList{u"Ели, пили и т. д"_qs, u" Потом спали"_qs};
        QTest::newRow("year") << u"В 1905 г. была война. Да."_qs << QStringList{u"В 1905 г. была война"_qs, u" Да"_qs};
        QTest::newRow("decades") << u"В 1860–1870-х гг. было так. Да."_qs
                                 << QStringList{u"В 1860–1870-х гг. было так"_qs, u" Да"_qs};
        QTest::newRow("centuries") << u"В XVIII–XIX вв. жили. Да."_qs
                                   << QStringList{u"В XVIII–XIX вв. жили"_qs, u" Да"_qs};
        // Initials need a surname after them; with none, each letter is a sentence of its own.
        QTest::newRow("letters, no name") << u"А. Б. В."_qs << QStringList{u"А"_qs, u" Б"_qs, u" В"_qs};
        QTest::newRow("the pronoun ends") << u"Кто там? Я. Открой."_qs
                                          << QStringList{u"Кто там?"_qs, u" Я"_qs, u" Открой"_qs};
        QTest::newRow("one letter word ends") << u"Это буква Я. Дальше."_qs
                                              << QStringList{u"Это буква Я"_qs, u" Дальше"_qs};
    }
    void sentencesGoOnPastAbbreviations()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        // A local struct cannot use the function's variables, so the text is passed in by
        // reference and must outlive the walk. The first empty braces below initialise the base
        // class.
        struct Walker : sentences::PlainWalker
        {
            const QString &book;
            QStringList out;
            const QString &text() const { return book; }
            void sentence(const sentences::Step &step) { out << step.spoken; }
        } walker{{}, text, {}};
        sentences::walk(walker, 0);
        QCOMPARE(walker.out, sentences);
    }

    // The list the program is built with: ё of the corpus's common words.
    void installedList()
    {
        const YoWords &yo = YoWords::installed();
        if (yo.isEmpty())
            QSKIP("built without the eyo-kernel list (npm install)");
        QVERIFY(yo.size() > 50000);
        QCOMPARE(yo.restore(u"еще"), u"ещё"_qs);
        QCOMPARE(yo.restore(u"Вперед"), u"Вперёд"_qs);
        // A null string means that the word is to be left alone, either because both spellings
        // exist, as with «все», or because it has no ё, as with «дом».
        QVERIFY(yo.restore(u"все").isNull());
        QVERIFY(yo.restore(u"дом").isNull());
    }
};

QTEST_GUILESS_MAIN(TestSpeechFrontEnd)
#include "tst_speechfrontend.moc"
