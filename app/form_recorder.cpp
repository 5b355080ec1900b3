// The record button, the recording of the book into numbered MP3 parts, the
// activity bar's timer and the batch page.

#include "base/AppError.h"
#include "app/TForm1.h"
#include "recorder/AudiobookTags.h"
#include "recorder/BatchRecording.h"
#include "recorder/BookRecording.h"
#include "recorder/PartNaming.h"
#include "recorder/RecordingSession.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/BookFile.h"
#include "text/BookSource.h"
#include "text/BookContents.h"
#include "text/BookText.h"
#include "text/PluralForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTimer>

#include <utility>
#include <QToolButton>

namespace {

// One reader loop at a time: a recording started inside a reading (or a
// second one inside a recording) would share the position and the voice.
void refuseWhileBusy(const TForm1 &form)
{
    if (form.recording() || form.readerRunning())
        throw AppError(QStringLiteral("Идёт чтение или запись. Дождитесь её окончания или нажмите «Стоп»."));
}

} // namespace

void TForm1::SpeedButton1Click()
{
    refuseWhileBusy(*this);
    const recorder::OutputFormat &format = recorder::mp3Format();
    SaveDialog1.Filter = format.dialogFilter();
    SaveDialog1.DefaultExt = format.suffix();
    SaveDialog1.Title = QStringLiteral("Сохранить в файл %1").arg(format.name());
    SaveDialog1.FilterIndex = 1;
    // The dialog may still be where the dictionary was saved: the parts
    // go beside the book instead.
    SaveDialog1.keepOutOf(ExceptionFile::dataFolder(),
                          m_bookPath.isEmpty() ? QString() : recorder::normaliseTargetName(m_bookPath));
    if (!SaveDialog1.Execute())
        return;
    const QString target = recorder::normaliseTargetName(SaveDialog1.FileName);
    SaveDialog1.FileName = target;
    RecordBook(target, m_chaptersToRecord);
}

