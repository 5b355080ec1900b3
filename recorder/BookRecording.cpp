#include "recorder/BookRecording.h"
#include "recorder/OutputFormat.h"

#include "base/AppError.h"
#include "recorder/PartCutter.h"
#include "recorder/PartFiling.h"
#include "recorder/PartQueue.h"
#include "recorder/PartNaming.h"
#include "speech/WavFileStream.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

namespace recorder {

QString missingEncoderMessage()
{
    return QStringLiteral(
        "Файл mp3 кодека Lame.exe в папке программы не найден. Для исправления данной ситуации "
        "либо переустановите программу, либо найдите файл и самостоятельно поместите его в папку "
        "с данной программой.");
}

RecordingReport BookRecording::run(const QString &target, const QString &bitrate, qint32 budget,
                                   const CapturePart &capture)
{
    if (!isOfferedBitrate(bitrate, *m_format))
        throw AppError(QStringLiteral("Битрейт «%1» не поддерживается").arg(bitrate));
    // The parts are made beside their target, in a hidden folder of the
    // recording's own: a small temporary folder (often memory) costs
    // nothing, filing is a link on the same disk, and a full disk shows
    // where the parts go.
    const QString root = m_workRoot.isEmpty() ? QFileInfo(target).absolutePath() : m_workRoot;
    QTemporaryDir work(QDir(root).filePath(QStringLiteral(".vilmeru-recording-XXXXXX")));
    if (!work.isValid())
        throw AppError(QStringLiteral("Не удалось создать рабочую папку записи в %1 (%2)")
                           .arg(QDir::toNativeSeparators(root), work.errorString()));

    PartQueue queue(m_encoder, bitrate, work.path());
    queue.setStallLimit(m_stallLimitMs);
    WavFileStream stream;
    RecordingReport report;

    QElapsedTimer sinceStop;
    auto stopping = [&] {
        if (!sinceStop.isValid() && m_stopRequested && m_stopRequested())
            sinceStop.start();
        return sinceStop.isValid();
    };
    // What was spoken before Stop is kept while its encoders work on it; a
    // hung encoder still ends the recording about a second after Stop.
    auto graceOver = [&] {
        if (!stopping())
            return false;
        const qint64 since = sinceStop.elapsed();
        return since >= kStopLimitMs
            || (since >= kDefaultStopGraceMs && queue.msSinceProgress() >= kDefaultStopGraceMs);
    };

    qsizetype told = 0;
    auto tellFiled = [&] {
        const QStringList filed = queue.filedFiles();
        for (; told < filed.size(); ++told)
            if (m_partFiled)
                m_partFiled(filed[told]);
    };

    // While a part is captured the event loop looks after the queue: earlier
    // parts are filed, a failure ends the capture at once, and a Stop whose
    // sentence cannot end (the voice waits on an encoder that takes nothing)
    // gets the encoders killed once the grace is over.
    bool captureStopped = false;
    QTimer monitor;
    monitor.setInterval(20);
    QObject::connect(&monitor, &QTimer::timeout, [&] {
        queue.advance();
        tellFiled();
        if ((queue.failing() || !stream.healthy() || stopping()) && !captureStopped) {
            captureStopped = true;
            if (m_stopCapture)
                m_stopCapture();
        }
        if (graceOver() && queue.running() > 0)
            queue.killRunning(QStringLiteral("запись остановлена раньше, чем кодировщик закончил эту часть"));
    });
    auto finish = [&] {
        monitor.stop();
        stream.Close();
        report.problems += queue.finish(graceOver);
        tellFiled();
        report.files = widenPartNumbers(target, queue.filedFiles(), &report.problems);
    };

    for (int number = m_firstPart; queue.waitForRoom(graceOver) && !stopping(); ++number) {
        stream.Open(queue.startPart(number, partFileName(target, number), m_sampleRate), m_sampleRate);
        bool more = false;
        if (m_cutter)
            m_cutter->startPart();
        monitor.start();
        try {
            more = capture(stream, budget);
        } catch (...) {
            finish();
            throw;
        }
        monitor.stop();
        stream.Close();
        if (m_cutter)
            m_cutter->endPart(stream.dataBytes() / 2);
        // The budget may run out exactly at the end of the text; the part
        // after it would be silence, so it is not made (the first part is
        // always made, even for an empty book). Its encode cannot have ended
        // yet: it only ends once its input is closed and taken.
        if (number > 1 && !more && stream.healthy() && stream.dataBytes() == 0) {
            queue.dropLastPart();
            if (m_cutter)
                m_cutter->dropLastPart();
            break;
        }
        report.partsCaptured = number;
        queue.advance();
        if (queue.failing())
            break; // the queue files the parts before the failed one and names it
        if (!stream.healthy()) {
            report.problems << QStringLiteral("Часть %1 не записана: %2. Запись остановлена.")
                                   .arg(partNumberText(number), stream.writeError());
            queue.dropLastPart();
            break;
        }
        if (!more)
            break;
    }
    finish();
    return report;
}

} // namespace recorder
