// Recorded parts tagged and listed as players read them: real espeak-ng,
// real lame, tags read back through TagLib.
#include "support/Documents.h"
#include "recorder/AudiobookTags.h"
#include "recorder/BookRecording.h"
#include "recorder/LameEncoder.h"
#include "recorder/PartNaming.h"
#include "support/RealVoice.h"
#include "support/Id3Check.h"
#include "support/TestFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace recorder;

// Every test works in the one temporary directory and most follow the same path: record() makes
// real MP3 parts from spoken sentences, finishAudiobook() tags them and writes the playlist, and
// the results are read back from disk. initTestCase() has to run first, because it finds the
// encoder that the other methods start.
class TestAudiobookTags : public QObject
{
    Q_OBJECT

    QTemporaryDir out;
    // Path of the lame program, empty until initTestCase() has run. record() hands it to
    // LameEncoder, and aVeryShortPartHasALength() starts it directly.
    QString lame;

    // The parts of the text recorded at the given part length.
    QStringList record(const QString &target, int sentenceCount, int partMinutes)
    {
        // The encoder is declared before the recording that is built on it, so it is destroyed
        // after it.
        LameEncoder encoder(lame);
        BookRecording recording(encoder);
        RealVoice voice(testfiles::sentences(sentenceCount));
        // The part length goes through parsePartMinutes() as text and becomes a budget of
        // sentences. The tests rely on the result: 0 minutes gives a single part, while at 1
        // minute 20 sentences give three parts and 12 give two.
        const RecordingReport report = recording.run(
            target, u"64"_qs, sentenceBudget(parsePartMinutes(QString::number(partMinutes))),
            [&](WavFileStream &stream, qint32 budget) { return voice.capture(stream, budget); });
        // Problems are only logged here. The list of files is returned all the same, so a failed
        // recording shows up in the callers' checks on the number of parts.
        if (!report.problems.isEmpty())
            qWarning() << report.message();
        return report.files;
    }

private slots:
    void initTestCase()
    {
        // Qt Test calls this before the other tests, and a skip here skips them all. The
        // application directory is passed to findLame(), which needs the application object that
        // the main macro creates.
        lame = findLame(QCoreApplication::applicationDirPath());
        if (lame.isEmpty())
            QSKIP("lame is not installed");
        QVERIFY(out.isValid());
    }

