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

// Letting the window handle its events costs far more than looking at one
// character; doing it every few milliseconds keeps the window as responsive.
constexpr qint64 kPumpIntervalMs = 5;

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
    QElapsedTimer sincePump;
    sincePump.start();
    for (;;) {
        if (m_book->length() < ScanPos)
            break;
        if (sincePump.elapsed() >= kPumpIntervalMs) {
            processMessages();
            sincePump.restart();
        }
        m_rewound = false;
        // The text may have changed meanwhile: never read outside it.
        const qsizetype length = m_book->length();
        if (ScanPos < 1 || ScanPos > length)
            break;
        const QChar c = m_book->at(ScanPos - 1);
        if (sentences::isDelimiter(c)) {
            const qint32 start = qMin(SentenceStart, ScanPos);
            const qint32 sentenceLength = ScanPos - start;
            selectBookRange(start, sentenceLength);
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            QTextCursor cursor = memText->textCursor();
            cursor.mergeCharFormat(underline);
            const QString spoken = sentences::spokenText(m_book->mid(start, sentenceLength));
            SentenceLength = sentenceLength;
            CharactersRead += SentenceLength;
            Label8->setText(QString::number(CharactersRead));
            processMessages();
            if (!spoken.isEmpty()) {
                SpVoice1->Speak(spoken, SVSFlagsAsync);
                do {
                    processMessages();
                } while (!SpVoice1->WaitUntilDone(200));
            }
            if (!m_rewound)
                SentenceStart = ScanPos;
            ++count;
            if (budget > 0 && count > budget)
                return true;
            sincePump.restart();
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
