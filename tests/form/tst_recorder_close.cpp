// Closing the window while a recording or a batch runs. Closing the last
// window makes the application quit, after which a local event loop returns
// at once; these cases leave the application quitting, so they have an
// executable of their own.

#include "support/FormFixture.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

QString sentences(int n)
{
    QString text;
    for (int i = 1; i <= n; ++i)
        text += QStringLiteral("Предложение номер %1. ").arg(i);
    return text;
}

// Ends the process when the code under test never returns.
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : m_thread([this, seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }))
                  qFatal("still running %d s after the window was closed", seconds);
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;
};

} // namespace

class TestRecorderClose : public QObject
{
    Q_OBJECT

private slots:
    // The recording (or the batch) ends after the sentence being spoken,
    // what was spoken is filed, and no further book is recorded.
    void closingEndsTheRecording_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("recording") << false;
        QTest::newRow("batch") << true;
    }
    void closingEndsTheRecording()
    {
        QFETCH(bool, batch);
        FormFixture fx;
        TForm1 &form = fx.make();
        form.show();
        QTemporaryDir out;
        fx.engine->setMode(FakeSpeechEngine::Mode::Timed, 10);
        fx.control<QSpinBox>("Edit2")->setValue(1);
        const QString text = sentences(200);
        QStringList books;
        for (const QString &name : {u"One"_qs, u"Two"_qs, u"Three"_qs}) {
            books << out.filePath(name + u".txt"_qs);
            QVERIFY(testfiles::write(books.last(), text.toUtf8()));
        }
        QElapsedTimer sinceClose;
        QTimer::singleShot(400, &form, [&] {
            sinceClose.start();
            form.close();
            QCoreApplication::exit(0); // what closing the last window does
        });
        {
            Watchdog watchdog(30);
            if (batch) {
                form.ListBox2->addItems(books);
                form.ButtonGoGoClick();
            } else {
                form.memText->setPlainText(text);
                form.RecordBook(out.filePath(u"One.mp3"_qs));
            }
        }
        QVERIFY(sinceClose.isValid());
        QVERIFY2(sinceClose.elapsed() < 5000, qPrintable(QString::number(sinceClose.elapsed())));
        QVERIFY(fx.engine->spoken().size() < 200);
        const QStringList made = QDir(out.path()).entryList({u"*.mp3"_qs}, QDir::Files);
        QVERIFY2(made.contains(u"0001One.mp3"_qs), qPrintable(made.join(u", "_qs)));
        for (const QString &name : made)
            QVERIFY2(name.endsWith(u"One.mp3"_qs), qPrintable(name));
        // Every part made holds what was spoken into it.
        qint64 bytes = 0;
        for (const QString &name : made)
            bytes += FakeEncoder::pcmOf(out.filePath(name)).size();
        qint64 characters = 0;
        for (const QString &s : fx.engine->spoken())
            characters += s.size();
        QCOMPARE(bytes, characters * fx.engine->samplesPerCharacter * 2);
        QVERIFY(!form.recording());
    }
};

QTEST_MAIN(TestRecorderClose)
#include "tst_recorder_close.moc"
