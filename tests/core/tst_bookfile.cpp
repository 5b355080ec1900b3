/*
 * Checks how bookfile loads, saves and recognises plain text books, using real files in a
 * temporary folder. Loading must decode cp1251, UTF-8 and UTF-16 and turn line breaks into \n;
 * saving must write CR LF, in cp1251 where the text fits and UTF-8 otherwise. The failure tests
 * expect an AppError that carries the reason, and no leftovers on disk. The folder is shared by
 * the test functions, so files made by one row are still there for the next.
 */
#include "base/AppError.h"
#include "support/Corpus.h"
#include "support/Documents.h"
#include "text/BookFile.h"
#include "text/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

class TestBookFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void load_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QByteArray() << QString();
        // CR LF, a lone CR and a lone LF each become a single \n, so three different breaks give
        // three equal ones.
        QTest::newRow("cp1251, every kind of line break")
            << QByteArray("\xCF\xF0\xE8\r\n\xE2\xE5\xF2\r\xEC\xE8\xF0\n!") << u"При\nвет\nмир\n!"_qs;
        QTest::newRow("utf-8") << QByteArray("\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\r\n") << u"Ёлка\n"_qs;
        // The size is given because the last byte is a zero, which a C string would drop, leaving
        // half a UTF-16 unit. After the mark come 01 04, which is U+0401 (Ё), and 0A 00.
        QTest::newRow("utf-16 bom") << QByteArray("\xFF\xFE\x01\x04\n\x00", 6) << u"Ё\n"_qs;
    }
    void load()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QVERIFY(documents::writeFile(path(u"in.txt"_qs), bytes));
        QCOMPARE(bookfile::load(path(u"in.txt"_qs)), text);
    }

    void saveWritesCp1251WithCrLf()
    {
        bookfile::save(path(u"out.txt"_qs), u"При\nвет\n"_qs);
        QCOMPARE(documents::readFile(path(u"out.txt"_qs)), QByteArray("\xCF\xF0\xE8\r\n\xE2\xE5\xF2\r\n"));
    }

    void saveKeepsWhatCp1251CannotHoldAsUtf8()
    {
        // One character outside cp1251 switches the whole file: «Да» is written as UTF-8 as well,
        // in four bytes. No byte order mark is written, so the load below has to recognise the
        // encoding from the content.
        bookfile::save(path(u"utf8.txt"_qs), u"Да 書\n"_qs);
        QCOMPARE(documents::readFile(path(u"utf8.txt"_qs)), QByteArray("\xD0\x94\xD0\xB0 \xE6\x9B\xB8\r\n"));
        QCOMPARE(bookfile::load(path(u"utf8.txt"_qs)), u"Да 書\n"_qs);
    }

    void saveReplacesAnExistingFile()
    {
        // The old content is 1000 bytes and the new one a single byte, 0xFF for «я», so anything
        // left of the old file would show.
        QVERIFY(documents::writeFile(path(u"old.txt"_qs), QByteArray(1000, 'x')));
        bookfile::save(path(u"old.txt"_qs), u"я"_qs);
        QCOMPARE(documents::readFile(path(u"old.txt"_qs)), QByteArray("\xFF"));
    }

    void openAndSaveGiveBackTheSameBytes()
    {
        CORPUS_FILE_OR_SKIP(book, "books/pushkin_evgeniy_onegin.cp1251.txt");
        QByteArray crlf = documents::readFile(book);
        // All breaks are first reduced to LF and then expanded; replacing LF directly would turn
        // an existing CR LF into CR CR LF.
        crlf.replace("\r\n", "\n").replace("\n", "\r\n");
        QVERIFY(documents::writeFile(path(u"onegin.txt"_qs), crlf));
        bookfile::save(path(u"copy.txt"_qs), bookfile::load(path(u"onegin.txt"_qs)));
        QCOMPARE(documents::readFile(path(u"copy.txt"_qs)), crlf);
    }

    void unreadableFileThrowsWithTheSystemReason()
    {
        const QString missing = path(u"нет такого.txt"_qs);
        QFile probe(missing);
        // Opening the same path with QFile supplies the system's wording, whatever the language or
        // platform, to look for in the exception.
        QVERIFY(!probe.open(QIODevice::ReadOnly));
        try {
            bookfile::load(missing);
            QFAIL("no error for a missing file");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(probe.errorString()), qPrintable(e.message()));
            QVERIFY(e.message().contains(u"нет такого.txt"_qs));
        }
        QVERIFY_THROWS_EXCEPTION(AppError, bookfile::load(m_dir.path()));
    }

    // What is not a regular file is refused at once instead of blocking or
    // filling the memory; so is a file too large to read whole.
    void notARegularFileIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo") << u"канал"_qs << u"не обычный файл"_qs;
        QTest::newRow("device") << u"/dev/zero"_qs << u"не обычный файл"_qs;
        QTest::newRow("folder") << u"folder"_qs << u"не обычный файл"_qs;
        QTest::newRow("sparse file over the limit") << u"huge.txt"_qs << u"512 МБ"_qs;
    }
    void notARegularFileIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        // Names starting with a slash are used as they are, the others are placed in the test
        // folder.
        const QString target = file.startsWith(u'/') ? file : path(file);
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_qs));
        // The function runs once for each row in the same folder, so from the second row on the
        // pipe already exists and EEXIST is fine.
        QVERIFY(::mkfifo(QFile::encodeName(path(u"канал"_qs)).constData(), 0600) == 0 || errno == EEXIST);
        {
            QFile huge(path(u"huge.txt"_qs));
            // One byte past the limit. resize sets the length without writing the data, so the
            // test needs little disk space on file systems with sparse files.
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(filebytes::kMaxFileBytes + 1));
        }
        try {
            bookfile::load(target);
            QFAIL("no error");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(target)), qPrintable(e.message()));
        }
    }

    // A full disk: the message keeps the system's reason.
    void fullDiskGivesTheReason()
    {
        const QString mount = path(u"small"_qs);
        QVERIFY(QDir().mkpath(mount));
        // Mounting normally needs root rights, so without them the test is skipped rather than
        // failed.
        if (QProcess::execute(u"mount"_qs, {u"-t"_qs, u"tmpfs"_qs, u"-o"_qs, u"size=64k"_qs, u"tmpfs"_qs, mount}) != 0)
            QSKIP("cannot mount a small file system here");
        // Made only after the mount has succeeded, so it runs on each way out from here, also when
        // a check fails, and before the temporary folder is removed.
        const auto unmount = qScopeGuard([&] { QProcess::execute(u"umount"_qs, {mount}); });
        try {
            // 200000 letters at one byte each in cp1251 far exceed the 64 KB of the file system.
            bookfile::save(mount + u"/book.txt"_qs, QString(200000, u'я'));
            QFAIL("no error on a full disk");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(u"No space left on device"_qs), qPrintable(e.message()));
        }
        // A save that fails part way must leave no truncated book and no temporary file behind.
        QVERIFY(QDir(mount).entryList(QDir::Files).isEmpty());
    }

    void unwritableFileThrowsAndChangesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << u"no/such/folder/book.txt"_qs;
        QTest::newRow("a folder") << u"folder"_qs;
    }
    void unwritableFileThrowsAndChangesNothing()
    {
        QFETCH(QString, target);
        // Created before the listing is taken, so it does not count as a change. It is also the
        // target of the second row, where a folder stands in the place of the file.
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder"_qs));
        const QStringList before = QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QVERIFY_THROWS_EXCEPTION(AppError, bookfile::save(path(target), u"текст"_qs));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    // The one rule by which the window and the command line open a file as
    // a text book rather than extract it.
    void plainText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("plain");
        const QByteArray text = "\xD2\xE5\xEA\xF1\xF2 \xEA\xED\xE8\xE3\xE8.\r\n";
        const QByteArray html = "<!DOCTYPE html><html><body><p>text</p></body></html>";
        QTest::newRow("txt") << u"book.txt"_qs << text << true;
        QTest::newRow("TXT, upper case") << u"BOOK.TXT"_qs << text << true;
        // Without an extension only the content can decide; the same kind of name with HTML
        // inside, below, must give false.
        QTest::newRow("no extension, text inside") << u"book"_qs << text << true;
        QTest::newRow("Markdown") << u"notes.md"_qs << QByteArray("# Глава\n\nТекст *книги*.\n") << true;
        QTest::newRow("no extension, HTML inside") << u"page"_qs << html << false;
        QTest::newRow("html") << u"page.html"_qs << html << false;
        QTest::newRow("fb2") << u"book.fb2"_qs << QByteArray("<?xml version=\"1.0\"?><FictionBook/>") << false;
        QTest::newRow("rtf") << u"doc.rtf"_qs << QByteArray("{\\rtf1 text}") << false;
    }
    void plainText()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, plain);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(documents::writeFile(path, bytes));
        QCOMPARE(bookfile::isPlainText(path), plain);
    }
};

QTEST_GUILESS_MAIN(TestBookFile)
#include "tst_bookfile.moc"
