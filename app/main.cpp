#include "app/QtTranslations.h"
#include "app/TForm1.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vilmeru"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vilmeru"));
    QApplication::setDesktopFileName(QStringLiteral("org.vilmeru.Vilmeru"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vilmeru.Vilmeru")));
    installQtTranslations(app);

    TForm1 Form1(FormServices::real());
    if (const QScreen *screen = QApplication::primaryScreen())
        Form1.move(screen->availableGeometry().center() - Form1.rect().center());
    Form1.show();
    // vilmeru FILE: the desktop opens a book or document with the program;
    // vilmeru and vilmeru --continue: the book read last, at its place (with
    // none, the window shows its help, which F1 also shows).
    const QStringList args = QApplication::arguments();
    if (args.size() < 2 || args.at(1) == u"--continue")
        Form1.continueLastBook();
    else
        Form1.openStartFile(args.at(1));
    // Closed while the book was opened (the player's Quit, the window's
    // close): the event loop that would end the program has not begun yet,
    // and would never end with no window left.
    if (Form1.closing())
        return 0;
    return app.exec();
}
