/*
 * Drives the recorder window through whole recordings and checks the files made, the sentences
 * spoken and the messages shown. Speech, encoder, file dialogs and message boxes are fakes held by
 * the form fixture, which is rebuilt before each test row, when the shared output folder is
 * emptied too. A test sets the text and options, queues the dialog answers, then clicks a button
 * or calls RecordBook. That call handles events while it runs, so a test that acts in
 * mid-recording starts a QTimer first and lets its lambda press a control once enough sentences
 * have been spoken.
 */
#include "support/Documents.h"
#include "support/FormFixture.h"
#include "support/Id3Check.h"
#include "support/Mp3Check.h"
#include "support/TestFiles.h"

#include "app/StatusMessage.h"
#include "recorder/BookRecording.h"
#include "speech/SpVoice.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QApplication>
#include <QBuffer>
#include <QAccessible>
#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Every sentence ends with a full stop and differs by its number, so the count of sentences spoken
// equals n. A sentence takes 21 characters up to number 9 and 22 from 10 to 99, the trailing space
// included. Zero gives an empty text, which the "empty book" row uses.
QString sentences(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("Предложение номер %1. ").arg(i);
    return text;
}

// Samples the fake voice makes per character so that eight of these
// sentences last a little over a minute: parts of 8 sentences at 1 minute.
constexpr int kEightSentencesAMinute = 8600;

} // namespace

// Qt Test runs the private slots in the order they are declared, with init before each data row,
// and takes the rows of a slot from the one of the same name ending in _data. Helpers stay in the
// plain private section: as slots they would be run as tests.
class TestRecorderForm : public QObject
{
    Q_OBJECT

private:
    // Replaced in init, so a pointer got from button(), memText() or fx.control belongs to the
    // current row and must not be kept beyond it.
    FormFixture fx;
    // One folder serves every test of the run. Tests can reuse the name Tale.mp3 only because init
    // removes the files of the row before.
    QTemporaryDir out;
    QToolButton *button(const char *name) { return fx.control<QToolButton>(name); }
    QPlainTextEdit *memText() { return fx.control<QPlainTextEdit>("memText"); }

    // The state the window must come back to however the recording ended: finished, stopped,
    // without an encoder or with a killed one. A failed check in here returns from this helper
    // only, so the lines after the call still run.
    void checkIdle()
    {
        QVERIFY(button("SpeedButton1")->isEnabled());
        QVERIFY(button("bbtnPlay")->isEnabled());
        QVERIFY(!button("bbtnPause")->isEnabled());
        QVERIFY(!button("bbtnStop")->isEnabled());
        QVERIFY(fx.form->cbVoices->isEnabled());
        QVERIFY(fx.form->ProgressBar1->isHidden());
        QVERIFY(!fx.form->Timer1->isActive());
        QVERIFY(!fx.form->recording());
        // The voice must have the sound stream as its output again, or reading aloud after a
        // recording would go elsewhere.
        QCOMPARE(fx.form->SpVoice1->AudioOutputStream(), fx.sound.get());
    }
    // The parts (and whatever else lands there but the playlists).
    QStringList outFiles()
    {
        // Sorted by name, so expected lists are written in name order, not in the order of
        // recording. Hidden files are not listed; tests that care about them ask with
        // QDir::Hidden.
        QStringList files = QDir(out.path()).entryList(QDir::Files, QDir::Name);
        // The lookahead is tried at the start of the name: "0001Tale.mp3" passes, "Tale.m3u8" does
        // not. Book files that a test writes into the folder pass too, so such a test takes them
        // out of the result or looks for single names.
        return files.filter(QRegularExpression(u"^(?!.*\\.m3u8$)"_qs));
    }
    QStringList playlists() { return QDir(out.path()).entryList({u"*.m3u8"_qs}, QDir::Files, QDir::Name); }

private slots:
    void init()
    {
        // The old window and its fakes are dropped before make() builds new ones, so queued
        // answers, messages and spoken sentences of one row do not reach the next.
        fx = FormFixture();
        fx.make();
        QVERIFY(out.isValid());
        // A part or playlist left here would make the next recording of that name take a " (2)"
        // name and fail the comparisons of file names.
        for (const QString &f : QDir(out.path()).entryList(QDir::Files))
            QFile::remove(out.filePath(f));
    }

    // A part closes with the sentence that fills its minutes. At one minute and eight sentences a
    // part, 20 sentences give parts of 8, 8 and 4, and 16 give 8 and 8. Zero minutes means no
    // limit, and an empty book still makes one file.
    void recordButtonMakesParts_data()
    {
        QTest::addColumn<int>("sentenceCount");
        QTest::addColumn<int>("partMinutes");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one part") << 5 << 0 << u"64"_qs << QStringList{u"0001Tale.mp3"_qs};
        QTest::newRow("part length 1") << 20 << 1 << u"128"_qs
                                       << QStringList{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs, u"0003Tale.mp3"_qs};
        // The second minute is full with the last sentence: no silent third part.
        QTest::newRow("minute ends with the text") << 16 << 1 << u"32"_qs
                                                   << QStringList{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs};
        QTest::newRow("empty book") << 0 << 0 << u"96"_qs << QStringList{u"0001Tale.mp3"_qs};
    }
    void recordButtonMakesParts()
    {
        QFETCH(int, sentenceCount);
        QFETCH(int, partMinutes);
        QFETCH(QString, bitrate);
        QFETCH(QStringList, files);
        // The length of a part follows from this number. An utterance of 20 characters gives
        // 172000 samples, about 7.8 seconds at 22050 a second: seven of them make 54.6 seconds and
        // the eighth brings the part to 62.4, past the minute.
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(sentenceCount));
        fx.control<QSpinBox>("Edit2")->setValue(partMinutes);
        fx.control<QComboBox>("ComboBoxFF")->setCurrentText(bitrate);
        // The answer ends in .txt on purpose of the check below: the dialog's FileName must come
        // out as Tale.mp3.
        fx.dialogs->answers.enqueue(out.filePath(u"Tale.txt"_qs));
        button("SpeedButton1")->click();

