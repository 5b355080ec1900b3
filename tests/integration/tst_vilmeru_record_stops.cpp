// vilmeru-record against what users and systems do to it: signals to it and
// its workers, a crashing worker, an encoder that writes garbage, files that
// are no files, names as long as names can be, links and control characters
// where playlists go, and two recordings of one book into one folder at once.
#include "support/HostileDocuments.h"
#include "support/Id3Check.h"
#include "support/RecorderProgram.h"
#include "support/TestFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Outcome
{
    int status = -1; // -1: crashed or did not end
    QString errors;
};

QString procText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// The processes pid started (the workers of -j).
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString &task : QDir(u"/proc/%1/task"_qs.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &child : procText(u"/proc/%1/task/%2/children"_qs.arg(pid).arg(task)).split(u' ', Qt::SkipEmptyParts))
            children << child.toLongLong();
    return children;
}

bool alive(qint64 pid)
{
    const QString stat = procText(u"/proc/%1/stat"_qs.arg(pid));
    const qsizetype paren = stat.lastIndexOf(u')');
    return paren > 0 && stat.mid(paren + 2, 1) != u"Z"_qs;
}

} // namespace

class TestVilmeruRecordStops : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString program;

    std::unique_ptr<QProcess> start(const QStringList &arguments, const QString &lang = u"C.UTF-8"_qs,
                                    const QString &pathFirst = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"LANG"_qs, lang);
        if (!pathFirst.isEmpty())
            env.insert(u"PATH"_qs, pathFirst + u':' + env.value(u"PATH"_qs));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setWorkingDirectory(dir.path());
        process->start(program, espeakUnlessAsked(arguments));
        process->waitForStarted();
        return process;
    }

    static Outcome finish(QProcess &process, int ms = 300000)
    {
        Outcome outcome;
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(ms))
            return outcome;
        if (process.exitStatus() == QProcess::NormalExit)
            outcome.status = process.exitCode();
        outcome.errors = QString::fromUtf8(process.readAllStandardError());
        return outcome;
    }

    // Reads standard error until it holds text; what was read so far.
    static QString waitFor(QProcess &process, const QString &text, QByteArray *seen, int ms = 120000)
    {
        const QDeadlineTimer deadline(ms);
        while (!QString::fromUtf8(*seen).contains(text) && !deadline.hasExpired()
               && process.state() == QProcess::Running) {
            process.waitForReadyRead(200);
            *seen += process.readAllStandardError();
        }
        return QString::fromUtf8(*seen);
    }

    QString folder(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

    QString book(const QString &folder, const QString &name, int sentences)
    {
        const QString path = QDir(folder).filePath(name);
        testfiles::write(path, testfiles::sentences(sentences).toUtf8());
        return path;
    }

    static QStringList entries(const QString &folder, const QStringList &filters = {})
    {
        return QDir(folder).entryList(filters, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    // Every part of the playlist exists, carries its number of the total,
    // and nothing but the parts, the playlists and the books is left; and,
    // for a recording stopped before its end, the record it resumes from.
    static void checkKept(const QString &folder, const QString &playlistName, int leastParts, bool interrupted = false)
    {
        const QStringList lines = QString::fromUtf8(testfiles::read(QDir(folder).filePath(playlistName)))
                                      .split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(!lines.isEmpty() && lines.first() == u"#EXTM3U"_qs, qPrintable(playlistName));
        QStringList parts;
        for (const QString &line : lines)
            if (!line.startsWith(u'#'))
                parts << line;
        QVERIFY2(parts.size() >= leastParts, qPrintable(lines.join(u'|')));
        QCOMPARE(lines.size(), 1 + 2 * parts.size());
        for (int i = 0; i < parts.size(); ++i) {
            const id3check::Tags tags = id3check::read(QDir(folder).filePath(parts[i]));
            QCOMPARE(tags.text.value(u"TRCK"_qs), u"%1/%2"_qs.arg(i + 1).arg(parts.size()));
        }
        QStringList left = entries(folder, {u"vilmeru-recording-*"_qs, u".*"_qs});
        QCOMPARE(left.contains(u"."_qs + playlistName + u".resume"_qs), interrupted);
        left.removeIf([](const QString &name) { return name.startsWith(u'.') && name.endsWith(u".m3u8.resume"_qs); });
        QCOMPARE(left, QStringList());
    }

private slots:
    void initTestCase()
    {
        VILMERU_FIND_RECORDER(program);
        QVERIFY(dir.isValid());
    }

    // A signal stops the recording as Stop does: what was spoken is filed,
    // tagged and listed, the working files go, and the status tells which.
    void signalStopsAndKeeps_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status");
        QTest::newRow("SIGINT") << SIGINT << 130;
        QTest::newRow("SIGTERM") << SIGTERM << 143;
        QTest::newRow("SIGHUP, a terminal closed") << SIGHUP << 129;
    }
    void signalStopsAndKeeps()
    {
        QFETCH(int, signal);
        QFETCH(int, status);
        const QString out = folder(u"signal"_qs);
        auto process = start({u"-m"_qs, u"1"_qs, u"-o"_qs, out, book(out, u"Tale.txt"_qs, 400)});
        QByteArray seen;
        QVERIFY(waitFor(*process, u"part 3"_qs, &seen).contains(u"part 3"_qs));
        ::kill(pid_t(process->processId()), signal);
        const Outcome outcome = finish(*process, 30000);
        QCOMPARE(outcome.status, status);
        checkKept(out, u"Tale.m3u8"_qs, 2, true);
    }

    // A PDF's pages are read in a child process. A stop during a page that
    // never ends ends the program at once; the child ends with the program
    // however it ends (killed outright too), and holds nothing of it but the
    // document and the pipe its text goes through.
    void pdfChildEndsWithTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status"); // -1: killed
        QTest::newRow("SIGTERM") << SIGTERM << 143;
        QTest::newRow("SIGHUP") << SIGHUP << 129;
        QTest::newRow("SIGKILL") << SIGKILL << -1;
    }
    void pdfChildEndsWithTheProgram()
    {
        QFETCH(int, signal);
        QFETCH(int, status);
        const QString out = folder(u"pdf"_qs);
        const QString pdf = QDir(out).filePath(u"endless.pdf"_qs);
        QVERIFY(testfiles::write(pdf, documents::nestedFormsPdf(QByteArray("q Q\n").repeated(100))));
        auto process = start({u"-o"_qs, out, pdf});
        QList<qint64> children;
        QDeadlineTimer deadline(60000);
        while ((children = childrenOf(process->processId())).isEmpty() && !deadline.hasExpired()
               && process->state() == QProcess::Running)
            QThread::msleep(50);
        QCOMPARE(children.size(), 1);
        const qint64 child = children.first();
        // What the child holds once it has let go of what it inherited.
        const auto held = [child] {
            QStringList targets;
            const QString fds = u"/proc/%1/fd"_qs.arg(child);
            for (const QString &fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
                if (fd.toInt() > 2) {
                    char target[4096];
                    const ssize_t size = ::readlink(QFile::encodeName(QDir(fds).filePath(fd)).constData(), target,
                                                    sizeof target);
                    targets << QFile::decodeName(QByteArray(target, size > 0 ? int(size) : 0));
                }
            return targets;
        };
        const auto onlyItsOwn = [&pdf](const QStringList &targets) {
            int pipes = 0;
            for (const QString &target : targets)
                if (target.startsWith(u"pipe:"_qs))
                    ++pipes;
                else if (target != QFileInfo(pdf).canonicalFilePath())
                    return false;
            return pipes == 1;
        };
        deadline = QDeadlineTimer(20000);
        QStringList targets;
        while (!onlyItsOwn(targets = held()) && alive(child) && !deadline.hasExpired())
            QThread::msleep(50);
        QVERIFY2(onlyItsOwn(targets), qPrintable(targets.join(u", "_qs)));

        ::kill(pid_t(process->processId()), signal);
        const Outcome outcome = finish(*process, 20000);
        QCOMPARE(outcome.status, status);
        deadline = QDeadlineTimer(20000);
        while (alive(child) && !deadline.hasExpired())
            QThread::msleep(50);
        QVERIFY2(!alive(child), "the PDF child outlived the program");
        if (status >= 0)
            QCOMPARE(entries(out), QStringList{u"endless.pdf"_qs});
    }

    // A book whose name leaves no room for a part's number is recorded
    // under a shorter name, not spoken and then thrown away.
    void aBookNameTooLongForItsParts_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("252 bytes") << 252;
        QTest::newRow("255 bytes") << 255;
    }
    void aBookNameTooLongForItsParts()
    {
        QFETCH(int, bytes);
        const QString out = folder(u"long-name"_qs);
        // Two bytes a letter, and the rest in Latin letters.
        const int letters = (bytes - 4) / 2;
        const QString name = QString(letters, u'ж') + QString(bytes - 4 - 2 * letters, u'a') + u".txt"_qs;
        QCOMPARE(QFile::encodeName(name).size(), bytes);
        auto process = start({u"-o"_qs, out, book(folder(u"long-name-books"_qs), name, 2)});
        const Outcome outcome = finish(*process);
        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        const QStringList parts = entries(out, {u"*.mp3"_qs});
        QCOMPARE(parts.size(), 1);
        QVERIFY(parts.first().startsWith(u"0001жжж"_qs));
        const QStringList playlists = entries(out, {u"*.m3u8"_qs});
        QCOMPARE(playlists.size(), 1);
        QCOMPARE(QFileInfo(parts.first()).completeBaseName().mid(4), QFileInfo(playlists.first()).completeBaseName());
        checkKept(out, playlists.first(), 1);
    }

    // Killed outright, the recording still leaves its filed parts listed.
    void playlistGrowsWithTheParts()
    {
        const QString out = folder(u"killed"_qs);
        auto process = start({u"-m"_qs, u"1"_qs, u"-o"_qs, out, book(out, u"Tale.txt"_qs, 400)});
        QByteArray seen;
        QVERIFY(waitFor(*process, u"part 5"_qs, &seen).contains(u"part 5"_qs));
        ::kill(pid_t(process->processId()), SIGKILL);
        finish(*process, 30000);
        const QStringList lines = QString::fromUtf8(testfiles::read(QDir(out).filePath(u"Tale.m3u8"_qs)))
                                      .split(u'\n', Qt::SkipEmptyParts);
        // The parts are filed some way behind the voice, as their encoders end.
        QVERIFY2(lines.size() >= 1 + 2, qPrintable(lines.join(u'|')));
        for (int i = 2; i < lines.size(); i += 2) {
            QCOMPARE(lines[i], u"%1Tale.mp3"_qs.arg(i / 2, 4, 10, QChar(u'0')));
            QVERIFY(QFileInfo::exists(QDir(out).filePath(lines[i])));
        }
    }

    // The workers of -j end with the program: with it on SIGTERM (each
    // keeping what it recorded), and on their own when it is killed outright.
    void workersEndWithTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGKILL") << SIGKILL;
    }
    void workersEndWithTheProgram()
    {
        QFETCH(int, signal);
        const QString out = folder(u"workers"_qs);
        auto process = start({u"-j"_qs, u"2"_qs, u"-m"_qs, u"1"_qs, u"-o"_qs, out, book(out, u"one.txt"_qs, 400),
                              book(out, u"two.txt"_qs, 400)});
        QByteArray seen;
        QVERIFY(waitFor(*process, u"one.txt: part 2"_qs, &seen).contains(u"one.txt: part 2"_qs));
        QVERIFY(waitFor(*process, u"two.txt: part 2"_qs, &seen).contains(u"two.txt: part 2"_qs));
        const QList<qint64> workers = childrenOf(process->processId());
        QCOMPARE(workers.size(), 2);
        ::kill(pid_t(process->processId()), signal);
        const Outcome outcome = finish(*process, 30000);
        if (signal == SIGTERM)
            QCOMPARE(outcome.status, 143);
        const QDeadlineTimer deadline(30000);
        for (const qint64 worker : workers) {
            while (alive(worker) && !deadline.hasExpired())
                QThread::msleep(100);
            QVERIFY2(!alive(worker), "a worker outlived the program");
        }
        checkKept(out, u"one.m3u8"_qs, 1, true);
        checkKept(out, u"two.m3u8"_qs, 1, true);
    }

    // Killed outright, then run again with --resume: the parts filed go on
    // with the next number, and the book ends as one recording, with one
    // playlist of every part and nothing left to resume.
    void killedThenResumed()
    {
        const QString out = folder(u"resumed"_qs);
        const QString tale = book(out, u"Tale.txt"_qs, 130);
        auto process = start({u"-m"_qs, u"1"_qs, u"-o"_qs, out, tale});
        QByteArray seen;
        QVERIFY(waitFor(*process, u"part 4"_qs, &seen).contains(u"part 4"_qs));
        ::kill(pid_t(process->processId()), SIGKILL);
        finish(*process, 30000);
        const QStringList before = entries(out, {u"*.mp3"_qs});
        auto again = start({u"--resume"_qs, u"-m"_qs, u"1"_qs, u"-o"_qs, out, tale});
        const Outcome outcome = finish(*again);
        QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        const QStringList parts = entries(out, {u"*.mp3"_qs});
        QVERIFY2(parts.size() >= 5, qPrintable(parts.join(u' ')));
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(parts[i], u"%1Tale.mp3"_qs.arg(i + 1, 4, 10, QChar(u'0')));
        // The parts filed before the kill were kept, not made again.
        for (const QString &part : before)
            QVERIFY(parts.contains(part));
        QCOMPARE(entries(out, {u"*.m3u8"_qs}), QStringList{u"Tale.m3u8"_qs});
        // What a process killed outright cannot remove: its hidden working
        // folder, which may as well be another recording's under way.
        for (const QString &work : entries(out, {u".vilmeru-recording-*"_qs}))
            QVERIFY(QDir(QDir(out).filePath(work)).removeRecursively());
        checkKept(out, u"Tale.m3u8"_qs, int(parts.size()));
    }

    // A worker that crashes is named with the signal that ended it.
    void crashedWorkerNamesItsSignal()
    {
        const QString out = folder(u"crash"_qs);
        auto process = start({u"-j"_qs, u"2"_qs, u"-o"_qs, out, book(out, u"one.txt"_qs, 200),
                              book(out, u"two.txt"_qs, 3)});
        QByteArray seen;
        QVERIFY(waitFor(*process, u"one.txt: part 1"_qs, &seen).contains(u"part 1"_qs));
        QList<qint64> workers = childrenOf(process->processId());
        QVERIFY(!workers.isEmpty());
        for (const qint64 worker : workers)
            if (procText(u"/proc/%1/cmdline"_qs.arg(worker)).contains(u"one.txt"_qs))
                ::kill(pid_t(worker), SIGABRT); // a signal AddressSanitizer leaves as it is
        const Outcome outcome = finish(*process);
        QCOMPARE(outcome.status, 1);
        const QString errors = QString::fromUtf8(seen) + outcome.errors;
        QVERIFY2(errors.contains(u"one.txt: the worker process was killed by signal 6 (SIGABRT"_qs), qPrintable(errors));
        QVERIFY(errors.contains(u"two.txt: recorded"_qs));
    }

    // Random bytes from an encoder that says it succeeded are no part.
    void encoderGarbageIsNoPart()
    {
        const QString out = folder(u"garbage"_qs);
        const QString bin = folder(u"garbage-bin"_qs);
        QVERIFY(QFile::link(QStringLiteral(VILMERU_SOURCE_DIR "/tests/support/garbage-lame"), QDir(bin).filePath(u"lame"_qs)));
        auto process = start({u"-o"_qs, out, book(out, u"medium.txt"_qs, 3)}, u"C.UTF-8"_qs, bin);
        const Outcome outcome = finish(*process);
        QCOMPARE(outcome.status, 1);
        QVERIFY2(outcome.errors.contains(u"не MP3"_qs), qPrintable(outcome.errors));
        QVERIFY2(!outcome.errors.contains(u"тег"_qs), qPrintable(outcome.errors));
        QCOMPARE(entries(out), QStringList{u"medium.txt"_qs});
    }

    // Files that are no files: the command line says why, in the system's
    // words, and in English under an English locale.
    void noRegularFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asDictionary");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dictionary FIFO") << u"fifo"_qs << true << 2 << u"not a regular file"_qs;
        QTest::newRow("dictionary folder") << u"folder"_qs << true << 2 << u"Is a directory"_qs;
        QTest::newRow("book folder") << u"folder"_qs << false << 1 << u"Is a directory"_qs;
        QTest::newRow("book device") << u"device"_qs << false << 1 << u"not a regular file"_qs;
    }
    void noRegularFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, asDictionary);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString out = folder(u"odd"_qs);
        QString odd = QDir(out).filePath(u"odd.txt"_qs);
        if (kind == u"fifo"_qs)
            QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
        else if (kind == u"folder"_qs)
            QVERIFY(QDir().mkdir(odd));
        else
            odd = u"/dev/null"_qs;
        const QStringList arguments = asDictionary
            ? QStringList{u"-o"_qs, out, u"--dictionary"_qs, odd, book(out, u"a.txt"_qs, 1)}
            : QStringList{u"-o"_qs, out, odd};
        auto process = start(arguments, u"en_US.UTF-8"_qs);
        const Outcome outcome = finish(*process, 60000);
        QCOMPARE(outcome.status, status);
        QVERIFY2(outcome.errors.contains(reason), qPrintable(outcome.errors));
        QVERIFY2(!outcome.errors.contains(u"Unknown error"_qs), qPrintable(outcome.errors));
        QVERIFY(entries(out, {u"*.mp3"_qs, u"*.m3u8"_qs}).isEmpty());
    }

    // Names as long as a name may be, and a file of the person's that looks
    // like a working copy, which stays as it was.
    void longNamesAndLookalikes()
    {
        const QString out = folder(u"long"_qs);
        const QString stem = QString(245, u'a');
        const QByteArray mine = "the person's own file";
        QVERIFY(testfiles::write(QDir(out).filePath(u".0001Tale.mp3.tagging"_qs), mine));
        for (const QString &name : {stem, u"Tale"_qs}) {
            auto process = start({u"-o"_qs, out, book(folder(u"long-books"_qs), name + u".txt"_qs, 2)});
            const Outcome outcome = finish(*process);
            QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
            QCOMPARE(id3check::read(QDir(out).filePath(u"0001"_qs + name + u".mp3"_qs)).text.value(u"TRCK"_qs),
                     u"1/1"_qs);
        }
        QCOMPARE(testfiles::read(QDir(out).filePath(u".0001Tale.mp3.tagging"_qs)), mine);
    }

    // The playlist never goes through a link, never gets a line of its own
    // from a name, and never holds control characters.
    void playlistStaysInItsPlace()
    {
        const QString out = folder(u"playlist"_qs);
        const QString outside = folder(u"outside"_qs);
        QVERIFY(QFile::link(QDir(outside).filePath(u"taken.m3u8"_qs), QDir(out).filePath(u"Tale.m3u8"_qs)));
        const QString books = folder(u"playlist-books"_qs);
        for (const QString &name : {u"Tale.txt"_qs, u"Two\nlines\x1b[31m.txt"_qs}) {
            auto process = start({u"-o"_qs, out, book(books, name, 2)});
            const Outcome outcome = finish(*process);
            QVERIFY2(outcome.status == 0, qPrintable(outcome.errors));
        }
        QCOMPARE(entries(outside), QStringList());
        QVERIFY(QFileInfo(QDir(out).filePath(u"Tale.m3u8"_qs)).isSymLink());
        checkKept(out, u"Tale (2).m3u8"_qs, 1);
        checkKept(out, u"Twolines[31m.m3u8"_qs, 1);
        const QByteArray playlist = testfiles::read(QDir(out).filePath(u"Twolines[31m.m3u8"_qs));
        QCOMPARE(playlist.count("#EXTINF"), 1);
        QVERIFY(!playlist.contains('\x1b'));
        QVERIFY(!id3check::read(QDir(out).filePath(u"0001Twolines[31m.mp3"_qs)).text.value(u"TALB"_qs).contains(u'\x1b'));
    }

    // Two recordings of one book into one folder at once keep apart: each
    // has its own parts, in its own playlist.
    void concurrentRecordingsKeepApart()
    {
        const QString out = folder(u"twice"_qs);
        // About two and a half minutes of speech: three parts of a minute.
        const QString tale = book(folder(u"twice-books"_qs), u"Tale.txt"_qs, 62);
        auto first = start({u"-m"_qs, u"1"_qs, u"-o"_qs, out, tale});
        auto second = start({u"-m"_qs, u"1"_qs, u"-o"_qs, out, tale});
        QCOMPARE(finish(*first).status, 0);
        QCOMPARE(finish(*second).status, 0);
        checkKept(out, u"Tale.m3u8"_qs, 3);
        checkKept(out, u"Tale (2).m3u8"_qs, 3);
        const QByteArray one = testfiles::read(QDir(out).filePath(u"Tale.m3u8"_qs));
        const QByteArray two = testfiles::read(QDir(out).filePath(u"Tale (2).m3u8"_qs));
        QVERIFY2(!one.contains("(2)") && two.count("(2).mp3") == 3, (one + two).constData());
        QCOMPARE(entries(out, {u"*.mp3"_qs}).size(), 6);
    }
};

QTEST_GUILESS_MAIN(TestVilmeruRecordStops)
#include "tst_vilmeru_record_stops.moc"
