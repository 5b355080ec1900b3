// The window as a media player on a private session bus that the test
// starts: the desktop's player controls reach it with dbus-send.

#include "support/FormFixture.h"
#include "support/HostileDocuments.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kService = u"org.mpris.MediaPlayer2.vilmeru"_qs;

} // namespace

class TestMpris : public QObject
{
    Q_OBJECT

private:
    QProcess bus;
    std::unique_ptr<FormFixture> fx;
    QTemporaryDir dir;

    // dbus-send runs while this thread serves the call: the window answers
    // from its event loop.
    QString send(const QStringList &args)
    {
        QProcess p;
        p.start(u"dbus-send"_qs, QStringList{u"--session"_qs, u"--print-reply"_qs, u"--dest="_qs + kService,
                                             u"/org/mpris/MediaPlayer2"_qs} + args);
        for (int i = 0; i < 1000 && p.state() != QProcess::NotRunning; ++i)
            QTest::qWait(5);
        return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    }
    QString property(const QString &name)
    {
        return send({u"org.freedesktop.DBus.Properties.Get"_qs, u"string:org.mpris.MediaPlayer2.Player"_qs,
                     u"string:"_qs + name});
    }
    // One entry of the Metadata property as dbus-send prints it: the
    // value's line after the key's.
    QString metadataEntry(const QString &key)
    {
        const QStringList lines = property(u"Metadata"_qs).split(u'\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i)
            if (lines.at(i).trimmed() == u"string \""_qs + key + u'"')
                return lines.at(i + 1).section(u'"', 1, -2);
        return {};
    }
    void call(const QString &method) { send({u"org.mpris.MediaPlayer2.Player."_qs + method}); }
    // A call to another instance's player.
    static void callTo(const QString &service, const QString &method)
    {
        QProcess p;
        p.start(u"dbus-send"_qs, {u"--session"_qs, u"--print-reply"_qs, u"--dest="_qs + service,
                                  u"/org/mpris/MediaPlayer2"_qs, method});
        p.waitForFinished(30000);
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_qs).isEmpty()
            || QStandardPaths::findExecutable(u"dbus-send"_qs).isEmpty())
            QSKIP("dbus-daemon or dbus-send is not installed");
        bus.start(u"dbus-daemon"_qs, {u"--session"_qs, u"--nofork"_qs, u"--print-address=1"_qs});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        const QByteArray address = bus.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        fx = std::make_unique<FormFixture>();
        fx->make();
        const QString path = dir.filePath(u"Капитанская дочка.txt"_qs);
        QVERIFY(testfiles::write(path, u"ГЛАВА I\nРаз. Два.\nГЛАВА II\nТри. Четыре.\nГЛАВА III\nПять."_qs.toUtf8()));
        fx->form->OpenTextFile(path);
        fx->form->BookInfo.author = u"А. С. Пушкин"_qs;
    }
    void cleanupTestCase()
    {
        fx.reset();
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished();
        }
    }

    // The book's title and author, and the chapter where the reading stands.
    void metadataAndChapters()
    {
        // As the parts are tagged: the book is the album, the chapter the title.
        QCOMPARE(metadataEntry(u"xesam:album"_qs), u"Капитанская дочка"_qs);
        QCOMPARE(metadataEntry(u"xesam:title"_qs), u"ГЛАВА I"_qs);
        QVERIFY2(property(u"Metadata"_qs).contains(u"А. С. Пушкин"_qs), qPrintable(property(u"Metadata"_qs)));
        QVERIFY(property(u"CanGoNext"_qs).contains(u"boolean true"_qs));
        QVERIFY(property(u"CanGoPrevious"_qs).contains(u"boolean false"_qs));
        call(u"Next"_qs);
        QTRY_COMPARE(fx->form->SentenceStart, 20);
        call(u"Next"_qs);
        QTRY_COMPARE(fx->form->SentenceStart, 44);
        QCOMPARE(metadataEntry(u"xesam:title"_qs), u"ГЛАВА III"_qs);
        QVERIFY(property(u"CanGoNext"_qs).contains(u"boolean false"_qs));
        call(u"Previous"_qs);
        QTRY_COMPARE(fx->form->SentenceStart, 20);
        QVERIFY(property(u"CanGoPrevious"_qs).contains(u"boolean true"_qs));
    }

    // Play, Pause, PlayPause and Stop drive the reading as the buttons do.
    // A reading runs inside the window's event loop, so what the bus says
    // while it runs is asked from there, as each sentence begins.
    void playbackControls()
    {
        QVERIFY(!property(u"PlaybackStatus"_qs).contains(u"\"Playing\""_qs));
        fx->engine->setMode(FakeSpeechEngine::Mode::Manual);
        QStringList seen;
        QTimer poll;
        auto whileSaying = [&](int utterance, const QString &then) {
            poll.disconnect();
            connect(&poll, &QTimer::timeout, this, [&, utterance, then] {
                if (fx->engine->started() < utterance)
                    return;
                poll.stop();
                seen << property(u"PlaybackStatus"_qs).section(u'"', 1, 1);
                call(then);
                fx->engine->release();
            });
            poll.start(5);
        };
        whileSaying(1, u"PlayPause"_qs);
        call(u"Play"_qs);
        QTRY_COMPARE(seen, QStringList{u"Playing"_qs});
        QTRY_VERIFY(!fx->form->readerRunning());
        QVERIFY(property(u"PlaybackStatus"_qs).contains(u"\"Paused\""_qs));
        QVERIFY(fx->control<QToolButton>("bbtnPlay")->isEnabled());
        whileSaying(2, u"Stop"_qs);
        call(u"PlayPause"_qs);
        QTRY_COMPARE(seen, (QStringList{u"Playing"_qs, u"Playing"_qs}));
        QTRY_VERIFY(!fx->form->readerRunning());
        QVERIFY(property(u"PlaybackStatus"_qs).contains(u"\"Stopped\""_qs));
        QCOMPARE(fx->form->SentenceStart, 0);
        fx->engine->setMode(FakeSpeechEngine::Mode::Instant);
        fx->engine->release();
    }

    // Started with no file, the program opens the book read last, at its
    // place: the player shows that book and the chapter where it stands.
    void noArgumentOpensTheLastBook()
    {
        const QString program = QStringLiteral(VILMERU_BUILD_DIR "/vilmeru");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the program is not built");
        FormFixture last;
        last.make();
        const QString path = dir.filePath(u"Последняя.txt"_qs);
        QVERIFY(testfiles::write(path, u"ГЛАВА I\nРаз. Два.\nГЛАВА II\nТри. Четыре."_qs.toUtf8()));
        last.form->OpenTextFile(path);
        last.form->moveByChapter(1);
        last.form->close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_STATE_HOME"_qs, last.stateHome->path());
        env.insert(u"XDG_CONFIG_HOME"_qs, last.stateHome->filePath(u"config"_qs));
        env.insert(u"XDG_DATA_HOME"_qs, last.dataHome->path());
        QProcess vilmeru;
        vilmeru.setProcessEnvironment(env);
        vilmeru.start(program, {});
        QVERIFY(vilmeru.waitForStarted());
        const QString service = u"org.mpris.MediaPlayer2.vilmeru.instance%1"_qs.arg(vilmeru.processId());
        const auto title = [&service] {
            QProcess p;
            p.start(u"dbus-send"_qs, {u"--session"_qs, u"--print-reply"_qs, u"--dest="_qs + service,
                                      u"/org/mpris/MediaPlayer2"_qs, u"org.freedesktop.DBus.Properties.Get"_qs,
                                      u"string:org.mpris.MediaPlayer2.Player"_qs, u"string:Metadata"_qs});
            p.waitForFinished(30000);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        // Asked until the program is on the bus with its book open.
        const QDeadlineTimer deadline(60000);
        QString metadata;
        while (!metadata.contains(u"ГЛАВА II"_qs) && !deadline.hasExpired() && vilmeru.state() == QProcess::Running)
            metadata = title();
        callTo(service, u"org.mpris.MediaPlayer2.Quit"_qs);
        if (!vilmeru.waitForFinished(30000)) {
            vilmeru.kill();
            vilmeru.waitForFinished();
        }
        QVERIFY2(metadata.contains(u"Последняя"_qs) && metadata.contains(u"ГЛАВА II"_qs), qPrintable(metadata));
    }

    // The player's Quit while the program opens the book it was started
    // with (a PDF whose page never ends) ends the program: no process is
    // left running with no window.
    void quitWhileTheStartBookOpens()
    {
        const QString program = QStringLiteral(VILMERU_BUILD_DIR "/vilmeru");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the program is not built");
        const QString pdf = dir.filePath(u"endless.pdf"_qs);
        QVERIFY(testfiles::write(pdf, documents::nestedFormsPdf(QByteArray("q Q\n").repeated(100))));
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"XDG_STATE_HOME"_qs, home.filePath(u"state"_qs));
        env.insert(u"XDG_CONFIG_HOME"_qs, home.filePath(u"config"_qs));
        QProcess vilmeru;
        vilmeru.setProcessEnvironment(env);
        vilmeru.start(program, {pdf});
        QVERIFY(vilmeru.waitForStarted());
        const QString service = u"org.mpris.MediaPlayer2.vilmeru.instance%1"_qs.arg(vilmeru.processId());
        // Its player is on the bus while the document is read.
        const QDeadlineTimer deadline(60000);
        QString names;
        while (!names.contains(service) && !deadline.hasExpired() && vilmeru.state() == QProcess::Running) {
            QProcess list;
            list.start(u"dbus-send"_qs, {u"--session"_qs, u"--print-reply"_qs, u"--dest=org.freedesktop.DBus"_qs,
                                         u"/org/freedesktop/DBus"_qs, u"org.freedesktop.DBus.ListNames"_qs});
            list.waitForFinished(30000);
            names = QString::fromUtf8(list.readAllStandardOutput());
        }
        QVERIFY2(names.contains(service), qPrintable(names));
        callTo(service, u"org.mpris.MediaPlayer2.Quit"_qs);
        const bool ended = vilmeru.waitForFinished(30000);
        if (!ended) {
            vilmeru.kill();
            vilmeru.waitForFinished();
        }
        QVERIFY2(ended, "the program ran on with no window");
        QCOMPARE(vilmeru.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_MAIN(TestMpris)
#include "tst_mpris.moc"
