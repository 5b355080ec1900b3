#include "app/TForm1.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vilmeru"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vilmeru"));
    QApplication::setDesktopFileName(QStringLiteral("org.vilmeru.Vilmeru"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("org.vilmeru.Vilmeru")));
    // The program speaks Russian: Qt's own texts too (dialog buttons, the
    // system's reasons such as a full disk), where Qt has them.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    TForm1 Form1(FormServices::real());
    if (const QScreen *screen = QApplication::primaryScreen())
        Form1.move(screen->availableGeometry().center() - Form1.rect().center());
    Form1.show();
    return app.exec();
}
