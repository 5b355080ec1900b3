// Where the save commands propose to write, and what they say when they
// cannot: the save dialog is shared by every command, and the voice's
// dictionary must never be offered to the book, the recording or the rules.

#include "support/FormFixture.h"
#include "support/TestFiles.h"
#include "speech/ExceptionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestSaveTargets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    static void click(TForm1 &w, const QString &button)
    {
        w.findChild<QAbstractButton *>(button)->click();
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // After the dictionary was saved where the voice reads it, the next
    // save of another kind starts beside the book instead.
    void noOtherSaveProposesTheDictionary_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("proposed"); // a name in the test folder; empty: none
        QTest::newRow("the book's Save") << u"Button4"_qs << u"Сказка.txt"_qs;
        QTest::newRow("the record button") << u"SpeedButton1"_qs << u"Сказка.mp3"_qs;
        QTest::newRow("the rules' Save") << u"Button17"_qs << QString();
    }
    void noOtherSaveProposesTheDictionary()
    {
        QFETCH(QString, button);
        QFETCH(QString, proposed);
        FormFixture f;
        TForm1 &w = f.make();
        QVERIFY(testfiles::write(path(u"Сказка.txt"_qs), "\xC4\xE0. \xCD\xE5\xF2.")); // "Да. Нет."
        f.dialogs->answers.enqueue(path(u"Сказка.txt"_qs));
        w.Button3->click();
        QCOMPARE(w.memText->toPlainText(), u"Да. Нет."_qs);

        f.dialogs->answers.enqueue(ExceptionFile::standardPath());
        w.Button5->click();
        QVERIFY(QFileInfo::exists(ExceptionFile::standardPath()));
        QCOMPARE(f.dialogs->shown.last().fileName, ExceptionFile::standardPath());

        click(w, button); // cancelled: nothing is written
        const QString offered = f.dialogs->shown.last().fileName;
        QCOMPARE(offered, proposed.isEmpty() ? QString() : path(proposed));
        QVERIFY2(!QFileInfo(offered).absolutePath().startsWith(ExceptionFile::dataFolder()), qPrintable(offered));
        QVERIFY(f.messages->errors.isEmpty());
    }

    // The system says "No such file or directory"; the listener hears that
    // it is the folder which is missing, and which one.
    void saveIntoAMissingFolderSaysSo_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("the book") << u"Button4"_qs;
        QTest::newRow("the dictionary") << u"Button5"_qs;
        QTest::newRow("the rules") << u"Button17"_qs;
        QTest::newRow("a recording") << u"SpeedButton1"_qs;
    }
    void saveIntoAMissingFolderSaysSo()
    {
        QFETCH(QString, button);
        FormFixture f;
        TForm1 &w = f.make();
        w.memText->setPlainText(u"Да. Нет."_qs);
        f.dialogs->answers.enqueue(path(u"нет такой/книга.txt"_qs));
        click(w, button);
        const QStringList said = f.messages->errors + f.messages->informations;
        QCOMPARE(said.size(), 1);
        const QString folder = QDir::toNativeSeparators(path(u"нет такой"_qs));
        QVERIFY2(said.first().contains(u"папка \"%1\" не существует"_qs.arg(folder)), qPrintable(said.first()));
        QVERIFY(!QFileInfo::exists(path(u"нет такой"_qs)));
    }
};

QTEST_MAIN(TestSaveTargets)
#include "tst_save_targets.moc"
