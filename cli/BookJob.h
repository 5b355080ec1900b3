#pragma once
// One book recorded from its file, without a window: read as the window
// opens a text file or extracts a document, rewritten by the rules, spoken
// into numbered MP3 parts beside it (or in a chosen folder), tagged and
// listed in a playlist. The command line records each book through it.

#include "speech/SpeechEngine.h"
#include "text/BookSource.h"
#include "text/DocumentInfo.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace recorder {

struct BookJobOptions
{
    QString outputFolder;     // empty: beside each book
    qint32 partMinutes = 0;   // 0: the whole book in one part
    bool partPerChapter = false; // each chapter of the contents starts a part
    QString title;            // the book's title and author for the tags;
    QString author;           // empty: the book's own (the title: else the target's name)
    QString bitrate = QStringLiteral("64");
    VoiceToken voice;
    int rate = 0;
    QStringList ruleLines;    // applied in order, each as a ticked rule
    QString lame;             // the encoder program
    QString dictionary;       // the voice's exceptions; empty: the user's own file
    bool russian = true;      // a book that is no file is reported in Russian, else in English
    bool asPrinted = false;   // the text goes to the voice as printed, without the speech front end
    int chaptersFrom = 0;     // 1-based chapters of the table of contents;
    int chaptersTo = 0;       // 0: from the first, to the last
    bool resume = false;      // an interrupted recording of the book goes on
};

struct BookJobEvents
{
    std::function<void(int part)> partStarted;
    std::function<void(double done)> progress; // share of the book spoken, 0..1
    // True once the recording is to stop as Stop stops it: the voice is cut
    // off, what was spoken is encoded, filed, tagged and listed.
    std::function<bool()> stopRequested;
};

struct BookJobResult
{
    bool recorded = false;  // every part made, tagged and listed
    QStringList files;      // the parts, in order
    QString playlist;
    QStringList problems;   // Russian sentences, for the person
    QStringList notes;      // what the person should know of a book recorded all the same
    // Why the text recorded is not the whole book (part of the document
    // could not be read, or it was cut); empty when it is.
    QString incomplete;
};

// A book's text is read as the window's batch reads it (text/BookSource.h).
using booksource::loadBookText;
using booksource::unreadableReason;

// Where the parts of book go: folder (or the book's own) + its name as ".mp3".
QString bookTarget(const QString &book, const QString &outputFolder);

// Records one book; never throws: what went wrong is in problems.
BookJobResult recordBookFile(const QString &book, const BookJobOptions &options,
                             std::shared_ptr<SpeechEngine> engine, const BookJobEvents &events);

} // namespace recorder
