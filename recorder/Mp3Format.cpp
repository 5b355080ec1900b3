/*
 * Keeps one shared format object and delegates its work: encoding goes to the lame encoders,
 * tagging to tagMp3Part(), and validation to TagLib's search for a first audio frame.
 */
#include "recorder/Mp3Format.h"

#include "recorder/LameEncoder.h"

#include <QFile>

#include <mpegfile.h>

namespace recorder {

const OutputFormat &mp3Format()
{
    // Built on the first call and kept until the program exits, so callers may hold the reference.
    static const Mp3Format format;
    return format;
}

QStringList Mp3Format::bitrates() const
{
    return {QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("96"), QStringLiteral("128")};
}

std::shared_ptr<Mp3Encoder> Mp3Format::encoder(const QString &program) const
{
    return joinsStretches() ? everyCoreEncoder(program) : std::make_shared<LameEncoder>(program);
}

bool Mp3Format::validate(const QString &path, QString *why) const
{
    // The false skips reading audio properties; firstFrameOffset() does its own search and is
    // negative when no frame is found.
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), false);
    // TagLib takes anything for a file it could put a tag in front of.
    if (file.isValid() && file.firstFrameOffset() >= 0 && !file.hasAPETag())
        return true;
    *why = QStringLiteral("в файле нет звука MP3");
    return false;
}

bool Mp3Format::tag(const QString &path, const DocumentInfo &book, const PartTags &part, int number, int total,
                    int *seconds, QString *why) const
{
    return tagMp3Part(path, book, part, number, total, seconds, why);
}

} // namespace recorder
