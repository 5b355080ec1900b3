/*
 * Turns a recording's progress record into compact JSON beside the playlist and back again.
 * Writing and reading derive the file's path from the playlist through the same function, so a
 * record is found only under the playlist name it was written for. Each part passes through a pair
 * of converters whose key names must stay matched: a key renamed on one side is read back as its
 * default, without an error.
 */
#include "recorder/ResumeRecord.h"

#include "base/KeptFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace recorder {

namespace {

// A record of some ten thousand parts with long chapter titles.
constexpr qint64 kMaxRecordBytes = 64 * 1024 * 1024;

QJsonObject toJson(const ResumePart &part)
{
    // Each mark is a bare array of title, start and end, so the order here is the one fromJson
    // reads by index. Times go through double, exact up to 2^53 ms.
    QJsonArray marks;
    for (const ChapterMark &mark : part.contents.marks)
        marks.append(QJsonArray{mark.title, double(mark.startMs), double(mark.endMs)});
    return {{QStringLiteral("file"), part.file},
            {QStringLiteral("sentenceStart"), part.next.sentenceStart},
            {QStringLiteral("scanPos"), part.next.scanPos},
            {QStringLiteral("nextChapter"), part.cut.next},
            {QStringLiteral("currentChapter"), part.cut.current},
            {QStringLiteral("currentTitle"), part.cut.currentTitle},
            {QStringLiteral("chapter"), part.contents.chapter},
            {QStringLiteral("chapterTitle"), part.contents.chapterTitle},
            {QStringLiteral("marks"), marks}};
}

ResumePart fromJson(const QJsonObject &o)
{
    ResumePart part;
    part.file = o.value(QStringLiteral("file")).toString();
    // A missing or non-integer value falls back to the text's start: sentence at 0, scan at 1.
    part.next = {o.value(QStringLiteral("sentenceStart")).toInt(), o.value(QStringLiteral("scanPos")).toInt(1)};
    // The current chapter defaults to -1, since 0 is a valid number to have been stored.
    part.cut = {o.value(QStringLiteral("nextChapter")).toInt(), o.value(QStringLiteral("currentChapter")).toInt(-1),
                o.value(QStringLiteral("currentTitle")).toString()};
    part.contents.chapter = o.value(QStringLiteral("chapter")).toInt(-1);
    part.contents.chapterTitle = o.value(QStringLiteral("chapterTitle")).toString();
    for (const QJsonValue &value : o.value(QStringLiteral("marks")).toArray()) {
        const QJsonArray mark = value.toArray();
        part.contents.marks.append({mark.at(0).toString(), qint64(mark.at(1).toDouble()), qint64(mark.at(2).toDouble())});
    }
    return part;
}

} // namespace

QString resumeRecordPath(const QString &playlist)
{
    // Only the file name gets the dot and suffix; the folder is kept, so "books/Tale.m3u8" gives
    // "books/.Tale.m3u8.resume".
    const QFileInfo file(playlist);
    return file.dir().filePath(QLatin1Char('.') + file.fileName() + QStringLiteral(".resume"));
}

std::optional<ResumeRecord> readResumeRecord(const QString &playlist)
{
    const std::optional<QByteArray> bytes = keptfile::read(resumeRecordPath(playlist), kMaxRecordBytes);
    if (!bytes)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
    // Broken JSON yields an empty object, so this test turns it away too.
    if (!o.contains(QStringLiteral("identity")))
        return std::nullopt;
    ResumeRecord record;
    record.identity = QByteArray::fromHex(o.value(QStringLiteral("identity")).toString().toLatin1());
    // Part numbers start at 1: a stored 0 or -3 becomes 1.
    record.firstPart = qMax(1, o.value(QStringLiteral("firstPart")).toInt(1));
    for (const QJsonValue &part : o.value(QStringLiteral("parts")).toArray())
        record.parts.append(fromJson(part.toObject()));
    for (const QJsonValue &file : o.value(QStringLiteral("unfinished")).toArray())
        record.unfinished.append(file.toString());
    return record;
}

bool writeResumeRecord(const QString &playlist, const ResumeRecord &record, QString *error)
{
    QJsonArray parts;
    for (const ResumePart &part : record.parts)
        parts.append(toJson(part));
    // The identity is raw bytes, which a JSON string cannot hold as they are, hence the hex that
    // readResumeRecord undoes.
    const QJsonObject o{{QStringLiteral("identity"), QString::fromLatin1(record.identity.toHex())},
                        {QStringLiteral("firstPart"), record.firstPart},
                        {QStringLiteral("parts"), parts},
                        {QStringLiteral("unfinished"), QJsonArray::fromStringList(record.unfinished)}};
    return keptfile::replace(resumeRecordPath(playlist), QJsonDocument(o).toJson(QJsonDocument::Compact), error);
}

} // namespace recorder