        QCOMPARE(fx.messages->errors, QStringList());
        QCOMPARE(fx.messages->informations, QStringList());
        const FakeFileDialogs::Shown &shown = fx.dialogs->shown.last();
        QCOMPARE(shown.kind, TFileDialog::Kind::Save);
        QCOMPARE(shown.filter, u"mp3 files (*.mp3)|*.mp3"_qs);
        QCOMPARE(shown.title, u"Сохранить в файл mp3"_qs);
        QCOMPARE(shown.defaultExt, u".mp3"_qs);
        QCOMPARE(shown.filterIndex, 1);
        QCOMPARE(fx.form->SaveDialog1.FileName, out.filePath(u"Tale.mp3"_qs));
        QCOMPARE(outFiles(), files);
        // One utterance for each sentence; the empty book makes its file with nothing spoken.
        QCOMPARE(fx.engine->spoken().size(), sentenceCount);
        const FakeEncoder &encoder = *fx.encoders->fake;
        for (const recorder::EncodeTask &task : encoder.tasks)
            QCOMPARE(task.bitrate, bitrate);
        qint64 total = 0;
        for (int i = 0; i < files.size(); ++i) {
            // The sound read back from the file must be what the encoder was given for that part.
            // Its map counts parts from 1, the list of files from 0, hence i + 1.
            QCOMPARE(FakeEncoder::pcmOf(out.filePath(files.at(i))), encoder.pcm.value(i + 1));
            // A sample is two bytes, so half the byte count is the number of samples.
            total += encoder.pcm.value(i + 1).size() / 2;
        }
        // The fake voice makes a fixed number of samples per character spoken.
        qint64 characters = 0;
        for (const QString &s : fx.engine->spoken())
            characters += s.size();
        // The parts together hold exactly the samples the voice made, so no sound is lost or
        // doubled where one part ends and the next begins.
        QCOMPARE(total, characters * fx.engine->samplesPerCharacter);
        checkIdle();
        // Zero in the box is kept as the largest int, a length that no book reaches, so the code
        // that splits parts needs no special case for it.
        QCOMPARE(fx.form->PartMinutes, partMinutes == 0 ? 2147483647 : partMinutes);
    }

    // Stop during the third part: that part ends with the sentence being
    // spoken and is filed; no fourth part is made.
    void stopDuringThirdPart_data()
    {
        // Both rows share one set of checks: during a recording Pause ends it just as Stop does.
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("stop") << u"bbtnStop"_qs;
        QTest::newRow("pause") << u"bbtnPause"_qs;
    }
    void stopDuringThirdPart()
    {
        QFETCH(QString, buttonName);
        // In Timed mode the sentences are spoken over time while events are handled, which lets
        // the timer below fire between two of them.
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 3);
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(30));
        fx.control<QSpinBox>("Edit2")->setValue(1);
        QTimer watch;
        bool pressed = false;
        connect(&watch, &QTimer::timeout, this, [&] {
            // Sentence 20 lies in the third part, which holds 17 to 24. The flag keeps it to one
            // press, though the timer goes on firing.
            if (!pressed && fx.engine->spoken().size() >= 20) {
                pressed = true;
                button(qPrintable(buttonName))->click();
            }
        });
        watch.start(1);
        // A stop by the user gives false, the same as a finished recording; true is expected where
        // the encoder is missing.
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QVERIFY(pressed);
        QCOMPARE(outFiles(), (QStringList{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs, u"0003Tale.mp3"_qs}));
        // Sentence 25 would be the first of a fourth part, so fewer than 25 shows that the stop
        // took effect within the third.
        QVERIFY(fx.engine->spoken().size() < 25);
        QCOMPARE(fx.messages->informations, QStringList());
        checkIdle();
    }

    // F5 during a recording reads nothing and says why; once the recording
    // is over, F5 reads aloud again.
    void playKeyDuringRecordingSaysWhy()
    {
        fx.form->show();
        QApplication::setActiveWindow(fx.form.get());
        // Without an active window the text box would not get the focus that the key presses rely
        // on.
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        memText()->setFocus();
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 3);
        memText()->setPlainText(sentences(8));
        QString said;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // By the third of eight sentences the recording is surely under way. The key is sent
            // once, as the status text it leaves fills "said"; the text is copied at once because
            // later steps may replace it.
            if (said.isEmpty() && fx.engine->spoken().size() >= 3) {
                QTest::keyClick(memText(), Qt::Key_F5);
                said = fx.form->StatusText->text();
            }
        });
        watch.start(1);
        fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs));
        watch.stop();
        QCOMPARE(said, u"Идёт запись книги: читать вслух можно, когда она закончится или будет остановлена (F7)"_qs);
        QCOMPARE(fx.engine->spoken().size(), 8); // the recording went on, nothing read twice
        QCOMPARE(outFiles(), QStringList{u"0001Tale.mp3"_qs});
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        QTest::keyClick(memText(), Qt::Key_F5);
        // Eight sentences from the recording and eight read aloud. The wait is needed because the
        // key press may return before the reading is through.
        QTRY_COMPARE(fx.engine->spoken().size(), 16);
        fx.form->hide();
    }

    // The parts are made beside their target: a temporary folder of 1 MB
    // (a small memory disk) does not stop a part of ten minutes.
    void smallTemporaryFolderCostsNothing()
    {
        QTemporaryDir small;
        QProcess mount;
        mount.start(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=1m"_qs, u"tmpfs"_qs, small.path()});
        // Mounting needs rights that an ordinary user often lacks; the test is then skipped, not
        // failed.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("a small file system cannot be mounted here");
        // Guards run in reverse order, also when a check returns early: TMPDIR is put back first,
        // then the folder is unmounted, and last "small" removes its directory, which could not be
        // done while it is a mount point.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_qs, {small.path()}); });
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(small.path()));
        const auto restore = qScopeGuard([&] {
            if (oldTemp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemp);
        });
        // Shows that Qt really takes the small folder as its temporary one; otherwise the rest of
        // the test would prove nothing.
        QCOMPARE(QDir::tempPath(), small.path());
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(80)); // ten minutes and more
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QCOMPARE(fx.messages->informations, QStringList());
        QCOMPARE(outFiles(), QStringList{u"0001Tale.mp3"_qs});
        // Ten minutes at 22050 samples a second and two bytes a sample are 26460000 bytes, some 25
        // times what the small folder can hold. Had the sound passed through it, the recording
        // would have failed.
        QVERIFY(FakeEncoder::pcmOf(out.filePath(u"0001Tale.mp3"_qs)).size() > 10 * 60 * 22050 * 2);
        // Nothing of the work is left, hidden or not.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{u"0001Tale.mp3"_qs, u"Tale.m3u8"_qs}));
        QCOMPARE(QDir(small.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void cancelledDialogRecordsNothing()
    {
        // No answer is queued, which the fake dialog treats as cancelled.
        button("SpeedButton1")->click();
        QCOMPARE(fx.dialogs->shown.size(), 1);
        QVERIFY(fx.engine->spoken().isEmpty());
        QVERIFY(outFiles().isEmpty());
    }

    void missingEncoder()
    {
        fx.encoders->missing = true;
        memText()->setPlainText(sentences(3));
        // The one case here where RecordBook is expected to return true. The batch test shows the
        // matching rule: with the encoder missing, no further book is tried.
        QVERIFY(fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QCOMPARE(fx.messages->informations, QStringList{recorder::missingEncoderMessage()});
        QCOMPARE(fx.messages->informations.first(),
                 u"Файл mp3 кодека Lame.exe в папке программы не найден. Для исправления данной ситуации "
                 u"либо переустановите программу, либо найдите файл и самостоятельно поместите его в папку "
                 u"с данной программой."_qs);
        QVERIFY(outFiles().isEmpty());
        // The encoder is looked for before the first sentence, so the user does not wait through a
        // reading that cannot be saved.
        QVERIFY(fx.engine->spoken().isEmpty());
        checkIdle();
    }

    // Opening a text file, or clearing the book and typing a new one,
    // forgets the details of a document extracted before: such a text says
    // nothing of itself, so its recording is named by the name typed for
    // it, and has no author.
    void newTextForgetsTheBookDetails_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::newRow("a text file opened") << false;
        QTest::newRow("cleared and typed anew") << true;
    }
    void newTextForgetsTheBookDetails()
    {
        QFETCH(bool, typed);
        const QString book = out.filePath(u"Сказка.txt"_qs);
        QVERIFY(testfiles::write(book, sentences(2).toUtf8()));
        // Set directly, in place of extracting a document: title, author, year and cover. Each
        // must be gone from the tags checked below.
        fx.form->BookInfo = {u"Другая книга"_qs, u"Автор"_qs, u"1900"_qs, QByteArray("\xFF\xD8 cover"), {}};
        if (typed) {
            memText()->setPlainText(sentences(3));
            // This action clears the book; the text set just before gives it something to clear.
            fx.form->findChild<QAction *>(u"N7"_qs)->trigger();
            QVERIFY(memText()->toPlainText().isEmpty());
            // Real key presses, since setPlainText would not go the way of a user's typing.
            // keyClicks sends Latin-1 characters, so a Cyrillic sentence would not come through.
            QTest::keyClicks(memText(), u"Once upon a time there was a hen."_qs);
        } else {
            fx.dialogs->answers.enqueue(book);
            fx.control<QPushButton>("Button3")->click();
        }
        // Answers are taken in the order queued, so the target has to follow the book file opened
        // above.
        fx.dialogs->answers.enqueue(out.filePath(u"Tale.mp3"_qs));
        button("SpeedButton1")->click();
        QCOMPARE(fx.messages->informations, QStringList());
        // The keys are ID3v2 frame names: TALB is the album, TIT2 the title, TPE1 the lead
        // performer, TDRC the recording time and TRCK the track number.
        const id3check::Tags tags = id3check::read(out.filePath(u"0001Tale.mp3"_qs));
        // In the opened-file row the book is called Сказка.txt, yet the name given to the
        // recording is the one that counts.
        QCOMPARE(tags.text.value(u"TALB"_qs), u"Tale"_qs);
        QCOMPARE(tags.text.value(u"TIT2"_qs), u"Tale"_qs);
        QVERIFY(!tags.text.contains(u"TPE1"_qs));
        QVERIFY(!tags.text.contains(u"TDRC"_qs));
        QCOMPARE(tags.frontCovers, 0);
        QFile::remove(book);
    }

    // Typed text has no file: its parts are named after the target, and a
    // playlist lists them.
    void typedTextIsNamedAfterTheTarget()
    {
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(20));
        fx.control<QSpinBox>("Edit2")->setValue(1);
        fx.dialogs->answers.enqueue(out.filePath(u"Tale.txt"_qs));
        button("SpeedButton1")->click();
        QCOMPARE(fx.messages->informations, QStringList());
        const QStringList files{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs, u"0003Tale.mp3"_qs};
        QCOMPARE(outFiles(), files);
        QCOMPARE(playlists(), QStringList{u"Tale.m3u8"_qs});
        const QByteArray playlist = testfiles::read(out.filePath(u"Tale.m3u8"_qs));
        for (int i = 0; i < files.size(); ++i) {
            const id3check::Tags tags = id3check::read(out.filePath(files[i]));
            QCOMPARE(tags.text.value(u"TALB"_qs), u"Tale"_qs);
            // The part number joins the title when the book has several parts; a book of one part
            // is titled plainly "Tale", as the test above expects.
            QCOMPARE(tags.text.value(u"TIT2"_qs), QStringLiteral("Tale — часть %1").arg(i + 1));
            // Even the first part carries the final count, "1/3", so its tag depends on how many
            // parts the whole book makes.
            QCOMPARE(tags.text.value(u"TRCK"_qs), QStringLiteral("%1/3").arg(i + 1));
            QVERIFY(playlist.contains(files[i].toUtf8()));
        }
    }

    // Each book of a batch is tagged with its own title.
    void batchTagsEachBookWithItsTitle()
    {
        // One name has an extension and one has none: both must lead to a part and a playlist
        // under the bare name, beside the book.
        const QString story = out.filePath(u"Story.txt"_qs), novel = out.filePath(u"Novel"_qs);
        for (const QString &path : {story, novel})
            QVERIFY(testfiles::write(path, sentences(2).toUtf8()));
        fx.control<QListWidget>("ListBox2")->addItems({story, novel});
        button("ButtonGoGo")->click();
        QCOMPARE(fx.messages->informations, QStringList());
        QCOMPARE(id3check::read(out.filePath(u"0001Story.mp3"_qs)).text.value(u"TALB"_qs), u"Story"_qs);
        QCOMPARE(id3check::read(out.filePath(u"0001Novel.mp3"_qs)).text.value(u"TALB"_qs), u"Novel"_qs);
        // Name order puts Novel first, although Story was recorded before it.
        QCOMPARE(playlists(), (QStringList{u"Novel.m3u8"_qs, u"Story.m3u8"_qs}));
    }

    // An extracted document's own details name its recording.
    void extractedDocumentNamesTheRecording()
    {
        // A real, tiny PNG, so that the cover in the tag can be compared byte for byte with the
        // one put into the book.
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray cover;
        QBuffer buffer(&cover);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        const QString book = out.filePath(u"ryaba.epub"_qs);
        QVERIFY(documents::writeZip(book, documents::epubWithDetails("<p>" + sentences(2).toUtf8() + "</p>", cover)));
        fx.dialogs->answers.enqueue(book);
        // Button2 extracts a document, while Button3 in the test above opens a plain text file.
        // The book's path must be queued before the click and the target's after it.
        fx.control<QPushButton>("Button2")->click();
        fx.dialogs->answers.enqueue(out.filePath(u"Tale.mp3"_qs));
        button("SpeedButton1")->click();
        QCOMPARE(fx.messages->errors, QStringList());
        QCOMPARE(fx.messages->informations, QStringList());
        const id3check::Tags tags = id3check::read(out.filePath(u"0001Tale.mp3"_qs));
        // The document's own title wins over the typed name: the file is still 0001Tale.mp3, but
        // the album is not "Tale".
        QCOMPARE(tags.text.value(u"TALB"_qs), u"Курочка Ряба"_qs);
        QCOMPARE(tags.text.value(u"TPE1"_qs), u"Народная сказка"_qs);
        QCOMPARE(tags.text.value(u"TDRC"_qs), u"1873"_qs);
        QCOMPARE(tags.cover, cover);
        QFile::remove(book);
    }

    // «По главам»: each chapter of the extracted book starts a part titled
    // by it; the box sits by the part length.
    void recordsByChapter()
    {
        QCheckBox *box = fx.control<QCheckBox>("CheckBoxChapters");
        QCOMPARE(box->text(), u"По главам"_qs);
        QVERIFY(!box->accessibleName().isEmpty());
        QCOMPARE(box->parentWidget(), fx.control<QSpinBox>("Edit2")->parentWidget());
        // The book lies in a folder of its own, so outFiles() sees nothing but the parts.
        QTemporaryDir books;
        const QString book = books.filePath(u"tales.epub"_qs);
        QVERIFY(documents::writeZip(book, documents::epub({{"c1", "<h1>Первая</h1><p>" + sentences(2).toUtf8() + "</p>"},
                                                           {"c2", "<h1>Вторая</h1><p>" + sentences(3).toUtf8() + "</p>"}},
                                                          "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>")));
        fx.dialogs->answers.enqueue(book);
        fx.control<QPushButton>("Button2")->click();
        box->setChecked(true);
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QCOMPARE(fx.messages->informations, QStringList());
        QCOMPARE(outFiles(), (QStringList{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs}));
        QCOMPARE(id3check::read(out.filePath(u"0001Tale.mp3"_qs)).text.value(u"TIT2"_qs), u"Первая"_qs);
        QCOMPARE(id3check::read(out.filePath(u"0002Tale.mp3"_qs)).text.value(u"TIT2"_qs), u"Вторая"_qs);
        const QByteArray playlist = testfiles::read(out.filePath(u"Tale.m3u8"_qs));
        // In an extended M3U list the title follows a comma at the end of the line before the file
        // name. Looking for both lines at once proves that the title stands by the right file.
        QVERIFY(playlist.contains(u",Вторая\n0002Tale.mp3"_qs.toUtf8()));
        QFile::remove(out.filePath(u"Tale.m3u8"_qs));
    }

    void takenPartNameIsReportedOnce()
    {
        {
            // The inner block closes the file, so its bytes are on disk before the recording
            // begins.
            QFile old(out.filePath(u"0001Tale.mp3"_qs));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old part");
        }
        memText()->setPlainText(sentences(3));
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        // A space sorts before a full stop, so the new " (2)" file comes first in the list.
        QCOMPARE(outFiles(), (QStringList{u"0001Tale (2).mp3"_qs, u"0001Tale.mp3"_qs}));
        QFile old(out.filePath(u"0001Tale.mp3"_qs));
        QVERIFY(old.open(QIODevice::ReadOnly));
        // The file that held the name must keep its contents; the recording gives way to it.
        QCOMPARE(old.readAll(), QByteArray("old part"));
        QCOMPARE(fx.messages->informations.size(), 1);
        QVERIFY(fx.messages->informations.first().contains(u"0001Tale (2).mp3"_qs));
        checkIdle();
    }

    // The playlist is claimed before the first part, as the command line
    // claims it: beside another recording's playlist of the name, the parts
    // take the name of this recording's own.
    void playlistIsClaimedFirst()
    {
        QVERIFY(testfiles::write(out.filePath(u"Tale.m3u8"_qs), "#EXTM3U\nother.mp3\n"));
        memText()->setPlainText(sentences(3));
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        // 0001Tale.mp3 was free, yet the part takes " (2)" because the playlist's name had to.
        // Parts and playlist of one recording thus stay recognisable as a set.
        QCOMPARE(outFiles(), QStringList{u"0001Tale (2).mp3"_qs});
        QCOMPARE(playlists(), (QStringList{u"Tale (2).m3u8"_qs, u"Tale.m3u8"_qs}));
        QCOMPARE(testfiles::read(out.filePath(u"Tale.m3u8"_qs)), QByteArray("#EXTM3U\nother.mp3\n"));
        QVERIFY(testfiles::read(out.filePath(u"Tale (2).m3u8"_qs)).contains("0001Tale (2).mp3"));
        // The files took a free name; the book keeps its own.
        const id3check::Tags tags = id3check::read(out.filePath(u"0001Tale (2).mp3"_qs));
        QCOMPARE(tags.text.value(u"TALB"_qs), u"Tale"_qs);
        QCOMPARE(tags.text.value(u"TIT2"_qs), u"Tale"_qs);
        QVERIFY(testfiles::read(out.filePath(u"Tale (2).m3u8"_qs)).contains(",Tale\n0001Tale (2).mp3"));
        // Unlike a taken part name in the test above, a taken playlist name brings no message.
        QCOMPARE(fx.messages->informations, QStringList{});
        checkIdle();
    }

    // During a recording the bar tells the part and how much of the book has
    // been spoken, to the eye and to a screen reader.
    void progressShowsPartAndShare()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 5);
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(30));
        fx.control<QSpinBox>("Edit2")->setValue(1);
        QProgressBar *bar = fx.form->ProgressBar1;
        QString seen, spoken;
        int percent = -1;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            // Parts hold eight sentences, so 17 to 24 are the third. "seen" lets this run once, on
            // the first tick after sentence 19 was spoken.
            if (seen.isEmpty() && fx.engine->spoken().size() >= 19) { // in the third part
                // The refresh is called by hand so that the bar's text and the percentage below
                // come from the same CharactersRead; waiting for the timer would let the reading
                // move on between the two.
                fx.form->Timer1Timer();
                seen = bar->text();
                // Share of the whole book, not of the part, rounded down: the 30 sentences are 651
                // characters, so 400 read would show 61. The product is taken in 64 bits, as a
                // hundredfold count could pass the range of int in a very long book.
                percent = int(qint64(fx.form->CharactersRead) * 100 / fx.form->book()->length());
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
                spoken = iface->text(QAccessible::Value) + u' ' + iface->text(QAccessible::Description);
            }
        });
        watch.start(1);
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        // Still -1 if the lambda never got its turn, so this also shows that the bar was read
        // during the recording.
        QVERIFY2(percent > 0 && percent < 100, qPrintable(QStringLiteral("%1 %2 [%3]").arg(percent).arg(fx.engine->spoken().size()).arg(seen)));
        // Only %1 is replaced; the last percent sign is part of the text shown.
        QCOMPARE(seen, QStringLiteral("Часть 3 — %1 %").arg(percent));
        QVERIFY2(spoken.contains(seen), qPrintable(spoken));
        QCOMPARE(bar->minimum(), 0);
        QCOMPARE(bar->maximum(), 100);
        QCOMPARE(bar->format(), u"%p%"_qs); // other long operations show their own counts
        checkIdle();
    }

    // The same book recorded to the same name after a stop: the window asks
    // whether to go on. «Да» keeps the parts filed whole and ends with the
    // files of an uninterrupted recording; «Нет» records anew beside them.
    void resumeIsOffered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Да") << true;
        QTest::newRow("Нет") << false;
    }
    void resumeIsOffered()
    {
        QFETCH(bool, yes);
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 3);
        fx.engine->samplesPerCharacter = kEightSentencesAMinute;
        memText()->setPlainText(sentences(20));
        fx.control<QSpinBox>("Edit2")->setValue(1);
        QTemporaryDir whole;
        // The recording without a stop, kept in its own folder as the pattern that the resumed one
        // must match.
        QVERIFY(!fx.form->RecordBook(whole.filePath(u"Tale.mp3"_qs)));
        const QStringList wholeFiles = QDir(whole.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(wholeFiles.size(), 4); // three parts and the playlist

        // The count runs on over all recordings of one fixture. It is 20 here, so the stop comes
        // at 31, the eleventh sentence of the next recording; its second part holds 9 to 16.
        const qsizetype before = fx.engine->spoken().size();
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (fx.form->recording() && fx.engine->spoken().size() >= before + 11) // in the second part
                button("bbtnStop")->click();
        });
        watch.start(1);
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        // The count stays above the limit for good, so a timer left running would press Stop in
        // the next recording as soon as it starts.
        watch.stop();
        // The second part is filed although it was cut short, which is why the resume has to make
        // it again.
        QCOMPARE(outFiles(), (QStringList{u"0001Tale.mp3"_qs, u"0002Tale.mp3"_qs}));
        QCOMPARE(fx.messages->questions, QStringList());

        fx.messages->yesNoAnswers.enqueue(yes);
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        // The question counts whole parts: part 1 is the last one complete, so the work goes on
        // from part 2, the one that was cut.
        QCOMPARE(fx.messages->questions,
                 QStringList{u"Запись этой книги в «Tale.mp3» была прервана на части 1. Продолжить с части 2?"_qs});
        QCOMPARE(fx.messages->informations, QStringList());
        if (yes) {
            // The cut second part has been replaced under its own name; no " (2)" file appears.
            QCOMPARE(QDir(out.path()).entryList(QDir::Files, QDir::Name), wholeFiles);
            for (const QString &name : wholeFiles)
                QVERIFY2(testfiles::read(out.filePath(name)) == testfiles::read(whole.filePath(name)), qPrintable(name));
            // Counted with hidden files, so nothing kept for resuming is left once the book is
            // done.
            QCOMPARE(QDir(out.path()).entryList(QDir::Hidden | QDir::Files).size(), wholeFiles.size());
        } else {
            // Three new parts beside the two old ones. The third takes " (2)" as well, though no
            // 0003Tale.mp3 exists, so the new set shares one name.
            QCOMPARE(outFiles(), (QStringList{u"0001Tale (2).mp3"_qs, u"0001Tale.mp3"_qs, u"0002Tale (2).mp3"_qs,
                                              u"0002Tale.mp3"_qs, u"0003Tale (2).mp3"_qs}));
        }
        checkIdle();
    }

    // The chapter list records the chapters chosen in it, from the keyboard:
    // Shift+Down chooses the second and third, Tab and Space press the
    // button, and they are recorded as the parts they are in the whole book.
    void chapterListRecordsTheChosenChapters()
    {
        const QString book = out.filePath(u"книга.txt"_qs);
        QVERIFY(testfiles::write(book, u"ГЛАВА I\nРаз.\nГЛАВА II\nДва.\nГЛАВА III\nТри.\nГЛАВА IV\nЧетыре."_qs.toUtf8()));
        fx.form->OpenTextFile(book);
        // The text is already in the window, and the file would otherwise turn up in outFiles().
        QFile::remove(book);
        fx.control<QCheckBox>("CheckBoxChapters")->setChecked(true);
        fx.dialogs->answers.enqueue(out.filePath(u"Tale.mp3"_qs));
        fx.form->show();
        QApplication::setActiveWindow(fx.form.get());
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        QTest::keyClick(memText(), Qt::Key_G, Qt::ControlModifier);
        auto *dialog = fx.form->findChild<QDialog *>(u"ChapterDialog"_qs);
        QVERIFY(dialog);
        auto *list = dialog->findChild<QListWidget *>(u"ChapterList"_qs);
        QTRY_VERIFY(list->hasFocus());
        // Down moves from the first chapter to the second; Down with Shift then extends the choice
        // to the third.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
        auto *record = dialog->findChild<QPushButton *>(u"RecordChaptersButton"_qs);
        QVERIFY(record);
        QCOMPARE(record->text(), u"&Записать выбранные главы"_qs);
        QTest::keyClick(list, Qt::Key_Tab);
        QTRY_VERIFY(record->hasFocus());
        QTest::keyClick(record, Qt::Key_Space);
        // recording() is false before the start as well, so the save dialog must have been shown
        // too, or the wait could end too early.
        QTRY_VERIFY(!fx.form->recording() && !fx.dialogs->shown.isEmpty());
        QCOMPARE(fx.messages->informations, QStringList());
        // The numbers are those of a recording of the whole book: chapters two and three give 0002
        // and 0003, with no 0001.
        QCOMPARE(outFiles(), (QStringList{u"0002Tale.mp3"_qs, u"0003Tale.mp3"_qs}));
        QCOMPARE(id3check::read(out.filePath(u"0002Tale.mp3"_qs)).text.value(u"TIT2"_qs), u"ГЛАВА II"_qs);
        QCOMPARE(id3check::read(out.filePath(u"0003Tale.mp3"_qs)).text.value(u"TIT2"_qs), u"ГЛАВА III"_qs);
        QStringList spoken;
        for (const QString &sentence : fx.engine->spoken())
            spoken << sentence.trimmed();
        // Headings are spoken as sentences of their own, and nothing of chapters one and four is
        // heard. The blanks around an utterance do not matter here, so they are trimmed.
        QCOMPARE(spoken, (QStringList{u"ГЛАВА II"_qs, u"Два"_qs, u"ГЛАВА III"_qs, u"Три"_qs}));
        fx.control<QCheckBox>("CheckBoxChapters")->setChecked(false);
        QFile::remove(out.filePath(u"Tale.m3u8"_qs));
    }

    // Part lengths up to 999 minutes can be typed.
    void partLengthCanBeTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("within an hour") << u"45"_qs << 45;
        QTest::newRow("over 100 minutes") << u"250"_qs << 250;
        QTest::newRow("the largest") << u"999"_qs << 999;
        // The box refuses a key that would take the value over 999, so the last zero of "1000" is
        // dropped and 100 stays.
        QTest::newRow("too large") << u"1000"_qs << 100;
    }
    void partLengthCanBeTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        auto *edit = fx.control<QSpinBox>("Edit2");
        fx.form->show();
        edit->setFocus();
        // Selects the old value so that the first digit typed replaces it instead of joining it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->value(), value);
        memText()->setPlainText(sentences(2));
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QCOMPARE(fx.form->PartMinutes, value);
    }

    // Remove right after Add takes back the book just added.
    void removeTakesTheBookJustAdded()
    {
        auto *list = fx.control<QListWidget>("ListBox2");
        fx.dialogs->answers << u"/b/One.txt"_qs << u"/b/Two.txt"_qs << u"/b/Three.txt"_qs;
        for (int i = 0; i < 3; ++i)
            button("ButtonAdd")->click();
        // Adding a book makes it the current row, and Remove works on the current row; together
        // they give the undo tested here.
        QCOMPARE(list->currentRow(), 2);
        button("ButtonDel")->click();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(1)->text(), u"/b/Two.txt"_qs);
    }

    // Stop pressed while the recording waits for an encoder that never ends:
    // the recording is over within about a second, the encoder killed.
    void stopEndsAWaitOnAHungEncoder()
    {
        // The encoder for part 1 never finishes, so without the stop RecordBook would go on
        // waiting.
        fx.encoders->fake->hangParts = {1};
        memText()->setPlainText(sentences(3));
        fx.form->show();
        QElapsedTimer sinceStop;
        // Fires inside RecordBook, while it waits. The stopwatch starts there, and the isValid()
        // check later shows that the recording had not ended before the press.
        QTimer::singleShot(300, this, [&] {
            sinceStop.start();
            QTest::mouseClick(button("bbtnStop"), Qt::LeftButton);
        });
        QVERIFY(!fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs)));
        QVERIFY(sinceStop.isValid());
        // The limit leaves a slow machine some room above the second or so that the stop is meant
        // to take.
        QVERIFY2(sinceStop.elapsed() < 2500, qPrintable(QString::number(sinceStop.elapsed())));
        QCOMPARE(fx.encoders->fake->killed, 1);
        // The killed encoder leaves no part behind, and the message names the one that was not
        // made.
        QVERIFY(outFiles().isEmpty());
        QCOMPARE(fx.messages->informations.size(), 1);
        QVERIFY(fx.messages->informations.first().contains(u"0001Tale.mp3"_qs));
        checkIdle();
    }

    // A batch never waits on a message between books: the problems of all
    // its books come in one message at its end.
    void batchGathersProblems()
    {
        QStringList books;
        for (const QString &name : {u"One"_qs, u"Two"_qs, u"Three"_qs}) {
            books << out.filePath(name + u".txt"_qs);
            QVERIFY(testfiles::write(books.last(), sentences(2).toUtf8()));
        }
        // The first and third books find their part name taken and the second does not, so the one
        // message must gather problems from both sides of a clean book.
        QVERIFY(testfiles::write(out.filePath(u"0001One.mp3"_qs), "old"));
        QVERIFY(testfiles::write(out.filePath(u"0001Three.mp3"_qs), "old"));
        int booksRecordedAtMessage = -1;
        // Notes how many encoding tasks existed when the message appeared. Each short book makes
        // one, so 3 means all were done; a message after the first book would have noted 1.
        fx.messages->onInformation = [&](const QString &) { booksRecordedAtMessage = fx.encoders->fake->tasks.size(); };
        fx.control<QListWidget>("ListBox2")->addItems(books);
        button("ButtonGoGo")->click();
        QCOMPARE(fx.messages->errors, QStringList());
        QCOMPARE(fx.messages->informations.size(), 1);
        QCOMPARE(booksRecordedAtMessage, 3);
        const QString message = fx.messages->informations.first();
        QVERIFY2(message.contains(u"0001One (2).mp3"_qs) && message.contains(u"0001Three (2).mp3"_qs), qPrintable(message));
        for (const QString &made : {u"0001One (2).mp3"_qs, u"0001Two.mp3"_qs, u"0001Three (2).mp3"_qs})
            QVERIFY2(outFiles().contains(made), qPrintable(made));
        checkIdle();
    }

    void addAndDeleteBooks()
    {
        auto *list = fx.control<QListWidget>("ListBox2");
        // The empty last answer is a cancelled dialog: four clicks leave three books. The same
        // path may be listed twice.
        fx.dialogs->answers << u"/b/One.txt"_qs << u"/b/Two.txt"_qs << u"/b/One.txt"_qs << QString();
        for (int i = 0; i < 4; ++i)
            button("ButtonAdd")->click();
        const FakeFileDialogs::Shown &shown = fx.dialogs->shown.last();
        QCOMPARE(shown.kind, TFileDialog::Kind::Open);
        QCOMPARE(shown.filter, u"All files (*.*)|*.*|text files (*.txt)|*.txt"_qs);
        QCOMPARE(shown.title, u"Добавить книгу"_qs);
        QCOMPARE(shown.filterIndex, 2);
        QCOMPARE(list->count(), 3);
        list->item(0)->setSelected(true);
        list->item(2)->setSelected(true);
        // NoUpdate moves the current row without touching the selection, so rows 0 and 2 stay
        // selected while row 1 is current. Remove must take row 1, "Two", and leave the selected
        // ones.
        list->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        button("ButtonDel")->click();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), u"/b/One.txt"_qs);
        QCOMPARE(list->item(1)->text(), u"/b/One.txt"_qs);
        QVERIFY(list->item(0)->isSelected());
        list->clear();
        // On an empty list there is no current row, and Remove must do nothing.
        button("ButtonDel")->click();
        QCOMPARE(list->count(), 0);
    }

    void batch_data()
    {
        QTest::addColumn<bool>("encoder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("messages");
        QTest::newRow("two books") << true
                                   << QStringList{u"0001Novel.mp3"_qs, u"0001Story.mp3"_qs} << 0;
        // One message for two books: the batch ends at the first instead of repeating the same
        // complaint for each.
        QTest::newRow("missing encoder stops the batch") << false << QStringList{} << 1;
    }
    void batch()
    {
        QFETCH(bool, encoder);
        QFETCH(QStringList, files);
        QFETCH(int, messages);
        const QString story = out.filePath(u"Story.txt"_qs), novel = out.filePath(u"Novel"_qs);
        for (const QString &path : {story, novel}) {
            // Closed at the end of each pass, so the bytes are on disk before the batch reads
            // them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(sentences(2).toUtf8());
        }
        auto *list = fx.control<QListWidget>("ListBox2");
        list->addItems({story, novel});
        fx.encoders->missing = !encoder;
        button("ButtonGoGo")->click();
        QCOMPARE(fx.messages->errors, QStringList());
        QCOMPARE(fx.messages->informations.size(), messages);
        QStringList made = outFiles();
        // The books lie in the output folder, and outFiles() leaves out playlists only.
        made.removeAll(u"Story.txt"_qs);
        made.removeAll(u"Novel"_qs);
        QCOMPARE(made, files);
        QCOMPARE(list->item(0)->isSelected(), true);
        // The batch selects each book as it comes to it. The second is therefore selected only if
        // the first did not end the batch, and the window title names the last one reached.
        QCOMPARE(list->item(1)->isSelected(), encoder);
        QCOMPARE(fx.form->windowTitle(), encoder ? novel : story);
        checkIdle();
    }

    // A document in the batch is read as Extract reads it: its text, not
    // its markup, named by its own title, with its chapters.
    void batchReadsDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QStringList>("chapters");
        // The FB2 document brings its own title and a chapter; the DOCX has neither, so its album
        // falls back to the file name, "tale", and its list of chapters is empty.
        QTest::newRow("FB2") << u"tale.fb2"_qs
                             << documents::fb2("<body><section><title><p>Глава первая</p></title>"
                                               "<p>Жили-были дед и баба.</p></section></body>")
                             << u"Метаданные"_qs << QStringList{u"Глава первая"_qs};
        QTest::newRow("DOCX") << u"tale.docx"_qs
                              << documents::zipBytes(documents::docx("<w:p><w:r><w:t>Жили-были дед и баба.</w:t></w:r></w:p>"))
                              << u"tale"_qs << QStringList{};
    }
    void batchReadsDocuments()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, album);
        QFETCH(QStringList, chapters);
        const QString book = out.filePath(name);
        QVERIFY(documents::writeFile(book, bytes));
        fx.form->ListBox2->addItem(book);
        button("ButtonGoGo")->click();
        QCOMPARE(fx.messages->errors, QStringList());
        QCOMPARE(fx.messages->informations, QStringList());
        const QString said = fx.engine->spoken().join(u'|');
        // "<" would betray markup read aloud and "PK", the first bytes of a ZIP file, a DOCX read
        // as plain text.
        QVERIFY2(said.contains(u"Жили-были дед и баба"_qs) && !said.contains(u'<') && !said.contains(u"PK"_qs),
                 qPrintable(said));
        QStringList titles;
        // After the batch the form still holds the contents of the last book, here the only one.
        for (const ContentsEntry &entry : fx.form->contents()->entries())
            titles << entry.title;
        QCOMPARE(titles, chapters);
        const QString part = out.filePath(u"0001tale.mp3"_qs);
        QCOMPARE(id3check::read(part).text.value(u"TALB"_qs), album);
        QFile::remove(book);
        checkIdle();
    }

    // Each book is recorded as the checked rules rewrite it; the book files
    // themselves stay as they were.
    void batchAppliesTheRulesToTheTextOnly()
    {
        const QString story = out.filePath(u"Story.txt"_qs), novel = out.filePath(u"Novel.txt"_qs);
        // One byte a letter, not UTF-8. The files are compared with these bytes at the end, so
        // saving them again in another encoding would show up as well.
        const QByteArray storyBytes = QByteArray("\xC2 1812 \xE3. \xE1\xFB\xEB\xE0 \xE2\xEE\xE9\xED\xE0.");
        const QByteArray novelBytes = QByteArray("\xC3. \xCC\xEE\xF1\xEA\xE2\xE0.");
        for (const auto &[path, bytes] : {std::pair{story, storyBytes}, std::pair{novel, novelBytes}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        fx.form->CheckListBox1->item(2)->setCheckState(Qt::Checked); // "г.;год"
        // The checked rule is applied while this box is on. It matches small and capital letters
        // alike: the two books differ in the case of that letter, and both are spoken with "год".
        fx.form->CheckBox2->setChecked(true);
        fx.form->ListBox2->addItems({story, novel});
        button("ButtonGoGo")->click();

        // "г." with its full stop became "год": each book is one sentence now.
        QCOMPARE(fx.engine->spoken(), (QStringList{u"В 1812 год была война"_qs, u"год Москва"_qs}));
        for (const auto &[path, bytes] : {std::pair{story, storyBytes}, std::pair{novel, novelBytes}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
        QVERIFY(QFile::exists(out.filePath(u"0001Story.mp3"_qs)));
        QVERIFY(QFile::exists(out.filePath(u"0001Novel.mp3"_qs)));
        // The statistics are those of the book as loaded.
        QCOMPARE(fx.form->Label4->text(), u"Символов 10"_qs);
        checkIdle();
    }
};

// Creates the QApplication that the widgets need and runs the slots. The .moc file is included
// below because a class with Q_OBJECT defined in a .cpp file has its generated code compiled
// there.
QTEST_MAIN(TestRecorderForm)
#include "tst_recorder_form.moc"
