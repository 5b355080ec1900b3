/*
 * Drives the form's dictionary editor through its widgets and checks the raw lines it keeps, the
 * files it writes and the speech that results. Each test builds its own FormFixture, queues
 * answers for the file dialogs, and reads back the dialogs shown, the messages and the engine's
 * record of spoken text. Lines go from disk into ListBox1, where a row carries cp1251 bytes beside
 * its visible text; the two edit fields add or replace rows, and Button5 writes the rows out. A
 * dialog answer has to be queued before the click that opens the dialog, and voices and dictionary
 * are set before make().
 */
#include "support/FormFixture.h"
#include "support/TestFiles.h"
#include "dictionary/DictionaryFile.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/Cp1251.h"
#include "app/StatusMessage.h"

#include <QCheckBox>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Reads the bytes stored under Qt::UserRole, not the visible text, so a byte with no cp1251
// letter, such as 0x98, can be compared exactly.
QList<QByteArray> listLines(const QListWidget *list)
{
    QList<QByteArray> out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->data(Qt::UserRole).toByteArray());
    return out;
}

// Expected lines are written as Unicode literals and encoded here, because the rows and the files
// hold one byte per Cyrillic letter.
QByteArray cp(QStringView text)
{
    return cp1251::encode(text);
}

// The tab is found through its page widget, so the check doesn't depend on the order of the tabs.
QString tabText(const TForm1 &w)
{
    return w.PageControl1->tabText(w.PageControl1->indexOf(w.TabSheet2));
}

} // namespace

// The temporary directory is shared by all the tests, while the form is new in each. A new test
// needs file names of its own, and missing.txt must never be created, since loadMergeSave relies
// on its absence.
class TestFormDictionary : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const char *name) { return m_dir.filePath(QLatin1String(name)); }

