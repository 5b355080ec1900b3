// The voice, rate, part length, bit rate, text sizes and the dialogs'
// folders come back at the next start; a damaged settings file is ignored.

#include "support/FormFixture.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

// Checks that what the user sets in the form survives a restart, and that unusable settings
// content gives the defaults. A restart is simulated within one fixture: the form is destroyed and
// another is built, so the second form can only know the values through the settings file. Values
// have to be set before the form is closed, since closing writes them.
class TestSettings : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FormFixture> fx;
    QTemporaryDir folder;

    // The three voices are in the engine before the form is built, so index 2 can be chosen and
    // found again. On the first call from init() there is no form yet, and the reset does nothing.
    void start()
    {
        fx->engine->voices = {{u"ru"_qs, u"Русский"_qs, {}}, {u"en"_qs, u"English"_qs, {}},
                              {u"de"_qs, u"Deutsch"_qs, {}}};
        fx->form.reset();
        fx->make();
    }
    QString settingsFile() const
    {
        return qEnvironmentVariable("XDG_CONFIG_HOME") + u"/vilmeru/vilmeru.conf"_qs;
    }

private slots:
    void init()
    {
        fx = std::make_unique<FormFixture>();
        start();
    }

    void keptBetweenStarts()
    {
        TForm1 &w = *fx->form;
        const QFont bookFont = w.memText->font();
        w.cbVoices->setCurrentIndex(2);
        w.tbRate->setValue(4);
        w.Edit2->setValue(45);
        w.ComboBoxFF->setCurrentIndex(w.ComboBoxFF->count() - 1);
        w.CheckBoxChapters->setChecked(true);
        const QString bitrate = w.ComboBoxFF->currentText();
        w.show();
        QApplication::setActiveWindow(&w);
        // Keyboard focus needs an active window; without it the key press below might not reach
        // the text view as it would for a user.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.memText->setFocus();
        QTest::keyClick(w.memText, Qt::Key_Equal, Qt::ControlModifier);
        const QFont larger = w.memText->font();
        // Guards the last font check: had Ctrl+= changed nothing, that comparison would pass with
        // no size stored.
        QVERIFY(larger != bookFont);
        w.OpenDialog1.InitialDir = folder.path();
        w.close();

        start();
        TForm1 &again = *fx->form;
        QCOMPARE(again.cbVoices->currentIndex(), 2);
        QCOMPARE(again.tbRate->value(), 4);
        QCOMPARE(again.Edit2->value(), 45);
        QCOMPARE(again.ComboBoxFF->currentText(), bitrate);
        QVERIFY(again.CheckBoxChapters->isChecked());
        QCOMPARE(again.memText->font(), larger);
        QCOMPARE(again.OpenDialog1.InitialDir, folder.path());
    }

    void damagedOrStrangeFileIgnored_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not an ini file") << QByteArray("\xff\xfe\x00[[[=\n\x01rate");
        QTest::newRow("values of the wrong kind") << QByteArray("[General]\nrate=быстро\nvoice=нет такого\n"
                                                                "partMinutes=x\nbitrate=7\nopenFolder=/нет/такой\n");
    }
    void damagedOrStrangeFileIgnored()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).path()));
        QFile file(settingsFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // init() built its form before this content was written, so only a new form reads it.
        start();
        TForm1 &w = *fx->form;
        QCOMPARE(w.cbVoices->currentIndex(), 0);
        QCOMPARE(w.tbRate->value(), 0);
        QCOMPARE(w.Edit2->value(), 0);
        // The default bit rate is the second entry, unlike the voice, whose default is the first.
        QCOMPARE(w.ComboBoxFF->currentIndex(), 1);
        QVERIFY(w.OpenDialog1.InitialDir.isEmpty());
        // Closing writes a good file in its place.
        w.tbRate->setValue(-3);
        w.close();
        start();
        QCOMPARE(fx->form->tbRate->value(), -3);
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
