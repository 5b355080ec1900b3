// The window stays live while the voice speaks and says what it does: the
// thread waits for a sentence in its event loop, a recording leaves the book
// view alone, the status line is a notification a screen reader speaks, and
// the controls tell their values and keys. (What reaches the accessibility
// bus itself is measured by scripts/a11y-check.sh.)

#include "app/StatusMessage.h"
#include "support/BookMarks.h"
#include "support/FormFixture.h"
#include "speech/SpVoice.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using bookmarks::underlinedAt;

// The changes of the book view that a screen reader hears of, each as an
// event on the accessibility bus: text, marks, caret and selection.
struct ViewChanges : QObject
{
    int count = 0;
    explicit ViewChanges(QPlainTextEdit *view)
    {
        const auto add = [this] { ++count; };
        connect(view->document(), &QTextDocument::contentsChange, this, add);
        connect(view, &QPlainTextEdit::cursorPositionChanged, this, add);
        connect(view, &QPlainTextEdit::selectionChanged, this, add);
    }
};

} // namespace

class TestWindowLive : public QObject
{
    Q_OBJECT

private:
    FormFixture fx;
    QPlainTextEdit *memText() const { return fx.form->memText; }
    QAbstractButton *button(const char *name) const { return fx.control<QAbstractButton>(name); }
    QString status() const { return fx.form->StatusText->text(); }

private slots:
    void init() { fx = FormFixture(); fx.make(); }
    void cleanup() { fx.engine->setMode(FakeSpeechEngine::Mode::Instant); }

    // An event that comes while a long sentence is spoken is handled at
    // once, not when the next slice of waiting is over.
    void eventsAreHandledWhileASentenceIsSpoken()
    {
        memText()->setPlainText(u"Длинное предложение. Второе."_qs);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        std::mutex mutex;
        std::condition_variable handled;
        bool done = false;
        std::atomic<bool> inTime{true};
        std::atomic<int> posted{0};
        fx.engine->onStart = [&](const QString &) {
            if (posted++ > 0) {
                fx.engine->release();
                return;
            }
            // On the speech thread: the voice is speaking and will not end
            // until this handler lets it.
            QMetaObject::invokeMethod(fx.form.get(), [&] {
                std::lock_guard lock(mutex);
                done = true;
                handled.notify_all();
            }, Qt::QueuedConnection);
            std::unique_lock lock(mutex);
            if (!handled.wait_for(lock, std::chrono::milliseconds(150), [&] { return done; }))
                inTime = false;
            QTimer::singleShot(0, fx.form.get(), [this] { fx.engine->release(); });
        };
        button("bbtnPlay")->click();
        fx.engine->onStart = nullptr;
        QVERIFY(done);
        QVERIFY2(inTime, "the window handled nothing while the voice spoke");
        QCOMPARE(fx.engine->spoken(), (QStringList{u"Длинное предложение"_qs, u" Второе"_qs}));
    }

    // Pause: the caret at the start of the interrupted sentence, which keeps
    // its underline, nothing selected, and "Пауза" said.
    void pauseLeavesTheCaretAndSaysSo()
    {
        memText()->setPlainText(u"Да. Нет. Ещё."_qs);
        fx.engine->setMode(FakeSpeechEngine::Mode::Manual);
        fx.engine->onStart = [this](const QString &text) {
            if (text == u" Нет"_qs)
                QMetaObject::invokeMethod(fx.form.get(), [this] { button("bbtnPause")->click(); },
                                          Qt::QueuedConnection);
            else
                fx.engine->release();
        };
        button("bbtnPlay")->click();
        fx.engine->onStart = nullptr;
        QCOMPARE(fx.form->SentenceStart, 3);
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(memText()->textCursor().position(), 3);
        QVERIFY(underlinedAt(memText(), 4));
        QCOMPARE(status(), u"Пауза"_qs);

        button("bbtnStop")->click();
        QCOMPARE(status(), u"Стоп"_qs);
    }