bool TForm1::RecordBook(const QString &target, std::pair<int, int> chapters)
{
    const int bitrateIndex = ComboBoxFF->currentIndex();
    PartMinutes = recorder::parsePartMinutes(Edit2->text());
    const QString bitrate = ComboBoxFF->itemText(bitrateIndex);

    cbVoices->setEnabled(false);
    StopRequested = false;
    // Whether Stop rewinds the position during this recording.
    const bool rewoundBefore = std::exchange(m_rewoundByStop, false);
    setPlaybackButtons(false, true, true);
    // Stop, which ends the recording, rather than the next control in the
    // Tab order takes the focus of the record button.
    if (focusWidget() == SpeedButton1)
        bbtnStop->setFocus(Qt::OtherFocusReason);
    SpeedButton1->setEnabled(false);
    ScanPos = 1;
    SentenceStart = 0;
    CharactersRead = 0;
    ProgressBar1->setRange(0, 100); // other long operations leave their own maximum
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(true);
    ProgressBar1->show();
    Timer1->start();
    setRecording(true);
    m_recordingPart = 0;
    m_recordingClock.start();
    m_progressSaidAt = 0;
    m_progressSaidPercent = 0;
    // The voice group and the file panel stay disabled for the whole
    // recording, not part by part.
    GroupBox1->setEnabled(false);
    Panel1->setEnabled(false);
    processMessages();

    // The view was left alone while recording: the count, the marks and
    // the caret are set once, at the end; the caret where the recording
    // ended (Stop has put the position back to the start).
    auto finishMarks = [this] {
        Label8->setText(QString::number(CharactersRead));
        clearBookMarks();
        placeCaret(SentenceStart);
    };
    auto backToIdle = [this] {
        SpVoice1->setAudioOutputStream(nullptr);
        ProgressBar1->hide();
        ProgressBar1->resetFormat();
        ProgressBar1->setAccessibleDescription(QString());
        Timer1->stop();
        cbVoices->setEnabled(true);
        GroupBox1->setEnabled(true);
        Panel1->setEnabled(true);
        SpeedButton1->setEnabled(true);
        setPlaybackButtons(true, false, false);
        setRecording(false);
    };
    // Inside a batch the problems wait for its end, so that it never stands
    // still on a message between two books.
    auto tell = [this](const QString &text) {
        if (m_batchProblems)
            m_batchProblems->append(text);
        else if (!closing())
            messages().information(this, text);
        else
            qWarning("%s", qPrintable(text)); // no window left to show it in
    };

    const std::shared_ptr<recorder::Mp3Encoder> encoder = encoders() ? encoders()->encoder() : nullptr;
    if (!encoder) {
        tell(recorder::missingEncoderMessage());
        backToIdle();
        return true;
    }

    // The book is spoken as the command line speaks it, through the same
    // capture: the view is left alone meanwhile, and the bar needs only the
    // share spoken.
    DocumentInfo details = BookInfo;
    details.contents = m_contents->entries();
    recorder::RecordingSession session(*SpVoice1, m_book->plain(), details);
    session.setStopRequested([this] { return StopRequested; });
    // A voice that speaks on several threads at once records on every core;
    // its failures travel back to this thread as errors, not dialogs.
    session.setWorkerVoices([this] {
        auto made = std::make_unique<SpVoice>(m_services.engine, nullptr, m_services.dictionary);
        made->setVoice(SpVoice1->Voice());
        made->setRate(SpVoice1->Rate());
        made->setFrontEnd(SpVoice1->frontEnd());
        made->setFailureHandler([](const QString &call, const QString &reason) {
            throw AppError(QStringLiteral("Голос не смог произнести текст (%1: %2)").arg(call, reason));
        });
        return made;
    });
    const qsizetype length = m_book->length();
    session.setProgress([this, length](double done) { CharactersRead = qint32(done * double(length)); });
    session.setPartStarted([this](int part) {
        m_recordingPart = part;
        ProgressBar1->setFormat(QStringLiteral("Часть %1 — %p %").arg(part));
    });
    recorder::SessionOptions options;
    options.target = target;
    options.bitrate = bitrate;
    options.partMinutes = PartMinutes;
    options.partPerChapter = CheckBoxChapters->isChecked();
    options.chaptersFrom = chapters.first;
    options.chaptersTo = chapters.second;
    // The same book recorded to the same name again may go on where it was
    // interrupted; a batch never stands still on a question.
    if (!m_batchProblems) {
        if (const int kept = session.interruptedParts(options); kept > 0)
            options.resume = messages().yesNo(
                this, QStringLiteral("Запись этой книги в «%1» была прервана на части %2. Продолжить с части %3?")
                          .arg(QFileInfo(target).fileName())
                          .arg(kept)
                          .arg(kept + 1));
    }
    recorder::SessionResult report;
    try {
        report = session.run(options, *encoder);
    } catch (const AppError &error) {
        m_rewoundByStop = m_rewoundByStop || rewoundBefore;
        tell(error.message());
        backToIdle();
        finishMarks();
        return false;
    } catch (...) {
        m_rewoundByStop = m_rewoundByStop || rewoundBefore;
        backToIdle();
        finishMarks();
        throw;
    }
    if (!m_rewoundByStop) {
        SentenceStart = session.position().sentenceStart;
        ScanPos = session.position().scanPos;
    }
    m_rewoundByStop = m_rewoundByStop || rewoundBefore;
    const bool stopped = StopRequested;
    // Said before the controls come back: enabling them sends a burst of
    // events, and a screen reader that is behind drops a notification
    // queued after such a burst.
    const QString parts = plural::counted(report.files.size(), u"часть", u"части", u"частей");
    // A name already taken is never written over: the listener hears
    // under which name the recording went instead.
    const QString renamed = report.target == target
        ? QString()
        : QStringLiteral(" под новым именем «%1», так как «%2» уже есть")
              .arg(QFileInfo(report.target).fileName(), QFileInfo(target).fileName());
    if (!report.problems.isEmpty())
        sayStatus(QStringLiteral("Запись прервана: %1").arg(report.problems.constFirst()));
    else if (stopped)
        sayStatus(QStringLiteral("Запись остановлена: %1%2").arg(parts, renamed));
    else
        sayStatus(QStringLiteral("Запись завершена: %1%2").arg(parts, renamed));
    backToIdle();
    finishMarks();
    if (!report.problems.isEmpty() || !report.notes.isEmpty())
        tell((report.problems + report.notes).join(QStringLiteral("\n\n")));
    return false;
}

