// Shows the window reading the opening of a Russian book and saves a picture
// of it: vilmeru_screenshot [--dark] OUT.png [BOOK.txt]. Run under a display
// (Xvfb). --dark gives the application a dark palette before the window
// exists, as a dark desktop theme does.

#include "app/QtTranslations.h"
#include "app/TForm1.h"
#include "text/TextCodec.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

// Returns 2 when no picture name is given. After the setup, timers inside the event loop drive the
// run: play at 300 ms, the picture at 2500 ms, so about 2200 ms of reading lie between them.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Taking the flag out wherever it stands keeps the positions fixed: args[1] is the picture,
    // args[2] the book.
    if (args.removeAll(QStringLiteral("--dark")) > 0) {
        // Fusion draws from the palette, while a native style may ignore parts of it.
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::Button, QColor(0x38, 0x38, 0x38));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::ToolTipBase, QColor(0x38, 0x38, 0x38));
        dark.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
        dark.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc6));
        dark.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
        dark.setColor(QPalette::Link, QColor(0x6c, 0xb4, 0xff));
        dark.setColor(QPalette::Light, QColor(0x50, 0x50, 0x50));
        dark.setColor(QPalette::Midlight, QColor(0x44, 0x44, 0x44));
        dark.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x18));
        dark.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
        // setColor without a group sets the role for all groups, so the grey for disabled text has
        // to come after the colours above, or they would overwrite it.
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
        QApplication::setPalette(dark);
    }
    if (args.size() < 2)
        return 2;
    installQtTranslations(app);
    TForm1 form(FormServices::real());
    QString text = QStringLiteral(
        "Лев Толстой\nАнна Каренина\n\nЧасть первая\n\nI\n\n"
        "Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива по-своему. "
        "Всё смешалось в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме "
        "француженкой-гувернанткой, и объявила мужу, что не может жить с ним в одном доме.");
    // Only the first 4000 bytes are decoded; if the book cannot be opened, the built-in passage
    // stays.
    if (args.size() > 2) {
        QFile book(args.at(2));
        if (book.open(QIODevice::ReadOnly))
            text = textcodec::decodeBook(book.read(4000));
    }
    form.memText->setPlainText(text);
    form.show();
    // Reading starts; after the first sentence is underlined the picture is taken.
    QTimer::singleShot(300, &form, [&] { form.bbtnPlay->click(); });
    // The lambda holds form and args by reference, which works because main stays in exec() while
    // the timers run.
    QTimer::singleShot(2500, &form, [&] {
        // Grabbed before the stop click, so the picture shows the window while reading. The image
        // format follows from the file name's suffix.
        form.grab().save(args.at(1));
        form.bbtnStop->click();
        form.StopRequested = true;
        // Quitting through a zero timer lets this handler return to the event loop first.
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    // A fallback that ends the loop if the quit above has not done so.
    QTimer::singleShot(3000, &app, [] { QApplication::exit(0); });
    return app.exec();
}
