#include "recorder/AudiobookTags.h"

#include "base/AppError.h"
#include "recorder/Mp3Format.h"
#include "recorder/PartNaming.h"
#include "text/FileBytes.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QTemporaryFile>

#include <attachedpictureframe.h>
#include <chapterframe.h>
#include <tableofcontentsframe.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <textidentificationframe.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace recorder {

namespace {

TagLib::String tagString(const QString &text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

// The tags are ID3v2.3, which every player reads alike: in v2.4 the size of
// a frame inside a chapter frame is synchsafe, and FFmpeg (ffprobe, mpv and
// the players built on it) reads it as a plain number, losing any chapter
// whose title is 128 bytes or more. v2.3 has no UTF-8; its Unicode is UTF-16
// with a byte order mark.
constexpr auto kTagVersion = TagLib::ID3v2::v3;
constexpr auto kTextEncoding = TagLib::String::UTF16;

// Each frame written anew, so that a second run over the same part replaces
// its tags instead of adding to them.
void setText(TagLib::ID3v2::Tag &tag, const char *id, const QString &text)
{
    tag.removeFrames(id);
    if (withoutControls(text).isEmpty())
        return;
    auto *frame = new TagLib::ID3v2::TextIdentificationFrame(id, kTextEncoding);
    frame->setText(tagString(withoutControls(text)));
    tag.addFrame(frame);
}

constexpr int kCoverSide = 600;
constexpr qsizetype kCoverBytes = 200 * 1024;

QByteArray jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "JPEG", quality) ? bytes : QByteArray();
}

// The image readers' own warnings ("Corrupt JPEG data...") are in English
// and name no book: a damaged cover is told in the program's words instead.
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void quietImageReaders(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrncmp(category->categoryName(), "qt.gui.imageio", 14) == 0)
        category->setEnabled(QtWarningMsg, false);
}

// A cover as players show it, made once for all the parts: at most 600 px
// on its longest side, JPEG, at most 200 KB. One that is within both
// limits already stays as it is; one that no reader can make a picture of
// is left out (false).
bool fitCover(DocumentInfo &info)
{
    if (info.cover.isEmpty())
        return true;
    static const bool quiet = [] {
        g_previousFilter = QLoggingCategory::installFilter(quietImageReaders);
        return true;
    }();
    Q_UNUSED(quiet);
    QImage image;
    if (!image.loadFromData(info.cover)) {
        info.cover.clear();
        info.coverMimeType.clear();
        return false;
    }
    if (qMax(image.width(), image.height()) <= kCoverSide && info.cover.size() <= kCoverBytes)
        return true;
    if (qMax(image.width(), image.height()) > kCoverSide)
        image = image.scaled(kCoverSide, kCoverSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: what shows through is white, as on a page.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    QByteArray bytes;
    for (int quality = 90; quality >= 30; quality -= 15) {
        bytes = jpeg(flat, quality);
        if (!bytes.isEmpty() && bytes.size() <= kCoverBytes)
            break;
    }
    // Noise alone can outgrow the limit at 600 px; half the size always fits.
    while (bytes.size() > kCoverBytes && flat.width() > 16)
        bytes = jpeg(flat = flat.scaled(flat.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation), 60);
    info.cover = bytes;
    info.coverMimeType = bytes.isEmpty() ? QString() : QStringLiteral("image/jpeg");
    return true;
}

void setCover(TagLib::ID3v2::Tag &tag, const DocumentInfo &info)
{
    tag.removeFrames("APIC");
    if (info.cover.isEmpty())
        return;
    auto *picture = new TagLib::ID3v2::AttachedPictureFrame;
    picture->setTextEncoding(kTextEncoding);
    picture->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    picture->setMimeType(tagString(info.coverMimeType));
    picture->setPicture(TagLib::ByteVector(info.cover.constData(), unsigned(info.cover.size())));
    tag.addFrame(picture);
}

// A table of contents lists at most 255 entries (its count is one byte):
// more chapters are listed by tables under it, as many levels as it takes,
// so that every chapter is reachable from the top.
void addContents(TagLib::ID3v2::Tag &tag, TagLib::ByteVectorList entries)
{
    constexpr unsigned kMaxEntries = 255;
    int tables = 0;
    while (entries.size() > kMaxEntries) {
        TagLib::ByteVectorList grouped;
        for (unsigned from = 0; from < entries.size(); from += kMaxEntries) {
            TagLib::ByteVectorList group;
            for (unsigned i = from; i < entries.size() && i < from + kMaxEntries; ++i)
                group.append(entries[i]);
            const TagLib::ByteVector id(QByteArray("toc" + QByteArray::number(++tables)).constData());
            auto *toc = new TagLib::ID3v2::TableOfContentsFrame(id, group);
            toc->setIsOrdered(true);
            tag.addFrame(toc);
            grouped.append(id);
        }
        entries = grouped;
    }
    auto *toc = new TagLib::ID3v2::TableOfContentsFrame("toc", entries);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    tag.addFrame(toc);
}

// The chapters of a part that spans them, each a CHAP frame with its
// title, all reachable in order from one top-level CTOC frame.
void setChapters(TagLib::ID3v2::Tag &tag, const QList<ChapterMark> &marks)
{
    tag.removeFrames("CHAP");
    tag.removeFrames("CTOC");
    if (marks.size() < 2)
        return;
    TagLib::ByteVectorList ids;
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const TagLib::ByteVector id(QByteArray("chp" + QByteArray::number(i)).constData());
        auto *title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", kTextEncoding);
        title->setText(tagString(withoutControls(marks[i].title)));
        TagLib::ID3v2::FrameList embedded;
        embedded.append(title);
        // No byte offsets: players go by the times.
        tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, unsigned(marks[i].startMs), unsigned(marks[i].endMs),
                                                      0xFFFFFFFFu, 0xFFFFFFFFu, embedded));
        ids.append(id);
    }
    addContents(tag, ids);
}

