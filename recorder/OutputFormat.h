#pragma once
// What a recording's parts are made as. The recording, its part names, its
// working files and the window's dialog ask the format rather than assume
// MP3; MP3 through lame is the one format the program has.

#include "recorder/Mp3Encoder.h"
#include "recorder/PartCutter.h"
#include "text/DocumentInfo.h"

#include <QStringList>

#include <memory>

namespace recorder {

// What one part is titled and which chapters it holds.
struct PartTags
{
    QString title;
    QList<ChapterMark> marks;
};

class OutputFormat
{
public:
    virtual ~OutputFormat() = default;

    // "mp3": how the person knows the format (the dialog's title).
    virtual QString name() const = 0;
    // ".mp3": the parts' and the target's ending.
    virtual QString suffix() const = 0;
    // The save dialog's filter: "mp3 files (*.mp3)|*.mp3".
    virtual QString dialogFilter() const = 0;
    // The bit rates offered, in kbit/s; nothing else reaches the encoder.
    virtual QStringList bitrates() const = 0;
    // The encoder of the program (a path or a name on the PATH).
    virtual std::shared_ptr<Mp3Encoder> encoder(const QString &program) const = 0;
    // Whether stretches of a part, encoded apart, join into one file.
    virtual bool joinsStretches() const = 0;
    // True when the file holds audio of the format; else why not.
    virtual bool validate(const QString &path, QString *why) const = 0;
    // Tags a part, number of total, with the book's details; its length in
    // whole seconds into *seconds (-1 when unknown); false with the reason.
    virtual bool tag(const QString &path, const DocumentInfo &book, const PartTags &part, int number, int total,
                     int *seconds, QString *why) const = 0;

    bool offers(const QString &bitrate) const { return bitrates().contains(bitrate); }
};

const OutputFormat &mp3Format();

} // namespace recorder
