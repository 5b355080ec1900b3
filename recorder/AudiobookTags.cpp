#include "recorder/AudiobookTags.h"

#include "recorder/PartNaming.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include <cstdio>

namespace recorder {

namespace {

TagLib::String tagString(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// Each frame written anew in UTF-8, so that a second run over the same part
// replaces its tags instead of adding to them.
void setText(TagLib::ID3v2::Tag &tag, const char *id, const QString &text)
{
    tag.removeFrames(id);
    if (text.isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    frame->setText(tagString(text));
    tag.addFrame(frame);
}

void setCover(TagLib::ID3v2::Tag &tag, const DocumentInfo &info)
{
    tag.removeFrames("APIC");
    if (info.cover.isEmpty())
        return;
    auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setTextEncoding(TagLib::String::UTF8);
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setMimeType(tagString(info.coverMimeType));
    picture->setPicture(TagLib::ByteVector(info.cover.constData(), unsigned(info.cover.size())));
    tag.addFrame(picture);
}

struct PlaylistEntry
{
    QString file;
    QString title;
    int seconds = -1;
};

bool tagFile(const QString &path, const DocumentInfo &info, int number, int total, int *seconds)
{
    TagLib::MPEG::File file(QFile::encodeName(path).constData(), true,
                            TagLib::AudioProperties::Average);
    // TagLib would put a tag in front of anything; a part must hold audio.
    if (!file.isValid() || file.firstFrameOffset() < 0)
        return false;
    if (const TagLib::AudioProperties *audio = file.audioProperties())
        *seconds = (audio->lengthInMilliseconds() + 500) / 1000;
    TagLib::ID3v2::Tag &tag = *file.ID3v2Tag(true);
    setText(tag, "TIT2", partTitle(info.title, number, total));
    setText(tag, "TALB", info.title);
    setText(tag, "TPE1", info.author);
    setText(tag, "TPE2", info.author);
    setText(tag, "TRCK", QStringLiteral("%1/%2").arg(number).arg(total));
    setText(tag, "TCON", QStringLiteral("Audiobook"));
    setText(tag, "TDRC", info.year);
    setCover(tag, info);
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4,
                     TagLib::File::DoNotDuplicate);
}

// Tags one part; its length in seconds for the playlist, or -1. TagLib
// rewrites a file in place, so a copy is tagged and renamed over the part:
// a full disk leaves the untagged part, never a damaged one.
bool tagPart(const QString &path, const DocumentInfo &info, int number, int total, int *seconds)
{
    const QFileInfo part(path);
    const QString copy = part.dir().filePath(QStringLiteral(".%1.tagging").arg(part.fileName()));
    QFile::remove(copy);
    const bool tagged = QFile::copy(path, copy) && tagFile(copy, info, number, total, seconds)
        && std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
    if (!tagged)
        QFile::remove(copy);
    return tagged;
}

QString freeName(const QString &path)
{
    QString name = path;
    for (int attempt = 2; QFileInfo::exists(name); ++attempt)
        name = alternativeFileName(path, attempt);
    return name;
}

// Written whole under a temporary name and renamed, so that a full disk
// leaves no half playlist.
bool writePlaylist(const QString &path, const QList<PlaylistEntry> &entries, QString *error)
{
    QByteArray text = "#EXTM3U\n";
    for (const PlaylistEntry &entry : entries) {
        text += "#EXTINF:" + QByteArray::number(entry.seconds) + ',' + entry.title.toUtf8() + '\n';
        text += entry.file.toUtf8() + '\n';
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString partTitle(const QString &bookTitle, int number, int total)
{
    if (total <= 1)
        return bookTitle;
    return QStringLiteral("%1 — часть %2").arg(bookTitle).arg(number);
}

QString playlistFileName(const QString &target)
{
    const qsizetype start = target.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype dot = target.lastIndexOf(QLatin1Char('.'));
    if (dot < start)
        dot = target.size();
    return target.left(dot) + QStringLiteral(".m3u8");
}

AudiobookResult finishAudiobook(const QString &target, const QStringList &parts,
                                const DocumentInfo &info)
{
    AudiobookResult result;
    if (parts.isEmpty())
        return result;
    const DocumentInfo details = completedInfo(info, target);
    const int total = int(parts.size());
    QList<PlaylistEntry> entries;
    for (int i = 0; i < total; ++i) {
        PlaylistEntry entry{QFileInfo(parts[i]).fileName(), partTitle(details.title, i + 1, total)};
        if (!tagPart(parts[i], details, i + 1, total, &entry.seconds))
            result.problems << QStringLiteral("Не удалось записать теги в %1.")
                                   .arg(QDir::toNativeSeparators(parts[i]));
        entries << entry;
    }
    const QString playlist = freeName(playlistFileName(target));
    QString error;
    if (writePlaylist(playlist, entries, &error))
        result.playlist = playlist;
    else
        result.problems << QStringLiteral("Не удалось записать список воспроизведения %1 (%2).")
                               .arg(QDir::toNativeSeparators(playlist), error);
    return result;
}

} // namespace recorder