struct PlaylistEntry
{
    QString file;
    QString title;
    int seconds = -1;
};

void fillTag(TagLib::ID3v2::Tag &tag, const DocumentInfo &info, const PartTags &part, int number, int total)
{
    setText(tag, "TIT2", part.title);
    setText(tag, "TALB", info.title);
    setText(tag, "TPE1", info.author);
    setText(tag, "TPE2", info.author);
    setText(tag, "TRCK", QStringLiteral("%1/%2").arg(number).arg(total));
    setText(tag, "TCON", QStringLiteral("Audiobook"));
    setText(tag, "TDRC", info.year);
    setCover(tag, info);
    setChapters(tag, part.marks);
}

bool writeAll(int fd, const QByteArray &text)
{
    for (qsizetype at = 0; at < text.size();) {
        const ssize_t put = ::write(fd, text.constData() + at, size_t(text.size() - at));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        at += put;
    }
    return true;
}

// Tags one part; its length in seconds for the playlist, or -1; false with
// the reason in *why. The tag is
// made in memory and written, followed by the part's audio, into a copy
// that is renamed over the part: a full disk leaves the untagged part, never
// a damaged one, and the audio is read and written once, in large blocks
// (a tag put in front of a file in place moves the whole file in steps of
// the tag's size). The copy gets a short name of its own: a part's name may
// be as long as names can be, and no file of the person's is ever taken for
// a leftover copy.
} // namespace

