// The desktop entry and AppStream data pass their validators, and an install
// into a fresh prefix gives a program that starts.

#include "text/DocumentFormats.h"

#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QHash>
#include <QTest>

namespace {

QString source(const char *relative)
{
    return QDir(QStringLiteral(VILMERU_SOURCE_DIR)).filePath(QLatin1String(relative));
}

// Returns the program's exit code, or -1 when it can't be started, runs past the timeout or
// crashes. *output is set only once the program has finished, but before the exit status is looked
// at, so a failing command still leaves its messages there. After a timeout, the QProcess
// destructor kills what is still running.
int run(const QString &program, const QStringList &args, QString *output, int timeoutMs = 120000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return -1;
    *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("desktop entry") << u"desktop-file-validate"_qs
                                       << QStringList{source("data/org.vilmeru.Vilmeru.desktop")};
        // With --no-net the result doesn't depend on a network connection.
        QTest::newRow("appstream") << u"appstreamcli"_qs
                                   << QStringList{u"validate"_qs, u"--no-net"_qs,
                                                  source("data/org.vilmeru.Vilmeru.metainfo.xml")};
    }
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, args);
        // Without this check a missing tool would make run() return -1, and the row would fail
        // instead of being skipped.
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP("validator not installed");
        QString out;
        QCOMPARE(run(tool, args, &out), 0);
    }

    // The desktop offers the program for every format it reads, handing it
    // the file; every type named is one the desktop knows. Its action
    // "Продолжить чтение" opens the last book at its place.
    void desktopEntryOpensBooks()
    {
        QFile entry(source("data/org.vilmeru.Vilmeru.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        // The current group header, brackets included, is the key for the values below it. The
        // main entry and its action each have an Exec line, and the key keeps one from overwriting
        // the other.
        QString group;
        QHash<QString, QString> exec;
        QHash<QString, QString> names;
        QStringList types;
        for (const QByteArray &line : entry.readAll().split('\n')) {
            if (line.startsWith('['))
                group = QString::fromUtf8(line);
            // The numbers passed to mid() are the lengths of the prefixes: 5 for "Exec=", 9 for
            // both "Name[ru]=" and "MimeType=". A changed prefix needs its number changed too.
            if (line.startsWith("Exec="))
                exec.insert(group, QString::fromUtf8(line.mid(5)));
            if (line.startsWith("Name[ru]="))
                names.insert(group, QString::fromUtf8(line.mid(9)));
            // The list ends with a semicolon, so a plain split would add an empty last type and
            // the comparison with documentMimeTypes() would fail.
            if (line.startsWith("MimeType="))
                types = QString::fromUtf8(line.mid(9)).split(u';', Qt::SkipEmptyParts);
        }
        QCOMPARE(exec.value(u"[Desktop Entry]"_qs), u"vilmeru %f"_qs);
        QCOMPARE(exec.value(u"[Desktop Action continue]"_qs), u"vilmeru --continue"_qs);
        QCOMPARE(names.value(u"[Desktop Action continue]"_qs), u"Продолжить чтение"_qs);
        QCOMPARE(types, documentMimeTypes());
        const QMimeDatabase db;
        // mimeTypeForName gives an invalid type for a name the database lacks, so a misspelt entry
        // fails here by name even if the program's own list has the same mistake.
        for (const QString &type : types)
            QVERIFY2(db.mimeTypeForName(type).isValid(), qPrintable(type));
    }

    void installedProgramStarts()
    {
        // Declared before the processes, so the directory is removed only after their objects have
        // been destroyed.
        QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QString out;
        const QString build = QStringLiteral(VILMERU_BUILD_DIR);
        // Installs what is already in the build directory, so the build has to be finished before
        // this test runs.
        QVERIFY2(run(u"cmake"_qs, {u"--install"_qs, build, u"--prefix"_qs, prefix.path()}, &out) == 0,
                 qPrintable(out));
        const QString exe = prefix.filePath(u"bin/vilmeru"_qs);
        QVERIFY(QFileInfo(exe).isExecutable());
        QVERIFY(QFileInfo::exists(prefix.filePath(u"share/applications/org.vilmeru.Vilmeru.desktop"_qs)));
        QVERIFY(QFileInfo::exists(prefix.filePath(u"share/metainfo/org.vilmeru.Vilmeru.metainfo.xml"_qs)));
        QVERIFY(QFileInfo::exists(prefix.filePath(u"share/icons/hicolor/scalable/apps/org.vilmeru.Vilmeru.svg"_qs)));

        // Started, it shows its window and runs until it is told to end.
        QProcess program;
        program.setProcessChannelMode(QProcess::MergedChannels);
        // The offscreen platform lets the window open on a machine without a display.
        program.start(exe, {u"-platform"_qs, u"offscreen"_qs});
        QVERIFY(program.waitForStarted(5000));
        // The check is inverted: still running after three seconds is the pass. An earlier exit
        // fails the test and shows what the program printed.
        QVERIFY2(!program.waitForFinished(3000), qPrintable(QString::fromLocal8Bit(program.readAll())));
        program.terminate();
        // The result of the wait is not checked, so how the program ends has no effect on the
        // test; if it is still running, the QProcess destructor kills it.
        program.waitForFinished(5000);

        // The command-line recorder is installed beside it and needs no display.
        const QString recorder = prefix.filePath(u"bin/vilmeru-record"_qs);
        QVERIFY(QFileInfo(recorder).isExecutable());
        QProcess cli;
        // A copy of the test's own environment without these two variables, so the recorder can't
        // lean on an X display or a Qt platform chosen for the test run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_qs);
        env.remove(u"QT_QPA_PLATFORM"_qs);
        cli.setProcessEnvironment(env);
        cli.start(recorder, {u"--version"_qs});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 0);
        // The channels are not merged here, so the version has to come on standard output, and
        // warnings on standard error don't disturb the match.
        QVERIFY(cli.readAllStandardOutput().startsWith("vilmeru-record "));
    }
};

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
