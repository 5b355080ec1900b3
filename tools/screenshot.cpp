// Shows the window reading the opening of a Russian book and saves a picture
// of it: vilmeru_screenshot OUT.png [BOOK.txt]. Run under a display (Xvfb).

#include "app/QtTranslations.h"
#include "app/TForm1.h"
#include "text/TextCodec.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 2;
    installQtTranslations(app);
    TForm1 form(FormServices::real());
    QString text = QStringLiteral(
        "Лев Толстой\nАнна Каренина\n\nЧасть первая\n\nI\n\n"
        "Все счастливые семьи похожи друг на друга, каждая несчастливая семья несчастлива по-своему. "
        "Всё смешалось в доме Облонских. Жена узнала, что муж был в связи с бывшею в их доме "
        "француженкой-гувернанткой, и объявила мужу, что не может жить с ним в одном доме.");
    if (args.size() > 2) {
        QFile book(args.at(2));
        if (book.open(QIODevice::ReadOnly))
            text = textcodec::decodeBook(book.read(4000));
    }
    form.memText->setPlainText(text);
    form.show();
    // Reading starts; after the first sentence is underlined the picture is taken.
    QTimer::singleShot(300, &form, [&] { form.bbtnPlay->click(); });
    QTimer::singleShot(2500, &form, [&] {
        form.grab().save(args.at(1));
        form.bbtnStop->click();
        form.StopRequested = true;
        QTimer::singleShot(0, &app, &QApplication::quit);
    });
    QTimer::singleShot(3000, &app, [] { QApplication::exit(0); });
    return app.exec();
}
