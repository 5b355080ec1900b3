// Moving through the book from the keyboard while reading, paused or
// stopped, the list of chapters, the rate during reading, and the window's
// table of chapters as the text changes.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include "app/StatusMessage.h"
#include "text/BookContents.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {

// Line breaks count two: «Один.» 0, « Два.» 5, «Абзац» 14 after the blank line,
// «ГЛАВА II» 26, «Конец.» 36.
const QString kBook = u"Один. Два.\n\nАбзац два!\nГЛАВА II\nКонец."_qs;
// Four sentences in one paragraph, starting at 0, 7, 15 and 23. A sentence begins right after the
// delimiter before it, so its leading blank belongs to it, and the voice is expected to get "
// Второе" with the blank and without the full stop.
const QString kThree = u"Первое. Второе. Третье. Четвёртое."_qs;

} // namespace

// Each test drives a real form through key presses and button clicks, then compares the place, the
// status line and what the fake engine recorded. Tests that act in the middle of a reading put the
// engine in Manual mode, arm duringUtterance and then click Play. That click returns once the
// reading has ended or paused, so the results can be compared on the next line.
class TestNavigation : public QObject
{
    Q_OBJECT

private:
    FormFixture fx;
    QTimer poll;
    QTemporaryDir dir;
    // Looked up on each call, because init replaces the fixture and its form before every test.
    QPlainTextEdit *memText() { return fx.control<QPlainTextEdit>("memText"); }
    QString status() const { return fx.form->StatusText->text(); }
    void press(QKeyCombination keys)
    {
        QTest::keyClick(memText(), keys.key(), keys.keyboardModifiers());
    }
    void openBook(const QString &text)
    {
        const QString path = dir.filePath(u"книга.txt"_qs);
        QVERIFY(testfiles::write(path, text.toUtf8()));
        fx.form->OpenTextFile(path);
    }
    // Manual voice: runs action while the n-th utterance is said, then lets
    // every utterance go.
    void duringUtterance(int n, std::function<void()> action)
    {
        // Drops the handler of an earlier call; otherwise both would run on each tick.
        poll.disconnect();
        // The action is held by value, since it runs after this function has returned.
        connect(&poll, &QTimer::timeout, this, [this, n, action] {
            const int started = fx.engine->started();
            if (started == n) {
                // Stopped before the action, so that events handled inside it cannot bring the
                // timer back here and run it twice.
                poll.stop();
                action();
                // Instant comes before the release, so the utterances that follow do not wait for
                // a release nobody would give.
                fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
                fx.engine->release();
            } else if (started < n && fx.engine->spoken().size() == started - 1) {
                fx.engine->release();
            }
        });
        // Must be armed before Play is clicked, as the ticks arrive while that click is still
        // running the reading.
        poll.start(1);
    }

private slots:
    void init()
    {
        fx = FormFixture();
        fx.make();
        fx.form->show();
        QApplication::setActiveWindow(fx.form.get());
        // Key presses and focus need an active window, so the test waits for it before giving the
        // focus to the text.
        QVERIFY(QTest::qWaitForWindowActive(fx.form.get()));
        memText()->setFocus();
        // Lets the engine go after ten seconds, so a reading stuck on an utterance ends in a
        // failed comparison and not in a hang.
        QTimer::singleShot(10000, this, [engine = fx.engine] {
            engine->setMode(FakeSpeechEngine::Mode::Instant);
            engine->release();
        });
    }
    void cleanup()
    {
        // The poll stops first, so an action that never got its turn cannot run during the release
        // below.
        poll.stop();
        poll.disconnect();
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx.engine->release();
    }

