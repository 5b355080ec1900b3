#include "recorder/BookRecording.h"

#include "base/AppError.h"
#include "recorder/PartEncoder.h"
#include "recorder/PartNaming.h"
#include "speech/WavFileStream.h"

#include <QDir>
#include <QTemporaryDir>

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
    if (!isOfferedBitrate(bitrate))
        throw AppError(QStringLiteral("Битрейт «%1» не поддерживается").arg(bitrate));
    const QString root = m_workRoot.isEmpty() ? QDir::tempPath() : m_workRoot;
    QTemporaryDir work(QDir(root).filePath(QStringLiteral("vilmeru-recording-XXXXXX")));
    if (!work.isValid())
        throw AppError(QStringLiteral("Не удалось создать рабочую папку записи в %1 (%2)")
                           .arg(QDir::toNativeSeparators(root), work.errorString()));

    PartEncoder encoder(m_encoder, bitrate, work.path(), m_maxRunning);
    WavFileStream stream(m_wavDataLimit >= 0 ? m_wavDataLimit : WavFileStream::kHeaderDataLimit);
    RecordingReport report;
    auto finish = [&] {
        stream.Close();
        report.problems += encoder.finish();
        report.files = encoder.filedFiles();
    };

    for (int number = 1; encoder.waitForRoom(); ++number) {
        const QString wav = work.filePath(partNumberText(number) + QStringLiteral(".wav"));
        QString error;
        if (!stream.Open(wav, &error)) {
            report.problems << QStringLiteral("Часть %1 не записана: не удалось создать %2 (%3). Запись остановлена.")
                                   .arg(partNumberText(number), QDir::toNativeSeparators(wav), error);
            break;
        }
        encoder.startPart(number, wav, partFileName(target, number), stream.progress());
        bool more = false;
        try {
            more = capture(stream, budget);
        } catch (...) {
            finish();
            throw;
        }
        stream.Close();
        if (!stream.healthy()) {
            encoder.dropLastPart();
            report.problems << QStringLiteral("Часть %1 не записана: ошибка записи %2 (%3). Запись остановлена.")
                                   .arg(partNumberText(number), QDir::toNativeSeparators(wav), stream.writeError());
            break;
        }
        // The budget may run out exactly at the end of the text; the part
        // after it would be silence, so it is not made (the first part is
        // always made, even for an empty book).
        if (number > 1 && !more && stream.dataBytes() == 0) {
            encoder.dropLastPart();
            break;
        }
        if (!more)
            break;
    }
    finish();
    return report;
}

} // namespace recorder
