// vilmeru-record run as a user runs it: a separate process without a display,
// real espeak-ng and lame, books and documents written by the test.
#include "support/Documents.h"
#include "support/Id3Check.h"
#include "support/Engines.h"
#include "support/Mp3Check.h"
#include "support/RecorderProgram.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Starts the recorder as a child process and judges it by what a user can see: its exit status,
// its messages and the files it leaves, whose tags, audio and playlists are read back. The tests
// share one temporary directory and the program path that initTestCase finds, so that has to run
// first. A typical test empties a subfolder, writes a book into it, calls run() and checks the
// status before it opens the parts. Spoken lengths are compared with wide margins, because they
// depend on the voice.
struct Run
{
    // Stays -1 when the program did not start, ran out of time or crashed, so none of these can be
    // mistaken for a real exit code.
    int status = -1;
    QString errors;
};

} // namespace

class TestVilmeruRecord : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    // Filled in by initTestCase before the first test.
    QString program;

    // No display of any kind, and messages in the language asked for.
    QProcessEnvironment environment(const QString &lang = u"C.UTF-8"_qs)
    {
        // Starting from the inherited environment keeps PATH, through which lame is found;
        // missingEncoder replaces it on purpose.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_MESSAGES outrank LANG, so the language set below would have no effect if
        // either were left in place.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LC_ALL", "LC_MESSAGES"})
            env.remove(QString::fromLatin1(name));
        env.insert(u"LANG"_qs, lang);
        return env;
    }

    // The working directory is the shared temporary one, so a relative name such as a.txt in
    // exitStatus is looked up there and not where the test was started. Only standard error is
    // kept; a test that needs standard output starts the program itself.
    Run run(const QStringList &arguments, const QString &lang = u"C.UTF-8"_qs)
    {
        QProcess process;
        process.setProcessEnvironment(environment(lang));
        process.setWorkingDirectory(dir.path());
        process.start(program, espeakUnlessAsked(arguments));
        Run result;
        // Also false when the program could not be started. The default Run goes back with status
        // -1 and no messages, and the QProcess destructor kills a program that is still running
        // after five minutes.
        if (!process.waitForFinished(300000))
            return result;
        // exitCode() means something only after a normal exit, so a crash is turned into -1.
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.errors = QString::fromUtf8(process.readAllStandardError());
        if (result.status < 0) // what the sanitizer or the crash said
            qWarning("%s", qPrintable(result.errors));
        return result;
    }

    // Empties the folder as well as making it. Rows of a data-driven test use the same name again,
    // and parts left by an earlier row would upset the file lists and push new recordings to other
    // names.
    QString folder(const QString &name)
    {
        const QString path = dir.filePath(name);
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }

    // Returns the full path, which serves both as the program's argument and as the text searched
    // for in its messages.
    QString writeBook(const QString &folder, const QString &name, const QString &text)
    {
        const QString path = QDir(folder).filePath(name);
        testfiles::write(path, text.toUtf8());
        return path;
    }

    // Gives bare names sorted by name. The four-digit number in front puts the parts of one book
    // in playing order, so an index into this list is also the part's index.
    QStringList mp3s(const QString &folder)
    {
        return QDir(folder).entryList({u"*.mp3"_qs}, QDir::Files, QDir::Name);
    }

