// The sentence reader and the Play, Pause and Stop buttons.

#include "app/TForm1.h"
#include "reader/Sentences.h"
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
// them, for all sentences ended since in one edit, so that a fast voice does
// not spend its time laying out long paragraphs.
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
            form->GroupBox1->setEnabled(true);
            form->Panel1->setEnabled(true);
        }
    } scope(this);

    qint32 count = 0;
    m_rewound = false;
    Pump pump(this);
    for (;;) {
        if (m_book->length() < ScanPos)
            break;
        pump();
        m_rewound = false;
        // The text may have changed meanwhile: never read outside it.
        const qsizetype length = m_book->length();
        if (ScanPos < 1 || ScanPos > length)
            break;
        const QChar c = m_book->at(ScanPos - 1);
        if (sentences::isDelimiter(c)) {
            const qint32 start = qMin(SentenceStart, ScanPos);
            const qint32 sentenceLength = ScanPos - start;
            pump.mark(start, sentenceLength);
            const QString spoken = sentences::spokenText(m_book->mid(start, sentenceLength));
            SentenceLength = sentenceLength;
            CharactersRead += SentenceLength;
            Label8->setText(QString::number(CharactersRead));
            pump();
            if (!spoken.isEmpty()) {
                SpVoice1->Speak(spoken, SVSFlagsAsync);
                do {
                    pump();
                } while (!SpVoice1->WaitUntilDone(200));
            }
            if (!m_rewound)
                SentenceStart = ScanPos;
            ++count;
            if (budget > 0 && count > budget)
                return true;
        }
        if (StopRequested)
            break;
        // Stop, or Play's rewind, put the position on the first character:
        // that character is the next to examine.
        if (m_rewound)
            m_rewound = false;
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
    StopRequested = false;
    CharactersRead = 0;
    if (ScanPos >= m_book->length()) {
        SentenceStart = 0;
        ScanPos = 1;
        m_rewound = true;
    }
    bbtnPlay->setEnabled(false);
    bbtnPause->setEnabled(true);
    bbtnStop->setEnabled(true);
    // A loop still finishing its sentence after Pause simply goes on with the
    // next one: a second loop inside it would say that sentence again.
    if (readerRunning())
        return;
    ReadSentences(0);
}

void TForm1::bbtnPauseClick()
{
    StopRequested = true;
    bbtnPlay->setEnabled(true);
    bbtnPause->setEnabled(false);
    bbtnStop->setEnabled(true);
}

void TForm1::bbtnStopClick()
{
    StopRequested = true;
    SentenceStart = 0;
    ScanPos = 1;
    m_rewound = true;
    bbtnPlay->setEnabled(true);
    bbtnPause->setEnabled(false);
    bbtnStop->setEnabled(false);
    cbVoices->setEnabled(true);
    clearBookMarks();
}
