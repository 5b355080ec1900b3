/*
 * Opens, extracts and saves books through the buttons of a real TForm1 and checks the text,
 * captions, statistics and files that result. init() gives each test a new form with fake dialogs
 * and messages, and the helpers queue a file name before they click, so the handler finds its
 * answer waiting. Failure tests check that one error is reported and the earlier book stays. Long
 * extractions are interrupted by zero timers, which run while the click handler is still on the
 * stack. The temporary directory lasts for the whole run, so files written by one test are still
 * there for the next.
 */
#include "support/Documents.h"
#include "support/FormFixture.h"
#include "text/DocumentFormats.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <sys/stat.h>
#include <QTextDocument>

class TestFormText : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    FormFixture m_fx;
    // Points at the form held by m_fx, so it is valid only from init() to cleanup().
    TForm1 *m_form = nullptr;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString tabCaption() const { return m_form->tabCaption(m_form->TabSheet1); }
    const QStringList &errors() const { return m_fx.messages->errors; }
    // Needs a dialog to have been shown before, since constLast() must not be called on an empty
    // list.
    const FakeFileDialogs::Shown &lastDialog() const { return m_fx.dialogs->shown.constLast(); }

    // Clearing first drops answers that no dialog took, so the next dialog gets exactly this file.
    // An empty name stands for Cancel.
    void answer(const QString &file)
    {
        m_fx.dialogs->answers.clear();
        m_fx.dialogs->answers.enqueue(file);
    }
    // The answer must be queued before the click, because Button3 asks for the file while its
    // handler runs.
    void open(const QString &file)
    {
        answer(file);
        m_form->Button3->click();
    }
    void extract(const QString &file)
    {
        answer(file);
        m_form->Button2->click();
    }