private slots:
    void initTestCase()
    {
        VILMERU_FIND_RECORDER(program);
        // Every path is built under this directory. A failure here ends the run before any test,
        // so the tests do not fail one by one for a reason of no interest.
        QVERIFY(dir.isValid());
    }

    // A text file into parts beside it: names, tags, playlist.
    void textFileIntoTaggedParts()
    {
        const QString books = folder(u"text"_qs);
        // About two and a half minutes of speech: parts of a minute, a minute
        // and the rest.
        const QString book = writeBook(books, u"Сказка.txt"_qs, testfiles::sentences(62));
        // The 62 sentences take about 2.4 seconds each, some 150 seconds in all, so a limit of one
        // minute gives parts of about 60, 60 and 30 seconds.
        const Run r = run({u"-m"_qs, u"1"_qs, u"-b"_qs, u"32"_qs, book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        // With the book itself and the playlist these make up the five entries that the count at
        // the end allows, hidden files included.
        const QStringList parts{u"0001Сказка.mp3"_qs, u"0002Сказка.mp3"_qs, u"0003Сказка.mp3"_qs};
        QCOMPARE(mp3s(books), parts);
        for (int i = 0; i < parts.size(); ++i) {
            const id3check::Tags tags = id3check::read(QDir(books).filePath(parts[i]));
            QCOMPARE(tags.text.value(u"TALB"_qs), u"Сказка"_qs);
            QCOMPARE(tags.text.value(u"TIT2"_qs), QStringLiteral("Сказка — часть %1").arg(i + 1));
            // The number comes with the total, so the first part must read 1/3 and not just 1.
            QCOMPARE(tags.text.value(u"TRCK"_qs), QStringLiteral("%1/3").arg(i + 1));
            QCOMPARE(tags.text.value(u"TCON"_qs), u"Audiobook"_qs);
        }
        const QByteArray playlist = testfiles::read(QDir(books).filePath(u"Сказка.m3u8"_qs));
        QVERIFY(playlist.startsWith("#EXTM3U\n#EXTINF:"));
        QCOMPARE(playlist.count("#EXTINF:"), 3);
        QVERIFY(playlist.indexOf("0001") < playlist.indexOf("0002"));
        // One line per book and part.
        QVERIFY(r.errors.contains(u"Сказка.txt: part 3"_qs));
        QVERIFY(!r.errors.contains(u"part 4"_qs));
        // No working files are left behind.
        QCOMPARE(QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 5);
    }

    // The voices of every engine are listed, each naming its engine; a
    // natural voice, where the build has one, is the first Russian voice and
    // records at its own rate.
    void naturalVoiceFirstAndRecorded()
    {
        const Run listed = run({u"-v"_qs, u"Russian"_qs, u"--list-voices"_qs});
        QCOMPARE(listed.status, 0);
        // run() does not keep standard output, so the list is fetched by a process started here.
        // The call above only shows that a voice option beside --list-voices does no harm to the
        // status.
        QProcess list;
        list.setProcessEnvironment(environment());
        list.start(program, {u"--list-voices"_qs});
        QVERIFY(list.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 10);
        // The fields of a line are separated by tabs. Searching with the tab in front finds the
        // engine's field and not a voice whose name merely contains the word.
        QVERIFY2(lines.filter(u"\teSpeak NG"_qs).size() > 10, qPrintable(lines.join(u'\n')));
        // No RHVoice voice is a failure where the build was expected to have one, and a reason to
        // skip only where it was not.
        if (lines.filter(u"\tRHVoice"_qs).isEmpty()) {
            QVERIFY2(!engines::rhvoiceExpected(), "RHVoice's sources are here, yet the build has no RHVoice");
            QSKIP("built without RHVoice");
        }
        QVERIFY2(lines.first().startsWith(u"Aleksandr\tAleksandr\tru\tRHVoice"_qs), qPrintable(lines.first()));
        const QString books = folder(u"natural"_qs);
        const QString book = writeBook(books, u"ryaba.txt"_qs, u"Жили-были дед да баба. Была у них курочка Ряба."_qs);
        const Run r = run({u"-v"_qs, u"Aleksandr"_qs, book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        // The rate is read from the first MP3 frame. 24000 differs from the 22050 that tst_speech
        // expects of its espeak voice, so a recorder that encoded everything at one fixed rate
        // would be caught here.
        const mp3check::FrameHeader h = mp3check::firstFrame(QDir(books).filePath(u"0001ryaba.mp3"_qs));
        QVERIFY(h.valid);
        QCOMPARE(h.sampleRate, 24000);
        // Decoded samples divided by the rate give seconds. Two short sentences fall well inside 2
        // to 8, while lost or repeated speech would not.
        const double seconds = mp3check::decodedSamples(QDir(books).filePath(u"0001ryaba.mp3"_qs)) / 24000.0;
        QVERIFY2(seconds > 2.0 && seconds < 8.0, qPrintable(QString::number(seconds)));
    }

    // A book without a title of its own is named by its recording; --title
    // and --author name any book.
    void titleAndAuthor_data()
    {
        QTest::addColumn<bool>("document");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("album");
        QTest::addColumn<QString>("author");
        // With no options the album is the file name without its ending, and there is no author.
        QTest::newRow("text file") << false << QStringList{} << u"ryaba"_qs << QString();
        // The line break inside the given title has to come out as a space, so that the title
        // stays on one line in tags and playlist.
        QTest::newRow("text file, both given") << false
                                               << QStringList{u"--title"_qs, u"Курочка\nРяба"_qs, u"--author"_qs, u"Народ"_qs}
                                               << u"Курочка Ряба"_qs << u"Народ"_qs;
        // Only the title is given, so the author must still come from the document: an option
        // replaces its own detail and leaves the other alone.
        QTest::newRow("document, title given") << true << QStringList{u"--title"_qs, u"Ряба"_qs} << u"Ряба"_qs
                                               << u"Народная сказка"_qs;
    }
    void titleAndAuthor()
    {
        QFETCH(bool, document);
        QFETCH(QStringList, options);
        QFETCH(QString, album);
        QFETCH(QString, author);
        const QString books = folder(u"titles"_qs);
        const QString book = QDir(books).filePath(document ? u"ryaba.epub"_qs : u"ryaba.txt"_qs);
        if (document)
            QVERIFY(documents::writeZip(book, documents::epubWithDetails("<p>" + testfiles::sentences(1).toUtf8() + "</p>", {})));
        else
            QVERIFY(testfiles::write(book, testfiles::sentences(1).toUtf8()));
        const Run r = run(options + QStringList{book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        const id3check::Tags tags = id3check::read(QDir(books).filePath(u"0001ryaba.mp3"_qs));
        QCOMPARE(tags.text.value(u"TALB"_qs), album);
        // One sentence makes a single part, and a single part bears the book's title without a
        // part number.
        QCOMPARE(tags.text.value(u"TIT2"_qs), album);
        // A missing frame reads as a default string, which equals the QString() of the first row,
        // so a book without an author needs no such frame.
        QCOMPARE(tags.text.value(u"TPE1"_qs), author);
    }

    // An EPUB of three chapters: a part per chapter, titled by it in tags
    // and playlist (a long chapter cut further at the minutes asked), or one
    // file with a chapter mark each.
    void epubByChapters_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("titles"); // of the parts, in order
        QTest::addColumn<int>("chapterMarks");    // in the first part
        QTest::newRow("a part per chapter") << QStringList{u"--chapters"_qs}
                                            << QStringList{u"Глава первая"_qs, u"Глава вторая"_qs, u"Глава третья"_qs}
                                            << 0;
        // Only the second chapter, about 75 seconds long, exceeds the minute. It is cut in two and
        // its parts are numbered, while the short chapters beside it keep a part each and a plain
        // title.
        QTest::newRow("per chapter, a minute at most")
            << QStringList{u"--chapters"_qs, u"-m"_qs, u"1"_qs}
            << QStringList{u"Глава первая"_qs, u"Глава вторая — часть 1"_qs, u"Глава вторая — часть 2"_qs,
                           u"Глава третья"_qs}
            << 0;
        // Without --chapters the three chapters stay in one part named after the book, and the
        // marks are the only trace of where each begins.
        QTest::newRow("one file with marks") << QStringList{} << QStringList{u"Сказки"_qs} << 3;
    }
    void epubByChapters()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, titles);
        QFETCH(int, chapterMarks);
        const QString books = folder(u"chapters"_qs);
        const QString book = QDir(books).filePath(u"Сказки.epub"_qs);
        const QByteArray second = testfiles::sentences(32).toUtf8(); // over a minute of speech
        // The itemref list sets the reading order, and with it the order of the parts and marks
        // checked below.
        QVERIFY(documents::writeZip(book, documents::epub({{"c1", "<h1>Глава первая</h1><p>" + testfiles::sentences(2).toUtf8() + "</p>"},
                                                           {"c2", "<h1>Глава вторая</h1><p>" + second + "</p>"},
                                                           {"c3", "<h1>Глава третья</h1><p>Конец.</p>"}},
                                                          "<itemref idref=\"c1\"/><itemref idref=\"c2\"/><itemref idref=\"c3\"/>")));
        const Run r = run(options + QStringList{book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        const QStringList parts = mp3s(books);
        // Compared before the loop, because titles is indexed by the number of the part.
        QCOMPARE(parts.size(), titles.size());
        const QString playlist = QString::fromUtf8(testfiles::read(QDir(books).filePath(u"Сказки.m3u8"_qs)));
        for (int i = 0; i < parts.size(); ++i) {
            const id3check::Tags tags = id3check::read(QDir(books).filePath(parts[i]));
            QCOMPARE(tags.text.value(u"TIT2"_qs), titles[i]);
            QCOMPARE(tags.text.value(u"TALB"_qs), u"Сказки"_qs);
            // An entry is the end of its #EXTINF line, a comma and the title, with the file name
            // on the next line. Searching for both lines together proves that each title stands
            // over its own file and not just somewhere in the playlist.
            QVERIFY2(playlist.contains(u',' + titles[i] + u'\n' + parts[i] + u'\n'), qPrintable(playlist));
            // Marks are expected in the first part only, and in the rows with a part per chapter
            // there are none at all.
            QCOMPARE(tags.chapters.size(), i == 0 ? chapterMarks : 0);
        }
        if (chapterMarks == 0)
            return;
        // The marks follow each other on the spoken audio, from its start to its end.
        const id3check::Tags tags = id3check::read(QDir(books).filePath(parts[0]));
        QVERIFY(tags.chapterTableTopLevel);
        // A chapter is read back as its name, a space, and its start and end in milliseconds. The
        // first group is greedy, so "Глава 1 0-5200" splits into "Глава 1", 0 and 5200, and a
        // number in the name is not taken for a time.
        const QRegularExpression mark(u"^(.*) (\\d+)-(\\d+)$"_qs);
        QStringList names;
        qint64 previousEnd = 0;
        for (const QString &chapter : tags.chapters) {
            const QRegularExpressionMatch m = mark.match(chapter);
            QVERIFY2(m.hasMatch(), qPrintable(chapter));
            names << m.captured(1);
            // A mark must start exactly where the one before it ended, and the first at 0.
            // Together with the next check this rules out gaps, overlaps and empty chapters.
            QCOMPARE(m.captured(2).toLongLong(), previousEnd);
            QVERIFY(m.captured(3).toLongLong() > previousEnd);
            previousEnd = m.captured(3).toLongLong();
        }
        QCOMPARE(names, (QStringList{u"Глава первая"_qs, u"Глава вторая"_qs, u"Глава третья"_qs}));
        // The marks count milliseconds and the tag's length is in seconds, so the two may differ
        // by up to a second of rounding.
        QVERIFY(qAbs(previousEnd - tags.seconds * 1000) <= 1000);
        // A player's reading of them.
        const QString ffprobe = QStandardPaths::findExecutable(u"ffprobe"_qs);
        // The checks above have already passed by now; skipping leaves out only the second
        // opinion.
        if (ffprobe.isEmpty())
            QSKIP("ffprobe is not installed");
        QProcess probe;
        probe.start(ffprobe, {u"-v"_qs, u"error"_qs, u"-show_chapters"_qs, u"-of"_qs, u"csv=p=0"_qs,
                              QDir(books).filePath(parts[0])});
        QVERIFY(probe.waitForFinished(60000));
        const QString listed = QString::fromUtf8(probe.readAllStandardOutput());
        // With csv=p=0 ffprobe prints one bare line per chapter, so counting line breaks counts
        // chapters.
        QCOMPARE(listed.count(u'\n'), 3);
        QVERIFY2(listed.contains(u"Глава вторая"_qs), qPrintable(listed));
    }

    // A chapter that ends without a full stop (a date line) keeps its last
    // lines: the next chapter, and its part, begin at its heading.
    void chapterEndsWithoutFullStop()
    {
        const QString books = folder(u"open-end"_qs);
        const QString book = QDir(books).filePath(u"Стихи.epub"_qs);
        // Neither paragraph of the first chapter ends in a full stop, so sentence ends alone would
        // run its last words together with the next heading.
        QVERIFY(documents::writeZip(
            book, documents::epub({{"c1", "<h1>Глава первая</h1><p>Конец первой главы</p><p>Тысяча девятьсот двенадцатый год, "
                                          "Москва, осень, дождь и ветер</p>"},
                                   {"c2", "<h1>Глава вторая</h1><p>Да.</p>"}},
                                  "<itemref idref=\"c1\"/><itemref idref=\"c2\"/>")));
        const Run r = run({u"--chapters"_qs, book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        const QStringList parts = mp3s(books);
        QCOMPARE(parts.size(), 2);
        QCOMPARE(id3check::read(QDir(books).filePath(parts[0])).text.value(u"TIT2"_qs), u"Глава первая"_qs);
        QCOMPARE(id3check::read(QDir(books).filePath(parts[1])).text.value(u"TIT2"_qs), u"Глава вторая"_qs);
        // «Глава вторая. Да.» and the heading's pause, nothing of the first chapter.
        QVERIFY(id3check::read(QDir(books).filePath(parts[0])).seconds >= 4);
        // Words that slipped over the boundary would show on both sides: the first part would drop
        // below four seconds and this one rise above three.
        QVERIFY(id3check::read(QDir(books).filePath(parts[1])).seconds <= 3);
    }

    // A text file's chapters are its heading lines, and they stay where they
    // are when the rules shorten or lengthen the text before them.
    void textByChapters_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("no rules") << QString();
        // What stands before the semicolon is looked for and what follows replaces it, here with
        // nothing. The phrase is 13 characters long with its space and occurs 60 times, so
        // removing it can move the later headings by up to 780 characters.
        QTest::newRow("a rule that shortens") << u"лишнее слово ;"_qs;
        // One word becomes eight, so each match ahead of a heading pushes it 35 characters further
        // on.
        QTest::newRow("a rule that lengthens") << u"Ряба;Ряба Ряба Ряба Ряба Ряба Ряба Ряба Ряба"_qs;
    }
    void textByChapters()
    {
        QFETCH(QString, rule);
        const QString books = folder(u"text-chapters"_qs);
        // The first chapter holds nearly all of the text, so a heading position taken before the
        // rules and used after them would miss by far. The other two chapters are too short to
        // hide such a shift.
        const QString book = writeBook(books, u"Ряба.txt"_qs,
                                       u"Глава 1\n\n"_qs + u"Лишнее слово "_qs.repeated(60) + testfiles::sentences(1)
                                           + u"\n\nГлава 2\n\nВторая глава.\n\nГлава 3\n\nТретья глава.\n"_qs);
        // The rule file is written only for the rows that have a rule. It lies beside the book but
        // is passed through --rules, so it is not recorded as a book itself.
        QStringList arguments{u"--chapters"_qs};
        if (!rule.isEmpty())
            arguments << u"--rules"_qs << writeBook(books, u"rules.txt"_qs, rule + u"\r\n"_qs);
        const Run r = run(arguments << book);
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        const QStringList parts = mp3s(books);
        // A heading lost through a rule would leave fewer than three parts. The titles below then
        // show that each part begins at its own heading.
        QCOMPARE(parts.size(), 3);
        const QStringList titles{u"Глава 1"_qs, u"Глава 2"_qs, u"Глава 3"_qs};
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(id3check::read(QDir(books).filePath(parts[i])).text.value(u"TIT2"_qs), titles[i]);
        // The last two chapters are one short sentence each, whatever came before.
        for (int i = 1; i < parts.size(); ++i)
            QVERIFY(id3check::read(QDir(books).filePath(parts[i])).seconds < 4);
    }

    // A cover no reader can make a picture of is left out, and said so in
    // the program's words, not in the image readers' English.
    void damagedCoverIsLeftOut()
    {
        const QString books = folder(u"damaged-cover"_qs);
        const QString book = QDir(books).filePath(u"ryaba.epub"_qs);
        const QByteArray cover = "\xFF\xD8\xFF\xDB" + QByteArray(300, '\x01'); // a JPEG's start, then nothing of one
        QVERIFY(documents::writeZip(book, documents::epubWithDetails("<p>" + testfiles::sentences(2).toUtf8() + "</p>", cover)));
        const Run r = run({book});
        // A cover that cannot be used is no reason to fail the book, so the status stays 0.
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        QVERIFY2(r.errors.contains(u"Обложка книги повреждена"_qs), qPrintable(r.errors));
        // Case is ignored because an image library may spell the format's name either way.
        QVERIFY2(!r.errors.contains(u"JPEG"_qs, Qt::CaseInsensitive), qPrintable(r.errors));
        const id3check::Tags tags = id3check::read(QDir(books).filePath(u"0001ryaba.mp3"_qs));
        // Only the picture is dropped; the title, which comes from the same document, must still
        // be there.
        QCOMPARE(tags.frontCovers, 0);
        QCOMPARE(tags.text.value(u"TALB"_qs), u"Курочка Ряба"_qs);
    }

    // A document is read as Extract reads it.
    void epubIntoTaggedParts()
    {
        const QString books = folder(u"epub"_qs);
        // Not created here: the recorder has to make the folder named by -o itself.
        const QString out = dir.filePath(u"epub-out"_qs);
        const QByteArray cover = documents::pngCover();
        const QString book = QDir(books).filePath(u"ryaba.epub"_qs);
        QVERIFY(documents::writeZip(book, documents::epubWithDetails("<p>" + testfiles::sentences(3).toUtf8() + "</p>", cover)));
        const Run r = run({u"-o"_qs, out, book});
        QVERIFY2(r.status == 0, qPrintable(r.errors));
        // The file is named after the book's file, while the title and author below come from
        // inside the document.
        QCOMPARE(mp3s(out), QStringList{u"0001ryaba.mp3"_qs});
        QVERIFY(QFileInfo::exists(QDir(out).filePath(u"ryaba.m3u8"_qs)));
        const id3check::Tags tags = id3check::read(QDir(out).filePath(u"0001ryaba.mp3"_qs));
        QCOMPARE(tags.text.value(u"TRCK"_qs), u"1/1"_qs);
        QVERIFY(tags.seconds >= 3);
        // The document's own details, not its file name.
        QCOMPARE(tags.text.value(u"TALB"_qs), u"Курочка Ряба"_qs);
        QCOMPARE(tags.text.value(u"TIT2"_qs), u"Курочка Ряба"_qs);
        QCOMPARE(tags.text.value(u"TPE1"_qs), u"Народная сказка"_qs);
        // The author goes into two frames, the performer and the album's performer, so that
        // players which sort by either find the book.
        QCOMPARE(tags.text.value(u"TPE2"_qs), u"Народная сказка"_qs);
        QCOMPARE(tags.text.value(u"TDRC"_qs), u"1873"_qs);
        QCOMPARE(tags.frontCovers, 1);
        // Compared byte for byte, so the picture must be copied from the document as it is and not
        // encoded again.
        QCOMPARE(tags.cover, cover);
        QCOMPARE(tags.coverMimeType, u"image/png"_qs);
        QVERIFY(testfiles::read(QDir(out).filePath(u"ryaba.m3u8"_qs)).contains("#EXTINF:"));
    }

    // Status 2 stands for a command line that cannot be carried out. The book a.txt does not
    // exist, so these rows also show that the arguments are judged before any book is opened; a
    // book that fails gives status 1 in the tests below.
    void exitStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no book") << QStringList{} << 2 << u"Не указано ни одной книги"_qs;
        QTest::newRow("unknown option") << QStringList{u"--loud"_qs, u"a.txt"_qs} << 2 << u"loud"_qs;
        // 100 is a valid number but not a bit rate on offer, so reading it as a number is not
        // enough.
        QTest::newRow("bit rate not offered") << QStringList{u"-b"_qs, u"100"_qs, u"a.txt"_qs} << 2 << u"100"_qs;
        QTest::newRow("part length no number") << QStringList{u"-m"_qs, u"x"_qs, u"a.txt"_qs} << 2 << u"«x»"_qs;
        // 11 is the first value past the upper end. The message has to name the range, of which
        // the lower end is looked for.
        QTest::newRow("rate out of range") << QStringList{u"-r"_qs, u"11"_qs, u"a.txt"_qs} << 2 << u"-10"_qs;
        QTest::newRow("unknown voice") << QStringList{u"-v"_qs, u"nosuchvoice"_qs, u"a.txt"_qs} << 2 << u"nosuchvoice"_qs;
        QTest::newRow("missing rule file") << QStringList{u"--rules"_qs, u"none.txt"_qs, u"a.txt"_qs} << 2
                                           << u"none.txt"_qs;
        // Each number is valid by itself; only comparing the two shows that the range is empty.
        QTest::newRow("last chapter before the first")
            << QStringList{u"--chapters-from"_qs, u"3"_qs, u"--chapters-to"_qs, u"2"_qs, u"a.txt"_qs} << 2
            << u"Последняя глава (2) раньше первой (3)."_qs;
        QTest::newRow("chapter no number") << QStringList{u"--chapters-from"_qs, u"x"_qs, u"a.txt"_qs} << 2 << u"«x»"_qs;
        // Chapters are counted from 1, and the message has to say so.
        QTest::newRow("chapter 0") << QStringList{u"--chapters-to"_qs, u"0"_qs, u"a.txt"_qs} << 2 << u"от 1"_qs;
        QTest::newRow("help") << QStringList{u"--help"_qs} << 0 << QString();
    }

    // Chapters a book does not have: the book is named with the reason,
    // nothing is recorded, the status is 1.
    void chaptersTheBookLacks()
    {
        const QString books = folder(u"no-chapters"_qs);
        const QString book = writeBook(books, u"Сказка.txt"_qs, testfiles::sentences(2));
        const Run r = run({u"--chapters-from"_qs, u"1"_qs, u"--chapters-to"_qs, u"2"_qs, book}, u"ru_RU.UTF-8"_qs);
        // The range 1 to 2 is in order, so the command line is accepted, and the lack of chapters
        // comes out only when the book is read. That makes it 1 and not 2.
        QCOMPARE(r.status, 1);
        QVERIFY2(r.errors.contains(u"В книге нет оглавления: главы с 1 по 2 записать нельзя."_qs), qPrintable(r.errors));
        // The book alone may remain: no part, no playlist and no hidden working file.
        QCOMPARE(QDir(books).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{u"Сказка.txt"_qs});
    }
    void exitStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Most of the expected messages are Russian, so the program is run in that language.
        const Run r = run(arguments, u"ru_RU.UTF-8"_qs);
        QCOMPARE(r.status, status);
        QVERIFY2(r.errors.contains(message), qPrintable(r.errors));
        // Looks only at the top of the shared directory, where a relative a.txt would have been
        // recorded. Parts made by other tests lie in subfolders and are not seen.
        QVERIFY(mp3s(dir.path()).isEmpty());
    }

    // One unreadable book among good ones: it is named, the others are
    // recorded, the status is 1; in worker processes (-j 2) and in one.
    void unreadableBookAmongGoodOnes_data()
    {
        QTest::addColumn<QString>("jobs");
        QTest::newRow("one at a time") << u"1"_qs;
        QTest::newRow("two at once") << u"2"_qs;
    }
    void unreadableBookAmongGoodOnes()
    {
        QFETCH(QString, jobs);
        const QString books = folder(u"mixed"_qs);
        const QString one = writeBook(books, u"one.txt"_qs, testfiles::sentences(2));
        // The name has no ending, and the file must still be read as text.
        const QString two = writeBook(books, u"two"_qs, testfiles::sentences(3));
        const QString broken = QDir(books).filePath(u"broken.epub"_qs);
        // The first four bytes are those of a ZIP archive, so the file passes for an EPUB at a
        // glance and fails only when it is unpacked.
        QVERIFY(testfiles::write(broken, "PK\x03\x04 not really a zip"));
        // The broken book stands between the good ones, so stopping at the first failure would
        // lose the last one.
        const Run r = run({u"-j"_qs, jobs, one, broken, two});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.errors.contains(u"Not recorded: "_qs + broken), qPrintable(r.errors));
        QCOMPARE(mp3s(books), (QStringList{u"0001one.mp3"_qs, u"0001two.mp3"_qs}));
        // A book that was not recorded must not leave a playlist that leads nowhere.
        QVERIFY(!QFileInfo::exists(QDir(books).filePath(u"broken.m3u8"_qs)));
    }

    // A text recorded again into the same folder: its files take a free
    // name, its title stays the book's.
    void recordedAgainKeepsItsTitle()
    {
        const QString books = folder(u"again"_qs);
        const QString one = writeBook(books, u"one.txt"_qs, testfiles::sentences(1));
        // The second round meets the files of the first, which must be kept and not overwritten.
        for (int i = 0; i < 2; ++i) {
            const Run r = run({one});
            QVERIFY2(r.status == 0, qPrintable(r.errors));
        }
        // The name with (2) comes first because a space sorts before a full stop.
        QCOMPARE(mp3s(books), (QStringList{u"0001one (2).mp3"_qs, u"0001one.mp3"_qs}));
        const id3check::Tags tags = id3check::read(QDir(books).filePath(u"0001one (2).mp3"_qs));
        QCOMPARE(tags.text.value(u"TALB"_qs), u"one"_qs);
        QCOMPARE(tags.text.value(u"TIT2"_qs), u"one"_qs);
        // The second playlist must lead to the second recording, while the title in it stays
        // without the number.
        QVERIFY(testfiles::read(QDir(books).filePath(u"one (2).m3u8"_qs)).contains(",one\n0001one (2).mp3"));
    }

    // A book read only in part is recorded as far as it goes, and the person
    // learns what was lost: status 1, alone and in worker processes.
    void bookReadInPart_data() { unreadableBookAmongGoodOnes_data(); }
    void bookReadInPart()
    {
        QFETCH(QString, jobs);
        const QString books = folder(u"inpart"_qs);
        const QString one = writeBook(books, u"one.txt"_qs, testfiles::sentences(2));
        const QString half = QDir(books).filePath(u"half.docx"_qs);
        // The prefix q is declared nowhere, so the XML reader stops with an error there. The two
        // sentences before it have been read by then and are what can still be recorded.
        QVERIFY(documents::writeZip(half, documents::docx("<w:p><w:r><w:t>" + testfiles::sentences(2).toUtf8()
                                                          + "</w:t></w:r></w:p><w:p><w:r><w:t>обрыв</w:t><q:x/></w:r></w:p>")));
        const Run r = run({u"-j"_qs, jobs, one, half});
        QCOMPARE(r.status, 1);
        // The message names the book, its full path and the reason, so that with several books in
        // one run the person knows which to look at.
        QVERIFY2(r.errors.contains(u"half.docx: Текст документа \""_qs + half + u"\" извлечён не полностью: разметка повреждена"_qs),
                 qPrintable(r.errors));
        QVERIFY2(r.errors.contains(u"Recorded in part: "_qs + half), qPrintable(r.errors));
        // The two outcomes exclude each other: a book recorded in part must not be reported as
        // lost as well.
        QVERIFY2(!r.errors.contains(u"Not recorded"_qs), qPrintable(r.errors));
        QCOMPARE(mp3s(books), (QStringList{u"0001half.mp3"_qs, u"0001one.mp3"_qs}));
        QVERIFY(testfiles::read(QDir(books).filePath(u"half.m3u8"_qs)).contains("0001half.mp3"));
    }

    // Without an encoder nothing is recorded, and the person learns why.
    void missingEncoder()
    {
        const QString books = folder(u"nolame"_qs);
        const QString book = writeBook(books, u"one.txt"_qs, testfiles::sentences(2));
        // Started without run(), which sets up the usual environment and so would let lame be
        // found.
        QProcess process;
        QProcessEnvironment env = environment(u"ru_RU.UTF-8"_qs);
        // This folder does not exist, so no program can be found through PATH, whatever is
        // installed on the machine.
        env.insert(u"PATH"_qs, dir.filePath(u"nowhere"_qs));
        process.setProcessEnvironment(env);
        process.start(program, {book});
        QVERIFY(process.waitForFinished(60000));
        // Nothing is wrong with the command line, so the status is 1, as for a book that could not
        // be recorded.
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(u"lame не найден"_qs));
        QCOMPARE(QDir(books).entryList(QDir::Files), QStringList{u"one.txt"_qs});
    }

    // A disk that fills up: the book is reported, and nothing is left under
    // a final name, nor any working file.
    void fullDisk()
    {
        const QString small = folder(u"small-disk"_qs);
        QProcess mount;
        // Mounting usually needs more rights than an ordinary user has. Any failure, including a
        // missing mount command, skips the test.
        mount.start(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=200k"_qs, u"tmpfs"_qs, small});
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit || mount.exitCode() != 0)
            QSKIP("a small file system cannot be mounted here");
        // Set up only once the mount has succeeded. It runs on every way out, including a check
        // that fails below; a file system left mounted would keep the temporary directory from
        // being removed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_qs, {small}); });
        // The book lies on another disk, so only the output runs out of room. Sixty sentences are
        // about 145 seconds; even at 32 kbit/s that is some 580 KB, far more than the 200 KB there
        // are.
        const QString book = writeBook(folder(u"full-books"_qs), u"long.txt"_qs, testfiles::sentences(60));
        const Run r = run({u"-o"_qs, small, book});
        QVERIFY2(r.status == 1, qPrintable(QString::number(r.status) + u' ' + r.errors));
        QVERIFY2(r.errors.contains(u"Not recorded: "_qs + book), qPrintable(r.errors));
        // Hidden entries are listed too, since a working file left behind might be one of them.
        QCOMPARE(QDir(small).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // The rules rewrite the text before it is spoken: tripling every
    // sentence makes 45 seconds of speech 90, two parts of a minute.
    void rulesAreApplied()
    {
        const QString books = folder(u"rules"_qs);
        const QString book = writeBook(books, u"Ряба.txt"_qs, testfiles::sentences(20));
        // Each match grows from one sentence into three. The replacement contains the searched
        // word itself, so a rule applied again to its own result would never come to an end.
        const QString rules = writeBook(books, u"rules.txt"_qs, u"курица;курица. Снова курица. И опять курица\r\n"_qs);
        const QString plainOut = dir.filePath(u"rules-plain"_qs), ruledOut = dir.filePath(u"rules-ruled"_qs);
        // Both runs have the same one-minute limit and differ only in the rules, so the extra part
        // can come from nothing else.
        QCOMPARE(run({u"-m"_qs, u"1"_qs, u"-o"_qs, plainOut, book}).status, 0);
        QCOMPARE(run({u"-m"_qs, u"1"_qs, u"--rules"_qs, rules, u"-o"_qs, ruledOut, book}).status, 0);
        QCOMPARE(mp3s(plainOut).size(), 1);
        QCOMPARE(mp3s(ruledOut).size(), 2);
        // The rules work on the text after it is read; the book's file must stay as it was.
        QCOMPARE(testfiles::read(book), testfiles::sentences(20).toUtf8());
    }

    // --as-printed gives the voice the text as printed, as the window's box
    // «Читать как читатель» unticked does: «и т. п.» is then «и тэ пэ», much
    // shorter than «и тому подобное».
    void asPrinted()
    {
        const QString books = folder(u"as-printed"_qs);
        // Two abbreviations a line over eight lines make 16 places where the two readings differ,
        // enough for the difference to stand out in whole seconds.
        const QString book = writeBook(books, u"Список.txt"_qs,
                                       u"Яблоки, груши и т. п. Сливы, вишни и т. п.\n"_qs.repeated(8));
        const QString said = dir.filePath(u"as-said"_qs), printed = dir.filePath(u"as-printed-out"_qs);
        QCOMPARE(run({u"-o"_qs, said, book}).status, 0);
        QCOMPARE(run({u"--as-printed"_qs, u"-o"_qs, printed, book}).status, 0);
        const int full = id3check::read(QDir(said).filePath(u"0001Список.mp3"_qs)).seconds;
        const int asPrinted = id3check::read(QDir(printed).filePath(u"0001Список.mp3"_qs)).seconds;
        // If the printed reading takes 20 seconds, the full one must take more than 23. The floor
        // of 5 seconds keeps two nearly empty recordings from passing on their ratio alone.
        QVERIFY2(asPrinted > 5 && full > asPrinted * 1.15,
                 qPrintable(QStringLiteral("%1 s, %2 s").arg(full).arg(asPrinted)));
    }

    // GNU parallel spreads books over workers as it would over hosts.
    void gnuParallelOverThreeBooks()
    {
        const QString parallel = QStandardPaths::findExecutable(u"parallel"_qs);
        if (parallel.isEmpty())
            QSKIP("GNU parallel is not installed");
        const QString books = folder(u"parallel"_qs);
        const QString out = dir.filePath(u"parallel-out"_qs);
        // "2/:" gives two job slots on this machine, --will-cite silences the citation notice, {}
        // stands for one book and ::: begins the list of them. Each recorder is held to -j 1,
        // because parallel already supplies the workers. The voice is named here since these
        // arguments do not pass through run().
        QStringList arguments{u"--will-cite"_qs, u"-S"_qs, u"2/:"_qs, program, u"-v"_qs, u"Russian"_qs, u"-j"_qs, u"1"_qs,
                              u"-m"_qs, u"1"_qs, u"-o"_qs, out, u"{}"_qs, u":::"_qs};
        // About 22, 75 and 105 seconds of speech.
        const int sentenceCounts[] = {10, 32, 44};
        for (int i = 1; i <= 3; ++i)
            arguments << writeBook(books, QStringLiteral("book%1.txt").arg(i), testfiles::sentences(sentenceCounts[i - 1]));
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(parallel, arguments);
        QVERIFY(process.waitForFinished(300000));
        // parallel exits with the number of jobs that failed, so 0 means that all three books were
        // recorded.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        // Against the limit of a minute, 22 seconds make one part, and 75 and 105 seconds make two
        // each: five files. Separate processes write them into one folder, so none may take or
        // remove another's files.
        QCOMPARE(mp3s(out), (QStringList{u"0001book1.mp3"_qs, u"0001book2.mp3"_qs, u"0001book3.mp3"_qs,
                                         u"0002book2.mp3"_qs, u"0002book3.mp3"_qs}));
        for (int i = 1; i <= 3; ++i) {
            const QString first = QDir(out).filePath(QStringLiteral("0001book%1.mp3").arg(i));
            // Each book keeps its own title and playlist, though its neighbours were recorded at
            // the same time into the same place.
            QCOMPARE(id3check::read(first).text.value(u"TALB"_qs), QStringLiteral("book%1").arg(i));
            QVERIFY(QFileInfo::exists(QDir(out).filePath(QStringLiteral("book%1.m3u8").arg(i))));
        }
    }
};

// Gives the test a QCoreApplication and no GUI, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestVilmeruRecord)
#include "tst_vilmeru_record.moc"
