// The record button, the recording of the book into numbered MP3 parts, the
// activity bar's timer and the batch page.

#include "base/AppError.h"
#include "app/TForm1.h"
#include "recorder/AudiobookTags.h"
#include "recorder/BatchRecording.h"
#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartNaming.h"
#include "speech/SpVoice.h"
#include "speech/WavFileStream.h"
#include "text/BookFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTimer>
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
    SaveDialog1.Filter = QStringLiteral("mp3 files (*.mp3)|*.mp3");
    SaveDialog1.DefaultExt = QStringLiteral(".mp3");
    SaveDialog1.Title = QStringLiteral("Сохранить в файл mp3");
    SaveDialog1.FilterIndex = 1;
    if (!SaveDialog1.Execute())
        return;
    const QString target = recorder::normaliseTargetName(SaveDialog1.FileName);
    SaveDialog1.FileName = target;
    RecordBook(target);
}

bool TForm1::RecordBook(const QString &target)
{
    const int bitrateIndex = ComboBoxFF->currentIndex();
    PartMinutes = recorder::parsePartMinutes(Edit2->text());
    const qint32 budget = recorder::sentenceBudget(PartMinutes);
    const QString bitrate = ComboBoxFF->itemText(bitrateIndex);

    cbVoices->setEnabled(false);
    StopRequested = false;
    SpeedButton1->setEnabled(false);
    bbtnPlay->setEnabled(false);
    bbtnPause->setEnabled(true);
    bbtnStop->setEnabled(true);
    ScanPos = 1;
    SentenceStart = 0;
    CharactersRead = 0;
    ProgressBar1->setRange(0, 100); // other long operations leave their own maximum
    ProgressBar1->show();
    Timer1->start();
    setRecording(true);
    processMessages();

    auto backToIdle = [this] {
        SpVoice1->setAudioOutputStream(nullptr);
        SpFileStream1 = nullptr;
        ProgressBar1->hide();
        Timer1->stop();
        cbVoices->setEnabled(true);
        SpeedButton1->setEnabled(true);
        bbtnPlay->setEnabled(true);
        bbtnPause->setEnabled(false);
        bbtnStop->setEnabled(false);
        setRecording(false);
    };

    const QString lame = recorder::findLame(QCoreApplication::applicationDirPath());
    if (lame.isEmpty()) {
        messages().information(this, recorder::missingEncoderMessage());
        backToIdle();
        return true;
    }

    recorder::LameEncoder encoder(lame);
    recorder::BookRecording recording(encoder);
    recorder::RecordingReport report;
    try {
        report = recording.run(target, bitrate, budget, [this](WavFileStream &stream, qint32 partBudget) {
            SpFileStream1 = &stream;
            SpVoice1->setAllowAudioOutputFormatChangesOnNextSet(false);
            SpVoice1->setAudioOutputStream(&stream);
            SpVoice1->setVolume(100);
            return ReadSentences(partBudget);
        });
    } catch (...) {
        backToIdle();
        clearBookMarks();
        throw;
    }
    backToIdle();
    clearBookMarks();
    report.problems += recorder::finishAudiobook(target, report.files, BookInfo).problems;
    if (!report.problems.isEmpty())
        messages().information(this, report.message());
    return false;
}

void TForm1::Timer1Timer()
{
    ProgressBar1->setValue(ProgressBar1->value() + 10);
    if (ProgressBar1->value() >= 100)
        ProgressBar1->setValue(0);
}

void TForm1::ButtonAddClick()
{
    OpenDialog1.Filter = QStringLiteral("All files (*.*)|*.*|text files (*.txt)|*.txt");
    OpenDialog1.Title = QStringLiteral("Добавить книгу");
    OpenDialog1.FilterIndex = 2;
    if (!OpenDialog1.Execute())
        return;
    ListBox2->addItem(OpenDialog1.FileName);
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
    recorder::runBatch([this] { return ListBox2->count(); }, [this](int index) {
        QListWidgetItem *item = ListBox2->item(index);
        const QString book = item->text();
        item->setSelected(true);
        memText->setPlainText(bookfile::load(book));
        BookInfo = completedInfo({}, book);
        setTabCaption(TabSheet1, QFileInfo(book).fileName());
        setWindowTitle(book);
        UpdateTextStatistics();
        const QString target = recorder::normaliseTargetName(book);
        if (CheckBox2->isChecked())
            ApplyReplacementRules();
        return RecordBook(target);
    });
}
