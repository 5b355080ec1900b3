// The sentence being read is shown without touching the view's selection,
// caret or text: a screen reader speaks every change of them and would read
// the book a second time over the voice. Only Pause and Stop put the caret
// where the listener looks for it.

#include "support/BookMarks.h"
#include "support/FormFixture.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <functional>

using bookmarks::highlighted;
using bookmarks::underlinedAt;

namespace {

// Sentences at view positions 0, 4, 9 and 14.
const QString kFour = u"Раз. Два. Три. Четыре."_qs;

// Everything of the book view a screen reader hears of.
struct ViewChanges
{
    explicit ViewChanges(QPlainTextEdit *view)
        : selection(view, &QPlainTextEdit::selectionChanged),
          caret(view, &QPlainTextEdit::cursorPositionChanged),
          text(view->document(), &QTextDocument::contentsChange)
    {
    }
    int count() const { return int(selection.size() + caret.size() + text.size()); }
    QSignalSpy selection;
    QSignalSpy caret;
    QSignalSpy text;
};

} // namespace

class TestReadingMarks : public QObject
{
    Q_OBJECT

private:
    FormFixture fx;
    QTimer poll;
    QPlainTextEdit *memText() { return fx.control<QPlainTextEdit>("memText"); }
    QToolButton *button(const char *name) { return fx.control<QToolButton>(name); }
    void select(int anchor, int position)
    {
        QTextCursor c(memText()->document());
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        memText()->setTextCursor(c);
    }
    // Manual voice: lets every utterance before the n-th end, and runs
    // action while the n-th is being said.
    void duringUtterance(int n, std::function<void()> action)
    {
        auto released = std::make_shared<int>(0);
        poll.disconnect();
        connect(&poll, &QTimer::timeout, this, [this, n, action, released] {
            const int started = fx.engine->started();
            if (started == n && fx.engine->spoken().size() == n - 1) {
                poll.stop();
                action();
            } else if (started < n && started > *released && fx.engine->spoken().size() == started - 1) {
                *released = started;
                fx.engine->release();
            }
        });
        poll.start(1);
    }

private slots:
    void init()
    {
        fx = FormFixture();
        fx.make();
        fx.form->show();
        QApplication::setActiveWindow(fx.form.get());
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        memText()->setFocus();
    }
    void cleanup()
    {
        poll.stop();
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx.engine->release();
    }

    // Whatever the listener left in the view stays as it was while the
    // book is read; each sentence is underlined, the last one highlighted.
    void readingLeavesTheSelectionAlone_data()
    {
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::newRow("caret at the start") << 0 << 0;
        QTest::newRow("caret in a later sentence") << 11 << 11;
        QTest::newRow("a word selected") << 5 << 8;
    }
    void readingLeavesTheSelectionAlone()
    {
        QFETCH(int, anchor);
        QFETCH(int, position);
        memText()->setPlainText(kFour);
        select(anchor, position);
        ViewChanges changes(memText());
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken().size(), 4);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(memText()->textCursor().anchor(), anchor);
        QCOMPARE(memText()->textCursor().position(), position);
        for (int at : {0, 5, 10, 21})
            QVERIFY2(underlinedAt(memText(), at), qPrintable(QString::number(at)));
        QCOMPARE(highlighted(memText()), u"14,8"_qs);
    }

    // Pause puts the caret at the start of the sentence it cut off, which
    // stays marked; Stop puts it at the start of the text, with no marks.
    void pauseAndStopPlaceTheCaret_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("marked");
        QTest::newRow("Pause") << u"bbtnPause"_qs << 4 << u"4,5"_qs;
        QTest::newRow("Stop") << u"bbtnStop"_qs << 0 << QString();
    }
    void pauseAndStopPlaceTheCaret()
    {
        QFETCH(QString, command);
        QFETCH(int, caret);
        QFETCH(QString, marked);
        memText()->setPlainText(kFour);
        select(10, 13);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        auto changes = std::make_shared<ViewChanges>(memText());
        int changesWhileRead = -1;
        QString shownWhileRead;
        duringUtterance(2, [&] {
            changesWhileRead = changes->count();
            shownWhileRead = highlighted(memText());
            button(qPrintable(command))->click();
        });
        button("bbtnPlay")->click();
        QCOMPARE(changesWhileRead, 0);
        QCOMPARE(shownWhileRead, u"4,5"_qs);
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(memText()->textCursor().position(), caret);
        QCOMPARE(highlighted(memText()), marked);
        QCOMPARE(underlinedAt(memText(), 0), !marked.isEmpty());
        QCOMPARE(changes->text.size(), 0);
    }

    // The view follows the sentence being read to the end of a long text,
    // the caret staying where it was.
    void viewFollowsTheSentence()
    {
        QStringList lines;
        for (int i = 1; i <= 300; ++i)
            lines << u"Строка номер %1."_qs.arg(i);
        memText()->setPlainText(lines.join(u'\n'));
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken().size(), 300);
        QCOMPARE(memText()->textCursor().position(), 0);
        const QString last = highlighted(memText());
        QVERIFY(!last.isEmpty());
        QTextCursor at(memText()->document());
        at.setPosition(last.section(u',', 0, 0).toInt());
        const QRect shown = memText()->viewport()->rect();
        QVERIFY2(shown.contains(memText()->cursorRect(at)),
                 qPrintable(u"%1 outside the view"_qs.arg(memText()->cursorRect(at).y())));
        at.setPosition(0);
        QVERIFY(!shown.intersects(memText()->cursorRect(at)));
    }
};

QTEST_MAIN(TestReadingMarks)
#include "tst_reading_marks.moc"
