/*
 * Drives the reading form through its buttons and a fake speech engine, then checks what was
 * spoken, where the position counters stand and which text is marked. Play runs the whole reading
 * inside its click, so the checks after it see a finished run. Anything to be done midway is
 * queued with whileSpeaking before that click and runs when the reader lets the window handle
 * events. Each test starts from a new fixture, whose engine, messages and sound parts it sets up
 * before reading.
 */
#include "support/BookMarks.h"
#include "support/FormFixture.h"

#include "speech/SpVoice.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <QRegularExpression>

#include <functional>
#include <mutex>

namespace {


// Runs action once the voice has begun the first sentence; with the engine in
// manual mode it is still speaking it then, and the reader waits for it in
// slices, letting the window in between.
void whileSpeaking(const FakeSpeechEngine &engine, std::function<void()> action)
{
    // The timer fires only once an event loop runs, so this must be called before the click that
    // blocks. Until an utterance has started it queues itself again with a copy of action. The
    // engine is held by reference and has to outlive the wait.
    QTimer::singleShot(0, [&engine, action = std::move(action)] {
        if (engine.started() > 0)
            action();
        else
            whileSpeaking(engine, action);
    });
}

// Calls back whenever the watched widget is painted.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<void()> onPaint) : m_onPaint(std::move(onPaint))
    {
        widget->installEventFilter(this);
    }
    // Qt calls the filter before the widget handles the event, so onPaint sees the state that is
    // about to be drawn.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_onPaint();
        // Returning true would swallow the event and the widget would never paint.
        return false;
    }

private:
    std::function<void()> m_onPaint;
};

using bookmarks::underlinedAt;

} // namespace

class TestReader : public QObject
{
    Q_OBJECT

private:
    FormFixture fx;
    QPlainTextEdit *memText() { return fx.control<QPlainTextEdit>("memText"); }
    QToolButton *button(const char *name) { return fx.control<QToolButton>(name); }
    // The sentence under way ends, and every later one at once.
    void finishSentence()
    {
        // The mode changes before the release: in the other order the next sentence could still
        // begin in manual mode and wait for a release that never comes.
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx.engine->release();
    }

private slots:
    void init()
    {
        // QTest calls init before each test function and each data row, so no record, failure
        // setting or text carries over from the one before.
        fx = FormFixture();
        fx.make();
    }

    void startUpState()
    {
        QCOMPARE(fx.form->windowTitle(), u"Vilmeru 03.07.2010"_qs);
        QCOMPARE(fx.control<QLabel>("Label4")->text(), u"Label4"_qs);
        QCOMPARE(fx.control<QLabel>("Label8")->text(), u"Label8"_qs);
        QCOMPARE(fx.control<QLabel>("Label9")->text(), u"Label9"_qs);
        QCOMPARE(fx.control<QComboBox>("cbVoices")->currentText(), u"cbVoices"_qs);
        QCOMPARE(memText()->document()->blockCount(), 67);
        // Blocks are numbered from 0, so this is the fifth paragraph.
        QCOMPARE(memText()->document()->findBlockByNumber(4).text(),
                 u"Анализ текста в разделе \"Словарь\" составляет список слов применяемых в книге. "_qs);
        // The two positions count differently: SentenceStart is a zero-based offset, ScanPos a
        // one-based character number. Both therefore point at the first character here.
        QCOMPARE(fx.form->SentenceStart, 0);
        QCOMPARE(fx.form->ScanPos, 1);
        for (const char *name : {"bbtnPlay", "bbtnPause", "bbtnStop"})
            QVERIFY(button(name)->isEnabled());
        // A separator is an action too, with an empty text; the QString() entry matches it.
        const QStringList menu1 = {u"Добавить в словарь"_qs, u"Сказать вслух"_qs,
                                   u"Сказать что нибудь просто так"_qs, u"Копировать в буфер обмена"_qs,
                                   u"Очистить"_qs, QString(), u"Читать отсюда"_qs, u"Справка"_qs};
        QStringList actual;
        for (QAction *a : fx.control<QMenu>("PopupMenu1")->actions())
            actual << a->text();
        QCOMPARE(actual, menu1);
    }

    void playReadsTheHelpTextFromItsStart()
    {
        fx.form->bbtnStopClick(); // only to reach the same state; Stop then Play reads from char 1
        memText()->setPlainText(u"Да. Нет."_qs);
        button("bbtnPlay")->click();
        // The period ends a sentence but is not passed to the voice, while the space after it
        // opens the next one.
        QCOMPARE(fx.engine->spoken(), (QStringList{u"Да"_qs, u" Нет"_qs}));
        // The label counts characters with their delimiters: 3 for the first sentence and 5 for
        // the second, space and period included, make 8.
        QCOMPARE(fx.control<QLabel>("Label8")->text(), u"8"_qs);
        QCOMPARE(fx.form->SentenceLength, 5);
        // The text has ended: Play stays disabled until Pause or Stop.
        QVERIFY(!button("bbtnPlay")->isEnabled());
        QVERIFY(button("bbtnPause")->isEnabled());
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
    }

