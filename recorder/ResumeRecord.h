#pragma once
// What a recording leaves beside its playlist while it runs, so that one
// stopped, killed or cut short by a full disk goes on from the first part
// not filed whole: which book and settings it records (a digest of the text
// and of everything that changes its audio or its cut), and for every part
// filed whole, where the next part begins in the text and how the chapters
// stood. It is a small hidden file, replaced whole at every part, and
// removed once the recording has ended with the book.

#include "recorder/PartCutter.h"
#include "reader/SentenceCursor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace recorder {

struct ResumePart
{
    QString file;                 // its name beside the playlist
    sentences::Position next;     // where the part after it begins
    CutterState cut;              // the chapters as the part after it finds them
    PartContents contents;        // its chapter and marks
};

struct ResumeRecord
{
    QByteArray identity;          // the book and settings recorded
    int firstPart = 1;            // the number of the recording's first part
    QList<ResumePart> parts;      // filed whole, in order
    QStringList unfinished;       // filed, but cut short by a stop: made again
};

// ".Tale.m3u8.resume" beside the playlist "Tale.m3u8".
QString resumeRecordPath(const QString &playlist);

// The record kept for the playlist; nothing when there is none or it cannot
// be read.
std::optional<ResumeRecord> readResumeRecord(const QString &playlist);
// False with the reason in *error.
bool writeResumeRecord(const QString &playlist, const ResumeRecord &record, QString *error);

} // namespace recorder
