// The window as the desktop shows it: the size it can take, the colours of
// the desktop's theme, files given on the command line or dropped on it.

#include "app/StatusMessage.h"
#include "support/Documents.h"
#include "support/BookMarks.h"
#include "support/FormFixture.h"
#include "support/TestFiles.h"
#include "text/Cp1251.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUrl>

namespace {

// The controls of the page shown and of the window around it.
QList<QWidget *> visibleControls(TForm1 &w)
{
    QList<QWidget *> out;
    for (QWidget *c : w.findChildren<QWidget *>()) {
        if (c->objectName().isEmpty() || c->objectName().startsWith(QLatin1String("qt_")) || !c->isVisible())
            continue;
        if (qobject_cast<QAbstractButton *>(c) || qobject_cast<QLabel *>(c) || qobject_cast<QComboBox *>(c)
            || qobject_cast<QLineEdit *>(c) || qobject_cast<QAbstractScrollArea *>(c)
            || c->inherits("QAbstractSlider") || c->inherits("QAbstractSpinBox"))
            out.append(c);
    }
    return out;
}

// The part of a control the window shows: its rectangle clipped by every
// widget that holds it (a scrolled area shows only what is in its view).
QRect shownPart(TForm1 &w, QWidget *c)
{
    QRect shown(c->mapTo(&w, QPoint(0, 0)), c->size());
    for (QWidget *p = c->parentWidget(); p && p != &w; p = p->parentWidget())
        shown &= QRect(p->mapTo(&w, QPoint(0, 0)), p->size());
    return shown;
}

QStringList overlaps(TForm1 &w)
{
    QStringList found;
    const QList<QWidget *> controls = visibleControls(w);
    for (QWidget *c : controls) {
        const QRect inWindow(c->mapTo(&w, QPoint(0, 0)), c->size());
        // Cut off by the page or panel that holds it.
        const QWidget *parent = c->parentWidget();
        const QRect parentRect(parent->mapTo(&w, QPoint(0, 0)), parent->size());
        if (!parentRect.contains(inWindow))
            found << c->objectName() + u" is cut off"_qs;
        // A control of fixed width has the width it was given.
        const bool fixedWidth = c->minimumWidth() == c->maximumWidth();
        if ((!fixedWidth && c->width() < c->minimumSizeHint().width())
            || c->height() < c->minimumSizeHint().height())
            found << c->objectName() + u" is squeezed"_qs;
        for (QWidget *d : controls) {
            if (d <= c || c->isAncestorOf(d) || d->isAncestorOf(c))
                continue;
            if (c == w.ProgressBar1 || d == w.ProgressBar1)
                continue;
            if (shownPart(w, c).intersects(shownPart(w, d)))
                found << c->objectName() + u" overlaps "_qs + d->objectName();
        }
    }
    return found;
}

QByteArray cp1251Bytes(const QString &text)
{
    return cp1251::encode(text);
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // However small the user makes the window, no control covers another;
    // made larger, the text view takes the room.
    void smallestWindowShowsEveryControl()
    {
        FormFixture f;
        TForm1 &w = f.make();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(500, 350);
        for (int page = 0; page < w.PageControl1->count(); ++page) {
            w.PageControl1->setCurrentIndex(page);
            QApplication::processEvents();
            const QStringList found = overlaps(w);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_qs)));
        }
        w.PageControl1->setCurrentIndex(0);
        w.resize(800, 560); // room for every control, without scrolling
        QApplication::processEvents();
        const QSize window = w.size();
        const QSize view = w.memText->size();
        w.resize(window + QSize(300, 200));
        QApplication::processEvents();
        QCOMPARE(w.size(), window + QSize(300, 200));
        QCOMPARE(w.memText->width(), view.width() + 300);
        QVERIFY(w.memText->height() >= view.height() + 200);
    }

    // A desktop scaled to twice on a 1366x768 screen leaves 683x384 points:
    // the window fits in it, less a title bar, on every page, at the
    // desktop's own font size (which the window follows).
    void fitsAHalvedSmallScreen_data()
    {
        QTest::addColumn<qreal>("desktopPoints");
        QTest::newRow("9 pt") << 9.0;
        QTest::newRow("11 pt") << 11.0;
    }
    void fitsAHalvedSmallScreen()
    {
        QFETCH(qreal, desktopPoints);
        const QFont desktop = QApplication::font();
        QFont larger = desktop;
        larger.setPointSizeF(desktopPoints);
        QApplication::setFont(larger);
        auto restore = qScopeGuard([&] { QApplication::setFont(desktop); });
        FormFixture f;
        TForm1 &w = f.make();
        QCOMPARE(w.font().pointSizeF(), desktopPoints);
        QCOMPARE(w.ComboBoxFF->font().pointSizeF(), desktopPoints);
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QSize screen(683, 384 - 30);
        w.resize(screen);
        QApplication::processEvents();
        QVERIFY2(w.width() <= screen.width() && w.height() <= screen.height(),
                 qPrintable(u"%1x%2"_qs.arg(w.width()).arg(w.height())));
        const QRect window(QPoint(), w.size());
        for (int page = 0; page < w.PageControl1->count(); ++page) {
            w.PageControl1->setCurrentIndex(page);
            QApplication::processEvents();
            const QStringList found = overlaps(w);
            QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_qs)));
            QVERIFY(window.contains(QRect(w.StatusText->mapTo(&w, QPoint()), w.StatusText->size())));
            // Each control the listener tabs to is brought on the screen.
            for (QWidget *c : visibleControls(w)) {
                if (c->focusPolicy() == Qt::NoFocus || !c->isEnabled() || c->size().height() > screen.height() / 2)
                    continue;
                if (QWidget *before = QApplication::focusWidget())
                    before->clearFocus();
                c->setFocus(Qt::TabFocusReason);
                QApplication::processEvents();
                const QRect at(c->mapTo(&w, QPoint()), c->size());
                const QRect shown = shownPart(w, c);
                QVERIFY2(window.contains(at) && shown == at,
                         qPrintable(u"%1 %2,%3 %4x%5 shown %6,%7 %8x%9"_qs.arg(c->objectName()).arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
            }
        }
    }

    // A dark or high-contrast desktop theme reaches every control: nothing
    // sets a colour of its own, not even the marks of the sentence read.
    void colorsComeFromTheTheme()
    {
        const QPalette before = QApplication::palette();
        QPalette dark(QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::Base, QColor(0x10, 0x10, 0x10));
        dark.setColor(QPalette::Text, QColor(0xff, 0xff, 0x00));
        dark.setColor(QPalette::WindowText, QColor(0xff, 0xff, 0xff));
        dark.setColor(QPalette::Highlight, QColor(0x00, 0xff, 0xff));
        dark.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0x00));
        QApplication::setPalette(dark);
        {
            FormFixture f;
            TForm1 &w = f.make();
            QStringList own;
            for (QWidget *c : w.findChildren<QWidget *>()) {
                if (c->testAttribute(Qt::WA_SetPalette) || !c->styleSheet().isEmpty())
                    own << c->objectName();
            }
            QVERIFY2(own.isEmpty(), qPrintable(own.join(u", "_qs)));
            QVERIFY(w.styleSheet().isEmpty());
            for (QWidget *c : std::initializer_list<QWidget *>{w.memText, w.Memo1, w.ListBox1, w.CheckBox1}) {
                QCOMPARE(c->palette().color(QPalette::Base), dark.color(QPalette::Base));
                QCOMPARE(c->palette().color(QPalette::Text), dark.color(QPalette::Text));
                QCOMPARE(c->palette().color(QPalette::WindowText), dark.color(QPalette::WindowText));
                QCOMPARE(c->palette().color(QPalette::Highlight), dark.color(QPalette::Highlight));
            }
            w.memText->setPlainText(u"Да. Нет."_qs);
            w.bbtnPlay->click();
            QVERIFY(bookmarks::underlinedAt(w.memText, 1));
            // The sentence heard last stands out in the theme's own
            // selection colours; the underline takes the text's colour.
            const QList<QTextEdit::ExtraSelection> marks = w.memText->extraSelections();
            QVERIFY(!marks.isEmpty());
            const QTextCharFormat mark = marks.last().format;
            QCOMPARE(mark.background().color(), dark.color(QPalette::Active, QPalette::Highlight));
            QCOMPARE(mark.foreground().color(), dark.color(QPalette::Active, QPalette::HighlightedText));
            QVERIFY(!mark.hasProperty(QTextFormat::TextUnderlineColor));
        }
        QApplication::setPalette(before);
    }

    // vilmeru FILE: a text file opens as Open does, another document is
    // extracted as Extract does; a file that cannot be read is reported and
    // the book starts empty.
    void fileGivenAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        QTest::newRow("text file, cp1251") << u"книга.txt"_qs << cp1251Bytes(u"Глава.\r\nТекст."_qs)
                                           << u"Глава.\nТекст."_qs << 0;
        QTest::newRow("text file without suffix") << u"README"_qs << QByteArray("Plain text.\n")
                                                  << u"Plain text."_qs << 0;
        QTest::newRow("document") << u"повесть.docx"_qs << QByteArray() << u"Первый абзац.\nВторой."_qs << 0;
        QTest::newRow("HTML, text inside") << u"page.html"_qs
                                           << QByteArray("<html><body><p>Абзац один.</p><p>Два.</p></body></html>")
                                           << u"Абзац один.\nДва."_qs << 0;
        QTest::newRow("missing text file") << u"нет.txt"_qs << QByteArray() << QString() << 1;
        QTest::newRow("missing document") << u"нет.pdf"_qs << QByteArray() << QString() << 1;
    }
    void fileGivenAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, errors);
        const QString path = m_dir.filePath(name);
        if (name.endsWith(u".docx"_qs))
            QVERIFY(documents::writeZip(path, documents::docx("<w:p><w:r><w:t>Первый абзац.</w:t></w:r></w:p>"
                                                              "<w:p><w:r><w:t>Второй.</w:t></w:r></w:p>")));
        else if (!bytes.isEmpty())
            QVERIFY(testfiles::write(path, bytes));
        FormFixture f;
        TForm1 &w = f.make();
        w.openStartFile(path);
        QCOMPARE(f.messages->errors.size(), errors);
        QCOMPARE(w.memText->toPlainText(), text);
        if (errors == 0) {
            QCOMPARE(w.windowTitle(), path);
            QCOMPARE(w.tabCaption(w.TabSheet1), name);
            QVERIFY(w.Label4->text() != u"Label4"_qs);
        } else {
            QVERIFY(f.messages->errors.first().contains(name));
        }
    }

    // A file dropped on the book view opens as from the command line; text
    // dragged within the view is still text.
    void droppedFileOpens()
    {
        const QString path = m_dir.filePath(u"dropped.txt"_qs);
        QVERIFY(testfiles::write(path, "Dropped book."));
        FormFixture f;
        TForm1 &w = f.make();
        w.show();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = w.memText->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.memText->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(w.memText->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QTRY_COMPARE(w.memText->toPlainText(), u"Dropped book."_qs);
        QCOMPARE(w.windowTitle(), path);
    }
};

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
