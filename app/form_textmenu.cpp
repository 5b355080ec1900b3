// The speaking, copying and clearing commands of the context menus.

#include "app/TForm1.h"
#include "reader/VoiceWait.h"
#include "speech/SpVoice.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// The views give a line break inside a selection as U+2029; the voice gets
// the book's own CR LF.
QString selectionOf(const QPlainTextEdit *edit)
{
    return BookText::selectionWithCrLf(edit->textCursor().selectedText());
}

} // namespace

void TForm1::sayAloud(const QString &text)
{
    // A reading in progress ends; its sentence is cut off and counts as read.
    StopRequested = true;
    m_sentenceStage = SentenceStage::None;
    SpVoice1->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    // The window stays live meanwhile: Stop, Pause, Play or another
    // say-aloud cut this one off, and the wait ends with it.
    sentences::waitForVoice(*SpVoice1);
}

void TForm1::N2Click()
{
    sayAloud(selectionOf(memText));
}

void TForm1::N6Click()
{
    sayAloud(selectionOf(Memo1));
}

void TForm1::N4Click()
{
    memText->copy();
}

void TForm1::N7Click()
{
    // The marks are no part of the text: Ctrl+Z brings it back without them.
    clearBookMarks(true);
    QTextCursor all(memText->document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    // What is typed next is a new book: the details of a document extracted
    // before would name its recording wrongly.
    BookInfo = {};
    BookInfo.contents = m_contents->entries();
    startNewText();
}