// During a recording the bar shows how much of the book has been spoken.
void TForm1::Timer1Timer()
{
    if (!recording())
        return;
    // Every change here is an event a screen reader works through: the bar
    // moves only when its percentage does, so a recording of any length
    // sends at most a few hundred of them. The count in Label8 waits for
    // the end.
    const qint64 total = book()->length();
    const qint64 percent = total > 0 ? qint64(CharactersRead) * 100 / total : 0;
    const int shown = int(qBound(qint64(0), percent, qint64(100)));
    if (shown == ProgressBar1->value() && !ProgressBar1->accessibleDescription().isEmpty())
        return;
    ProgressBar1->setValue(shown);
    // The bar's own text is not offered to screen readers; its description is.
    ProgressBar1->setAccessibleDescription(ProgressBar1->text());
    // Said aloud now and then, not at every step.
    constexpr qint64 kSayEveryMs = 10000;
    constexpr int kSayEveryPercent = 5;
    const qint64 now = m_recordingClock.elapsed();
    if (now - m_progressSaidAt >= kSayEveryMs && shown - m_progressSaidPercent >= kSayEveryPercent) {
        m_progressSaidAt = now;
        m_progressSaidPercent = shown;
        sayStatus(QStringLiteral("Запись: часть %1, %2 %").arg(m_recordingPart).arg(shown));
    }
}

void TForm1::ButtonAddClick()
{
    OpenDialog1.Filter = TFileDialog::textFilesFilter();
    OpenDialog1.Title = QStringLiteral("Добавить книгу");
    OpenDialog1.FilterIndex = 2;
    if (!OpenDialog1.Execute())
        return;
    ListBox2->addItem(OpenDialog1.FileName);
    // The book just added is the one Remove takes back.
    ListBox2->setCurrentRow(ListBox2->count() - 1, QItemSelectionModel::NoUpdate);
}

void TForm1::ButtonDelClick()
{
    const int row = ListBox2->currentRow();
    if (row >= 0)
        delete ListBox2->takeItem(row);
}

void TForm1::ButtonGoGoClick()
{
    refuseWhileBusy(*this);
    QStringList problems;
    m_batchProblems = &problems;
    // Every book's problems in one message at the end, also when a book
    // cannot be loaded and the batch ends with that error.
    auto report = [this, &problems] {
        m_batchProblems = nullptr;
        if (problems.isEmpty())
            return;
        if (!closing())
            messages().information(this, problems.join(QStringLiteral("\n\n")));
        else
            qWarning("%s", qPrintable(problems.join(QStringLiteral("\n\n")))); // no window left to show it in
    };
    try {
        recorder::runBatch([this] { return ListBox2->count(); }, [this, &problems](int index) {
            QListWidgetItem *item = ListBox2->item(index);
            const QString book = item->text();
            item->setSelected(true);
            // Read as Extract and the command line read it: a document
            // gives its text, title, author and chapters, not its markup.
            // The window stays live meanwhile, its file panel out of reach.
            DocumentInfo info;
            QString incomplete;
            QString text;
            {
                Panel1->setEnabled(false);
                const auto enable = qScopeGuard([this] { Panel1->setEnabled(true); });
                text = booksource::loadBookText(book, &info, true, &incomplete, [this] { processMessages(); });
            }
            memText->setPlainText(text);
            text.clear();
            startNewText();
            BookInfo = info;
            m_contents->reset(BookInfo.contents);
            BookInfo.contents = m_contents->entries();
            m_extractedFrom = bookfile::isPlainText(book) ? QString() : book;
            setTabCaption(TabSheet1, QFileInfo(book).fileName());
            setWindowTitle(book);
            UpdateTextStatistics();
            const QString target = recorder::normaliseTargetName(book);
            if (CheckBox2->isChecked())
                ApplyReplacementRules();
            const qsizetype before = problems.size();
            if (!incomplete.isEmpty())
                problems.append(incomplete);
            const bool encoderMissing = RecordBook(target);
            if (problems.size() > before && !encoderMissing)
                problems.insert(before, QStringLiteral("Книга %1:").arg(QDir::toNativeSeparators(book)));
            return encoderMissing;
        }, [this] { return closing(); });
    } catch (...) {
        report();
        throw;
    }
    report();
}
