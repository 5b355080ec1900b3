#pragma once
// MP3 parts made by lame, tagged with ID3v2.3 (book, author, part N of
// total, year, cover, chapter frames).

#include "recorder/OutputFormat.h"

namespace recorder {

class Mp3Format : public OutputFormat
{
public:
    QString name() const override { return QStringLiteral("mp3"); }
    QString suffix() const override { return QStringLiteral(".mp3"); }
    QString dialogFilter() const override { return QStringLiteral("mp3 files (*.mp3)|*.mp3"); }
    QStringList bitrates() const override;
    std::shared_ptr<Mp3Encoder> encoder(const QString &program) const override;
    bool joinsStretches() const override { return true; }
    bool validate(const QString &path, QString *why) const override;
    bool tag(const QString &path, const DocumentInfo &book, const PartTags &part, int number, int total,
             int *seconds, QString *why) const override;
};

// The tag put in front of the part's audio, written through a copy renamed
// over it (AudiobookTags.cpp).
bool tagMp3Part(const QString &path, const DocumentInfo &info, const PartTags &tags, int number, int total,
                int *seconds, QString *why);

} // namespace recorder
