// The window used with the keyboard alone, as a person who cannot see the
// screen well uses it: real key events on the focused control.

#include "app/StatusMessage.h"
#include "support/BookMarks.h"
#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QFontInfo>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <functional>

namespace {

// The named control a focused widget belongs to (a combo box's line edit,
// a spin box's editor and the tab bar stand for their owner).
QString controlOf(QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            return w->objectName();
    }
    return {};
}

QString focused()
{
    return controlOf(QApplication::focusWidget());
}

void pressTab(Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
}

void showActive(TForm1 &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void placeCaret(QPlainTextEdit *edit, int position)
{
    QTextCursor c(edit->document());
    c.setPosition(position);
    edit->setTextCursor(c);
}

} // namespace

class TestKeyboard : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Ctrl+O with the real file dialog, answered with the keys: each time the
    // window is active again afterwards, the focus where it was, the book
    // open. The dialog is Qt's own: a desktop's native one takes the keys on
    // a connection of its own, so the window's activation afterwards would
    // carry the time of a key from before the dialog, which a window
    // manager refuses as stealing the focus.
    void openDialogGivesTheWindowBack()
    {
        FormFixture f;
        FormServices services;
        services.engine = f.engine;
        services.soundOutput = f.sound;
        services.dialogs = std::make_shared<QtFileDialogBackend>();
        services.messages = f.messages;
        services.dictionary = f.dictionary;
        services.encoders = f.encoders;
        TForm1 w(services);
        showActive(w);
        for (int i = 0; i < 8; ++i) {
            const QString path = m_dir.filePath(u"книга%1.txt"_qs.arg(i));
            QVERIFY(testfiles::write(path, u"Книга номер %1."_qs.arg(i).toUtf8()));
            w.memText->setFocus();
            bool answered = false;
            bool native = true;
            // The dialog runs its own loop: it is answered from there.
            QTimer answer;
            connect(&answer, &QTimer::timeout, this, [&] {
                auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible() || QApplication::focusWidget() == nullptr
                    || QApplication::focusWidget()->window() != dialog)
                    return;
                native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
                // The name set, not typed: typing would open the completer's list.
                auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget());
                if (!field)
                    return;
                answer.stop();
                field->setText(path);
                QTest::keyClick(field, Qt::Key_Return);
                answered = true;
            });
            answer.start(10);
            QTest::keyClick(w.memText, Qt::Key_O, Qt::ControlModifier);
            // A button's key presses it visibly: it clicks a moment later.
            QTRY_VERIFY(answered);
            QVERIFY2(!native, "a native dialog");
            QTRY_COMPARE(w.memText->toPlainText(), u"Книга номер %1."_qs.arg(i));
            QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&w));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.memText));
        }
    }

    // Tab and Shift+Tab leave a text view instead of typing a TAB.
    void tabLeavesTheTextViews_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");
        QTest::newRow("book") << 0 << u"memText"_qs << u"Button3"_qs << u"PageControl1"_qs;
        QTest::newRow("word list") << 1 << u"Memo1"_qs << u"bbtnPlay"_qs << u"Buttonss"_qs;
    }
    void tabLeavesTheTextViews()
    {
        QFETCH(int, page);
        QFETCH(QString, view);
        QFETCH(QString, next);
        QFETCH(QString, previous);
        FormFixture f;
        TForm1 &w = f.make();
        w.PageControl1->setCurrentIndex(page);
        showActive(w);
        auto *edit = f.control<QPlainTextEdit>(view.toLatin1().constData());
        const QString text = edit->toPlainText();
        edit->setFocus();
        QCOMPARE(focused(), view);
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(focused(), next);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), previous);
        QCOMPARE(edit->toPlainText(), text);
        QVERIFY(!edit->toPlainText().contains(QLatin1Char('\t')));
        // Ctrl+Tab types no TAB either: it turns to the next page.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(edit->toPlainText(), text);
        QCOMPARE(w.PageControl1->currentIndex(), page + 1);
    }

    // Tab walks every control of the page shown, top to bottom, the
    // playback panel included, and comes round to the start.
    void focusChainFollowsTheWindow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("pageControls");
        QTest::newRow("Книга") << 0 << QStringList{u"memText"_qs, u"Button3"_qs, u"Button2"_qs, u"Button4"_qs};
        QTest::newRow("Словарь") << 1
                                  << QStringList{u"ListBox1"_qs, u"EditWord"_qs,  u"EditPrononce"_qs, u"Button10"_qs,
                                                 u"ButtonSUPD"_qs, u"ButtonSADD"_qs, u"ButtonSDEl"_qs,  u"Button6"_qs,
                                                 u"Button5"_qs,  u"Button12"_qs,  u"Button11"_qs,   u"CheckBox1"_qs,
                                                 u"Buttonss"_qs, u"Memo1"_qs};
        QTest::newRow("Обработка") << 2
                                    << QStringList{u"CheckListBox1"_qs, u"EditReplace"_qs, u"Edit1"_qs,
                                                   u"ButtonU"_qs,       u"ButtonP"_qs,     u"ButtonD"_qs,
                                                   u"Button18"_qs,      u"Button17"_qs,    u"Button19"_qs,
                                                   u"CheckBoxReader"_qs, u"Button16"_qs};
        QTest::newRow("Пакетная обработка")
            << 3 << QStringList{u"ListBox2"_qs, u"ButtonAdd"_qs, u"ButtonDel"_qs, u"CheckBox2"_qs, u"ButtonGoGo"_qs};
    }
    void focusChainFollowsTheWindow()
    {
        QFETCH(int, page);
        QFETCH(QStringList, pageControls);
        FormFixture f;
        TForm1 &w = f.make();
        w.PageControl1->setCurrentIndex(page);
        showActive(w);
        const QStringList expected = QStringList{u"cbVoices"_qs, u"tbRate"_qs, u"PageControl1"_qs} + pageControls
            + QStringList{u"bbtnPlay"_qs, u"bbtnPause"_qs, u"bbtnStop"_qs, u"Edit2"_qs, u"CheckBoxChapters"_qs, u"ComboBoxFF"_qs,
                          u"SpeedButton1"_qs};
        w.cbVoices->setFocus();
        QStringList walked{focused()};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            pressTab();
            walked.append(focused());
        }
        QCOMPARE(walked, expected + QStringList{expected.first()});

        // Shift+Tab walks the same chain backwards.
        QStringList back{focused()};
        for (qsizetype i = 0; i < expected.size(); ++i) {
            pressTab(Qt::ShiftModifier);
            back.prepend(focused());
        }
        QCOMPARE(back, expected + QStringList{expected.first()});
    }

    // The keys of the commands, each named in its control's tooltip.
    void commandKeys()
    {
        FormFixture f;
        TForm1 &w = f.make();
        showActive(w);
        w.memText->setFocus();
        struct Key
        {
            QAbstractButton *button;
            QKeyCombination key;
            TFileDialog::Kind kind;
            QString filter;
        };
        const QString textFilter = u"All files (*.*)|*.*|text files (*.txt)|*.txt"_qs;
        const Key keys[] = {{w.Button3, Qt::CTRL | Qt::Key_O, TFileDialog::Kind::Open, textFilter},
                            {w.Button2, Qt::CTRL | Qt::SHIFT | Qt::Key_O, TFileDialog::Kind::Open,
                             u"Извелчь текст из ... |*.*"_qs},
                            {w.Button4, Qt::CTRL | Qt::Key_S, TFileDialog::Kind::Save, textFilter}};
        for (const Key &k : keys) {
            const qsizetype asked = f.dialogs->shown.size();
            QTest::keyClick(w.memText, k.key.key(), k.key.keyboardModifiers());
            // A button's key presses it visibly: it clicks a moment later.
            QTRY_COMPARE(f.dialogs->shown.size(), asked + 1); // the user cancels it
            QVERIFY(f.dialogs->shown.last().kind == k.kind);
            QCOMPARE(f.dialogs->shown.last().filter, k.filter);
            QVERIFY2(k.button->toolTip().contains(QKeySequence(k.key).toString(QKeySequence::NativeText)),
                     qPrintable(k.button->objectName()));
        }

        for (int page : {1, 3, 2, 0}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_1 + page), Qt::ControlModifier);
            QCOMPARE(w.PageControl1->currentIndex(), page);
            QVERIFY(w.PageControl1->tabToolTip(page).contains(u"Ctrl+"_qs + QString::number(page + 1)));
        }

        // The text menu opens at the caret, from either key.
        for (const QKeyCombination key : {Qt::SHIFT | Qt::Key_F10, QKeyCombination(Qt::Key_Menu)}) {
            w.memText->setFocus();
            QVERIFY(!w.PopupMenu1->isVisible());
            QTest::keyClick(w.memText, key.key(), key.keyboardModifiers());
            QTRY_VERIFY(w.PopupMenu1->isVisible());
            const QPoint caret = w.memText->viewport()->mapToGlobal(w.memText->cursorRect().bottomLeft());
            QVERIFY((w.PopupMenu1->pos() - caret).manhattanLength() < 40);
            w.PopupMenu1->close();
        }
        QVERIFY(w.memText->toolTip().contains(u"F8"_qs));
        QCOMPARE(w.N8->shortcut(), QKeySequence(Qt::Key_F8));
    }

    // Zoom follows Ctrl+plus, Ctrl+minus, Ctrl+wheel and Ctrl+0 wherever the
    // focus is, enlarges the text of the whole window (the views, the lists,
    // the buttons and the status line) and stays when a book is opened.
    void zoom_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::newRow("book") << 0 << u"memText"_qs;
        QTest::newRow("word list") << 1 << u"Memo1"_qs;
        QTest::newRow("voice box") << 0 << u"cbVoices"_qs;
        QTest::newRow("rules list") << 2 << u"CheckListBox1"_qs;
    }
    void zoom()
    {
        QFETCH(int, page);
        QFETCH(QString, focus);
        FormFixture f;
        TForm1 &w = f.make();
        w.PageControl1->setCurrentIndex(page);
        showActive(w);
        auto *target = w.findChild<QWidget *>(focus);
        QVERIFY(target);
        const QList<QWidget *> grown{w.memText, w.Memo1, w.CheckListBox1, w.Button3, w.StatusText, w.cbVoices};
        const auto sizes = [&] {
            QList<int> out;
            for (QWidget *c : grown)
                out << QFontInfo(c->font()).pixelSize();
            return out;
        };
        const auto allLarger = [](const QList<int> &now, const QList<int> &than) {
            for (int i = 0; i < now.size(); ++i)
                if (now.at(i) <= than.at(i))
                    return false;
            return true;
        };
        target->setFocus();
        const QList<int> start = sizes();

        QTest::keyClick(target, Qt::Key_Plus, Qt::ControlModifier);
        const QList<int> once = sizes();
        QVERIFY2(allLarger(once, start), qPrintable(focus));
        QTest::keyClick(target, Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(allLarger(sizes(), once));
        QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(sizes(), once);
        QCOMPARE(w.focusWidget(), target);

        // Ctrl+wheel over a view zooms it all, and does not scroll.
        QPlainTextEdit *edit = page == 1 ? w.Memo1 : w.memText;
        const int scroll = edit->verticalScrollBar()->value();
        const QPointF at = edit->viewport()->rect().center();
        QWheelEvent wheel(at, edit->viewport()->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit->viewport(), &wheel);
        QVERIFY(allLarger(sizes(), once));
        QCOMPARE(edit->verticalScrollBar()->value(), scroll);

        // The zoom stays while the view gets a new text.
        const QList<int> zoomed = sizes();
        QVERIFY(testfiles::write(m_dir.filePath(u"book.txt"_qs), "Книга."));
        f.dialogs->answers.enqueue(m_dir.filePath(u"book.txt"_qs));
        w.Button3->click();
        w.Buttonss->click();
        QCOMPARE(sizes(), zoomed);

        target->setFocus();
        QTest::keyClick(target, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(sizes(), start);
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(target, Qt::Key_Minus, Qt::ControlModifier);
        for (int size : sizes())
            QVERIFY(size >= 4);
    }

    // The line being read stays in view while the text grows.
    void zoomKeepsTheReadingInView()
    {
        FormFixture f;
        TForm1 &w = f.make();
        showActive(w);
        QString text;
        for (int i = 1; i <= 400; ++i)
            text += QStringLiteral("Предложение номер %1.\n").arg(i);
        w.memText->setPlainText(text);
        w.SentenceStart = text.indexOf(u"номер 200."_qs);
        w.memText->setFocus();
        QTextCursor there(w.memText->document());
        there.setPosition(w.SentenceStart);
        w.memText->setTextCursor(there);
        w.memText->ensureCursorVisible();
        const auto readingShown = [&w] {
            QTextCursor at(w.memText->document());
            at.setPosition(w.SentenceStart);
            return w.memText->viewport()->rect().contains(w.memText->cursorRect(at));
        };
        const int caret = w.memText->textCursor().position();
        QVERIFY(readingShown());
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(w.memText, Qt::Key_Plus, Qt::ControlModifier);
            QVERIFY2(readingShown(), qPrintable(QString::number(i)));
        }
        QCOMPARE(w.memText->textCursor().position(), caret);
    }

    // F8 reads from the sentence that holds the caret, with the marks and
    // counters of Play: "Label8" counts from there.
    void readFromHere_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("spoken");
        QTest::addColumn<QString>("counted");
        const QString text = u"Да. Нет! Ещё раз."_qs;
        QTest::newRow("inside a sentence") << text << 6 << QStringList{u" Нет!"_qs, u" Ещё раз"_qs} << u"14"_qs;
        QTest::newRow("on its delimiter") << text << 7 << QStringList{u" Нет!"_qs, u" Ещё раз"_qs} << u"14"_qs;
        QTest::newRow("after a delimiter") << text << 8 << QStringList{u" Ещё раз"_qs} << u"9"_qs;
        QTest::newRow("at the start, as Play")
            << text << 0 << QStringList{u"Да"_qs, u" Нет!"_qs, u" Ещё раз"_qs} << u"17"_qs;
        QTest::newRow("after a line break")
            << u"Один.\nДва. Три."_qs << 7 << QStringList{u"\r\nДва"_qs, u" Три"_qs} << u"11"_qs;
        QTest::newRow("at the end") << text << 17 << QStringList{} << u"Label8"_qs;
    }
    void readFromHere()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, spoken);
        QFETCH(QString, counted);
        FormFixture f;
        TForm1 &w = f.make();
        showActive(w);
        w.memText->setPlainText(text);
        placeCaret(w.memText, caret);
        w.memText->setFocus();
        QTest::keyClick(w.memText, Qt::Key_F8);
        QCOMPARE(f.engine->spoken(), spoken);
        QCOMPARE(w.Label8->text(), counted);
        // The text has ended, as after Play: Play waits for Pause or Stop.
        QVERIFY(!w.bbtnPlay->isEnabled());
        QVERIFY(w.bbtnStop->isEnabled());
        if (!spoken.isEmpty()) {
            QVERIFY(bookmarks::underlinedAt(w.memText, w.memText->document()->characterCount() - 2));
        }
    }

    // Play, Pause and Stop pressed with their keys while the focus is on
    // one of them: the button pressed is disabled, and the focus goes to
    // the one that undoes it, not to the next control in the Tab order.
    void playbackKeysKeepTheFocus_data()
    {
        QTest::addColumn<QString>("before"); // commands clicked first
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("F5 on Play after Pause") << u"bbtnPlay bbtnPause"_qs << u"bbtnPlay"_qs << int(Qt::Key_F5)
                                                << u"bbtnPause"_qs;
        QTest::newRow("F5 on Play after Stop") << u"bbtnPlay bbtnStop"_qs << u"bbtnPlay"_qs << int(Qt::Key_F5)
                                               << u"bbtnPause"_qs;
        QTest::newRow("F6 on Pause") << u"bbtnPlay"_qs << u"bbtnPause"_qs << int(Qt::Key_F6) << u"bbtnPlay"_qs;
        QTest::newRow("F7 on Stop") << u"bbtnPlay"_qs << u"bbtnStop"_qs << int(Qt::Key_F7) << u"bbtnPlay"_qs;
        QTest::newRow("F7 on Stop when paused") << u"bbtnPlay bbtnPause"_qs << u"bbtnStop"_qs << int(Qt::Key_F7)
                                                << u"bbtnPlay"_qs;
    }
    void playbackKeysKeepTheFocus()
    {
        QFETCH(QString, before);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, focusAfter);
        FormFixture f;
        TForm1 &w = f.make();
        showActive(w);
        w.memText->setPlainText(u"Раз. Два."_qs);
        for (const QString &name : before.split(u' '))
            f.control<QToolButton>(qPrintable(name))->click();
        auto *focused = f.control<QToolButton>(qPrintable(focus));
        QVERIFY(focused->isEnabled());
        focused->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(focused->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        // The key presses the button visibly: it clicks a moment later.
        QTRY_VERIFY(!focused->isEnabled());
        QCOMPARE(::focused(), focusAfter);
    }

    // The menu command reads the same way, and a reading under way moves to
    // the new place at once.
    void readFromHereWhileReading()
    {
        FormFixture f;
        TForm1 &w = f.make();
        showActive(w);
        w.memText->setPlainText(u"Раз. Два. Три. Четыре."_qs);
        f.engine->setMode(FakeSpeechEngine::Mode::Manual);
        // Once the voice has begun the first sentence.
        std::function<void()> whileSpeaking = [&] {
            if (f.engine->started() == 0) {
                QTimer::singleShot(0, &w, whileSpeaking);
                return;
            }
            placeCaret(w.memText, 16); // in "Четыре"
            w.N8->trigger();
            f.engine->setMode(FakeSpeechEngine::Mode::Instant);
            f.engine->release();
        };
        QTimer::singleShot(0, &w, whileSpeaking);
        w.bbtnPlay->click();
        // The sentence under way is cut off, as Play cuts it off; the reading
        // goes on from the sentence of the caret, counted from there.
        QCOMPARE(f.engine->spoken(), (QStringList{u" Четыре"_qs}));
        QCOMPARE(w.Label8->text(), u"8"_qs);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