private slots:
    // Sorting and Find follow the user's locale; the tests fix it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Follows one dictionary through load, merge, cancelled merge, save and a failed load; each
    // step starts from the list the previous one left.
    void loadMergeSave()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        const QByteArray entry = cp(u"замок :\t<зам+ок> /i");
        // Five lines go in and four come out: the one starting with // is dropped, while the
        // indented comment, the blank line and the byte 0x98, which cp1251 leaves undefined, are
        // kept as they are.
        QVERIFY(testfiles::write(path("dict.txt"), "// c\r\n" + entry + "\r\n  // kept\r\n\r\nx\x98y\r\n"));
        f.dialogs->answers.enqueue(path("dict.txt"));
        w.Button6->click();
        QCOMPARE(f.dialogs->shown.last().title, u"Open text"_qs);
        QCOMPARE(f.dialogs->shown.last().filterIndex, 2);
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{entry, "  // kept", "", "x\x98y"}));
        QCOMPARE(w.ListBox1->item(0)->text(), u"замок :\t<зам+ок> /i"_qs);
        QCOMPARE(w.Label1->text(), u"Словарь подключен"_qs);
        QCOMPARE(w.Label2->text(), u"Слов 4"_qs);
        QCOMPARE(tabText(w), u"dict.txt"_qs);

        // Merge appends; a cancelled merge still refreshes the labels.
        QVERIFY(testfiles::write(path("more.txt"), "//\nb :\t<b> /i"));
        // The four lines become five: the // line of more.txt is dropped, and its last line counts
        // although no line break ends it.
        f.dialogs->answers.enqueue(path("more.txt"));
        w.Button12->click();
        QCOMPARE(w.ListBox1->count(), 5);
        QCOMPARE(tabText(w), u"more.txt"_qs);
        w.ListBox1->addItem(u"// typed"_qs);
        w.ListBox1->item(5)->setData(Qt::UserRole, QByteArray("// typed"));
        // No answer is queued now, so the dialog is cancelled. The list still goes from six rows
        // to five, because the typed // row is dropped just as it would be on loading.
        w.Button12->click();
        QCOMPARE(w.ListBox1->count(), 5);
        QCOMPARE(w.Label2->text(), u"Слов 5"_qs);

        // The name is given without an extension; the file read back below is saved.txt, which
        // matches the default extension the dialog was offered.
        f.dialogs->answers.enqueue(path("saved"));
        w.Button5->click();
        QCOMPARE(f.dialogs->shown.last().title, u"Save dictionary"_qs);
        QCOMPARE(f.dialogs->shown.last().defaultExt, u".txt"_qs);
        // The comparison is byte for byte: the header comes first, each row ends in CRLF, the last
        // one included, even though more.txt used bare LF, and the blank line and 0x98 survive the
        // round trip.
        QCOMPARE(testfiles::read(path("saved.txt")),
                 dictionary::dictionaryHeader() + entry + "\r\n  // kept\r\n\r\nx\x98y\r\nb :\t<b> /i\r\n");
        QCOMPARE(tabText(w), u"saved.txt"_qs);

        // A file that cannot be read changes nothing and is reported.
        f.dialogs->answers.enqueue(path("missing.txt"));
        // The failed load must leave the five rows and the tab name from the save in place, so
        // that the user loses nothing by picking a wrong file.
        w.Button6->click();
        QCOMPARE(f.messages->errors.size(), 1);
        QCOMPARE(w.ListBox1->count(), 5);
        QCOMPARE(tabText(w), u"saved.txt"_qs);
    }

    void showUpdateAddDelete()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        w.EditWord->setText(u"кот"_qs);
        w.EditPrononce->setText(u"к+от"_qs);
        w.ButtonSUPD->click(); // empty list: becomes its only line
        w.EditWord->clear();
        w.EditPrononce->clear();
        w.ButtonSADD->click();
        // Shows the composed form: word, space, colon, tab, pronunciation in angle brackets, then
        // " /i". Empty fields are accepted too and give " :\t<> /i".
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{cp(u"кот :\t<к+от> /i"), " :\t<> /i"}));
        // Neither Update on the empty list nor Add makes its new line current.
        QCOMPARE(w.ListBox1->currentRow(), -1);

        w.ListBox1->addItem(u"no colon"_qs);
        // Rows made by hand need both the text and the bytes, since listLines reads only the
        // bytes.
        w.ListBox1->item(2)->setData(Qt::UserRole, QByteArray("no colon"));
        w.ListBox1->addItem(u"дом : <д+ом>"_qs);
        w.ListBox1->item(3)->setData(Qt::UserRole, cp(u"дом : <д+ом>"));

        w.ListBox1->setCurrentRow(0);
        QCOMPARE(w.EditWord->text(), u"кот"_qs);
        QCOMPARE(w.EditPrononce->text(), u"к+от"_qs);
        w.ListBox1->setCurrentRow(2); // no colon: fields stay
        QCOMPARE(w.EditWord->text(), u"кот"_qs);
        w.ListBox1->setCurrentRow(3);
        // The hand-written line has a space for the tab and no " /i" at its end, so the field
        // loses the last letter as well: <д+ом> is shown as д+о.
        QCOMPARE(w.EditPrononce->text(), u"д+о"_qs);
        w.ButtonSUPD->click(); // the hand-written line comes back composed, shortened
        QCOMPARE(listLines(w.ListBox1)[3], cp(u"дом :\t<д+о> /i"));
        QCOMPARE(w.ListBox1->currentRow(), 3);

        w.ButtonSDEl->click();
        QCOMPARE(w.ListBox1->count(), 3);
        // Deleting leaves the fields filled, so the removed entry can be put back with Add. It
        // also means that Update has to be harmless at this point.
        QCOMPARE(w.EditWord->text(), u"дом"_qs);
        w.ButtonSUPD->click(); // nothing current: nothing overwritten
        // Row 2 is the neighbour that would have been overwritten. With no current line, Update
        // writes a row only when the list is empty, as at the start of this test.
        QCOMPARE(listLines(w.ListBox1)[2], QByteArray("no colon"));
    }

    // The numbers in the angle brackets tell the lines apart, so the checks can see which of
    // several equal words was kept and where it went.
    void findRemoveRepeatedSort()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        const QList<QByteArray> lines{cp(u"яма :\t<1> /i"), cp(u"арбуз :\t<2> /i"), cp(u"Арбуз :\t<3> /i"),
                                      cp(u"арбуз :\t<4> /i"), "plain", cp(u"бочка :\t<5> /i")};
        QVERIFY(testfiles::write(path("find.txt"), lines.join("\n")));
        f.dialogs->answers.enqueue(path("find.txt"));
        w.Button6->click();

        // "plain" has no colon, so making it current leaves the fields alone; it also gives Find
        // an existing selection to preserve.
        w.ListBox1->setCurrentRow(4);
        w.EditWord->setText(u"б"_qs);
        w.EditPrononce->setText(u"unchanged"_qs);
        w.Button10->click(); // unsorted: the first word not less than "б"
        // The scan starts at the top and яма sorts after б, so row 0 is the answer even though
        // бочка, further down, is closer.
        QCOMPARE(w.ListBox1->currentRow(), 0);
        // Find adds its row to the selection instead of replacing it, so row 4 stays selected.
        QVERIFY(w.ListBox1->item(4)->isSelected());
        QVERIFY(w.ListBox1->item(0)->isSelected());
        // Unlike choosing a row, Find doesn't load the found entry into the fields; what the user
        // has typed stays.
        QCOMPARE(w.EditPrononce->text(), u"unchanged"_qs);

        w.Button11->click();
        // Only lines[3] goes: it repeats the word of lines[1], and the first occurrence wins even
        // with another pronunciation. Арбуз stays, because the comparison of words is
        // case-sensitive.
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{lines[0], lines[1], lines[2], "plain", lines[5]}));
        QCOMPARE(w.Label2->text(), u"Слов 5"_qs);

        w.CheckBox1->click();
        const QList<QByteArray> sorted = listLines(w.ListBox1);
        // The two spellings must be adjacent, small letter first; an order by character code would
        // put the capital А before every small letter.
        QCOMPARE(sorted.indexOf(lines[1]), sorted.indexOf(lines[2]) - 1);
        QVERIFY(sorted.indexOf(lines[5]) > sorted.indexOf(lines[2]));
        QVERIFY(sorted.indexOf(lines[0]) > sorted.indexOf(lines[5]));

        // While sorted, merged lines take their places after their equals.
        QVERIFY(testfiles::write(path("merge.txt"), cp(u"ёж :\t<6> /i\nабрикос :\t<7> /i\nбочка :\t<5> /i")));
        f.dialogs->answers.enqueue(path("merge.txt"));
        w.Button12->click();
        const QList<QByteArray> merged = listLines(w.ListBox1);
        // Five rows plus three merged ones: the second бочка stays, because merging doesn't remove
        // repeats.
        QCOMPARE(merged.size(), 8);
        QCOMPARE(merged.indexOf(cp(u"абрикос :\t<7> /i")), merged.indexOf(lines[1]) - 1);
        QCOMPARE(merged.lastIndexOf(lines[5]), merged.indexOf(lines[5]) + 1);
        // ё has its dictionary place between е and ж, so ёж follows бочка directly. By Unicode
        // value (U+0451 after я, U+044F) it would land behind яма.
        QCOMPARE(merged.indexOf(cp(u"ёж :\t<6> /i")), merged.lastIndexOf(lines[5]) + 1);

        // While sorted, added lines take their places; updating moves nothing.
        w.EditWord->setText(u"вилка"_qs);
        w.EditPrononce->setText(u"в+илка"_qs);
        w.ButtonSADD->click();
        const QList<QByteArray> after = listLines(w.ListBox1);
        // в comes before ё, so вилка goes in between the last бочка and ёж.
        QCOMPARE(after.indexOf(cp(u"вилка :\t<в+илка> /i")), after.lastIndexOf(lines[5]) + 1);
        w.EditWord->setText(u"б"_qs);
        w.Button10->click();
        const int row = w.ListBox1->currentRow();
        // In the sorted list the same search for "б" now stops at бочка, the first word not less
        // than it.
        QCOMPARE(listLines(w.ListBox1)[row], lines[5]);
        w.EditWord->setText(u"ящик"_qs);
        w.ButtonSUPD->click();
        QCOMPARE(w.ListBox1->currentRow(), row);
        // The pronunciation is still the one typed for вилка, since Find left the field alone.
        // ящик belongs at the end of the order but stays in the row it replaced.
        QCOMPARE(listLines(w.ListBox1)[row], cp(u"ящик :\t<в+илка> /i"));
    }

    // Many repeated words at once: the list is rebuilt, and the lines that
    // stay keep their selection and the current line.
    void removingManyRepeatedKeepsSelection()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        QByteArray file;
        for (int i = 0; i < 60; ++i)
            file += "w" + QByteArray::number(i % 20) + " :\t<" + QByteArray::number(i) + "> /i\r\n";
        QVERIFY(testfiles::write(path("many.txt"), file));
        f.dialogs->answers.enqueue(path("many.txt"));
        w.Button6->click();
        QCOMPARE(w.ListBox1->count(), 60);
        w.ListBox1->setCurrentRow(7);
        w.ListBox1->item(3)->setSelected(true);
        // Row 25 holds w5, a repeat of row 5. Its selection has to vanish with it and not pass to
        // another row, while rows 3 and 7 keep theirs.
        w.ListBox1->item(25)->setSelected(true);
        // Typed after row 7 became current, so it would be replaced by "7" if rebuilding the list
        // loaded the current line into the fields again.
        w.EditPrononce->setText(u"kept"_qs);
        w.Button11->click();
        QCOMPARE(w.ListBox1->count(), 20);
        QCOMPARE(w.Label2->text(), u"Слов 20"_qs);
        QCOMPARE(w.ListBox1->currentRow(), 7);
        QCOMPARE(listLines(w.ListBox1)[7], QByteArray("w7 :\t<7> /i"));
        QList<int> selected;
        for (int i = 0; i < w.ListBox1->count(); ++i)
            if (w.ListBox1->item(i)->isSelected())
                selected.append(i);
        QCOMPARE(selected, (QList<int>{3, 7}));
        QCOMPARE(w.EditPrononce->text(), u"kept"_qs);
    }

    // The current line removed as a repeat: no line is current afterwards,
    // so Update cannot write the removed entry, still in the fields, over a
    // neighbour. Both ways of removing (a few lines, many lines) are run.
    void removingTheCurrentRepeatLeavesNoLineCurrent_data()
    {
        // With 0 extra lines one repeat is removed, the second "a"; with 20 extra lines of "c" it
        // is 21. The expected list is the same in both cases.
        QTest::addColumn<int>("extraRepeats");
        QTest::newRow("few removed") << 0;
        QTest::newRow("many removed") << 20;
    }
    void removingTheCurrentRepeatLeavesNoLineCurrent()
    {
        QFETCH(int, extraRepeats);
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        QList<QByteArray> lines{"a :\t<1> /i", "b :\t<2> /i", "a :\t<3> /i", "c :\t<4> /i"};
        for (int i = 0; i < extraRepeats; ++i)
            lines.append("c :\t<" + QByteArray::number(5 + i) + "> /i");
        QVERIFY(testfiles::write(path("abac.txt"), lines.join("\r\n")));
        f.dialogs->answers.enqueue(path("abac.txt"));
        w.Button6->click();
        // A real click makes the row both current and selected, as a user would; the field check
        // below confirms that the entry was loaded.
        QTest::mouseClick(w.ListBox1->viewport(), Qt::LeftButton, {},
                          w.ListBox1->visualItemRect(w.ListBox1->item(2)).center());
        QCOMPARE(w.ListBox1->currentRow(), 2);
        QCOMPARE(w.EditPrononce->text(), u"3"_qs);
        w.Button11->click();
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{lines[0], lines[1], lines[3]}));
        QCOMPARE(w.ListBox1->currentRow(), -1);
        // The fields still hold the removed entry, so this click would show at once if some row
        // had quietly become current.
        w.ButtonSUPD->click();
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{lines[0], lines[1], lines[3]}));
    }

    void listenSpeaksThePronunciation()
    {
        FormFixture f;
        VoiceToken russian;
        russian.id = u"ru"_qs;
        russian.attributes.insert(u"Language"_qs, u"ru"_qs);
        f.engine->voices = {russian};
        // Without this ability the line in phoneme codes would be spoken as its plain word, as the
        // last row of listenToAnOverlongEntry_data shows.
        f.engine->abilities.phonemes = true; // as espeak-ng's voices
        f.make();
        TForm1 &w = *f.form;
        w.EditWord->setText(u"замок"_qs);
        w.EditPrononce->setText(u"зам+ок"_qs);
        w.ButtonSADD->click();
        w.ListBox1->setCurrentRow(0);
        w.ListBox1DblClick();
        // Speech runs asynchronously; waiting after each request keeps the three utterances
        // separate and in order in the engine's record.
        QVERIFY(w.SpVoice1->WaitUntilDone(5000));
        w.EditPrononce->setText(u"з+амок"_qs);
        // The field now differs from the list line (з+амок against зам+ок), so the record shows
        // that this handler speaks what is in the field, not the row.
        w.EditPrononceDblClick();
        QVERIFY(w.SpVoice1->WaitUntilDone(5000));
        // A line written by hand with phoneme codes.
        w.ListBox1->addItem(u"замок :\t[z'AmVk##a] /i"_qs);
        // The engine is expected to get the codes between U+E000 and U+E001, without the square
        // brackets and with ## turned into a space.
        w.ListBox1->item(1)->setData(Qt::UserRole, cp(u"замок :\t[z'AmVk##a] /i"));
        w.ListBox1->setCurrentRow(1);
        w.ListBox1DblClick();
        QVERIFY(w.SpVoice1->WaitUntilDone(5000));
        // Stress marks as the voice takes them, phoneme codes as its engine's.
        QCOMPARE(f.engine->spoken(), (QStringList{u"замо\u0301к"_qs, u"за\u0301мок"_qs,
                                                  u"\uE000z'AmVk a\uE001"_qs}));
    }

    // An entry too long for the voice is heard as plain text, and the
    // editor says so; so is an entry in phoneme codes for a voice whose
    // engine reads none; an ordinary one says nothing.
    void listenToAnOverlongEntry_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("phonemes");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<int>("messages");
        QTest::addColumn<QString>("says");
        // The plain text for an entry in codes is its word, крик, since the codes themselves can't
        // be read out as letters.
        QTest::newRow("codes of 353 vowels") << u"крик :\t["_qs + QString(353, u'a') + u"] /i"_qs << true << u"крик"_qs
                                             << 1 << u"слишком длинное"_qs;
        // For an entry in letters the plain text is the pronunciation without its stress mark, so
        // the 900 letters are heard and not the word крик.
        QTest::newRow("stressed letters of 900") << u"крик :\t<+"_qs + QString(900, u'а') + u"> /i"_qs << true
                                                 << QString(900, u'а') << 1 << u"слишком длинное"_qs;
        QTest::newRow("ordinary codes") << u"крик :\t[kr'ik] /i"_qs << true << u"\uE000kr'ik\uE001"_qs << 0 << QString();
        // The entry is short, so the message has to name a different reason: the voice can't read
        // the phonemes.
        QTest::newRow("codes, a voice without phonemes") << u"крик :\t[kr'ik] /i"_qs << false << u"крик"_qs << 1
                                                         << u"фонемами espeak-ng"_qs;
    }
    void listenToAnOverlongEntry()
    {
        QFETCH(QString, line);
        QFETCH(bool, phonemes);
        QFETCH(QString, spoken);
        QFETCH(int, messages);
        QFETCH(QString, says);
        FormFixture f;
        VoiceToken russian;
        russian.id = u"ru"_qs;
        russian.attributes.insert(u"Language"_qs, u"ru"_qs);
        f.engine->voices = {russian};
        f.engine->abilities.phonemes = phonemes;
        f.make();
        TForm1 &w = *f.form;
        w.ListBox1->addItem(line);
        w.ListBox1->item(0)->setData(Qt::UserRole, cp(line));
        w.ListBox1->setCurrentRow(0);
        w.ListBox1DblClick();
        QVERIFY(w.SpVoice1->WaitUntilDone(5000));
        QCOMPARE(f.engine->spoken(), QStringList{spoken});
        QCOMPARE(f.messages->informations.size(), messages);
        // The guard matters for the ordinary row, where the list of messages is empty and first()
        // would have nothing to return.
        if (messages)
            QVERIFY2(f.messages->informations.first().contains(says), qPrintable(f.messages->informations.first()));
    }

    // Plays the same book before and after saving an entry. The new pronunciation must reach the
    // voice without a restart of the form, and only the speech may change, not the text or the
    // counters.
    void savedDictionaryChangesTheVoice()
    {
        FormFixture f;
        VoiceToken russian;
        russian.id = u"ru"_qs;
        russian.description = u"Russian"_qs;
        russian.attributes.insert(u"Language"_qs, u"ru"_qs);
        f.engine->voices = {russian};
        f.dictionary = std::make_shared<ExceptionFile>();
        f.make();
        TForm1 &w = *f.form;
        // Замокнуть begins with the same letters as замок, so the second sentence shows that an
        // entry applies to whole words only.
        const QString book = u"Старый замок стоял на горе. Замокнуть не мог."_qs;
        w.memText->setPlainText(book);
        auto *play = f.control<QToolButton>("bbtnPlay");
        auto *stop = f.control<QToolButton>("bbtnStop");
        play->click();
        const QStringList before = f.engine->spoken();
        QCOMPARE(before.value(0), u"Старый замок стоял на горе"_qs);
        const QString label8 = w.Label8->text();
        const qint32 read = w.CharactersRead;

        w.EditWord->setText(u"замок"_qs);
        // The plus stands after the vowel here, not before it as in the other tests; the voice
        // still receives the stress mark on а.
        w.EditPrononce->setText(u"за+мок"_qs);
        w.ButtonSADD->click();
        // The save dialog proposes the voice's own file; the user accepts it.
        f.dialogs->answers.enqueue(ExceptionFile::standardPath());
        w.Button5->click();
        QCOMPARE(f.dialogs->shown.last().fileName, f.dataHome->path() + u"/vilmeru/exc_rus.txt"_qs);
        QVERIFY(QFileInfo::exists(ExceptionFile::standardPath()));

        stop->click();
        // Without clearing, the sentences of the first playback would remain in the record and the
        // comparison below would fail.
        f.engine->clearRecord();
        play->click();
        QCOMPARE(f.engine->spoken(),
                 (QStringList{u"Старый за\u0301мок стоял на горе"_qs, before.value(1)}));
        // The book, and every figure counted in it, stay as they were.
        QCOMPARE(w.memText->toPlainText(), book);
        QCOMPARE(w.Label8->text(), label8);
        // The spoken sentence is one character longer than the book's because of U+0301, so a
        // count taken from the spoken text would differ here.
        QCOMPARE(w.CharactersRead, read);

        // The load dialog starts there too.
        w.Button6->click();
        QCOMPARE(f.dialogs->shown.last().fileName, ExceptionFile::standardPath());
    }

    // A stress typed as U+0301 reaches the file as the voice's '+', and the
    // voice then stresses the word as typed; what the file cannot hold is
    // refused with a message instead of becoming '?'.
    void editorStoresWhatTheFileHolds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("line"); // empty: refused
        QTest::addColumn<QString>("spoken");
        // The typed mark follows its vowel while the file's plus precedes it, so за + U+0301 + мок
        // is stored as з+амок. When spoken, it turns back into U+0301 after the vowel.
        QTest::newRow("stress mark") << u"за\u0301мок"_qs << u"замок :\t<з+амок> /i"_qs
                                     << u"Старый за\u0301мок стоял на горе"_qs;
        QTest::newRow("plus") << u"з+амок"_qs << u"замок :\t<з+амок> /i"_qs
                              << u"Старый за\u0301мок стоял на горе"_qs;
        QTest::newRow("a letter cp1251 lacks") << u"zāmok"_qs << QString()
                                               << u"Старый замок стоял на горе"_qs;
    }
    void editorStoresWhatTheFileHolds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, line);
        QFETCH(QString, spoken);
        FormFixture f;
        VoiceToken russian;
        russian.id = u"ru"_qs;
        russian.description = u"Russian"_qs;
        russian.attributes.insert(u"Language"_qs, u"ru"_qs);
        f.engine->voices = {russian};
        f.dictionary = std::make_shared<ExceptionFile>();
        f.make();
        TForm1 &w = *f.form;
        w.memText->setPlainText(u"Старый замок стоял на горе."_qs);
        w.EditWord->setText(u"замок"_qs);
        w.EditPrononce->setText(typed);
        w.ButtonSADD->click();
        if (line.isEmpty()) {
            QCOMPARE(w.ListBox1->count(), 0);
            QCOMPARE(f.messages->errors.size(), 1);
            // The message must name the letter and its code, so the user can find it in the field.
            QVERIFY2(f.messages->errors.first().contains(u"«ā» (U+0101)"_qs), qPrintable(f.messages->errors.first()));
        } else {
            QCOMPARE(listLines(w.ListBox1), QList<QByteArray>{cp(line)});
            QCOMPARE(w.StatusText->text(), u"Добавлено в словарь: замок"_qs);
        }
        f.dialogs->answers.enqueue(ExceptionFile::standardPath());
        w.Button5->click();
        // After a refusal, saving still works and writes a file with just the header, which then
        // leaves the voice's reading unchanged.
        QCOMPARE(testfiles::read(ExceptionFile::standardPath()),
                 dictionary::dictionaryHeader() + (line.isEmpty() ? QByteArray() : cp(line) + "\r\n"));
        QCOMPARE(w.StatusText->text(), line.isEmpty() ? u"Словарь сохранён: exc_rus.txt, 0 строк"_qs
                                                      : u"Словарь сохранён: exc_rus.txt, 1 строка"_qs);
        f.control<QToolButton>("bbtnPlay")->click();
        QCOMPARE(f.engine->spoken().value(0), spoken);
    }

    // Changing an entry says so too.
    void updateSaysItsResult()
    {
        FormFixture f;
        TForm1 &w = f.make();
        w.EditWord->setText(u"кот"_qs);
        w.EditPrononce->setText(u"к+от"_qs);
        w.ButtonSADD->click();
        QCOMPARE(w.StatusText->text(), u"Добавлено в словарь: кот"_qs);
        w.ListBox1->setCurrentRow(0);
        // This types the same stress in its other form, so the stored line comes out identical to
        // the one before. The status text is what shows that the update took place.
        w.EditPrononce->setText(u"ко\u0301т"_qs);
        w.ButtonSUPD->click();
        QCOMPARE(listLines(w.ListBox1), QList<QByteArray>{cp(u"кот :\t<к+от> /i")});
        QCOMPARE(w.StatusText->text(), u"Запись словаря изменена: кот"_qs);
    }

    void addFromSelections()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        w.memText->setPlainText(u"  Мир\nдом  ."_qs);
        QTextCursor c(w.memText->document());
        c.setPosition(0);
        // Positions 0 to 9 cover the two leading spaces, Мир, the line break and дом. The entry
        // must come out trimmed, with one space in place of the break.
        c.setPosition(9, QTextCursor::KeepAnchor);
        w.memText->setTextCursor(c);
        w.N1->trigger();
        QCOMPARE(listLines(w.ListBox1), (QList<QByteArray>{cp(u"Мир дом :\t<Мир дом> /i")}));
        QCOMPARE(w.Label1->text(), u"Словарь подключен"_qs);

        // The label is set back by hand so that the next check can tell whether the action touches
        // it: adding from the book set it, adding from Memo1 doesn't.
        w.Label1->setText(u"Нет словаря"_qs);
        w.Memo1->setPlainText(u"слово\t3"_qs);
        w.Memo1->selectAll();
        w.N5->trigger();
        QCOMPARE(listLines(w.ListBox1).last(), cp(u"слово\t3 :\t<слово\t3> /i"));
        QCOMPARE(w.Label1->text(), u"Нет словаря"_qs);

        // A word of the list that spans lines, blank lines between: one
        // line of the dictionary, one space where the breaks were.
        w.Memo1->setPlainText(u"дом\r\n\nмир\t1\n"_qs);
        w.Memo1->selectAll();
        w.N5->trigger();
        QCOMPARE(listLines(w.ListBox1).last(), cp(u"дом мир\t1 :\t<дом мир\t1> /i"));
        // The saved file has one entry per line, so a break inside an entry would split it in two
        // on the next load.
        QVERIFY(!listLines(w.ListBox1).join().contains('\n'));
    }

    void wordAnalysisFillsTheList()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        // The last words of the book count too.
        w.memText->setPlainText(u"Кот кот, КОТ. Дом\nмир да ночь"_qs);
        w.Buttonss->click();
        // Case is ignored, so the three forms of кот are counted together, and the line break
        // separates дом from мир. The list is in alphabetical order, and the two-letter да isn't
        // in it.
        QCOMPARE(w.Memo1->toPlainText(), u"дом\t1\nкот\t3\nмир\t1\nночь\t1"_qs);
        // Counts different words, not occurrences: 4, although the counts in the list add up to 6.
        QCOMPARE(w.Label12->text(), u"4"_qs);
        QCOMPARE(w.StatusText->text(), u"Анализ текста: 4 слова"_qs);
        // The book view is left on the last segment examined.
        QCOMPARE(w.memText->textCursor().selectedText(), u"ночь"_qs);

        // An empty book must clear the previous result, not leave the four old words standing.
        w.memText->clear();
        w.Buttonss->click();
        QCOMPARE(w.Memo1->toPlainText(), QString());
        QCOMPARE(w.Label12->text(), u"0"_qs);
        QCOMPARE(w.StatusText->text(), u"Анализ текста: 0 слов"_qs);

        w.memText->setPlainText(u"Кот."_qs);
        w.Buttonss->click();
        // With 4 слова and 0 слов above, this covers the three Russian plural forms.
        QCOMPARE(w.StatusText->text(), u"Анализ текста: 1 слово"_qs);
    }
};

// The macro supplies main() with the application object that widgets need. The .moc include after
// it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestFormDictionary)
#include "tst_form_dictionary.moc"
