// Recordings that resume and recordings of some chapters, made as the
// window and the command line make them: a real voice, real lame, the files
// compared byte for byte with those of one uninterrupted recording. The
// voice is RHVoice, which gives a text the same samples whenever it is
// spoken; espeak-ng carries a little of its state from one text to the next.
#include "base/AppError.h"
#include "recorder/LameEncoder.h"
#include "recorder/RecordingSession.h"
#include "recorder/ResumeRecord.h"
#include "speech/SpVoice.h"
#include "support/Engines.h"
#include "support/Id3Check.h"
#include "support/MemoryVoiceDictionary.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace recorder;

namespace {

// A book of chapters: words before the first, then four chapters of a few
// sentences, each under its heading line.
struct Book
{
    QString text;
    DocumentInfo info;
};

Book chapteredBook()
{
    Book book;
    book.text = u"Вступление к сказке. Слова до первой главы.\n"_qs;
    const QStringList titles{u"Глава первая"_qs, u"Глава вторая"_qs, u"Глава третья"_qs, u"Глава четвёртая"_qs};
    for (int i = 0; i < titles.size(); ++i) {
        // CR LF positions: every line break before the heading counts two.
        book.info.contents.append({titles[i], 1, book.text.size() + book.text.count(u'\n')});
        book.text += titles[i] + u'\n' + QStringLiteral("В главе %1 жила курица. Она несла яйца.\n").arg(i + 1);
    }
    return book;
}

// Every file of the folder but the hidden ones, with its bytes.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files.insert(name, testfiles::read(QDir(folder).filePath(name)));
    return files;
}

} // namespace

class TestRecordingSession : public QObject
{
    Q_OBJECT

    QString m_lame;
    std::shared_ptr<SpeechEngine> m_engine;
    QTemporaryDir m_dir;
    bool m_onEveryCore = false; // the interrupted recording and its resume speak on every core

    // One recording of book into folder as "Tale.mp3"; stopAtPart > 0 asks
    // for Stop once that part has begun.
    SessionResult record(const QString &folder, const Book &book, SessionOptions options, int stopAtPart = 0,
                         bool cutOff = false, int rate = 0)
    {
        QDir().mkpath(folder);
        SpVoice voice(m_engine, nullptr, std::make_shared<MemoryVoiceDictionary>());
        voice.setVoice(engines::russianVoice(*m_engine));
        voice.setRate(rate);
        RecordingSession session(voice, book.text, book.info);
        session.setCutOffOnStop(cutOff);
        if (m_onEveryCore)
            session.setWorkerVoices([&] {
                auto made = std::make_unique<SpVoice>(m_engine, nullptr, std::make_shared<MemoryVoiceDictionary>());
                made->setVoice(voice.Voice());
                made->setRate(rate);
                return made;
            });
        int started = 0;
        session.setPartStarted([&](int part) { started = part; });
        session.setStopRequested([&] { return stopAtPart > 0 && started >= stopAtPart; });
        LameEncoder lame(m_lame);
        options.target = QDir(folder).filePath(u"Tale.mp3"_qs);
        return session.run(options, lame);
    }

    QString folder(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        m_lame = findLame(QCoreApplication::applicationDirPath());
        if (m_lame.isEmpty())
            QSKIP("lame is not installed");
        QString why;
        m_engine = engines::make(u"rhvoice"_qs, &why);
        if (!m_engine) {
            QVERIFY2(!engines::rhvoiceExpected(), qPrintable(why));
            QSKIP(qPrintable(why));
        }
        QVERIFY(m_dir.isValid());
    }