    // Stopped: each key moves the place and says where it went, with the
    // sentence it reached.
    void movesWhileStopped_data()
    {
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<int>("sentenceStart");
        QTest::addColumn<QString>("said");
        using K = QList<QKeyCombination>;
        QTest::newRow("next sentence") << K{Qt::ALT | Qt::Key_Right} << 5 << "Следующее предложение: Два.";
        // The place goes from 0 to 5, on to the next paragraph, and back to 5.
        QTest::newRow("two on, one back") << K{Qt::ALT | Qt::Key_Right, Qt::ALT | Qt::Key_Right, Qt::ALT | Qt::Key_Left}
                                          << 5 << "Предыдущее предложение: Два.";
        // With nothing before 0 the place stays, and the status names the edge of the text in
        // place of a sentence.
        QTest::newRow("back at the start") << K{Qt::ALT | Qt::Key_Left} << 0 << "Начало текста";
        QTest::newRow("next paragraph skips the blank line") << K{Qt::ALT | Qt::Key_Down} << 14 << "Следующий абзац: Абзац два!";
        QTest::newRow("paragraph down and up") << K{Qt::ALT | Qt::Key_Down, Qt::ALT | Qt::Key_Down, Qt::ALT | Qt::Key_Up}
                                               << 14 << "Предыдущий абзац: Абзац два!";
        QTest::newRow("next chapter says its title") << K{Qt::ALT | Qt::Key_PageDown} << 26 << "ГЛАВА II";
        QTest::newRow("no chapter after the last") << K{Qt::ALT | Qt::Key_PageDown, Qt::ALT | Qt::Key_PageDown}
                                                   << 26 << "Это последняя глава";
        // From 36, inside the chapter, the key goes to that chapter's own heading at 26.
        QTest::newRow("previous chapter from inside it") << K{Qt::ALT | Qt::Key_PageDown,
                                                              Qt::ALT | Qt::Key_Down, Qt::ALT | Qt::Key_PageUp}
                                                         << 26 << "ГЛАВА II";
    }
    void movesWhileStopped()
    {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(int, sentenceStart);
        QFETCH(QString, said);
        openBook(kBook);
        for (const QKeyCombination k : keys)
            press(k);
        QCOMPARE(fx.form->SentenceStart, sentenceStart);
        // ScanPos counts from one and SentenceStart from zero, so after any move they differ by
        // one.
        QCOMPARE(fx.form->ScanPos, sentenceStart + 1);
        QCOMPARE(status(), said);
        // Play reads from there.
        fx.control<QToolButton>("bbtnPlay")->click();
        QVERIFY(!fx.engine->spoken().isEmpty());
        // Places count a line break as two characters, so the text gets "\r\n" before it is cut at
        // sentenceStart: 14 gives "Абз". Three letters are enough to tell the sentences apart and
        // avoid the final delimiter, which is not spoken.
        QCOMPARE(fx.engine->spoken().first().trimmed().left(3),
                 QString(kBook).replace(u"\n"_qs, u"\r\n"_qs).mid(sentenceStart).trimmed().left(3));
    }

    // While reading, the sentence being said gives way and reading goes on
    // from the new place.
    void movesWhileReading_data()
    {
        QTest::addColumn<int>("during");
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QStringList>("heard");
        using K = QList<QKeyCombination>;
        // «Первое» is cut short and so is missing from the record; two steps on from it is
        // «Третье».
        QTest::newRow("skip two") << 1 << K{Qt::ALT | Qt::Key_Right, Qt::ALT | Qt::Key_Right}
                                  << QStringList{u" Третье"_qs, u" Четвёртое"_qs};
        // «Третье» is cut the first time, so the record shows «Второе» twice and «Третье» once,
        // after the step back.
        QTest::newRow("back one") << 3 << K{Qt::ALT | Qt::Key_Left}
                                  << QStringList{u"Первое"_qs, u" Второе"_qs, u" Второе"_qs, u" Третье"_qs,
                                                 u" Четвёртое"_qs};
    }
    void movesWhileReading()
    {
        QFETCH(int, during);
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QStringList, heard);
        memText()->setPlainText(kThree);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        duringUtterance(during, [this, keys] {
            for (const QKeyCombination k : keys)
                press(k);
        });
        fx.control<QToolButton>("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), heard);
    }

    // Paused, a move says the sentence it reached, which Play then says
    // first; while reading the voice says it, and the status line only the move.
    void movesSayTheSentenceReached_data()
    {
        QTest::addColumn<bool>("pause");
        QTest::addColumn<QKeyCombination>("key");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("heardNext");
        const QString words = QString(u"слово "_qs).repeated(40).trimmed();
        QTest::newRow("paused, next") << true << (Qt::ALT | Qt::Key_Right)
                                      << u"Следующее предложение: Третье."_qs << u" Третье"_qs;
        QTest::newRow("paused, previous") << true << (Qt::ALT | Qt::Key_Left)
                                          << u"Предыдущее предложение: Первое."_qs << u"Первое"_qs;
        // Thirty-three words with their blanks make 197 characters before the ellipsis; a
        // thirty-fourth would make 203. The cut is for the status line alone: the voice still gets
        // all forty words.
        QTest::newRow("paused, a long one cut at a word")
            << true << (Qt::ALT | Qt::Key_Down)
            << u"Следующий абзац: "_qs + QString(u"слово "_qs).repeated(33).trimmed() + QChar(0x2026) << words;
        QTest::newRow("reading, next") << false << (Qt::ALT | Qt::Key_Right)
                                       << u"Следующее предложение"_qs << u" Третье"_qs;
    }
    void movesSayTheSentenceReached()
    {
        QFETCH(bool, pause);
        QFETCH(QKeyCombination, key);
        QFETCH(QString, said);
        QFETCH(QString, heardNext);
        // The long sentence is a paragraph of its own, so that Alt+Down reaches it from any
        // sentence of kThree.
        memText()->setPlainText(kThree + u"\n"_qs + QString(u"слово "_qs).repeated(40).trimmed() + u"."_qs);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        QString saidThen;
        duringUtterance(2, [this, pause, key, &saidThen] {
            if (pause)
                fx.control<QToolButton>("bbtnPause")->click();
            press(key);
            // Taken at once, because the reading that goes on may change the status line before
            // Play's click returns.
            saidThen = status();
        });
        fx.control<QToolButton>("bbtnPlay")->click();
        QCOMPARE(saidThen, said);
        if (pause) {
            // «Второе» was cut by the pause, so one finished sentence is on record. Clearing it
            // makes index 0 the first sentence after resuming.
            QCOMPARE(fx.engine->spoken(), QStringList{u"Первое"_qs});
            fx.engine->clearRecord();
            fx.control<QToolButton>("bbtnPlay")->click();
            QCOMPARE(fx.engine->spoken().value(0), heardNext);
        } else {
            // Index 0 is «Первое»; the cut «Второе» leaves no entry, so the sentence moved to
            // comes next.
            QCOMPARE(fx.engine->spoken().value(1), heardNext);
        }
    }