    void cutting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<int>("charactersRead");
        QTest::newRow("two delimiters") << u"Что?!"_qs << QStringList{u"Что?"_qs, u"!"_qs} << 5;
        QTest::newRow("tail without delimiter") << u"Раз. два"_qs << QStringList{u"Раз"_qs, u" два"_qs} << 8;
        // Periods after the first give no utterance of their own but are still counted: 2 letters
        // and 3 periods make 5.
        QTest::newRow("three periods") << u"Ну..."_qs << QStringList{u"Ну"_qs} << 5;
        // A period between digits cuts like any other, so the number is split and its period is
        // not spoken. A semicolon, like a colon or question mark, stays in the spoken text.
        QTest::newRow("decimal number") << u"Пи 3.14 и всё;"_qs << QStringList{u"Пи 3"_qs, u"14 и всё;"_qs} << 14;
        // The view holds a line break as one character, the book as two: 2 for the first sentence,
        // then 2 + 2 for the second, make 6.
        QTest::newRow("line break kept as CR LF") << u"А.\nБ:"_qs << QStringList{u"А"_qs, u"\r\nБ:"_qs} << 6;
        QTest::newRow("empty text") << QString() << QStringList{} << 0;
        QTest::newRow("no delimiter at all") << u"просто слова"_qs << QStringList{u"просто слова"_qs} << 12;
        // A tail of only blanks is neither spoken nor counted, so the count stays at 4 although
        // the book has 8 characters.
        QTest::newRow("blank tail") << u"Раз.\n  "_qs << QStringList{u"Раз"_qs} << 4;
    }
    void cutting()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, spoken);
        QFETCH(int, charactersRead);
        memText()->setPlainText(text);
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), spoken);
        QCOMPARE(fx.form->CharactersRead, charactersRead);
        // The run ended at the end of the text, one past its last character.
        QCOMPARE(fx.form->ScanPos, qMax<qint32>(1, qint32(fx.form->book()->length()) + 1));
    }

    // A heading of the book's contents is a sentence of its own, followed by
    // a blank line's pause; the sentence before it ends at its line even
    // without a full stop.
    void headingIsASentenceOfItsOwn()
    {
        memText()->setPlainText(u"Конец\nМосква\nГлава вторая\nДа."_qs);
        // The offset 15 is counted with CR LF: 5 + 2 for the first line and 6 + 2 for the second.
        // In the view the same heading starts at 13.
        fx.form->contents()->reset({{u"Глава вторая"_qs, 1, 15}});
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), (QStringList{u"Конец\r\nМосква\r\n"_qs, u"Глава вторая\r\n\r\n"_qs, u"Да"_qs}));
        // The extra line break spoken after the heading is a pause only and is not counted: 15 +
        // 14 + 3 = 32.
        QCOMPARE(fx.form->CharactersRead, 32);
        // These are view positions, one per line break. 12 and 25 are the breaks that close the
        // first sentence and the heading, so the underline has to cover them as well.
        for (const int at : {0, 12, 13, 25, 27})
            QVERIFY(underlinedAt(memText(), at));
    }

    void sentencesAreUnderlinedUntilStop()
    {
        memText()->setPlainText(u"Один. Два."_qs);
        button("bbtnPlay")->click();
        QVERIFY(underlinedAt(memText(), 0));
        QVERIFY(underlinedAt(memText(), 7));
        button("bbtnStop")->click();
        QVERIFY(!underlinedAt(memText(), 0));
        QVERIFY(!underlinedAt(memText(), 7));
        // Nothing stays selected; the caret waits at the start.
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(memText()->textCursor().position(), 0);
    }

    // Each sentence is highlighted, underlined and counted on the screen before
    // the voice begins it, delimiter included, also at line ends.
    void marksArePaintedBeforeTheVoice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "start,length label" per sentence spoken
        // Start and length are view positions, the label counts CR LF. The second sentence begins
        // with the break at 5 and spans 5 characters in the view, but adds 6 to the label: 5 + 6 =
        // 11.
        QTest::newRow("lines") << u"Один.\nДва.\nТри."_qs
                               << QStringList{u"0,5 5"_qs, u"5,5 11"_qs, u"10,5 17"_qs};
        QTest::newRow("opens with a line break") << u"\nА. Б!"_qs << QStringList{u"0,3 4"_qs, u"3,3 7"_qs};
        QTest::newRow("empty lines") << u"А:\n\nБ."_qs << QStringList{u"0,2 2"_qs, u"2,4 8"_qs};
    }
    void marksArePaintedBeforeTheVoice()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        // Qt only logs a warning when a cursor is set beyond the text, so a mark placed with CR LF
        // offsets could otherwise go unnoticed.
        QTest::failOnWarning(QRegularExpression(u"out of range"_qs));
        fx.form->show();
        // A window that is not exposed gets no paint events, and painted would stay empty.
        QVERIFY(QTest::qWaitForWindowExposed(fx.form.get()));
        memText()->setPlainText(text);
        // What the view last painted, and what it showed when each utterance began.
        std::mutex mutex;
        QString painted;
        QStringList atSpeech;
        // The mutex guards painted and atSpeech, so the speech hook may run on another thread than
        // the painting. The watch is declared after the variables it refers to and is therefore
        // destroyed before them.
        PaintWatch watch(memText()->viewport(), [&] {
            const QString now = QStringLiteral("%1 %2")
                                    .arg(bookmarks::highlighted(memText()), fx.control<QLabel>("Label8")->text());
            std::lock_guard lock(mutex);
            painted = now;
        });
        fx.engine->onStart = [&](const QString &) {
            std::lock_guard lock(mutex);
            // Were the voice started before the repaint, this would store the previous sentence's
            // marks, such as "0,5 5" where "5,5 11" is expected.
            atSpeech << painted;
        };
        button("bbtnPlay")->click();
        // The hook refers to local variables and must not outlive them in the engine.
        fx.engine->onStart = nullptr;
        QCOMPARE(atSpeech, expected);
        for (const QString &sentence : expected) {
            const QStringList range = sentence.section(QLatin1Char(' '), 0, 0).split(QLatin1Char(','));
            // The last character is the delimiter: for "5,5 11" it is 5 + 5 - 1 = 9, the period of
            // the second line.
            const int last = range[0].toInt() + range[1].toInt() - 1;
            QVERIFY2(underlinedAt(memText(), last), qPrintable(sentence));
        }
    }

    void stopThenPlayStartsAtTheBeginning()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(u"Первое. Второе. Третье."_qs);
        // The voice is never let finish: only Stop's silencing ends the run.
        whileSpeaking(*fx.engine, [this] { button("bbtnStop")->click(); });
        button("bbtnPlay")->click();
        // spoken() lists utterances heard to their end, started() counts those begun. An utterance
        // cut off shows up only in the second.
        QVERIFY(fx.engine->spoken().isEmpty());
        QCOMPARE(fx.engine->started(), 1);
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
        QVERIFY(fx.control<QFrame>("Panel1")->isEnabled());
        QCOMPARE(fx.form->ScanPos, 1);
        QCOMPARE(fx.form->SentenceStart, 0);
        QVERIFY(!underlinedAt(memText(), 0));
        fx.engine->setMode(FakeSpeechEngine::Mode::Instant);
        // Without this the record would still count the utterance that was cut off before.
        fx.engine->clearRecord();
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken().value(0), u"Первое"_qs);
        QCOMPARE(fx.engine->spoken().size(), 3);
    }

    void budgetCountsTheRepeatedDelimiter()
    {
        memText()->setPlainText(u"А. Б. В. Г."_qs);
        QVERIFY(fx.form->ReadSentences(2));
        // A budget of 2 lets three sentences through here, and the call returns true because text
        // is left.
        QCOMPARE(fx.engine->spoken(), (QStringList{u"А"_qs, u" Б"_qs, u" В"_qs}));
        // The third sentence ends with the period at offset 7, which is character 8 for ScanPos.
        // SentenceStart is already past it, at offset 8.
        QCOMPARE(fx.form->ScanPos, 8);
        QCOMPARE(fx.form->SentenceStart, 8);
        QVERIFY(!fx.form->ReadSentences(2));
        QCOMPARE(fx.engine->spoken().last(), u" Г"_qs);
        // The last sentence is a space, a letter and a period; the period before it is not counted
        // again.
        QCOMPARE(fx.form->SentenceLength, 3);
    }

    void clearingDuringReadingEndsTheRun()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(u"Первое. Второе. Третье."_qs);
        whileSpeaking(*fx.engine, [this] {
            fx.form->N7->trigger();
            // The voice is released only after the text is gone, so the reader finds nothing to go
            // on with when it resumes.
            finishSentence();
        });
        button("bbtnPlay")->click();
        QVERIFY(memText()->toPlainText().isEmpty());
        QCOMPARE(fx.engine->spoken(), QStringList{u"Первое"_qs});
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
    }

    void editsDuringReadingTakeEffectAtTheNextCharacter()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(u"Первое. Второе. Третье."_qs);
        whileSpeaking(*fx.engine, [this] {
            // A cursor of its own edits the document without moving the view's caret or selection.
            QTextCursor c(memText()->document());
            c.movePosition(QTextCursor::End);
            c.insertText(u" Четвёртое!"_qs);
            finishSentence();
        });
        button("bbtnPlay")->click();
        // The end of the text is not fixed when Play is clicked: a sentence appended during the
        // first one is still read.
        QCOMPARE(fx.engine->spoken().last(), u" Четвёртое!"_qs);
    }

    void sayAloudCutsOffAReading()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(u"Первое. Второе. Третье."_qs);
        whileSpeaking(*fx.engine, [this] {
            QTextCursor c(memText()->document());
            // Offsets 8 to 14 cover the second word without its leading space and period, hence
            // the spoken text has neither.
            c.setPosition(8);
            c.setPosition(14, QTextCursor::KeepAnchor);
            memText()->setTextCursor(c);
            // The reading's utterance never ends by itself; the selection's does.
            fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 20);
            fx.form->N2->trigger();
        });
        button("bbtnPlay")->click();
        QCOMPARE(fx.engine->spoken(), QStringList{u"Второе"_qs});
        // One start belongs to the reading, which never finished, and one to the selection.
        QCOMPARE(fx.engine->started(), 2);
        // The interrupted sentence counts as read; the buttons stay as while reading.
        QCOMPARE(fx.form->SentenceStart, 7);
        QVERIFY(!button("bbtnPlay")->isEnabled());
        QVERIFY(fx.form->StopRequested);
    }

    void closingTheWindowEndsTheReadingAfterItsSentence()
    {
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        memText()->setPlainText(u"Первое. Второе. Третье."_qs);
        whileSpeaking(*fx.engine, [this] {
            fx.form->close();
            finishSentence();
        });
        button("bbtnPlay")->click();
        // Closing does not cut the voice off: the first sentence is finished and the second never
        // begins.
        QCOMPARE(fx.engine->spoken(), QStringList{u"Первое"_qs});
    }

    void twentyMegabytesAreCountedWithoutReadingOutside()
    {
        QString big;
        // Sizes are in UTF-16 units of two bytes, so the text takes about 40 MB in memory. The
        // loop may pass the limit by less than one line.
        big.reserve(20 * 1024 * 1024);
        const QString line = u"Строка без конца предложения, но с запятой\n"_qs;
        while (big.size() < 20 * 1024 * 1024)
            big += line;
        big += u"Конец."_qs;
        memText()->setPlainText(big);
        QCOMPARE(fx.form->book()->length(), BookText::crlfLength(big));
        // Offsets into the book count two characters per line break, the view only one. The last
        // offset must still land on the final period after all those breaks.
        QCOMPARE(fx.form->book()->at(fx.form->book()->length() - 1), QLatin1Char('.'));
    }

    // An engine without its data ends the command with one box, not one per sentence.
    void engineThatCannotStartIsReportedOnce()
    {
        fx.engine->startFailure = u"Синтезатор речи не запускается"_qs;
        fx.messages->abortOnFailure = false;
        // With three sentences, a report for each would leave three entries in errors.
        memText()->setPlainText(u"Раз. Два. Три."_qs);
        button("bbtnPlay")->click();
        QCOMPARE(fx.messages->errors, QStringList{u"Синтезатор речи не запускается"_qs});
        QCOMPARE(fx.messages->failures, QStringList());
        QCOMPARE(fx.engine->started(), 0);
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
        QVERIFY(fx.control<QFrame>("Panel1")->isEnabled());
    }

    void noSoundDeviceIsReportedWithoutHanging()
    {
        fx.sound->failure = u"Нет устройства вывода звука"_qs;
        memText()->setPlainText(u"Раз. Два."_qs);
        button("bbtnPlay")->click();
        QCOMPARE(fx.messages->failures.size(), 1);
        // Only the device's own message is required, so the wording around it can change.
        QVERIFY(fx.messages->failures.first().contains(u"Нет устройства вывода звука"_qs));
        QCOMPARE(fx.messages->errors.size(), 1); // the aborted command
        QVERIFY(fx.control<QGroupBox>("GroupBox1")->isEnabled());
    }
};

QTEST_MAIN(TestReader)
#include "tst_reader.moc"
