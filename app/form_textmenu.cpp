// The speaking, copying and clearing commands of the context menus.

#include "app/TForm1.h"
#include "speech/SpVoice.h"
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

static void sayAloud(TForm1 *form, const QString &text)
{
    // A reading in progress ends; its sentence is cut off and counts as read.
    form->StopRequested = true;
    form->SpVoice1->Speak(text, SVSFlagsAsync | SVSFPurgeBeforeSpeak);
    form->SpVoice1->WaitUntilDone(-1);
}

void TForm1::N2Click()
{
    sayAloud(this, selectionOf(memText));
}

void TForm1::N6Click()
{
    sayAloud(this, selectionOf(Memo1));
}

void TForm1::N4Click()
{
    memText->copy();
}

void TForm1::N7Click()
{
    memText->clear();
}
