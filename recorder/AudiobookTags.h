#pragma once
// Makes a recorded book something a player understands: ID3v2.4 tags in
// every part (book, author, part N of total, year, cover) and an M3U8
// playlist beside the parts. Runs once the last part is filed, when the
// number of parts is known; the window's record command, its batch and the
// command line all finish a book through it.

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
};

// Tags parts (in part order) and writes the playlist for target; details
// without a title get the target's name. A part that
// cannot be tagged is named in problems and still listed; an existing
// playlist of the same name is kept and the new one gets a free name.
AudiobookResult finishAudiobook(const QString &target, const QStringList &parts,
                                const DocumentInfo &info);

} // namespace recorder
