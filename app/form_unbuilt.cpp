// Commands whose subsystems are still being written. Each block goes away
// when its folder defines the handlers.

#include "app/AppError.h"
#include "app/TForm1.h"

// Stands in for form commands by throwing an AppError through one shared helper, so a caller's
// remaining steps are skipped unless it catches the error. Three handlers have empty bodies
// instead and return normally. A stub must be removed when its real definition is added elsewhere,
// or the linker meets two definitions of one member.
static void notYet()
{
    throw AppError(QStringLiteral("Эта команда пока не реализована"));
}

// recorder
void TForm1::SpeedButton1Click() { notYet(); }
// The throw leaves before the return, which only satisfies the bool signature: callers get an
// exception, never false.
bool TForm1::RecordBook(const QString &) { notYet(); return false; }
void TForm1::Timer1Timer() {}
void TForm1::ButtonAddClick() { notYet(); }
void TForm1::ButtonDelClick() { notYet(); }
void TForm1::ButtonGoGoClick() { notYet(); }

// dictionary
bool TForm1::SplitDictionaryEntry(int) { notYet(); return false; }
void TForm1::RemoveCommentLines() { notYet(); }
void TForm1::Button6Click() { notYet(); }
void TForm1::Button12Click() { notYet(); }
void TForm1::Button5Click() { notYet(); }
// Returns quietly, whereas the double-click handler below throws.
void TForm1::ListBox1Click() {}
void TForm1::ListBox1DblClick() { notYet(); }
void TForm1::EditPrononceDblClick() { notYet(); }
void TForm1::ButtonSADDClick() { notYet(); }
void TForm1::ButtonSUPDClick() { notYet(); }
void TForm1::ButtonSDElClick() { notYet(); }
void TForm1::Button10Click() { notYet(); }
void TForm1::Button11Click() { notYet(); }
void TForm1::CheckBox1Click() { notYet(); }
void TForm1::N1Click() { notYet(); }
void TForm1::N5Click() { notYet(); }
void TForm1::ButtonssClick() { notYet(); }

// rules
void TForm1::CheckListBox1Click() {}
void TForm1::ButtonPClick() { notYet(); }
void TForm1::ButtonUClick() { notYet(); }
void TForm1::ButtonDClick() { notYet(); }
void TForm1::Button18Click() { notYet(); }
void TForm1::Button17Click() { notYet(); }
void TForm1::Button19Click() { notYet(); }
void TForm1::Button16Click() { notYet(); }
// Throws even when there is nothing to replace, so a caller cannot treat it as a harmless pass
// over the text.
void TForm1::ApplyReplacementRules() { notYet(); }