    // Ctrl+G lists the chapters; Enter goes to the one chosen.
    void chapterList()
    {
        openBook(u"ГЛАВА I\nРаз.\nГЛАВА II\nДва.\nГЛАВА III\nТри."_qs);
        press(Qt::CTRL | Qt::Key_G);
        auto *dialog = fx.form->findChild<QDialog *>(u"ChapterDialog"_qs);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), u"Главы"_qs);
        auto *list = dialog->findChild<QListWidget *>(u"ChapterList"_qs);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentRow(), 0);
        // The focus arrives through the event loop, and the keys below need it to be in the list.
        QTRY_VERIFY(list->hasFocus());
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        // The headings lie at 0, 15 and 31 with line breaks counted as two; two steps down from
        // row 0 choose the third.
        QCOMPARE(fx.form->SentenceStart, 31);
        QCOMPARE(status(), u"ГЛАВА III"_qs);
    }

    // The rate keys work while the voice group is locked by a reading; the
    // voice takes the new rate from the next sentence.
    void rateDuringReading()
    {
        memText()->setPlainText(kThree);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        const int before = fx.control<QSlider>("tbRate")->value();
        duringUtterance(2, [this] {
            // A failed check here leaves the action alone; duringUtterance still releases the
            // engine afterwards, so the reading can end.
            QVERIFY(!fx.control<QSlider>("tbRate")->isEnabled());
            press(Qt::CTRL | Qt::SHIFT | Qt::Key_Up);
            press(Qt::CTRL | Qt::SHIFT | Qt::Key_Up);
        });
        fx.control<QToolButton>("bbtnPlay")->click();
        QCOMPARE(fx.control<QSlider>("tbRate")->value(), before + 2);
        // One rate for each of the four sentences. The second had already begun when the keys were
        // pressed, so it keeps the old rate, and the third is the first to take both steps.
        QCOMPARE(fx.engine->rates(), (QList<int>{before, before, before + 2, before + 2}));
        press(Qt::CTRL | Qt::SHIFT | Qt::Key_Down);
        QCOMPARE(fx.control<QSlider>("tbRate")->value(), before + 1);
    }

    // The window's table follows the text: a new text brings its own, an
    // edit moves the chapters after it, a deleted heading leaves it, Clear
    // empties it.
    void tableFollowsTheText()
    {
        openBook(u"ГЛАВА I\nРаз.\nГЛАВА II\nДва."_qs);
        auto positions = [this] {
            QStringList out;
            for (const ContentsEntry &e : fx.form->contents()->entries())
                out.append(QStringLiteral("%1 %2").arg(e.position).arg(e.title));
            return out.join(u" | "_qs);
        };
        QCOMPARE(positions(), u"0 ГЛАВА I | 15 ГЛАВА II"_qs);
        QTextCursor c(memText()->document());
        // The cursor counts a line break as one, so 8 is the start of «Раз.», which is 9 in the
        // table's count.
        c.setPosition(8);
        c.insertText(u"Ещё\n"_qs);
        // Four characters go in, but the line break counts twice in the table: 15 + 5 = 20.
        QCOMPARE(positions(), u"0 ГЛАВА I | 20 ГЛАВА II"_qs);
        c.setPosition(0);
        c.setPosition(8, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        // The heading and its break take away 7 + 2 = 9, so 20 becomes 11.
        QCOMPARE(positions(), u"11 ГЛАВА II"_qs);
        // The form's own table is current right after an edit, while the copy in BookInfo may
        // follow later and has to be waited for.
        QTRY_COMPARE(fx.form->BookInfo.contents.size(), 1);
        QCOMPARE(fx.form->BookInfo.contents.first().position, 11);
        memText()->clear();
        QCOMPARE(positions(), QString());
    }
};

QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
