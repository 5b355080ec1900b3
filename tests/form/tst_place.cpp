// The place where the listener stopped, kept between runs for every book
// known by its text, and `vilmeru --continue`.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include "app/StatusMessage.h"
#include "text/BookText.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// «ГЛАВА II» begins at 20 with line breaks counted as two.
const QString kBook = u"ГЛАВА I\nРаз. Два.\nГЛАВА II\nТри. Четыре."_qs;
constexpr int kChapterTwo = 20;

void showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

} // namespace

class TestPlace : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> fx;
    QTemporaryDir dir;
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        testfiles::write(path, text.toUtf8());
        return path;
    }
    void restart()
    {
        fx->form.reset();
        fx->make();
    }
    QString status() const { return fx->form->StatusText->text(); }

private slots:
    void init()
    {
        fx = std::make_unique<FormFixture>();
        fx->make();
    }

    void placeKeptAndGivenBack_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("reopened"); // the file's new name, or empty
        QTest::addColumn<QString>("changed");  // appended to the text, or empty
        QTest::addColumn<int>("expected");
        QTest::newRow("closed") << "close" << "" << "" << kChapterTwo;
        QTest::newRow("paused, moved and renamed") << "pause" << "другое имя.txt" << "" << kChapterTwo;
        QTest::newRow("another book opened") << "change" << "" << "" << kChapterTwo;
        QTest::newRow("stopped: rewound now, kept for next time") << "stop" << "" << "" << kChapterTwo;
        QTest::newRow("a changed text is another book") << "close" << "" << " Пять." << 0;
    }
    void placeKeptAndGivenBack()
    {
        QFETCH(QString, ending);
        QFETCH(QString, reopened);
        QFETCH(QString, changed);
        QFETCH(int, expected);
        const QString path = write(u"книга.txt"_qs, kBook);
        fx->form->OpenTextFile(path);
        fx->form->moveByChapter(1);
        QCOMPARE(fx->form->SentenceStart, kChapterTwo);
        if (ending == u"pause")
            fx->control<QToolButton>("bbtnPause")->click();
        if (ending == u"stop") {
            fx->control<QToolButton>("bbtnStop")->click();
            QCOMPARE(fx->form->SentenceStart, 0);
        }
        if (ending == u"change")
            fx->form->OpenTextFile(write(u"другая.txt"_qs, u"Другая книга."_qs));
        fx->form->close();
        restart();
        QString again = path;
        if (!reopened.isEmpty()) {
            again = dir.filePath(reopened);
            QVERIFY(QDir().rename(path, again));
        }
        if (!changed.isEmpty())
            testfiles::write(again, (kBook + changed).toUtf8());
        fx->form->OpenTextFile(again);
        QCOMPARE(fx->form->SentenceStart, expected);
        QCOMPARE(fx->form->ScanPos, expected + 1);
        if (expected > 0) {
            // The chapter, and how far into the book it lies.
            QCOMPARE(status(), u"Продолжение: ГЛАВА II, 47 %"_qs);
            // Play goes on from there.
            fx->control<QToolButton>("bbtnPlay")->click();
            // The chapter's title is a sentence of its own, then its text.
            QCOMPARE(fx->engine->spoken().value(0).trimmed(), u"ГЛАВА II"_qs);
            QCOMPARE(fx->engine->spoken().value(1).trimmed(), u"Три"_qs);
        }
    }

    // An extracted document comes back at its place too.
    void extractedDocument()
    {
        const QString path = write(u"книга.html"_qs, u"<html><body><h1>Один</h1><p>Раз. Два.</p><h1>Второй</h1><p>Три.</p></body></html>"_qs);
        fx->form->ExtractDocument(path);
        fx->form->moveByChapter(1);
        const int place = fx->form->SentenceStart;
        QVERIFY(place > 0);
        fx->form->close();
        restart();
        fx->form->ExtractDocument(path);
        QCOMPARE(fx->form->SentenceStart, place);
        QCOMPARE(status(), u"Продолжение: Второй, %1 %"_qs.arg(place * 100 / fx->form->book()->length()));
    }

    // --continue opens the book read last at its place; with none known the
    // window stays as at start.
    void continueLastBook()
    {
        QVERIFY(!fx->form->continueLastBook());
        QVERIFY(fx->form->memText->toPlainText().startsWith(TForm1::helpText().left(20)));
        const QString path = write(u"книга.txt"_qs, kBook);
        fx->form->OpenTextFile(path);
        fx->form->moveByChapter(1);
        fx->form->OpenTextFile(write(u"вторая.txt"_qs, u"Вторая книга. Её читали последней."_qs));
        fx->form->moveBySentence(1);
        fx->form->close();
        restart();
        QVERIFY(fx->form->continueLastBook());
        QCOMPARE(fx->form->windowTitle(), dir.filePath(u"вторая.txt"_qs));
        QCOMPARE(fx->form->SentenceStart, 13);
    }

    // --continue says where the book goes on, as opening it does.
    void continueSaysThePlace()
    {
        const QString path = write(u"книга.txt"_qs, kBook);
        fx->form->OpenTextFile(path);
        fx->form->moveByChapter(1);
        fx->form->close();
        restart();
        QVERIFY(fx->form->continueLastBook());
        QCOMPARE(status(), u"Продолжение: ГЛАВА II, 47 %"_qs);
    }

    // The last book's file is gone: the window keeps its help and says why.
    void lastBookGone()
    {
        const QString path = write(u"книга.txt"_qs, kBook);
        fx->form->OpenTextFile(path);
        fx->form->close();
        restart();
        QVERIFY(QFile::remove(path));
        QVERIFY(!fx->form->continueLastBook());
        QVERIFY(fx->form->memText->toPlainText().startsWith(TForm1::helpText().left(20)));
        QCOMPARE(status(), u"Последняя книга не найдена: %1"_qs.arg(QDir::toNativeSeparators(path)));
        QVERIFY(fx->messages->errors.isEmpty());
    }

    // F2 says where the reading stands: the chapter, the sentence of the
    // chapter (headings are sentences the voice says too) and the percent
    // of the book behind.
    void whereKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("keys"); // pressed before F2, with Alt
        QTest::addColumn<QString>("said");
        const QString noChapters = u"Раз. Два. Три."_qs;
        QTest::newRow("start") << kBook << QList<int>{} << u"Место: ГЛАВА I, предложение 1 из 3, 0 % книги"_qs;
        QTest::newRow("second chapter") << kBook << QList<int>{Qt::Key_PageDown}
                                        << u"Место: ГЛАВА II, предложение 1 из 3, 47 % книги"_qs;
        QTest::newRow("its last sentence") << kBook << QList<int>{Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Right}
                                           << u"Место: ГЛАВА II, предложение 3 из 3, 80 % книги"_qs;
        QTest::newRow("no chapters") << noChapters << QList<int>{Qt::Key_Right}
                                     << u"Место: предложение 2 из 3, 28 % книги"_qs;
        QTest::newRow("empty") << QString() << QList<int>{} << u"Место: 0 % книги"_qs;
    }
    void whereKey()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, keys);
        QFETCH(QString, said);
        fx->form->OpenTextFile(write(u"книга.txt"_qs, text));
        showActive(*fx->form);
        fx->form->memText->setFocus();
        for (const int key : keys)
            QTest::keyClick(fx->form->memText, Qt::Key(key), Qt::AltModifier);
        QTest::keyClick(fx->form->memText, Qt::Key_F2);
        QCOMPARE(status(), said);
    }

    // The help the window showed at start stays on F1 and in the text menu,
    // with the keys; Esc gives the focus back.
    void helpOnF1()
    {
        fx->form->OpenTextFile(write(u"книга.txt"_qs, kBook));
        showActive(*fx->form);
        fx->form->memText->setFocus();
        QTest::keyClick(fx->form->memText, Qt::Key_F1);
        auto *dialog = fx->form->findChild<QDialog *>(u"HelpDialog"_qs);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        auto *view = dialog->findChild<QPlainTextEdit *>();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QVERIFY(view->toPlainText().contains(u"F2 — где я"_qs));
        QVERIFY(view->toPlainText().contains(TForm1::helpText()));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!fx->form->findChild<QDialog *>(u"HelpDialog"_qs));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(fx->form->memText));
        // The book is still there.
        QCOMPARE(fx->form->memText->toPlainText(), kBook);
        QAction *help = nullptr;
        for (QAction *a : fx->form->PopupMenu1->actions())
            if (a->text() == u"Справка")
                help = a;
        QVERIFY(help);
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
    }

    // A damaged places file is no places at all.
    void damagedFile()
    {
        const QString state = qEnvironmentVariable("XDG_STATE_HOME") + u"/vilmeru"_qs;
        QVERIFY(QDir().mkpath(state));
        testfiles::write(state + u"/places.json"_qs, "{\"books\": {\"x\": [1, 2");
        restart();
        fx->form->OpenTextFile(write(u"книга.txt"_qs, kBook));
        QCOMPARE(fx->form->SentenceStart, 0);
        QVERIFY(!fx->form->continueLastBook() || fx->form->SentenceStart == 0);
    }
};

QTEST_MAIN(TestPlace)
#include "tst_place.moc"
