// The place where the listener stopped, kept between runs for every book
// known by its text, and `vilmeru --continue`.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include "app/StatusMessage.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// «ГЛАВА II» begins at 20 with line breaks counted as two.
const QString kBook = u"ГЛАВА I\nРаз. Два.\nГЛАВА II\nТри. Четыре."_qs;
constexpr int kChapterTwo = 20;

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
            QCOMPARE(status(), u"Продолжение: ГЛАВА II"_qs);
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
        QCOMPARE(status(), u"Продолжение: Второй"_qs);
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
