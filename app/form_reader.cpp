// The sentence reader and the Play, Pause and Stop buttons.

#include "app/TForm1.h"
#include "app/ReadingMarks.h"
#include "recorder/PartCutter.h"
#include "speech/WavFileStream.h"
#include "reader/SentenceCursor.h"
#include "reader/VoiceWait.h"
#include "speech/SpVoice.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QToolButton>

#include <array>

namespace {

// A long stretch without a sentence end, or a run of empty sentences, is
// looked through without the voice: the window handles its events at most
// this often meanwhile.
constexpr qint64 kScanEventsMs = 20;
// The next sentence is made while one is heard, when it ends within this
// many characters: a longer one would fill memory with its sound.
constexpr qint32 kPrepareReach = 3000;

// The marks of the sentences ended since are shown in one go, right before
// a sentence is heard, so that a run of empty sentences does not repaint
// the view at each of them. At the end of a reading the view stays with
// the last sentence; after Pause or Stop it stays where it is.
class Marks
{
public:
    explicit Marks(TForm1 *form) : m_form(form) {}
    ~Marks() { show(!m_form->StopRequested); }

    // A sentence in the book's CR LF positions.
    void mark(qsizetype start, qsizetype length)
    {
        const BookText *book = m_form->book();
        m_form->readingMarks().mark(book->toDocument(start), book->toDocument(start + length));
    }
    void show(bool follow = true) { m_form->readingMarks().show(follow); }

private:
    TForm1 *m_form;
};

} // namespace

// The window's walk through the book: its position is the window's own
// SentenceStart and ScanPos, which Stop, Pause and Play move from the
// handlers that run while a sentence is spoken.
class ReaderLoop
{
public:
    explicit ReaderLoop(TForm1 *form) : m_form(form), m_marks(form) { m_sinceEvents.start(); }

    const BookText &text() const { return *m_form->m_book; }
    const sentences::Headings &headings() const { return m_form->m_contents->entries(); }
    sentences::Position position() const { return {m_form->SentenceStart, m_form->ScanPos}; }
    void setPosition(sentences::Position at)
    {
        m_form->SentenceStart = at.sentenceStart;
        m_form->ScanPos = at.scanPos;
    }
    bool stopped() const { return m_form->StopRequested; }
    bool held() const { return m_form->m_positionHeld; }
    // A recording ends its part where the cutter says.
    bool breakBefore(const sentences::Step &step) const
    {
        const TForm1 &f = *m_form;
        return f.recording() && f.m_partCutter && f.SpFileStream1
            && f.m_partCutter->breakBefore(step, f.SpFileStream1->dataBytes() / 2);
    }
    void look()
    {
        if (m_sinceEvents.elapsed() >= kScanEventsMs) {
            m_marks.show();
            m_form->processMessages();
            m_sinceEvents.restart();
        }
        // A rewind made meanwhile is looked at right below.
        m_form->m_positionHeld = false;
    }
    void sentence(const sentences::Step &step)
    {
        TForm1 &f = *m_form;
        f.m_sentenceStage = TForm1::SentenceStage::Marked;
        f.SentenceLength = step.length;
        f.CharactersRead += f.SentenceLength;
        // A recording leaves the view and the count alone: nobody watches
        // them, and every change is an event a screen reader works through.
        // Its bar tells how far it is.
        if (!f.recording()) {
            m_marks.mark(step.start, step.length);
            f.Label8->setText(QString::number(f.CharactersRead));
        }
        if (!step.spoken.isEmpty()) {
            // Its mark and count are on the screen as it is heard: the
            // window paints them once before the voice starts.
            if (!f.recording()) {
                m_marks.show();
                f.processMessages();
            }
            // Stop, Pause or a say-aloud pressed just now: the sentence is not begun.
            if (!f.StopRequested || f.recording()) {
                f.m_sentenceStage = TForm1::SentenceStage::Speaking;
                f.SpVoice1->Speak(step.spoken, SVSFlagsAsync);
                if (f.SpVoice1->Voice().capabilities.makeAhead) {
                    const sentences::Step next = sentences::peekNext(text(), step.start + step.length, kPrepareReach, headings());
                    if (next.kind == sentences::Step::Kind::Sentence)
                        f.SpVoice1->Prepare(next.spoken);
                }
                sentences::waitForVoice(*f.SpVoice1);
                m_sinceEvents.restart();
            }
        }
        // The part's encoders cut their stretches only where a sentence ends.
        if (f.recording() && f.SpFileStream1)
            f.SpFileStream1->markSentenceEnd();
        f.m_sentenceStage = TForm1::SentenceStage::None;
    }

private:
    TForm1 *m_form;
    Marks m_marks;
    QElapsedTimer m_sinceEvents;
};