bool tagMp3Part(const QString &path, const DocumentInfo &info, const PartTags &tags, int number, int total,
                int *seconds, QString *why)
{
    qint64 audioStart = 0, audioEnd = 0;
    TagLib::ByteVector tagBytes;
    {
        TagLib::MPEG::File file(QFile::encodeName(path).constData(), true, TagLib::AudioProperties::Average);
        // TagLib would put a tag in front of anything; a part must hold audio.
        if (!file.isValid() || file.firstFrameOffset() < 0 || file.hasAPETag()) {
            *why = QStringLiteral("в файле нет звука MP3");
            return false;
        }
        if (const TagLib::AudioProperties *audio = file.audioProperties()) {
            // A part shorter than half a second still lasts: a length of 0
            // reads as none to players.
            const int ms = audio->lengthInMilliseconds();
            *seconds = ms > 0 ? qMax(1, (ms + 500) / 1000) : 0;
        }
        // Tags the part already has give way to the new one.
        audioStart = file.firstFrameOffset();
        audioEnd = file.length() - (file.hasID3v1Tag() ? 128 : 0);
        TagLib::ID3v2::Tag tag;
        fillTag(tag, info, tags, number, total);
        tagBytes = tag.render(kTagVersion);
    }
    QFile part(path);
    QTemporaryFile copy(QFileInfo(path).dir().filePath(QStringLiteral(".vilmeru-XXXXXX.mp3")));
    auto fail = [why](const QFileDevice &file) {
        *why = file.errorString();
        return false;
    };
    if (audioEnd <= audioStart) {
        *why = QStringLiteral("в файле нет звука MP3");
        return false;
    }
    if (!part.open(QIODevice::ReadOnly) || !part.seek(audioStart))
        return fail(part);
    if (!copy.open())
        return fail(copy);
    // Written straight to the file, so that a full disk is told with the
    // system's own reason.
    const auto failWrite = [why] {
        *why = qt_error_string(errno);
        return false;
    };
    if (!writeAll(copy.handle(), QByteArray::fromRawData(tagBytes.data(), qsizetype(tagBytes.size()))))
        return failWrite();
    for (qint64 left = audioEnd - audioStart; left > 0;) {
        const QByteArray chunk = part.read(qMin<qint64>(left, 1024 * 1024));
        if (chunk.isEmpty())
            return fail(part);
        if (!writeAll(copy.handle(), chunk))
            return failWrite();
        left -= chunk.size();
    }
    if (!copy.setPermissions(part.permissions()))
        return fail(copy);
    copy.close();
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *why = qt_error_string(errno);
        return false;
    }
    copy.setAutoRemove(false);
    return true;
}

namespace {

QByteArray playlistText(const QList<PlaylistEntry> &entries)
{
    QByteArray text = "#EXTM3U\n";
    for (const PlaylistEntry &entry : entries) {
        text += "#EXTINF:" + QByteArray::number(entry.seconds) + ',' + withoutControls(entry.title).toUtf8() + '\n';
        text += withoutControls(entry.file).toUtf8() + '\n';
    }
    return text;
}

// A new file at path, never one that exists or a link; -1 with errno set.
int createNew(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Written whole into a new file, so that a full disk leaves no half
// playlist; false with the system's reason in *error.
bool writeNew(const QString &path, const QByteArray &text, QString *error)
{
    const int fd = createNew(path);
    if (fd < 0) {
        *error = qt_error_string(errno);
        return false;
    }
    bool written = writeAll(fd, text);
    const int writeError = errno;
    written = ::close(fd) == 0 && written;
    if (!written) {
        *error = qt_error_string(writeError ? writeError : errno);
        ::unlink(QFile::encodeName(path).constData());
    }
    return written;
}

// The first free name of path, path (2)..., made as a new file with text.
QString writeUnderFreeName(const QString &path, const QByteArray &text, QString *error)
{
    for (int attempt = 1; attempt < 10000; ++attempt) {
        const QString name = attempt == 1 ? path : alternativeFileName(path, attempt);
        if (writeNew(name, text, error))
            return name;
        if (errno != EEXIST && errno != ELOOP)
            return {};
    }
    return {};
}

// The claimed playlist replaced by a new file renamed over it: the name is
// this recording's, and a link put there is replaced, not followed.
bool replaceClaimed(const QString &claimed, const QByteArray &text, QString *error)
{
    const QString temporary = writeUnderFreeName(
        QFileInfo(claimed).dir().filePath(QStringLiteral(".vilmeru-playlist.m3u8")), text, error);
    if (temporary.isEmpty())
        return false;
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(claimed).constData()) != 0) {
        *error = qt_error_string(errno);
        ::unlink(QFile::encodeName(temporary).constData());
        return false;
    }
    return true;
}

// The marks and embeddings that turn the direction of what follows: a
// title carrying them reads backwards, or hides its end, in a player.
bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E)
        || (u >= 0x2066 && u <= 0x2069);
}

} // namespace

QString withoutControls(const QString &text)
{
    QString out = text;
    out.removeIf([](QChar c) { return c.category() == QChar::Other_Control || isBidiControl(c); });
    return out;
}