    void statusIsANotification()
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(fx.form->StatusText);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::Notification);
        fx.form->sayStatus(u"Стоп"_qs);
        QCOMPARE(iface->text(QAccessible::Name), u"Стоп"_qs);
    }

    // A recording leaves the text view alone and says how it ended.
    void recordingSendsFewEventsAndSaysItsEnd_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<QString>("said");
        QTest::newRow("to the end") << false << false << u"Запись завершена: 2 части"_qs;
        QTest::newRow("stopped") << true << false << u"Запись остановлена: 1 часть"_qs;
        QTest::newRow("under a new name")
            << false << true << u"Запись завершена: 2 части под новым именем «Tale (2).mp3», так как «Tale.mp3» уже есть"_qs;
    }
    void recordingSendsFewEventsAndSaysItsEnd()
    {
        QFETCH(bool, stop);
        QFETCH(bool, nameTaken);
        QFETCH(QString, said);
        QTemporaryDir out;
        if (nameTaken)
            QVERIFY(testfiles::write(out.filePath(u"Tale.m3u8"_qs), "#EXTM3U\n"));
        memText()->setPlainText(testfiles::sentences(120));
        fx.control<QSpinBox>("Edit2")->setValue(10);
        fx.engine->samplesPerCharacter = 5700; // 8 s a sentence: about 75 in the first part
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 2);
        if (stop)
            fx.engine->onStart = [this](const QString &text) {
                if (text == u" Жила-была курица Ряба номер 30"_qs)
                    QMetaObject::invokeMethod(fx.form.get(), [this] { button("bbtnStop")->click(); },
                                              Qt::QueuedConnection);
            };
        const ViewChanges view(memText());
        fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs));
        fx.engine->onStart = nullptr;
        QVERIFY(fx.messages->informations.isEmpty());
        // The marks and the caret are set once at the end: a handful of changes.
        QVERIFY2(view.count <= 4, qPrintable(QString::number(view.count)));
        QVERIFY(!memText()->textCursor().hasSelection());
        QCOMPARE(status(), said);
        QCOMPARE(fx.form->Label8->text(), QString::number(fx.form->CharactersRead));
    }

    // A long recording says how far it is now and then, not at every step
    // of the bar: a screen reader would speak nothing else.
    void recordingProgressIsSaidEveryTenSeconds()
    {
        // The window's loop runs while it records: the status line is looked
        // at as often as a listener would hear it change.
        QList<std::pair<qint64, QString>> said;
        QElapsedTimer clock;
        clock.start();
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (said.isEmpty() || said.last().second != status())
                said.append({clock.elapsed(), status()});
        });
        look.start(50);
        QTemporaryDir out;
        memText()->setPlainText(testfiles::sentences(130));
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 100); // about 13 s of speech
        fx.form->RecordBook(out.filePath(u"Tale.mp3"_qs));
        QVERIFY(fx.messages->informations.isEmpty());

        QList<qint64> progress;
        for (const auto &[at, text] : said)
            if (text.startsWith(u"Запись: часть 1, "_qs))
                progress << at;
        QVERIFY2(!progress.isEmpty(), "the recording's progress was never said");
        QVERIFY2(progress.first() >= 9500, qPrintable(QString::number(progress.first())));
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY2(progress[i] - progress[i - 1] >= 9500, qPrintable(QString::number(progress[i])));
        QVERIFY(status().startsWith(u"Запись завершена"_qs));
    }

    void extractionSaysItsTitle()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"tale.html"_qs);
        QVERIFY(testfiles::write(file, QStringLiteral("<html><head><title>Сказка</title></head>"
                                                      "<body><p>Жили-были.</p></body></html>").toUtf8()));
        fx.dialogs->answers.enqueue(file);
        button("Button2")->click();
        QCOMPARE(memText()->toPlainText(), u"Жили-были."_qs);
        QCOMPARE(status(), u"Извлечено: Сказка"_qs);
    }

    // After a file dialog the window is active again, the focus where it was.
    void focusComesBackAfterADialog_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("Open") << u"Button3"_qs;
        QTest::newRow("Extract") << u"Button2"_qs;
        QTest::newRow("Save") << u"Button4"_qs;
        QTest::newRow("record") << u"SpeedButton1"_qs;
        QTest::newRow("dictionary") << u"Button6"_qs;
        QTest::newRow("rules") << u"Button18"_qs;
    }
    void focusComesBackAfterADialog()
    {
        QFETCH(QString, command);
        TForm1 &form = *fx.form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QWidget *focused = fx.control<QWidget>(qPrintable(command));
        for (QWidget *page = focused; page; page = page->parentWidget())
            if (form.PageControl1->indexOf(page) >= 0)
                form.PageControl1->setCurrentWidget(page);
        focused->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return QApplication::focusWidget() == focused; }));
        // The dialog takes the activation and leaves without giving it back.
        fx.dialogs->onExecute = [] {
            QWidget dialog;
            auto *edit = new QLineEdit(&dialog);
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            edit->setFocus();
        };
        fx.control<QAbstractButton>(qPrintable(command))->click();
        fx.dialogs->onExecute = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, 2000));
        QCOMPARE(QApplication::focusWidget(), focused);
    }

    void controlsTellWhatTheyAre_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");     // set as the label's caption, when not empty
        QTest::addColumn<int>("which");        // QAccessible::Text
        QTest::addColumn<QString>("expected");
        QTest::newRow("Label4") << u"Label4"_qs << u"Символов 1234"_qs << int(QAccessible::Name)
                                << u"Символов 1234"_qs;
        QTest::newRow("Label8") << u"Label8"_qs << u"120"_qs << int(QAccessible::Name)
                                << u"Прочитано символов 120"_qs;
        QTest::newRow("Label8 at start") << u"Label8"_qs << QString() << int(QAccessible::Name)
                                         << u"Прочитано символов"_qs;
        QTest::newRow("Label9") << u"Label9"_qs << u"Примерное время звучания, мин 12"_qs
                                << int(QAccessible::Name) << u"Время звучания 12 мин"_qs;
        QTest::newRow("ComboBoxFF") << u"ComboBoxFF"_qs << QString() << int(QAccessible::Name)
                                    << u"Битрейт 64 kbs"_qs;
        QTest::newRow("bbtnPlay") << u"bbtnPlay"_qs << QString() << int(QAccessible::Description)
                                  << u"Читать вслух, клавиша F5"_qs;
        QTest::newRow("bbtnPause") << u"bbtnPause"_qs << QString() << int(QAccessible::Description)
                                   << u"Пауза, клавиша F6"_qs;
        QTest::newRow("bbtnStop") << u"bbtnStop"_qs << QString() << int(QAccessible::Description)
                                  << u"Стоп, клавиша F7"_qs;
        QTest::newRow("SpeedButton1") << u"SpeedButton1"_qs << QString() << int(QAccessible::Description)
                                      << u"Записать книгу в MP3, клавиша F9"_qs;
        QTest::newRow("EditWord") << u"EditWord"_qs << QString() << int(QAccessible::Name) << u"Слово"_qs;
        QTest::newRow("EditPrononce") << u"EditPrononce"_qs << QString() << int(QAccessible::Name)
                                      << u"Произношение"_qs;
    }
    void controlsTellWhatTheyAre()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(int, which);
        QFETCH(QString, expected);
        QWidget *w = fx.control<QWidget>(qPrintable(control));
        QVERIFY(w);
        if (!text.isEmpty())
            qobject_cast<QLabel *>(w)->setText(text);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QCOMPARE(iface->text(QAccessible::Text(which)), expected);
    }

    void bitRateChangesAreSaid()
    {
        auto *box = fx.control<QComboBox>("ComboBoxFF");
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), u"96"_qs);
        QCOMPARE(status(), u"Битрейт 96 kbs"_qs);
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), u"Битрейт 96 kbs"_qs);
    }

    // Enter listens to a dictionary entry, as the double click does.
    void enterListens_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("entry") << u"ListBox1"_qs;
        QTest::newRow("pronunciation") << u"EditPrononce"_qs;
    }
    void enterListens()
    {
        QFETCH(QString, control);
        TForm1 &form = *fx.form;
        form.ListBox1->addItem(u"замок :\t<за+мок> /i"_qs);
        form.ListBox1->item(0)->setData(Qt::UserRole, QByteArray("\xe7\xe0\xec\xee\xea :\t<\xe7\xe0+\xec\xee\xea> /i"));
        form.ListBox1->setCurrentRow(0);
        form.EditPrononce->setText(u"<за+мок>"_qs);
        QWidget *w = fx.control<QWidget>(qPrintable(control));
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return fx.engine->started() > 0; }, 2000));
        QVERIFY(form.SpVoice1->WaitUntilDone(2000));
        QCOMPARE(fx.engine->spoken().size(), 1);
    }
};

QTEST_MAIN(TestWindowLive)
#include "tst_window_live.moc"