bool TForm1::ReadSentences(qint32 budget)
{
    // The voice group and the file panel come back even when an error ends
    // the run; a recording keeps them disabled from its start to its end.
    struct RunScope
    {
        TForm1 *form;
        bool toggles;
        explicit RunScope(TForm1 *f) : form(f), toggles(!f->recording())
        {
            ++form->m_readerDepth;
            if (toggles) {
                form->GroupBox1->setEnabled(false);
                form->Panel1->setEnabled(false);
            }
        }
        ~RunScope()
        {
            --form->m_readerDepth;
            form->m_sentenceStage = SentenceStage::None;
            if (toggles) {
                form->GroupBox1->setEnabled(true);
                form->Panel1->setEnabled(true);
            }
        }
    } scope(this);

    m_positionHeld = false;
    ReaderLoop loop(this);
    return sentences::walk(loop, budget) == sentences::Ended::Budget;
}

void TForm1::bbtnPlayClick()
{
    // A recording's loop is not turned into reading aloud; it ends as paused.
    if (recording())
        return;
    silenceVoice();
    StopRequested = false;
    m_rewoundByStop = false;
    CharactersRead = 0;
    // A sentence that Pause cut off at the end of the text is said again.
    const qsizetype length = m_book->length();
    const bool sentenceHeld = m_positionHeld && SentenceStart < ScanPos && ScanPos <= length;
    if (ScanPos >= length && !sentenceHeld) {
        SentenceStart = 0;
        ScanPos = 1;
        m_positionHeld = true;
    }
    runReadingLoop();
}

void TForm1::runReadingLoop()
{
    setPlaybackButtons(false, true, true);
    // A loop still ending its sentence after Pause simply goes on: a second
    // loop inside it would say that sentence twice.
    if (readerRunning())
        return;
    ReadSentences(0);
}

void TForm1::bbtnPauseClick()
{
    StopRequested = true;
    // The voice falls silent at once; a sentence not heard to its end is
    // said again, from its beginning, by the next Play.
    const bool cut = silenceVoice();
    if (!recording()
        && (m_sentenceStage == SentenceStage::Marked || (m_sentenceStage == SentenceStage::Speaking && cut)))
        m_positionHeld = true;
    setPlaybackButtons(true, false, true);
    // The caret waits at the start of the sentence, which keeps its marks,
    // so that the listener finds there what was cut off; a selection would
    // be read out whole by a screen reader.
    if (!recording())
        placeCaret(SentenceStart);
    rememberPlace();
    sayStatus(QStringLiteral("Пауза"));
}

void TForm1::bbtnStopClick()
{
    StopRequested = true;
    // The place is kept before Stop rewinds it: the book opens there again.
    rememberPlace();
    m_rewoundByStop = true;
    SentenceStart = 0;
    ScanPos = 1;
    m_positionHeld = true;
    silenceVoice();
    setPlaybackButtons(true, false, false);
    cbVoices->setEnabled(true);
    // A recording leaves the view alone until it has ended.
    if (!recording())
        clearBookMarks(true);
    sayStatus(QStringLiteral("Стоп"));
}

void TForm1::setPlaybackButtons(bool play, bool pause, bool stop)
{
    const std::array<std::pair<QToolButton *, bool>, 3> buttons{{{bbtnPlay, play}, {bbtnPause, pause}, {bbtnStop, stop}}};
    for (const auto &[button, enabled] : buttons) {
        if (enabled)
            button->setEnabled(true);
    }
    // Qt hands the focus of a button it disables to the next control in
    // the Tab order (Play's to Stop, Stop's to the part length), and a
    // screen reader announces that control. The focus goes instead to the
    // button that undoes what was pressed: Pause after Play, Play after
    // Pause or Stop, which is what the listener presses next.
    for (const auto &[button, enabled] : buttons) {
        if (!enabled && focusWidget() == button) {
            QToolButton *next = button == bbtnPlay ? bbtnPause : bbtnPlay;
            if (next->isEnabled())
                next->setFocus(Qt::OtherFocusReason);
        }
    }
    for (const auto &[button, enabled] : buttons) {
        if (!enabled)
            button->setEnabled(false);
    }
}
