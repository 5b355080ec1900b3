#pragma once
// The ID3v2 tags of an MP3 as a player reads them, through TagLib.

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <attachedpictureframe.h>
#include <chapterframe.h>
#include <tableofcontentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>

namespace id3check {

struct Tags
{
    bool valid = false;
    int version = 0;             // 3 for ID3v2.3
    QMap<QString, QString> text; // frame id -> text, e.g. "TIT2" -> title
    QByteArray cover;            // the front cover picture
    QString coverMimeType;
    int frontCovers = 0;
    int seconds = -1;
    QStringList chapters;     // "title start-end" (ms) of each CHAP frame, in the CTOC's order
    bool chapterTableTopLevel = false;
    int topLevelTables = 0;
    int nestedTables = 0; // tables of contents reached under the top-level one
};

inline QString fromTag(const TagLib::String &s)
{
    return QString::fromUtf8(s.toCString(true));
}

inline Tags read(const QString &path)
{
    Tags tags;
    TagLib::MPEG::File file(QFile::encodeName(path).constData());
    if (!file.isValid() || !file.hasID3v2Tag())
        return tags;
    tags.valid = true;
    if (file.audioProperties())
        tags.seconds = (file.audioProperties()->lengthInMilliseconds() + 500) / 1000;
    TagLib::ID3v2::Tag *tag = file.ID3v2Tag();
    tags.version = int(tag->header()->majorVersion());
    for (TagLib::ID3v2::Frame *frame : tag->frameList()) {
        const QString id = QString::fromLatin1(frame->frameID().data(), int(frame->frameID().size()));
        if (auto *picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame)) {
            if (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
                ++tags.frontCovers;
                tags.cover = QByteArray(picture->picture().data(), int(picture->picture().size()));
                tags.coverMimeType = fromTag(picture->mimeType());
            }
        } else if (id.startsWith(u'T')) {
            tags.text.insert(id, fromTag(frame->toString()));
        }
    }
    // From the top-level table of contents down through the tables under it.
    for (TagLib::ID3v2::Frame *frame : tag->frameList("CTOC")) {
        auto *toc = dynamic_cast<TagLib::ID3v2::TableOfContentsFrame *>(frame);
        if (!toc || !toc->isTopLevel())
            continue;
        tags.chapterTableTopLevel = true;
        ++tags.topLevelTables;
        QList<TagLib::ByteVector> stack;
        const TagLib::ByteVectorList top = toc->childElements();
        for (unsigned i = top.size(); i-- > 0;)
            stack.append(top[i]);
        // A table that lists itself would loop: a bound on the visits.
        for (int visits = 0; !stack.isEmpty() && visits < 1000000; ++visits) {
            const TagLib::ByteVector child = stack.takeLast();
            if (auto *table = TagLib::ID3v2::TableOfContentsFrame::findByElementID(tag, child)) {
                ++tags.nestedTables;
                const TagLib::ByteVectorList under = table->childElements();
                for (unsigned i = under.size(); i-- > 0;)
                    stack.append(under[i]);
                continue;
            }
            auto *chapter = TagLib::ID3v2::ChapterFrame::findByElementID(tag, child);
            if (!chapter)
                continue;
            QString title;
            const TagLib::ID3v2::FrameList titles = chapter->embeddedFrameList("TIT2");
            if (!titles.isEmpty())
                title = fromTag(titles.front()->toString());
            tags.chapters << QStringLiteral("%1 %2-%3").arg(title).arg(chapter->startTime()).arg(chapter->endTime());
        }
    }
    return tags;
}

// What follows the ID3v2 tag in front: the audio, byte for byte.
inline QByteArray withoutId3v2(const QByteArray &file)
{
    if (!file.startsWith("ID3") || file.size() < 10)
        return file;
    const auto *h = reinterpret_cast<const uchar *>(file.constData());
    return file.mid(10 + (h[6] << 21 | h[7] << 14 | h[8] << 7 | h[9]));
}

} // namespace id3check