    // A large cover is made small once for every part: JPEG, at most 600 px
    // on its longest side, at most 200 KB; a small one stays as it was.
    void coverIsFitted_data()
    {
        // The third column has three meanings, told apart by QSize itself: QSize() is -1 x -1 and
        // invalid, whereas 0 x 0 counts as valid. In the exact case 2400 x 1600 is divided by 4,
        // which brings the longest side to 600 and the other to 400.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("noise"); // compresses badly
        QTest::addColumn<QSize>("tagged"); // invalid: the cover's own bytes; 0 x 0: any size that fits
        QTest::newRow("small PNG kept") << QSize(40, 30) << false << QSize();
        QTest::newRow("large PNG") << QSize(2400, 1600) << false << QSize(600, 400);
        QTest::newRow("large noise") << QSize(1200, 1800) << true << QSize(0, 0);
        // This one is already within 600 px, so the limit on bytes alone forces the change: 500 x
        // 600 random pixels hold about 900,000 bytes of colour that PNG can hardly shrink, against
        // a limit of 204,800.
        QTest::newRow("tall, small but heavy") << QSize(500, 600) << true << QSize(0, 0);
    }
    void coverIsFitted()
    {
        QFETCH(QSize, size);
        QFETCH(bool, noise);
        QFETCH(QSize, tagged);
        QImage image(size, QImage::Format_ARGB32);
        // Half transparent on purpose: JPEG has no alpha channel, so the large plain cover also
        // passes through the loss of transparency.
        image.fill(QColor(200, 30, 30, 128));
        // Random colours replace the fill with opaque pixels. The generator is not seeded in this
        // test, and the checks depend on the limits rather than on particular colours.
        if (noise)
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, qRgb(std::rand() & 255, std::rand() & 255, std::rand() & 255));
        QByteArray cover;
        QBuffer buffer(&cover);
        // The PNG is encoded straight into the cover array, so its exact bytes are at hand for the
        // comparison with what the tag gives back.
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(image.save(&buffer, "PNG"));
        const QString target = out.filePath(u"Обложка.mp3"_qs);
        const QStringList parts = record(target, 2, 0);
        QCOMPARE(parts.size(), 1);
        DocumentInfo info;
        info.title = u"Книга"_qs;
        info.cover = cover;
        QVERIFY(finishAudiobook(target, parts, info).problems.isEmpty());
        const id3check::Tags tags = id3check::read(parts.first());
        QCOMPARE(tags.frontCovers, 1);
        // An invalid size marks the cover that needed no fitting. It has to come back byte for
        // byte, since a picture encoded again could look the same and still differ.
        if (!tagged.isValid()) {
            QCOMPARE(tags.cover, cover);
            return;
        }
        QCOMPARE(tags.coverMimeType, u"image/jpeg"_qs);
        QVERIFY2(tags.cover.size() <= 200 * 1024, qPrintable(QString::number(tags.cover.size())));
        // The format is named when loading, so data in another format under a JPEG MIME type fails
        // here.
        QImage read;
        QVERIFY(read.loadFromData(tags.cover, "JPEG"));
        QVERIFY(qMax(read.width(), read.height()) <= 600);
        // With 0 x 0 the final size depends on how far the picture had to shrink to meet the byte
        // limit, so only the limits checked above apply.
        if (tagged.width() > 0)
            QCOMPARE(read.size(), tagged);
        // The rows share one target name, so a row that gets this far removes its part and its
        // playlist before the next one records.
        QFile::remove(parts.first());
        QFile::remove(playlistFileName(target));
    }

    void partsCarryTheBookAndAPlaylistListsThem_data()
    {
        QTest::addColumn<int>("sentenceCount");
        QTest::addColumn<int>("partMinutes");
        QTest::addColumn<bool>("withDetails");
        // At eight sentences to a part, 20 sentences split into 8, 8 and 4. The other row leaves
        // the document details empty, so its title has to come from the name of the target file.
        QTest::newRow("three parts, document details") << 20 << 1 << true;
        QTest::newRow("one part, a text file's name") << 3 << 0 << false;
    }
    void partsCarryTheBookAndAPlaylistListsThem()
    {
        QFETCH(int, sentenceCount);
        QFETCH(int, partMinutes);
        QFETCH(bool, withDetails);
        // A directory for each row, named after it. The playlist names checked below, without a
        // number and then with (2), hold only where no earlier playlist is in the way.
        QDir dir(out.filePath(QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY(dir.mkpath(u"."_qs));
        const QString target = dir.filePath(u"Курочка Ряба.mp3"_qs);
        const QStringList parts = record(target, sentenceCount, partMinutes);
        QVERIFY(!parts.isEmpty());
        DocumentInfo info;
        // Filled by position: the title, the name expected in both TPE1 and TPE2, the year
        // expected in TDRC, then the cover and its MIME type.
        if (withDetails)
            info = {u"Курочка Ряба"_qs, u"Народная сказка"_qs, u"1873"_qs, documents::pngCover(), u"image/png"_qs};
        // Read before tagging. With the ID3v2 tag cut off, the finished file must equal these
        // bytes, which shows that tagging leaves the audio as it was.
        const QByteArray lastAudio = testfiles::read(parts.last());
        const AudiobookResult result = finishAudiobook(target, parts, info);
        QCOMPARE(result.problems, QStringList());
        QCOMPARE(result.playlist, dir.filePath(u"Курочка Ряба.m3u8"_qs));
        QCOMPARE(id3check::withoutId3v2(testfiles::read(parts.last())), lastAudio);

        const int total = int(parts.size());
        QCOMPARE(total, withDetails ? 3 : 1);
        // The expected playlist grows in the order of the parts while their tags are checked, and
        // is compared as a whole after the loop, so order, titles and lengths are all covered.
        QByteArray expectedPlaylist = "#EXTM3U\n";
        for (int i = 0; i < total; ++i) {
            const id3check::Tags tags = id3check::read(parts[i]);
            QVERIFY2(tags.valid, qPrintable(parts[i]));
            // The files carry ID3v2.3, yet the year is looked up below under the 2.4 name TDRC,
            // because TagLib converts the older year frame when it reads a tag.
            QCOMPARE(tags.version, 3);
            // The part number is added to the title only when there is more than one part: a
            // single part bears the bare book title, the second of three ends in "часть 2".
            const QString title = total == 1 ? u"Курочка Ряба"_qs
                                             : QStringLiteral("Курочка Ряба — часть %1").arg(i + 1);
            QCOMPARE(tags.text.value(u"TIT2"_qs), title);
            QCOMPARE(tags.text.value(u"TALB"_qs), u"Курочка Ряба"_qs);
            QCOMPARE(tags.text.value(u"TRCK"_qs), QStringLiteral("%1/%2").arg(i + 1).arg(total));
            QCOMPARE(tags.text.value(u"TCON"_qs), u"Audiobook"_qs);
            QCOMPARE(tags.text.value(u"TPE1"_qs), withDetails ? u"Народная сказка"_qs : QString());
            QCOMPARE(tags.text.value(u"TPE2"_qs), withDetails ? u"Народная сказка"_qs : QString());
            QCOMPARE(tags.text.value(u"TDRC"_qs), withDetails ? u"1873"_qs : QString());
            QCOMPARE(tags.frontCovers, withDetails ? 1 : 0);
            // Without details both sides are empty. With them the small PNG has to arrive
            // unchanged, as it needs no fitting.
            QCOMPARE(tags.cover, info.cover);
            if (withDetails)
                QCOMPARE(tags.coverMimeType, u"image/png"_qs);
            // Eight sentences of about two seconds each at the least.
            QVERIFY(tags.seconds >= (i + 1 < total ? 8 : 1));
            // An entry holds the bare file name, not a path, so the list still works when the
            // whole folder is moved.
            expectedPlaylist += "#EXTINF:" + QByteArray::number(tags.seconds) + ',' + title.toUtf8() + '\n'
                                + QFileInfo(parts[i]).fileName().toUtf8() + '\n';
        }
        QCOMPARE(testfiles::read(result.playlist), expectedPlaylist);

        // Finishing again (a second recording's parts) rewrites the tags
        // instead of adding to them, and leaves the first playlist alone.
        const AudiobookResult again = finishAudiobook(target, parts, info);
        // No claimed playlist is passed in, so the second run finds the first name taken and moves
        // on to (2).
        QCOMPARE(again.playlist, dir.filePath(u"Курочка Ряба (2).m3u8"_qs));
        QCOMPARE(testfiles::read(result.playlist), expectedPlaylist);
        const id3check::Tags retagged = id3check::read(parts.first());
        // One cover after two runs shows that the old picture was replaced. Had the tags been
        // added to, there would be two.
        QCOMPARE(retagged.frontCovers, withDetails ? 1 : 0);
        QCOMPARE(retagged.text.value(u"TRCK"_qs), QStringLiteral("1/%1").arg(total));
        QCOMPARE(id3check::withoutId3v2(testfiles::read(parts.last())), lastAudio);
    }

    // A part's chapters as every reader lists them: TagLib, and FFmpeg's
    // ffprobe (the reader of mpv and of the players built on FFmpeg), which
    // in ID3v2.4 lost a chapter whose title is 128 bytes or more. A table of
    // contents lists at most 255 entries: more are reached through tables
    // under it. Bidirectional controls, which turn a title backwards in a
    // player, are left out of the tags and the playlist.
    void chaptersEveryReaderLists_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");    // the second chapter's
        QTest::addColumn<QString>("expected"); // as read back
        QTest::addColumn<QString>("book");     // the book's title
        // Cyrillic letters take two bytes in UTF-8, so 75 of them make 150. The poem's title below
        // is 60 letters, eight spaces and a comma, or 129 bytes, just past the 128 at which
        // chapters were lost.
        const QString bytes150 = QString(75, QChar(u'ж'));
        const QString mayakovsky = u"Необычайное приключение, бывшее с Владимиром Маяковским летом на даче"_qs;
        QTest::newRow("a title of 150 bytes") << 3 << bytes150 << bytes150 << u"Книга"_qs;
        QTest::newRow("nine chapters, one of a long title") << 9 << mayakovsky << mayakovsky << u"Стихи"_qs;
        QTest::newRow("300 chapters") << 300 << u"Глава 2"_qs << u"Глава 2"_qs << u"Книга"_qs;
        // The controls are in both the chapter title and the book title, so the row covers the
        // chapter list, the title and album frames and the playlist line.
        QTest::newRow("bidirectional controls")
            << 3 << u"‮яанзарбо‬ ‏глава⁧"_qs << u"яанзарбо глава"_qs
            << u"‫книга‎"_qs;
    }
    void chaptersEveryReaderLists()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QFETCH(QString, book);
        QDir dir(out.filePath(u"chapters "_qs + QString::fromUtf8(QTest::currentDataTag())));
        QVERIFY(dir.mkpath(u"."_qs));
        const QString target = dir.filePath(u"Главы.mp3"_qs);
        const QStringList parts = record(target, 2, 0);
        QCOMPARE(parts.size(), 1);
        PartContents contents;
        QStringList written;
        // Chapter i runs from 5i to 5i + 5, and the second one takes the title of the row. The
        // same loop builds the text expected back, such as "Глава 1 0-5". The marks may run far
        // past the two recorded sentences: 300 of them end at 1500.
        for (int i = 0; i < count; ++i) {
            const QString name = i == 1 ? title : QStringLiteral("Глава %1").arg(i + 1);
            contents.marks.append({name, i * 5, (i + 1) * 5});
            written << QStringLiteral("%1 %2-%3").arg(i == 1 ? expected : name).arg(i * 5).arg((i + 1) * 5);
        }
        DocumentInfo info;
        info.title = book;
        // The empty fourth argument means that no playlist was claimed beforehand. The last
        // argument lists the contents of the parts, here of the single one.
        const AudiobookResult result = finishAudiobook(target, parts, info, {}, {contents});
        QCOMPARE(result.problems, QStringList());
        const id3check::Tags tags = id3check::read(parts.first());
        QCOMPARE(tags.version, 3);
        QCOMPARE(tags.topLevelTables, 1);
        QCOMPARE(tags.chapters, written);
        // Up to 255 chapters fit into the top table itself. Beyond that the division rounds up:
        // 300 chapters give 554 / 255 = 2 tables under it.
        QCOMPARE(tags.nestedTables, count > 255 ? (count + 254) / 255 : 0);
        QString shownBook = book;
        // Takes the bidirectional controls out of the expected title with a list of its own, so
        // the check does not lean on the code it tests. Titles without such characters pass
        // through unchanged.
        shownBook.removeIf([](QChar c) { return QStringView(u"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069").contains(c); });
        QCOMPARE(tags.text.value(u"TALB"_qs), shownBook);
        QCOMPARE(tags.text.value(u"TIT2"_qs), shownBook);
        const QString playlist = QString::fromUtf8(testfiles::read(result.playlist));
        QVERIFY2(playlist.contains(u',' + shownBook + u'\n'), qPrintable(playlist));

        const QString ffprobe = QStandardPaths::findExecutable(u"ffprobe"_qs);
        // The checks through TagLib have already passed at this point, so without ffprobe just the
        // second reader is left out for this row.
        if (ffprobe.isEmpty())
            QSKIP("ffprobe is not installed");
        QProcess probe;
        // Asks for the chapter titles alone, without section names, so that the output is one
        // title to a line.
        probe.start(ffprobe, {u"-v"_qs, u"error"_qs, u"-show_entries"_qs, u"chapter_tags=title"_qs, u"-of"_qs,
                              u"csv=p=0"_qs, parts.first()});
        QVERIFY(probe.waitForFinished(60000));
        QStringList titles = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QStringList expectedTitles;
        // The range is cut off at the last space, since titles contain spaces and ranges do not:
        // "Глава 1 0-5" becomes "Глава 1".
        for (const QString &mark : std::as_const(written))
            expectedTitles << mark.left(mark.lastIndexOf(u' '));
        // csv quotes a field with a comma in it.
        for (QString &shown : titles)
            if (shown.startsWith(u'"') && shown.endsWith(u'"'))
                shown = shown.mid(1, shown.size() - 2);
        QCOMPARE(titles, expectedTitles);
    }

    // A part shorter than half a second is listed as lasting a second, not
    // 0, which players take for no length at all.
    void aVeryShortPartHasALength()
    {
        QDir dir(out.filePath(u"short"_qs));
        QVERIFY(dir.mkpath(u"."_qs));
        const QString part = dir.filePath(u"0001Миг.mp3"_qs);
        QProcess encode;
        // lame gets raw samples on its standard input: 22.05 kHz, signed 16-bit little-endian,
        // mono. This allows an exact length that speech could not give.
        encode.start(lame, {u"-r"_qs, u"-s"_qs, u"22.05"_qs, u"--bitwidth"_qs, u"16"_qs, u"--signed"_qs,
                            u"--little-endian"_qs, u"-m"_qs, u"m"_qs, u"--silent"_qs, u"-"_qs, part});
        QVERIFY(encode.waitForStarted());
        // 22050 / 5 is 4410 samples of two bytes each, so 8820 bytes of silence.
        encode.write(QByteArray(22050 / 5 * 2, '\0')); // a fifth of a second
        // Closing the channel is what tells lame that the input has ended. Without it the encoder
        // would go on waiting and the next check would time out.
        encode.closeWriteChannel();
        QVERIFY(encode.waitForFinished(60000));
        QCOMPARE(encode.exitCode(), 0);
        const AudiobookResult result = finishAudiobook(dir.filePath(u"Миг.mp3"_qs), {part}, {});
        QCOMPARE(result.problems, QStringList());
        // 0.2 seconds would round to 0, so the 1 is the raised value. The title comes from the
        // target name, without the number that the part's own file name carries.
        QCOMPARE(testfiles::read(result.playlist), QByteArray("#EXTM3U\n#EXTINF:1,Миг\n0001Миг.mp3\n"));
    }

    // A disk that fills up while the parts are tagged: the system's reason
    // is given, the part stays whole (untagged), and the playlist claimed
    // for the recording is kept.
    void aFullDiskWhileTagging()
    {
        // Recorded outside the small disk, so that the shortage of space arises while tagging and
        // not while recording.
        const QString source = out.filePath(u"full-source/Полный.mp3"_qs);
        QVERIFY(QDir().mkpath(QFileInfo(source).path()));
        const QStringList recorded = record(source, 4, 0);
        QCOMPARE(recorded.size(), 1);
        const QByteArray audio = testfiles::read(recorded.first());
        const QString small = out.filePath(u"full-disk"_qs);
        QVERIFY(QDir().mkpath(small));
        // Room for the part, not for a second copy of it.
        const qint64 kb = (audio.size() * 3 / 2 + 1023) / 1024 + 4;
        // Mounting usually needs root. The result is also nonzero when the mount program cannot be
        // started, so both cases end in a skip.
        if (QProcess::execute(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, QStringLiteral("size=%1k").arg(kb),
                                            u"tmpfs"_qs, small}) != 0)
            QSKIP("a small file system cannot be mounted here");
        // Set up only after the mount has worked. It also runs when a check below fails and
        // returns early, so the directory is free again before the temporary tree is deleted.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_qs, {small}); });
        const QString target = QDir(small).filePath(u"Полный.mp3"_qs);
        // The order is that of a recording: the playlist name is claimed first, then the part is
        // filed and listed, and tagging comes last with the claimed target and playlist.
        const PlaylistClaim claim = claimPlaylist(target);
        const QString part = QDir(small).filePath(u"0001Полный.mp3"_qs);
        QVERIFY(testfiles::write(part, audio));
        QVERIFY(appendToPlaylist(claim.playlist, part, u"Полный"_qs));
        const AudiobookResult result = finishAudiobook(claim.target, {part}, {}, claim.playlist);
        QCOMPARE(result.problems.size(), 1);
        // The expected text is built from the error number, so the check follows the wording of
        // the system it runs on.
        QVERIFY2(result.problems.first().contains(qt_error_string(ENOSPC)), qPrintable(result.problems.first()));
        QVERIFY2(result.problems.first().contains(u"0001Полный.mp3"_qs), qPrintable(result.problems.first()));
        QCOMPARE(testfiles::read(part), audio);
        QCOMPARE(result.playlist, claim.playlist);
        QVERIFY(testfiles::read(claim.playlist).contains("0001Полный.mp3"));
        // Exactly the part and its playlist. Hidden files are counted too, so a temporary copy
        // left by the failed rewrite would be noticed.
        QCOMPARE(QDir(small).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A part that is no MP3 (damaged after filing) is named; the others are
    // still tagged and every part is listed.
    void aPartThatCannotBeTaggedIsReported()
    {
        QDir dir(out.filePath(u"damaged"_qs));
        QVERIFY(dir.mkpath(u"."_qs));
        const QString target = dir.filePath(u"Tale.mp3"_qs);
        QStringList parts = record(target, 12, 1);
        // Twelve sentences split into 8 and 4, so there is one part to damage and one to leave
        // whole.
        QCOMPARE(parts.size(), 2);
        // A hundred letters x contain no MPEG frame, so the file keeps its name and its place in
        // the list but cannot be taken for an MP3.
        QVERIFY(testfiles::write(parts[1], QByteArray(100, 'x')));
        const AudiobookResult result = finishAudiobook(target, parts, completedInfo({}, u"/b/Tale.txt"_qs));
        QCOMPARE(result.problems.size(), 1);
        QVERIFY(result.problems.first().contains(u"0002Tale.mp3"_qs));
        QCOMPARE(id3check::read(parts[0]).text.value(u"TIT2"_qs), u"Tale — часть 1"_qs);
        QVERIFY(testfiles::read(result.playlist).contains("0002Tale.mp3"));
    }
};

// Creates a QCoreApplication, which is enough for processes and for QImage, so no display is
// needed. The moc file has to be included below because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestAudiobookTags)
#include "tst_audiobook_tags.moc"
