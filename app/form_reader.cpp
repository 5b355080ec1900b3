// The sentence reader and the Play, Pause and Stop buttons.

#include "app/TForm1.h"
#include "reader/SentenceCursor.h"
#include "speech/SpVoice.h"
#include "text/BookText.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolButton>

namespace {

// Letting the window handle its events (and repaint a view whose sentence was
// just underlined) costs far more than looking at one character or handing a
// short sentence to a fast voice. Doing it at most every few milliseconds
// keeps the window as responsive and the reader linear in the book.
constexpr qint64 kPumpIntervalMs = 20;

// Underlining a sentence makes the view lay its paragraph out again, and
// selecting it scrolls: both are done when the window next gets to show
// them, for all sentences ended since in one edit, so that a fast voice (a
// recording's, or empty sentences) does not spend its time laying out long
// paragraphs. A sentence about to be heard is shown before its voice starts.
class Pump
{
public:
    explicit Pump(TForm1 *form) : m_form(form) { m_since.start(); }
    ~Pump() { show(); }

    // A sentence in the book's CR LF positions.
    void mark(qsizetype start, qsizetype length)
    {
        const BookText *book = m_form->book();
        m_underlines.append({book->toDocument(start), book->toDocument(start + length)});
        m_start = start;
        m_length = length;
    }
    void show()
    {
        if (!m_underlines.isEmpty()) {
            QTextCursor cursor(m_form->memText->document());
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            // Inside one edit the cursor computes no layout and the view
            // hears of one change.
            cursor.beginEditBlock();
            for (const auto &[from, to] : std::as_const(m_underlines)) {
                cursor.setPosition(int(from));
                cursor.setPosition(int(to), QTextCursor::KeepAnchor);
                cursor.mergeCharFormat(underline);
            }
            cursor.endEditBlock();
            m_underlines.clear();
        }
        if (m_start >= 0)
            m_form->selectBookRange(m_start, m_length);
        m_start = -1;
    }
    void operator()()
    {
        if (m_since.elapsed() < kPumpIntervalMs)
            return;
        now();
    }
    // Before the voice starts a sentence: its mark and count must be on the
    // screen as it is heard, not one pump later.
    void now()
    {
        show();
        m_form->processMessages();
        m_since.restart();
    }

private:
    TForm1 *m_form;
    QElapsedTimer m_since;
    QList<std::pair<qsizetype, qsizetype>> m_underlines;
    qsizetype m_start = -1;
    qsizetype m_length = 0;
};

} // namespace

bool TForm1::ReadSentences(qint32 budget)
{
    // The voice group and the file panel come back even when an error ends the run.
    struct RunScope
    {
        TForm1 *form;
        explicit RunScope(TForm1 *f) : form(f)
        {
            ++form->m_readerDepth;
            form->GroupBox1->setEnabled(false);
            form->Panel1->setEnabled(false);
        }
        ~RunScope()
        {
            --form->m_readerDepth;
            form->m_sentenceStage = SentenceStage::None;
            form->GroupBox1->setEnabled(true);
            form->Panel1->setEnabled(true);
        }
    } scope(this);

    sentences::Budget left(budget);
    m_positionHeld = false;
    Pump pump(this);
    for (;;) {
        if (m_book->length() < ScanPos)
            break;
        pump();
        // A rewind made meanwhile is looked at right below.
        m_positionHeld = false;
        const sentences::Step step = sentences::examine(*m_book, {SentenceStart, ScanPos});
        if (step.kind == sentences::Step::Kind::End)
            break;
        if (step.kind == sentences::Step::Kind::Sentence) {
            m_sentenceStage = SentenceStage::Marked;
            pump.mark(step.start, step.length);
            SentenceLength = step.length;
            CharactersRead += SentenceLength;
            Label8->setText(QString::number(CharactersRead));
            // A recording's voice writes a file far faster than it is heard:
            // its marks may trail.
            if (!step.spoken.isEmpty() && !recording())
                pump.now();
            else
                pump();
            // Stop, Pause or a say-aloud pressed just now: the sentence is not begun.
            const bool cutOff = StopRequested && !recording();
            if (!step.spoken.isEmpty() && !cutOff) {
                m_sentenceStage = SentenceStage::Speaking;
                SpVoice1->Speak(step.spoken, SVSFlagsAsync);
                // While recording, the encoders are fed from this thread's
                // events: a voice that filled its pipe waits for them, so the
                // wait is short and the events come at the pump's pace.
                const int slice = recording() ? 5 : 200;
                do {
                    pump();
                } while (!SpVoice1->WaitUntilDone(slice));
            }
            m_sentenceStage = SentenceStage::None;
            if (!m_positionHeld)
                SentenceStart = ScanPos;
            if (left.spend())
                return true;
        }
        if (StopRequested)
            break;
        // Stop, Play's rewind or a Pause that cut this sentence off put the
        // position where the next look must be.
        if (m_positionHeld)
            m_positionHeld = false;
        else
            ++ScanPos;
    }
    return false;
}

void TForm1::bbtnPlayClick()
{
    // A recording's loop is not turned into reading aloud; it ends as paused.
    if (recording())
        return;
    silenceVoice();
    StopRequested = false;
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
    bbtnPlay->setEnabled(false);
    bbtnPause->setEnabled(true);
    bbtnStop->setEnabled(true);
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
    bbtnPlay->setEnabled(true);
    bbtnPause->setEnabled(false);
    bbtnStop->setEnabled(true);
}

void TForm1::bbtnStopClick()
{
    StopRequested = true;
    SentenceStart = 0;
    ScanPos = 1;
    m_positionHeld = true;
    silenceVoice();
    bbtnPlay->setEnabled(true);
    bbtnPause->setEnabled(false);
    bbtnStop->setEnabled(false);
    cbVoices->setEnabled(true);
    clearBookMarks(true);
}