    // Stopped, then resumed: the parts and the playlist are those of one
    // uninterrupted recording, byte for byte; the part the stop cut short
    // is made again whole, and nothing is left to resume.
    void resumedIsTheSameAsUninterrupted_data()
    {
        QTest::addColumn<int>("stopAtPart");
        QTest::addColumn<bool>("cutOff");
        QTest::addColumn<bool>("perChapter");
        QTest::addColumn<int>("partMinutes");
        QTest::addColumn<bool>("onEveryCore");
        // About a minute and a half of speech: two parts of a minute.
        QTest::newRow("window's stop in part 2") << 2 << false << false << 1 << false;
        QTest::newRow("part per chapter, command line's stop in part 3") << 3 << true << true << 0 << false;
        QTest::newRow("part per chapter, window's stop in part 4") << 4 << false << true << 0 << false;
        QTest::newRow("part per chapter, stop in the first part") << 1 << true << true << 0 << false;
        // Spoken by several voices at once, resumed where the one voice
        // would stand, with the one voice's bytes.
        QTest::newRow("every core, window's stop in part 2") << 2 << false << false << 1 << true;
        QTest::newRow("every core, part per chapter, stop in part 3") << 3 << true << true << 0 << true;
    }
    void resumedIsTheSameAsUninterrupted()
    {
        QFETCH(int, stopAtPart);
        QFETCH(bool, cutOff);
        QFETCH(bool, perChapter);
        QFETCH(int, partMinutes);
        QFETCH(bool, onEveryCore);
        Book book = perChapter ? chapteredBook() : Book{testfiles::sentences(36), {}};
        SessionOptions options;
        options.partMinutes = partMinutes;
        options.partPerChapter = perChapter;
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString whole = folder(tag + u"-whole"_qs), resumed = folder(tag + u"-resumed"_qs);

        const SessionResult uninterrupted = record(whole, book, options);
        QVERIFY2(uninterrupted.recorded, qPrintable(uninterrupted.problems.join(u'\n')));
        QVERIFY(uninterrupted.files.size() >= 2);

        m_onEveryCore = onEveryCore;
        const auto alone = qScopeGuard([this] { m_onEveryCore = false; });
        const SessionResult stopped = record(resumed, book, options, stopAtPart, cutOff);
        QVERIFY(!stopped.finished);
        // The stop lands within the part begun, or, for a short one, the next.
        QVERIFY2(stopped.files.size() >= stopAtPart - 1 && stopped.files.size() <= stopAtPart + 1,
                 qPrintable(QString::number(stopped.files.size())));
        QVERIFY(QFileInfo::exists(resumeRecordPath(stopped.playlist)));
        options.resume = true;
        const SessionResult rest = record(resumed, book, options);
        QVERIFY2(rest.recorded, qPrintable(rest.problems.join(u'\n')));
        // The parts filed whole are kept; the one the stop cut short is made again.
        QVERIFY(rest.resumedAfter >= stopAtPart - 1 && rest.resumedAfter < uninterrupted.files.size());
        QVERIFY(rest.resumedAfter <= stopped.files.size());
        QCOMPARE(rest.playlist, stopped.playlist);

        const QMap<QString, QByteArray> expected = filesOf(whole), made = filesOf(resumed);
        QCOMPARE(made.keys(), expected.keys());
        for (const QString &name : expected.keys())
            QVERIFY2(made.value(name) == expected.value(name), qPrintable(name));
        QVERIFY(!QFileInfo::exists(resumeRecordPath(rest.playlist)));
        // The working folders went with their recordings.
        QCOMPARE(QDir(resumed).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).size(), made.size());
    }

    // A resume of another text or other settings is refused, and leaves
    // the interrupted recording as it was.
    void resumeOfAnotherRecordingIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("bitrate");
        QTest::addColumn<int>("rate");
        const Book book = chapteredBook();
        QTest::newRow("another text") << QString(book.text).replace(u"курица"_qs, u"утка"_qs) << u"64"_qs << 0;
        QTest::newRow("another bit rate") << book.text << u"32"_qs << 0;
        QTest::newRow("another speaking rate") << book.text << u"64"_qs << 3;
    }
    void resumeOfAnotherRecordingIsRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, bitrate);
        QFETCH(int, rate);
        const QString out = folder(u"refused-"_qs + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
        SessionOptions options;
        options.partPerChapter = true;
        const Book book = chapteredBook();
        const SessionResult stopped = record(out, book, options, 3);
        QVERIFY(!stopped.finished);
        const QMap<QString, QByteArray> before = filesOf(out);
        const QByteArray record_ = testfiles::read(resumeRecordPath(stopped.playlist));
        options.resume = true;
        options.bitrate = bitrate;
        try {
            record(out, {text, book.info}, options, 0, false, rate);
            QFAIL("the resume was not refused");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(u"продолжить её нельзя"_qs), qPrintable(error.message()));
        }
        QCOMPARE(filesOf(out), before);
        QCOMPARE(testfiles::read(resumeRecordPath(stopped.playlist)), record_);
    }

    // Chapters 2 and 3 of a book with words before its first chapter: with
    // a part per chapter they are the parts 3 and 4 of the whole book, with
    // its names, titles and audio.
    void chapterRangeIsNumberedAsTheWholeBook()
    {
        const Book book = chapteredBook();
        SessionOptions options;
        options.partPerChapter = true;
        const SessionResult whole = record(folder(u"chapters-whole"_qs), book, options);
        QVERIFY2(whole.recorded, qPrintable(whole.problems.join(u'\n')));
        QCOMPARE(whole.files.size(), 5);
        options.chaptersFrom = 2;
        options.chaptersTo = 3;
        const SessionResult some = record(folder(u"chapters-some"_qs), book, options);
        QVERIFY2(some.recorded, qPrintable(some.problems.join(u'\n')));
        QStringList names;
        for (const QString &file : some.files)
            names << QFileInfo(file).fileName();
        QCOMPARE(names, (QStringList{u"0003Tale.mp3"_qs, u"0004Tale.mp3"_qs}));
        for (int i = 0; i < 2; ++i) {
            const QString same = whole.files.at(i + 2);
            QCOMPARE(QFileInfo(same).fileName(), names[i]);
            QCOMPARE(id3check::read(some.files[i]).text.value(u"TIT2"_qs), book.info.contents[i + 1].title);
            QCOMPARE(id3check::read(same).text.value(u"TIT2"_qs), book.info.contents[i + 1].title);
            QVERIFY(id3check::withoutId3v2(testfiles::read(some.files[i])) == id3check::withoutId3v2(testfiles::read(same)));
        }
        const QByteArray playlist = testfiles::read(some.playlist);
        QVERIFY2(playlist.contains(u",Глава вторая\n0003Tale.mp3\n"_qs.toUtf8()), playlist.constData());
        QVERIFY2(playlist.contains(u",Глава третья\n0004Tale.mp3\n"_qs.toUtf8()), playlist.constData());
    }

    // A range the book does not have is refused before anything is made.
    void badChapterRangeIsRefused_data()
    {
        QTest::addColumn<bool>("contents");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("message");
        QTest::newRow("beyond the last chapter") << true << 2 << 9 << u"В книге 4 главы: главы с 2 по 9 записать нельзя."_qs;
        QTest::newRow("last before first") << true << 3 << 2 << u"В книге 4 главы: главы с 3 по 2 записать нельзя."_qs;
        QTest::newRow("no table of contents") << false << 1 << 2
                                              << u"В книге нет оглавления: главы с 1 по 2 записать нельзя."_qs;
    }
    void badChapterRangeIsRefused()
    {
        QFETCH(bool, contents);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, message);
        Book book = chapteredBook();
        if (!contents)
            book.info.contents.clear();
        SessionOptions options;
        options.chaptersFrom = from;
        options.chaptersTo = to;
        const QString out = folder(u"bad-range"_qs);
        try {
            record(out, book, options);
            QFAIL("the range was not refused");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), message);
        }
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(TestRecordingSession)
#include "tst_recording_session.moc"
