// The listening time the window shows against what the real voices take to
// say a stretch of a real book, at the normal, slowest and fastest rates.

#include "support/Corpus.h"
#include "support/RealVoice.h"

#include "recorder/SentenceCapture.h"
#include "speech/WavFileStream.h"
#include "text/TextStatistics.h"

#include <QFile>
#include <QTest>

#include <stdexcept>

namespace {

// Counts the PCM and keeps none of it.
class Discard : public PcmSink
{
public:
    bool writePcm(const char *, qint64 size, QString *) override
    {
        bytes += size;
        return true;
    }
    void closePcm() override {}
    qint64 bytes = 0;
};

} // namespace

class TestListeningTime : public QObject
{
    Q_OBJECT
private slots:
    void estimateFollowsVoiceAndRate_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("rate");
        for (const char *engine : {"espeak", "rhvoice"})
            for (const int rate : {0, -10, 10})
                QTest::addRow("%s at %d", engine, rate) << QString::fromLatin1(engine) << rate;
    }
    void estimateFollowsVoiceAndRate()
    {
        QFETCH(QString, engine);
        QFETCH(int, rate);
        CORPUS_FILE_OR_SKIP(book, "books/chekhov_kashtanka.utf8.txt");
        QFile file(book);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Chapter four, whole lines of it: text the figures were not measured on.
        const QString all = QString::fromUtf8(file.readAll());
        const qsizetype from = all.indexOf(u"Глава четвертая"_qs);
        QVERIFY(from > 0);
        const qsizetype to = all.indexOf(u'\n', from + 1500);
        const QString text = all.mid(from, to - from);
        std::unique_ptr<RealVoice> voice;
        try {
            voice = std::make_unique<RealVoice>(text, engine, rate);
        } catch (const std::runtime_error &error) {
            QSKIP(error.what());
        }
        const auto pcm = std::make_shared<Discard>();
        WavFileStream stream;
        stream.Open(pcm, voice->sampleRate());
        while (voice->capture(stream, 0)) {
        }
        stream.Close();
        QVERIFY(pcm->bytes > 0);
        const double seconds = double(pcm->bytes / 2) / voice->sampleRate();
        const double estimated
            = double(textstats::characterCount(text)) / charactersPerSecond(voice->voice(), rate);
        // Within a tenth, where 850 characters a minute missed by a fifth.
        QVERIFY2(std::abs(estimated - seconds) < seconds * 0.1,
                 qPrintable(QStringLiteral("%1 s said, %2 s estimated").arg(seconds).arg(estimated)));
    }
};

QTEST_GUILESS_MAIN(TestListeningTime)
#include "tst_listening_time.moc"