// A name is at most 255 bytes, and a part's adds its four digits to the
// target's: a target whose name leaves no room for them is shortened, a
// whole character at a time, before anything is spoken.
static QString withRoomForParts(const QString &target)
{
    constexpr qsizetype kMaxNameBytes = 255;
    constexpr qsizetype kPartNameRoom = 4;
    const TargetParts parts = splitTarget(target);
    const qsizetype dot = parts.file.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? parts.file.left(dot) : parts.file;
    const QString extension = parts.file.mid(stem.size());
    const qsizetype room = kMaxNameBytes - kPartNameRoom - QFile::encodeName(extension).size();
    if (QFile::encodeName(stem).size() <= room)
        return target;
    while (!stem.isEmpty() && QFile::encodeName(stem).size() > room)
        stem.chop(stem.size() >= 2 && stem.back().isLowSurrogate() ? 2 : 1);
    return parts.folder + stem.trimmed() + extension;
}

PlaylistClaim claimPlaylist(const QString &requested)
{
    const QString target = withRoomForParts(requested);
    QString error;
    const QString playlist = writeUnderFreeName(playlistFileName(target), "#EXTM3U\n", &error);
    if (const QString missing = filebytes::missingFolderReason(target); playlist.isEmpty() && !missing.isEmpty())
        throw AppError(QStringLiteral("Не удаётся записать книгу в %1: %2.")
                           .arg(QDir::toNativeSeparators(target), missing));
    if (playlist.isEmpty())
        throw AppError(QStringLiteral("Не удалось создать список воспроизведения %1 (%2).")
                           .arg(QDir::toNativeSeparators(playlistFileName(target)), error));
    const QString own = playlistFileName(target);
    if (playlist == own)
        return {playlist, target};
    // "Tale (3).m3u8" -> "Tale (3).mp3"
    return {playlist, playlist.left(playlist.size() - 5) + target.mid(own.size() - 5)};
}

bool appendToPlaylist(const QString &claimed, const QString &part, const QString &title)
{
    const int fd = ::open(QFile::encodeName(claimed).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, playlistText({{QFileInfo(part).fileName(), title}}).mid(8)); // no "#EXTM3U\n"
    return ::close(fd) == 0 && written;
}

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
                                const DocumentInfo &info, const QString &claimed,
                                const QList<PartContents> &contents, bool perChapter, const OutputFormat &format)
{
    AudiobookResult result;
    if (parts.isEmpty())
        return result;
    DocumentInfo details = completedInfo(info, target);
    if (!fitCover(details))
        result.notes << QStringLiteral("Обложка книги повреждена, и части записаны без неё.");
    const int total = int(parts.size());
    // The parts filed are the first ones captured.
    const bool known = contents.size() >= total;
    const QStringList titles = known ? partTitles(contents.mid(0, total), perChapter, details.title) : QStringList();
    QList<PlaylistEntry> entries;
    for (int i = 0; i < total; ++i) {
        const PartTags part{known ? titles[i] : partTitle(details.title, i + 1, total),
                            known ? contents[i].marks : QList<ChapterMark>()};
        PlaylistEntry entry{QFileInfo(parts[i]).fileName(), part.title};
        QString why;
        if (!format.tag(parts[i], details, part, i + 1, total, &entry.seconds, &why))
            result.problems << QStringLiteral("Не удалось записать теги в %1 (%2); часть осталась без них.")
                                   .arg(QDir::toNativeSeparators(parts[i]), why);
        entries << entry;
    }
    QString error;
    const QByteArray text = playlistText(entries);
    if (claimed.isEmpty())
        result.playlist = writeUnderFreeName(playlistFileName(target), text, &error);
    else if (replaceClaimed(claimed, text, &error))
        result.playlist = claimed;
    else {
        // The claimed playlist lists the parts as they were filed (without
        // their lengths): it is kept, not lost with the rewrite.
        result.playlist = claimed;
        result.problems << QStringLiteral("Не удалось дописать список воспроизведения %1 (%2): он перечисляет "
                                          "части без их длительности.")
                               .arg(QDir::toNativeSeparators(claimed), error);
        return result;
    }
    if (result.playlist.isEmpty())
        result.problems << QStringLiteral("Не удалось записать список воспроизведения %1 (%2).")
                               .arg(QDir::toNativeSeparators(claimed.isEmpty() ? playlistFileName(target) : claimed),
                                    error);
    return result;
}

} // namespace recorder
