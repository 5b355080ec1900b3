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
    return app.exec();
}
