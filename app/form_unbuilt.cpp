// Commands whose subsystems are still being written. Each block goes away
// when its folder defines the handlers.

#include "app/AppError.h"
#include "app/TForm1.h"

static void notYet()
{
    throw AppError(QStringLiteral("Эта команда пока не реализована"));
}

// text
void TForm1::Button3Click() { notYet(); }
void TForm1::Button4Click() { notYet(); }
void TForm1::Button2Click() { notYet(); }
void TForm1::UpdateTextStatistics() { notYet(); }
