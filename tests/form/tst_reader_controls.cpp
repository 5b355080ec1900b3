// Pause, Stop, say-aloud and new texts while the voice speaks.

#include "support/BookMarks.h"
#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include "speech/SpVoice.h"

#include <QAbstractButton>
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

const QString kThree = u"Первое. Второе. Третье."_qs;

using bookmarks::underlinedAt;

} // namespace

class TestReaderControls : public QObject
{
    Q_OBJECT

private:
    FormFixture fx;
    QTimer poll;
    QPlainTextEdit *memText() { return fx.control<QPlainTextEdit>("memText"); }
    QToolButton *button(const char *name) { return fx.control<QToolButton>(name); }

    // Calls action, once, as soon as when() holds while the window handles its events.
    void once(std::function<bool()> when, std::function<void()> action)
    {
        poll.disconnect();
        connect(&poll, &QTimer::timeout, this, [this, when, action] {
            if (when()) {
                poll.stop();
                action();
            }
        });
        poll.start(1);
    }
    // Manual voice: lets every utterance before the n-th end, and runs action
    // while the n-th is being said.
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
    void selectInBook(int from, int to)
    {
        QTextCursor c(memText()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        memText()->setTextCursor(c);
    }

private slots:
    void init()
    {
        fx = FormFixture();
        fx.make();
        // A voice that is not cut off would hang the test: let it go late, and fail.
        QTimer::singleShot(10000, this, [engine = fx.engine] {
            engine->setMode(FakeSpeechEngine::Mode::Instant);
            engine->release();
        });
    }
    void cleanup()
    {
        poll.stop();
        poll.disconnect();
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx.engine->release();
    }

    // Pause silences the sentence at once; the next Play says it again from
    // its beginning. A sentence heard to its end is not said again.
    void pauseRepeatsOnlyTheSentenceCutOff_data()
    {
        QTest::addColumn<int>("pausedIn");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("sentenceStart");
        QTest::addColumn<int>("scanPos");
        QTest::newRow("first") << 1 << QStringList{} << 0 << 7;
        QTest::newRow("second") << 2 << QStringList{u"Первое"_qs} << 7 << 15;
        QTest::newRow("last, at the end of the text") << 3 << QStringList{u"Первое"_qs, u" Второе"_qs} << 15 << 23;
    }
    void pauseRepeatsOnlyTheSentenceCutOff()
    {
        QFETCH(int, pausedIn);
        QFETCH(QStringList, before);
        QFETCH(int, sentenceStart);
        QFETCH(int, scanPos);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(kThree);
        duringUtterance(pausedIn, [this] { button("bbtnPause")->click(); });
        button("bbtnPlay")->click();
        // The utterance was never let finish: the run ended because Pause cut it off.
        QCOMPARE(fx.engine->spoken(), before);
        QCOMPARE(fx.engine->started(), pausedIn);
        QCOMPARE(fx.form->SentenceStart, sentenceStart);
        QCOMPARE(fx.form->ScanPos, scanPos);
        QVERIFY(button("bbtnPlay")->isEnabled());
        QVERIFY(!button("bbtnPause")->isEnabled());
        QVERIFY(button("bbtnStop")->isEnabled());
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
        QVERIFY(fx.control<QFrame>("Panel1")->isEnabled());

        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), (QStringList{u"Первое"_qs, u" Второе"_qs, u" Третье"_qs}));
    }

    // Pause between two sentences: the one heard is not repeated.
    void pauseAfterASentenceGoesOnWithTheNext()
    {
        memText()->setPlainText(kThree);
        once([this] { return fx.engine->spoken().size() == 1; }, [this] { button("bbtnPause")->click(); });
        button("bbtnPlay")->click();
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), (QStringList{u"Первое"_qs, u" Второе"_qs, u" Третье"_qs}));
    }

    // Say-aloud waits with the window live; each of these cuts it off.
    void sayAloudIsCutOffBy_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("spoken");
        QTest::newRow("Stop") << u"bbtnStop"_qs << QStringList{};
        QTest::newRow("Pause") << u"bbtnPause"_qs << QStringList{};
        QTest::newRow("Play") << u"bbtnPlay"_qs << QStringList{u"Первое"_qs, u" Второе"_qs, u" Третье"_qs};
        QTest::newRow("another say-aloud") << u"N2"_qs << QStringList{u"Третье"_qs};
    }
    void sayAloudIsCutOffBy()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, spoken);
        memText()->setPlainText(kThree);
        selectInBook(8, 14);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        bool windowLive = false;
        once([this] { return fx.engine->started() == 1; }, [&] {
            windowLive = true;
            fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
            if (what == u"N2"_qs) {
                selectInBook(16, 22);
                fx.form->N2->trigger();
            } else {
                button(qPrintable(what))->click();
            }
        });
        fx.form->N2->trigger();
        QVERIFY(windowLive);
        QCOMPARE(fx.engine->spoken(), spoken);
        QVERIFY(!fx.form->SpVoice1->Purge()); // nothing left to say
    }

    // A recording ends with nothing selected, the caret where it ended.
    void recordingLeavesNoSelection()
    {
        QTemporaryDir out;
        memText()->setPlainText(u"Раз. Два. Три."_qs);
        fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs));
        QCOMPARE(fx.engine->spoken().size(), 3);
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(memText()->textCursor().position(), 14);
        QVERIFY(!underlinedAt(memText(), 0));
    }

    // Open, Extract and Clear begin the new text at its first character,
    // with no mark of the old one.
    void newTextStartsAtItsBeginning_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Open") << u"Button3"_qs;
        QTest::newRow("Extract") << u"Button2"_qs;
        QTest::newRow("Clear") << u"N7"_qs;
    }
    void newTextStartsAtItsBeginning()
    {
        QFETCH(QString, command);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"new.txt"_qs);
        QVERIFY(testfiles::write(file, QByteArrayLiteral("New one. Other.")));
        memText()->setPlainText(kThree);
        duringUtterance(2, [this] { button("bbtnPause")->click(); });
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        button("bbtnPlay")->click();
        QCOMPARE(fx.form->SentenceStart, 7);
        QVERIFY(underlinedAt(memText(), 0));

        fx.dialogs->answers.enqueue(file);
        if (command == u"N7"_qs)
            fx.form->N7->trigger();
        else
            fx.control<QAbstractButton>(qPrintable(command))->click();
        QCOMPARE(fx.form->SentenceStart, 0);
        QCOMPARE(fx.form->ScanPos, 1);
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(memText()->textCursor().position(), 0);
        if (command == u"N7"_qs) {
            QVERIFY(memText()->toPlainText().isEmpty());
            // One Ctrl+Z brings the text back, without the marks.
            QTest::keyClick(memText(), Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(memText()->toPlainText(), kThree);
        } else {
            QCOMPARE(memText()->toPlainText(), u"New one. Other."_qs);
        }
        QVERIFY(!underlinedAt(memText(), 0));
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx.engine->clearRecord();
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken().value(0), command == u"N7"_qs ? u"Первое"_qs : u"New one"_qs);
    }
};

QTEST_MAIN(TestReaderControls)
#include "tst_reader_controls.moc"