private slots:
    // The fixture is replaced before make() builds the form, so messages and dialogs recorded by
    // the previous test are gone.
    void init()
    {
        m_fx = FormFixture();
        m_form = &m_fx.make();
    }
    void cleanup() { m_fx.form.reset(); }

    // A line break counts as two characters, whether the file has CR LF or a single \n: "аб" and
    // "вг" make 4 + 2 = 6, and 1698 letters with one \n make 1700.
    void openShowsTextNameAndStatistics_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("characters");
        QTest::addColumn<QString>("minutes");
        QTest::newRow("two lines of two") << QByteArray("\xE0\xE1\r\n\xE2\xE3") << u"аб\nвг"_qs
                                          << u"Символов 6"_qs << u"Примерное время звучания, мин 0"_qs;
        QTest::newRow("empty") << QByteArray() << QString() << u"Символов 0"_qs
                               << u"Примерное время звучания, мин 0"_qs;
        QTest::newRow("1700 characters") << QByteArray(1698, 'a') + "\n" << (QString(1698, u'a') + u"\n"_qs)
                                         << u"Символов 1700"_qs << u"Примерное время звучания, мин 2"_qs;
    }
    void openShowsTextNameAndStatistics()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, characters);
        QFETCH(QString, minutes);
        const QString file = path(u"Книга.txt"_qs);
        QVERIFY(documents::writeFile(file, bytes));
        open(file);
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_form->memText->toPlainText(), text);
        QCOMPARE(tabCaption(), u"Книга.txt"_qs);
        // The title carries the full path, while the tab shows the file name alone.
        QCOMPARE(m_form->windowTitle(), file);
        QCOMPARE(m_form->Label4->text(), characters);
        QCOMPARE(m_form->Label9->text(), minutes);
        // Updates left off would keep the view from repainting the new text.
        QVERIFY(m_form->memText->updatesEnabled());
        const FakeFileDialogs::Shown &call = lastDialog();
        QCOMPARE(call.filter, u"All files (*.*)|*.*|text files (*.txt)|*.txt"_qs);
        QCOMPARE(call.filterIndex, 2);
        QCOMPARE(call.title, u"Open text"_qs);
    }

    void cancelledOpenChangesNothing()
    {
        // The start text of the form is read instead of assumed; whatever it is, it must survive
        // the cancelled dialog.
        const QString before = m_form->memText->toPlainText();
        answer(QString());
        m_form->Button3->click();
        QCOMPARE(m_form->memText->toPlainText(), before);
        QCOMPARE(tabCaption(), u"Книга"_qs);
        // "Label4" is the caption from before any text was measured, so it shows that no
        // statistics were worked out.
        QCOMPARE(m_form->Label4->text(), u"Label4"_qs);
    }

    void unreadableFileIsReportedAndChangesNothing()
    {
        const QString before = m_form->memText->toPlainText();
        open(path(u"нет.txt"_qs));
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(u"No such file"_qs), qPrintable(errors().first()));
        QCOMPARE(m_form->memText->toPlainText(), before);
        QCOMPARE(tabCaption(), u"Книга"_qs);
        QCOMPARE(m_form->windowTitle(), u"Vilmeru 03.07.2010"_qs);
        QCOMPARE(m_form->Label4->text(), u"Label4"_qs);
        QVERIFY(m_form->memText->updatesEnabled());
    }

    // A FIFO chosen by mistake would block the window for ever in open().
    void fifoIsRefusedWithAnErrorBox_data()
    {
        QTest::addColumn<bool>("viaExtract");
        QTest::newRow("open") << false;
        QTest::newRow("extract") << true;
    }
    void fifoIsRefusedWithAnErrorBox()
    {
        QFETCH(bool, viaExtract);
        const QString fifo = path(u"канал"_qs);
        // The directory outlives the first row, so the second row finds the FIFO already there;
        // EEXIST therefore counts as success.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 || errno == EEXIST);
        // The text is put straight into the widget, which leaves the window title at its start
        // value. Both must be unchanged after the refusal.
        m_form->memText->setPlainText(u"прежний текст"_qs);
        viaExtract ? extract(fifo) : open(fifo);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(u"не обычный файл"_qs), qPrintable(errors().first()));
        QVERIFY(errors().first().contains(u"канал"_qs));
        QCOMPARE(m_form->memText->toPlainText(), u"прежний текст"_qs);
        QCOMPARE(m_form->windowTitle(), u"Vilmeru 03.07.2010"_qs);
    }

    void saveWritesCrLfAndRenamesButKeepsStatistics_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        // The captions must follow the completed name, so typing "копия" has to show "копия.txt".
        QTest::newRow("no extension gets .txt") << u"копия"_qs << u"копия.txt"_qs;
        QTest::newRow("other extension kept") << u"копия.text"_qs << u"копия.text"_qs;
    }
    void saveWritesCrLfAndRenamesButKeepsStatistics()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        // The empty line and the \xA0 byte are there to be kept: the saved file must equal these
        // bytes exactly.
        const QByteArray cp1251("\xCF\xF0\xE8\r\n\r\n\xE2\xE5\xF2\xA0!");
        QVERIFY(documents::writeFile(path(u"in.txt"_qs), cp1251));
        open(path(u"in.txt"_qs));
        // Both labels are joined into one string, so a single comparison after the save covers the
        // character count and the minutes.
        const QString labels = m_form->Label4->text() + m_form->Label9->text();
        answer(path(typed));
        m_form->Button4->click();
        QVERIFY(errors().isEmpty());
        QCOMPARE(documents::readFile(path(saved)), cp1251);
        QCOMPARE(tabCaption(), saved);
        QCOMPARE(m_form->windowTitle(), path(saved));
        QCOMPARE(m_form->Label4->text() + m_form->Label9->text(), labels);
        const FakeFileDialogs::Shown &call = lastDialog();
        QCOMPARE(call.kind, TFileDialog::Kind::Save);
        QCOMPARE(call.title, u"Сохранить в файл"_qs);
        QCOMPARE(call.filterIndex, 2);
        QCOMPARE(call.defaultExt, u".txt"_qs);
    }

    // Only the book's own file is replaced without a question.
    void saveAsksBeforeReplacingAnotherFile_data()
    {
        QTest::addColumn<QString>("before");  // "open", "save" or "extract" of in.txt
        QTest::addColumn<QString>("target");
        // Replies queued for the yes/no box. Rows with an empty list expect no question at all.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("replaced");
        using A = QList<bool>;
        QTest::newRow("the file it was opened from") << u"open"_qs << u"in.txt"_qs << A{} << false << true;
        QTest::newRow("the file last saved to") << u"save"_qs << u"saved.txt"_qs << A{} << false << true;
        QTest::newRow("another file, no") << u"open"_qs << u"other.txt"_qs << A{false} << true << false;
        QTest::newRow("another file, yes") << u"open"_qs << u"other.txt"_qs << A{true} << true << true;
        // Extraction puts the document's path in the window title but doesn't make it the book's
        // own file, so saving over it still asks.
        QTest::newRow("the document it was extracted from")
            << u"extract"_qs << u"in.txt"_qs << A{false} << true << false;
        QTest::newRow("a new file") << u"open"_qs << u"new.txt"_qs << A{} << false << true;
    }
    void saveAsksBeforeReplacingAnotherFile()
    {
        QFETCH(QString, before);
        QFETCH(QString, target);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(bool, replaced);
        const QByteArray old("\xF1\xF2\xE0\xF0\xEE\xE5"); // "старое"
        // Written again for each row, because an earlier row may have replaced them in the shared
        // directory.
        QVERIFY(documents::writeFile(path(u"in.txt"_qs), old));
        QVERIFY(documents::writeFile(path(u"other.txt"_qs), old));
        QVERIFY(documents::writeFile(path(u"saved.txt"_qs), old));
        if (before == u"extract")
            extract(path(u"in.txt"_qs));
        else
            open(path(u"in.txt"_qs));
        if (before == u"save") {
            // saved.txt already exists, so this first save asks as well and needs a yes. Its
            // question is then cleared, so that only the save under test is counted.
            m_fx.messages->yesNoAnswers.enqueue(true);
            answer(path(u"saved.txt"_qs));
            m_form->Button4->click();
            m_fx.messages->questions.clear();
        }
        // The text now differs from the old file contents, so the bytes on disk tell a replaced
        // file from a kept one.
        m_form->memText->setPlainText(u"новое"_qs);
        // Taken after the preparing open, extract or save, because a refused save must leave
        // exactly this title.
        const QString title = m_form->windowTitle();
        for (const bool a : answers)
            m_fx.messages->yesNoAnswers.enqueue(a);
        answer(path(target));
        m_form->Button4->click();
        QVERIFY(errors().isEmpty());
        // The whole list is compared, so a second question or a different path in it would fail
        // too.
        QCOMPARE(m_fx.messages->questions,
                 asked ? QStringList{u"Файл «%1» уже существует. Заменить?"_qs.arg(path(target))} : QStringList{});
        QCOMPARE(documents::readFile(path(target)), replaced ? QByteArray("\xED\xEE\xE2\xEE\xE5") : old);
        QCOMPARE(m_form->windowTitle(), replaced ? path(target) : title);
    }

    void unwritableFileIsReportedAndCaptionsStay()
    {
        answer(path(u"нет/такой/папки.txt"_qs));
        m_form->Button4->click();
        QCOMPARE(errors().size(), 1);
        // The folder is named as the one missing, not left to a bare
        // "No such file or directory".
        QVERIFY2(errors().first().contains(u"папка \"%1\" не существует"_qs.arg(path(u"нет/такой"_qs))),
                 qPrintable(errors().first()));
        QCOMPARE(tabCaption(), u"Книга"_qs);
        QCOMPARE(m_form->windowTitle(), u"Vilmeru 03.07.2010"_qs);
    }

    void extractFillsTheWindowLineByLine()
    {
        const QString docx = path(u"doc.docx"_qs);
        QVERIFY(documents::writeZip(docx, documents::docx(
            "<w:p><w:r><w:t>Глава 1</w:t></w:r></w:p><w:p><w:r><w:t>Текст 書</w:t></w:r></w:p>")));
        open(path(u"missing-so-the-title-stays.txt"_qs)); // leaves "Open text" as the title
        // The failed open has recorded an error, which must go before the check that the
        // extraction reports none.
        m_fx.messages->errors.clear();
        extract(docx);
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_form->memText->toPlainText(), u"Глава 1\nТекст 書"_qs);
        QCOMPARE(tabCaption(), u"doc.docx"_qs);
        QCOMPARE(m_form->windowTitle(), docx);
        // Two lines of 7 characters and 2 for the break between them give 16.
        QCOMPARE(m_form->Label4->text(), u"Символов 16"_qs);
        const FakeFileDialogs::Shown &call = lastDialog();
        QCOMPARE(call.filter, u"Извелчь текст из ... |*.*"_qs);
        QCOMPARE(call.defaultExt, u"*"_qs);
        QCOMPARE(call.title, u"Open text"_qs);
    }

    // The button names every format it extracts, as the list of formats has
    // them.
    void extractNamesTheFormats()
    {
        // Names are joined in the order of documentFormats(), so a format added or moved there
        // must show in the tooltip in the same place.
        QStringList names;
        for (const DocumentFormat &f : documentFormats())
            if (!f.plainText)
                names.append(f.name);
        // The window adds the button's key after it.
        const QString expected = u"Извлечь текст из документа (%1)"_qs.arg(names.join(u", "_qs));
        QVERIFY2(m_form->Button2->toolTip().startsWith(expected), qPrintable(m_form->Button2->toolTip()));
    }

    // Stress marks and foreign letters survive Extract and a following Save,
    // which then needs UTF-8.
    void extractKeepsCharactersOutsideCp1251()
    {
        const QString docx = path(u"accents.docx"_qs);
        // U+0301 and letters such as "Ł" don't exist in CP1251, so a save in that encoding would
        // lose them.
        const QString text = u"За\u0301мок Pétri Łódź"_qs;
        QVERIFY(documents::writeZip(docx, documents::docx(
            "<w:p><w:r><w:t>" + text.toUtf8() + "</w:t></w:r></w:p>")));
        extract(docx);
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_form->memText->toPlainText(), text);
        answer(path(u"accents.txt"_qs));
        m_form->Button4->click();
        // The exact comparison also rules out a byte order mark at the start of the file.
        QCOMPARE(documents::readFile(path(u"accents.txt"_qs)), text.toUtf8());
    }

    // A paragraph longer than one piece stays one line, cut inside no word.
    void extractKeepsALongParagraphWhole()
    {
        QString paragraph;
        // Numbered words make a lost, doubled or misplaced piece visible, where one repeated word
        // could hide it.
        for (int i = 0; paragraph.size() < 70000; ++i)
            paragraph += u"слово%1 "_qs.arg(i);
        paragraph = paragraph.trimmed();
        QVERIFY(documents::writeFile(path(u"long.txt"_qs), paragraph.toUtf8() + "\r\nконец"));
        extract(path(u"long.txt"_qs));
        // Two blocks, the paragraph and "конец", show that putting the pieces together adds no
        // line break.
        QCOMPARE(m_form->memText->document()->blockCount(), 2);
        QCOMPARE(m_form->memText->toPlainText(), paragraph + u"\nконец"_qs);
    }

    // The listening time is the voice's at the rate chosen, and follows a
    // change of rate; before a text is measured the caption stays.
    void listeningTimeFollowsVoiceAndRate_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("minutes");
        // 6000 characters at 10 a second take 600 seconds, 10 minutes at normal speed. At speed
        // 4.0 that is 2.5 minutes, shown as 2, and at 0.25 it is 40.
        QTest::newRow("normal") << 0 << u"Примерное время звучания, мин 10"_qs;
        QTest::newRow("fastest") << 10 << u"Примерное время звучания, мин 2"_qs;
        QTest::newRow("slowest") << -10 << u"Примерное время звучания, мин 40"_qs;
    }
    void listeningTimeFollowsVoiceAndRate()
    {
        QFETCH(int, rate);
        QFETCH(QString, minutes);
        // A separate fixture, because the voice and its speeds are set on the engine before make()
        // builds the form.
        FormFixture fx;
        fx.engine->voices = {VoiceToken{u"v"_qs}};
        fx.engine->abilities.charactersPerSecond = 10;
        fx.engine->abilities.measuredSpeeds = {0.25, 0.5, 1.0, 2.0, 4.0};
        TForm1 &form = fx.make();
        const QString before = form.Label9->text();
        // Moves the slider to a value other than the rate under test, so that setting the rate
        // later is a real change; a QSlider signals nothing when its value stays the same.
        form.tbRate->setValue(rate == 0 ? 1 : 0);
        QCOMPARE(form.Label9->text(), before);
        const QString file = path(u"6000.txt"_qs);
        // 5998 letters and a line break counted as two make the 6000 characters of the expected
        // times.
        QVERIFY(documents::writeFile(file, QByteArray(5998, 'a') + "\n"));
        fx.dialogs->answers.enqueue(file);
        form.Button3->click();
        // The rate changes after the file was measured, so the caption has to be worked out again
        // without opening the book anew.
        form.tbRate->setValue(rate);
        QCOMPARE(form.Label9->text(), minutes);
        // section() takes what follows the last space of the caption, so the stored minutes must
        // agree with the number shown.
        QCOMPARE(form.ListeningMinutes, minutes.section(u' ', -1).toInt());
    }

    // Stop and closing the window end an extraction in progress: the window
    // takes events while it runs, and keeps what was read.
    void extractionEndsOnStopOrClose_data()
    {
        QTest::addColumn<bool>("close");
        QTest::newRow("stop button") << false;
        QTest::newRow("window closed") << true;
    }
    void extractionEndsOnStopOrClose()
    {
        QFETCH(bool, close);
        // Enough lines for the extraction to be still running when the timer fires.
        constexpr int kLines = 400000;
        QByteArray text;
        for (int i = 0; i < kLines; ++i)
            text += "\xF1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "\r\n";
        QVERIFY(documents::writeFile(path(u"many.txt"_qs), text));
        m_form->show();
        m_form->bbtnStop->setEnabled(false); // as when nothing is being read

        bool stopWasEnabled = false;
        // Fires only when the extraction lets events through, so it runs inside extract() while
        // the locals it captures by reference are alive. If no events were handled, stopWasEnabled
        // would stay false and fail the test.
        QTimer::singleShot(0, m_form, [&] {
            stopWasEnabled = m_form->bbtnStop->isEnabled();
            if (close)
                m_form->close();
            else
                QTest::mouseClick(m_form->bbtnStop, Qt::LeftButton);
        });
        extract(path(u"many.txt"_qs));
        QVERIFY(stopWasEnabled);
        QVERIFY(errors().isEmpty());
        // The file has kLines lines, so fewer blocks in the view mean that reading ended early.
        QVERIFY(m_form->memText->document()->blockCount() < kLines);
        QVERIFY(!m_form->bbtnStop->isEnabled());
    }

    // A text file opened while a document is being extracted is the book
    // then: shown whole under its own name, nothing of the document's mixed in.
    void textOpenedDuringExtractionWins()
    {
        constexpr int kLines = 400000;
        QByteArray many;
        for (int i = 0; i < kLines; ++i)
            many += "\xF1\xF2\xF0\xEE\xEA\xE0 " + QByteArray::number(i) + "\r\n";
        QVERIFY(documents::writeFile(path(u"many.txt"_qs), many));
        const QString small = path(u"Книга.txt"_qs);
        QVERIFY(documents::writeFile(small, "\xE0\xE1\r\n\xE2\xE3"));
        m_form->show();
        bool duringExtraction = false;
        // open() runs nested inside extract(): the small file is loaded completely before the
        // extraction gets control back, and the extraction must then add nothing to it.
        QTimer::singleShot(0, m_form, [&] {
            duringExtraction = m_form->bbtnStop->isEnabled();
            // The extraction has taken its own dialog answer by now, so clearing the queue in
            // answer() does it no harm.
            open(small);
        });
        // Disabled beforehand, so finding the button enabled in the timer shows that the
        // extraction had begun.
        m_form->bbtnStop->setEnabled(false);
        extract(path(u"many.txt"_qs));
        QVERIFY(duringExtraction);
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_form->memText->toPlainText(), u"аб\nвг"_qs);
        QCOMPARE(m_form->windowTitle(), small);
        QCOMPARE(tabCaption(), u"Книга.txt"_qs);
        QVERIFY(m_form->BookInfo.title.isEmpty());
        QCOMPARE(m_form->Label4->text(), u"Символов 6"_qs);
    }

    // A document that gives no text says why and leaves the book alone.
    void documentWithoutTextKeepsTheBookAndSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The damaged and the encrypted docx share an extension but expect different reasons, so
        // the reason has to come from the contents.
        QTest::newRow("damaged docx") << u"broken.docx"_qs << QByteArray("not a zip at all")
                                      << u"повреждён"_qs;
        QTest::newRow("damaged pdf") << u"broken.pdf"_qs << QByteArray("%PDF-1.4\ngarbage")
                                     << u"повреждён"_qs;
        QTest::newRow("encrypted docx")
            << u"secret.docx"_qs
            << (QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(4096, '\0'))
            << u"паролем"_qs;
        // Empty bytes tell the test body to draw a PDF instead of writing the column to disk.
        QTest::newRow("scanned pdf") << u"scan.pdf"_qs << QByteArray() << u"текстового слоя"_qs;
        QTest::newRow("odt without its content.xml")
            << u"empty.odt"_qs << documents::zipBytes({{u"meta.xml"_qs, "<office:document-meta/>"}})
            << u"повреждён"_qs;
    }
    void documentWithoutTextKeepsTheBookAndSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = path(name);
        if (bytes.isEmpty()) {
            // A page with a picture only, as a scanner makes it.
            QPdfWriter writer(file);
            // The painter is declared after the writer and so destroyed before it. Both are gone
            // at the end of this block, which completes the PDF before it is extracted.
            QPainter painter(&writer);
            painter.fillRect(QRect(100, 100, 2000, 1000), Qt::black);
        } else {
            QVERIFY(documents::writeFile(file, bytes));
        }
        QVERIFY(documents::writeFile(path(u"book.txt"_qs), "\xCA\xED\xE8\xE3\xE0"));
        // Opening a book first gives the failed extraction a text, captions and measured
        // statistics that it must leave alone.
        open(path(u"book.txt"_qs));
        const QString labels = m_form->Label4->text() + m_form->Label9->text();
        extract(file);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().first().contains(reason), qPrintable(errors().first()));
        QVERIFY(errors().first().contains(name));
        QCOMPARE(m_form->memText->toPlainText(), u"Книга"_qs);
        QCOMPARE(m_form->windowTitle(), path(u"book.txt"_qs));
        QCOMPARE(tabCaption(), u"book.txt"_qs);
        QCOMPARE(m_form->Label4->text() + m_form->Label9->text(), labels);
    }

    // A document read in part shows what could be read and says, once, what
    // was lost.
    void documentReadInPartSaysWhatWasLost()
    {
        const QString file = path(u"half.docx"_qs);
        // The markup breaks at the q:x element. What was read before it, "обрыв" included, is
        // kept, and the third paragraph is lost.
        QVERIFY(documents::writeZip(file, documents::docx("<w:p><w:r><w:t>Целое</w:t></w:r></w:p>"
                                                          "<w:p><w:r><w:t>обрыв</w:t><q:x/></w:r></w:p>"
                                                          "<w:p><w:r><w:t>Потеряно</w:t></w:r></w:p>")));
        extract(file);
        QVERIFY(errors().isEmpty());
        // A partial result counts as a success with a notice: one information message and no
        // error.
        QCOMPARE(m_fx.messages->informations.size(), 1);
        const QString message = m_fx.messages->informations.first();
        QVERIFY2(message.contains(file) && message.contains(u"извлечён не полностью: разметка повреждена в строке 2"_qs),
                 qPrintable(message));
        QCOMPARE(m_form->memText->toPlainText(), u"Целое\nобрыв"_qs);
    }

    void extractKeepsALeadingEmptyLine()
    {
        // The empty first line counts as well: 3 letters and 2 for the line break give 5
        // characters.
        QVERIFY(documents::writeFile(path(u"lines.txt"_qs), "\r\n\xE0\xE1\xE2"));
        extract(path(u"lines.txt"_qs));
        QCOMPARE(m_form->memText->toPlainText(), u"\nабв"_qs);
        QCOMPARE(m_form->Label4->text(), u"Символов 5"_qs);
    }

    void extractWithoutFilterEmptiesTheWindowSilently()
    {
        const QString file = path(u"image.bin"_qs);
        // The length 16 is given because the data contains zero bytes; without it the array would
        // end at the first one, after 8 bytes.
        QVERIFY(documents::writeFile(file, QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16)));
        extract(file);
        // Unlike a damaged document, this file is taken as a book without text: no error appears,
        // the captions move to it and the statistics drop to zero.
        QVERIFY(errors().isEmpty());
        QCOMPARE(m_form->memText->toPlainText(), QString());
        QCOMPARE(tabCaption(), u"image.bin"_qs);
        QCOMPARE(m_form->windowTitle(), file);
        QCOMPARE(m_form->Label4->text(), u"Символов 0"_qs);
        QCOMPARE(m_form->Label9->text(), u"Примерное время звучания, мин 0"_qs);
        QCOMPARE(m_form->ListeningMinutes, 0);
    }
};

QTEST_MAIN(TestFormText)
#include "tst_form_text.moc"
