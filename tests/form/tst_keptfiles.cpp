// The files the window keeps between runs (the places in books and the
// settings) against what may be found at their names: a FIFO, a link to a
// device, a link to a file of the person's. The window starts as with no
// file, reads no more than a small file holds, and on closing puts a file of
// its own in the name's place, leaving what a link pointed at as it was.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Frees a reader blocked on the FIFO at path, should one still be blocked
// long after the window was to be up: the test then fails instead of hanging.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &path)
        : m_thread([this, name = QFile::encodeName(path)] {
              std::unique_lock lock(m_mutex);
              while (!m_done) {
                  if (m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_done; }))
                      break;
                  const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0) {
                      m_rescued = true;
                      ::close(fd);
                  }
              }
          })
    {
    }
    ~FifoWatch() { done(); }
    // True when a reader had to be freed.
    bool done()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_rescued = false;
    std::thread m_thread;
};

} // namespace

class TestKeptFiles : public QObject
{
    Q_OBJECT

private slots:
    void strangeThingsAtTheName_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("kind");
        for (const QString &file : {u"places"_qs, u"settings"_qs})
            for (const QString &kind : {u"fifo"_qs, u"link to /dev/zero"_qs, u"link to a file"_qs})
                QTest::newRow(qPrintable(file + u", "_qs + kind)) << file << kind;
    }
    void strangeThingsAtTheName()
    {
        QFETCH(QString, file);
        QFETCH(QString, kind);
        FormFixture fx;
        const QString path = fx.stateHome->path()
            + (file == u"places"_qs ? u"/vilmeru/places.json"_qs : u"/config/vilmeru/vilmeru.conf"_qs);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        const QString outside = QFileInfo(path).path() + u"/outside"_qs;
        const QByteArray mine = "the person's own file";
        std::unique_ptr<FifoWatch> watch;
        if (kind == u"fifo"_qs) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            watch = std::make_unique<FifoWatch>(path);
        } else if (kind == u"link to /dev/zero"_qs) {
            QVERIFY(QFile::link(u"/dev/zero"_qs, path));
        } else {
            QVERIFY(testfiles::write(outside, mine));
            QVERIFY(QFile::link(outside, path));
        }
        fx.make();
        if (watch)
            QVERIFY2(!watch->done(), "the window waited on a FIFO");
        fx.form->tbRate->setValue(3);
        QTemporaryDir books;
        const QString book = books.filePath(u"книга.txt"_qs);
        QVERIFY(testfiles::write(book, "Раз. Два. Три."));
        fx.form->OpenTextFile(book);
        fx.form->moveBySentence(1);
        fx.form->close();
        const QFileInfo kept(path);
        QVERIFY2(kept.isFile() && !kept.isSymLink(), qPrintable(path));
        QVERIFY(kept.size() > 0 && kept.size() < 64 * 1024);
        if (kind == u"link to a file"_qs)
            QCOMPARE(testfiles::read(outside), mine);
        // What was kept comes back.
        fx.form.reset();
        fx.make();
        QCOMPARE(fx.form->tbRate->value(), 3);
        QVERIFY(fx.form->continueLastBook());
        QCOMPARE(fx.form->SentenceStart, 4);
    }
};

QTEST_MAIN(TestKeptFiles)
#include "tst_keptfiles.moc"
