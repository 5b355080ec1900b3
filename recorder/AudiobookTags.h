#pragma once
// Makes a recorded book something a player understands: ID3v2.3 tags in
// every part (book, author, part N of total, year, cover) and an M3U8
// playlist beside the parts. Runs once the last part is filed, when the
// number of parts is known; the window's record command, its batch and the
// command line all finish a book through it.

#include "recorder/OutputFormat.h"
#include "recorder/PartCutter.h"
#include "text/DocumentInfo.h"

#include <QStringList>

namespace recorder {

// "Tale" for one part, "Tale — часть 2" for the second of several.
QString partTitle(const QString &bookTitle, int number, int total);

// Tale.mp3 -> Tale.m3u8 beside it.
QString playlistFileName(const QString &target);

struct AudiobookResult
{
    QString playlist;     // the playlist written, empty when none
    QStringList problems; // one Russian sentence per failure
    QStringList notes;    // what the person should know of a book that was recorded (a cover left out)
};

// The text without control characters (a newline, NUL, ESC...), which have
// no place in a tag or a playlist line.
QString withoutControls(const QString &text);

// A recording's own playlist, made empty before its first part: the first
// free one of "Tale.m3u8", "Tale (2).m3u8"..., never through a link. Its
// parts are named after it ("0001Tale (2).mp3"), so that recordings of one
// name into one folder at the same time keep apart. A target whose name
// leaves no room for a part's number is shortened first.
struct PlaylistClaim
{
    QString playlist;
    QString target; // "Tale.mp3" or "Tale (2).mp3", beside the playlist
};
// Throws AppError when no playlist can be made there.
PlaylistClaim claimPlaylist(const QString &target);

// Adds a part, just filed, to the claimed playlist, so that the parts
// recorded are listed even if the recording never ends in order; its length
// is not known yet (-1). False when the playlist cannot be written to.
bool appendToPlaylist(const QString &claimed, const QString &part, const QString &title);

// Tags parts (in part order, as the format tags them) and writes the playlist for target; details
// without a title get the target's name. contents, when given, tell each
// part's chapters: with perChapter a part is titled (tag and playlist) by
// its chapter, and a part that spans chapters carries their marks (CHAP
// frames under one CTOC). A part that
// cannot be tagged is named in problems and still listed. The playlist goes
// into claimed, when given (and replaces only it); otherwise into a new file
// under the first free name, and an existing playlist is kept. No playlist is
// ever written through a link.
AudiobookResult finishAudiobook(const QString &target, const QStringList &parts,
                                const DocumentInfo &info, const QString &claimed = {},
                                const QList<PartContents> &contents = {}, bool perChapter = false,
                                const OutputFormat &format = mp3Format());

} // namespace recorder
