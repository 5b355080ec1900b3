/*
 * Sends 16-bit mono speech samples either to a WAV file or to a PcmSink, whichever Open was given.
 * After Open, begin settles the sample rate, write passes the samples on and then adds their size
 * to the shared PcmProgress, and Close completes the header or ends the sink. A failed write
 * latches an error that turns later writes away until the next Open. The sink pointer and the
 * error text have a mutex each, since the voice may be writing while another thread closes the
 * stream or asks for its state.
 */
#include "speech/WavFileStream.h"

#include <QSysInfo>
#include <QtEndian>

#include <utility>

#include <vector>

WavFileStream::WavFileStream(qint64 dataLimit)
    : m_dataLimit(dataLimit)
{
}

WavFileStream::~WavFileStream()
{
    Close();
}

int WavFileStream::sampleRate() const
{
    // m_progress is null before the first Open, and the rate stays 0 in a file until begin sets
    // it. Both cases fall back to the default, so Close never puts a zero rate into the header of
    // a file without speech.
    const int rate = m_progress ? m_progress->sampleRate.load() : 0;
    return rate > 0 ? rate : kDefaultSampleRate;
}

QString WavFileStream::writeError() const
{
    std::lock_guard lock(m_errorMutex);
    return m_writeError;
}

void WavFileStream::setWriteError(const QString &error)
{
    std::lock_guard lock(m_errorMutex);
    if (m_failed.load())
        return; // the first reason is the one that counts
    // The text is stored before the flag is raised, so a thread that sees healthy() turn false
    // finds the reason in writeError().
    m_writeError = error.isEmpty() ? QStringLiteral("ошибка записи") : error;
    m_failed = true;
}

void WavFileStream::markSentenceEnd()
{
    if (const std::shared_ptr<PcmSink> sink = currentSink())
        sink->markSentenceEnd();
}

std::shared_ptr<PcmSink> WavFileStream::currentSink() const
{
    std::lock_guard lock(m_sinkMutex);
    return m_sink;
}

void WavFileStream::Open(std::shared_ptr<PcmSink> sink, int sampleRate)
{
    Close();
    {
        std::lock_guard lock(m_errorMutex);
        m_writeError.clear();
        m_failed = false;
    }
    m_saturated = false;
    // A new object for each Open: a reader still holding the progress of the previous recording
    // keeps its final byte count and closed flag.
    m_progress = std::make_shared<PcmProgress>();
    // Set before the voice starts, so begin accepts a voice of this rate and refuses another.
    m_progress->sampleRate = sampleRate;
    std::lock_guard lock(m_sinkMutex);
    m_sink = std::move(sink);
}

bool WavFileStream::Open(const QString &path, QString *error)
{
    Close();
    m_file.setFileName(path);
    m_saturated = false;
    {
        std::lock_guard lock(m_errorMutex);
        m_writeError.clear();
        m_failed = false;
    }
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = m_file.errorString();
        return false;
    }
    m_progress = std::make_shared<PcmProgress>();
    if (!writeHeader(kDefaultSampleRate, 0)) {
        // The reason is copied before close(), which resets the file's error string.
        if (error)
            *error = m_file.errorString();
        m_file.close();
        m_progress->closed = true;
        return false;
    }
    return true;
}

void WavFileStream::Close()
{
    std::shared_ptr<PcmSink> sink;
    {
        std::lock_guard lock(m_sinkMutex);
        // Taking the pointer out under the lock means a second Close finds no sink to end, and
        // closePcm runs without the mutex held.
        sink = std::exchange(m_sink, nullptr);
    }
    if (sink) {
        sink->closePcm();
        m_progress->closed = true;
        return;
    }
    if (!m_file.isOpen())
        return;
    const qint64 bytes = m_progress->bytes.load();
    // Goes back to overwrite the 44 provisional bytes; the samples behind them stay untouched.
    if (!m_file.seek(0) || !writeHeader(sampleRate(), bytes))
        setWriteError(m_file.errorString());
    m_file.close();
    m_progress->closed = true;
}

bool WavFileStream::writeHeader(int rate, qint64 dataBytes)
{
    m_saturated = dataBytes > m_dataLimit;
    const quint32 dataSize = m_saturated ? 0xFFFFFFFFu : quint32(dataBytes);
    // The RIFF size leaves out the first 8 bytes of the file, so 44 - 8 = 36 header bytes are
    // added: 1000 bytes of PCM give 1036.
    const quint32 riffSize = m_saturated ? 0xFFFFFFFFu : quint32(dataBytes + 36);
    uchar h[PcmProgress::dataOffset];
    auto put32 = [&h](int at, quint32 v) { qToLittleEndian<quint32>(v, h + at); };
    auto put16 = [&h](int at, quint16 v) { qToLittleEndian<quint16>(v, h + at); };
    memcpy(h, "RIFF", 4);
    put32(4, riffSize);
    memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16);            // size of the fmt chunk
    put16(20, 1);             // PCM
    put16(22, 1);             // mono
    put32(24, quint32(rate));
    // Bytes per second: 22050 Hz at 2 bytes a frame gives 44100.
    put32(28, quint32(rate) * 2);
    put16(32, 2);             // bytes per frame
    put16(34, 16);            // bits per sample
    memcpy(h + 36, "data", 4);
    put32(40, dataSize);
    return m_file.write(reinterpret_cast<const char *>(h), sizeof h) == qint64(sizeof h);
}

bool WavFileStream::begin(int rate, QString *error)
{
    if (!isOpen()) {
        if (error)
            *error = QStringLiteral("Файл записи не открыт");
        return false;
    }
    int expected = 0;
    // The first utterance turns 0 into its rate. Later the exchange fails and leaves the current
    // rate in expected, which is then compared with the new one and quoted in the error.
    if (m_progress->sampleRate.compare_exchange_strong(expected, rate) || expected == rate)
        return true;
    if (error)
        *error = QStringLiteral("Файл записи уже идёт с частотой %1 Гц, голос дал %2 Гц")
                     .arg(expected).arg(rate);
    return false;
}

bool WavFileStream::write(const qint16 *samples, qsizetype count)
{
    if (!isOpen() || !healthy())
        return false;
    const char *bytes = reinterpret_cast<const char *>(samples);
    std::vector<qint16> swapped;
    if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian) {
        swapped.resize(size_t(count));
        qToLittleEndian<qint16>(samples, count, swapped.data());
        bytes = reinterpret_cast<const char *>(swapped.data());
    }
    const qint64 size = qint64(count) * 2;
    // Held until the write returns, so the sink outlives it whoever drops it.
    const std::shared_ptr<PcmSink> sink = currentSink();
    if (sink) {
        QString error;
        if (!sink->writePcm(bytes, size, &error)) {
            setWriteError(error);
            return false;
        }
    } else if (m_file.write(bytes, size) != size) {
        setWriteError(m_file.errorString());
        return false;
    }
    // Counted only after the samples have gone out, so a reader following the count does not run
    // ahead of the data. A failed or short write adds nothing.
    m_progress->bytes += size;
    return true;
}

void WavFileStream::end(const std::atomic<bool> &)
{
    // Every sample is in the file as soon as write returns.
}
