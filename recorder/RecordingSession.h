#pragma once
// One recording of a book, as the window's record command, its batch and
// the command line all make it: the playlist claimed first (or, resumed,
// the interrupted recording's own), the book spoken sentence by sentence
// through the voice into parts cut by length or chapter, each part listed
// as it is filed, then tagged and listed whole. What is theirs stays with
// the callers: dialogs, the status line and messages; options and exit
// status.
//
// A recording can begin at a chapter and end with another, and one that was
// stopped, killed or cut short goes on from the first part not filed whole:
// its parts, numbers and playlist are those an uninterrupted recording
// gives.

#include "recorder/Mp3Encoder.h"
#include "recorder/OutputFormat.h"
#include "recorder/SentenceCapture.h"
#include "reader/SentenceCursor.h"
#include "text/DocumentInfo.h"

#include <QStringList>

#include <functional>

class SpVoice;

namespace recorder {

struct SessionOptions
{
    QString target;             // normalised; the parts are named after it
    QString bitrate = QStringLiteral("64");
    qint32 partMinutes = 0;     // 0 or less, or the window's "whole book": one part
    bool partPerChapter = false;
    int chaptersFrom = 0;       // 1-based, as the table of contents lists them;
    int chaptersTo = 0;         // 0: from the first, to the last
    bool resume = false;        // go on with an interrupted recording of the target
};

struct SessionResult
{
    QString target;          // the name the parts went under
    QStringList files;       // every part, in order (a resumed recording's earlier ones too)
    QString playlist;
    QStringList problems;    // Russian sentences, for the person
    QStringList notes;       // what the person should know of a book recorded all the same
    bool finished = false;   // the text (or the chapters asked for) spoken to its end
    bool recorded = false;   // finished, and every part made, tagged and listed
    int resumedAfter = 0;    // parts kept from the interrupted recording
};

class RecordingSession
{
public:
    // text: the book with line breaks as '\n'; info: its details, its
    // chapters in CR LF positions.
    RecordingSession(SpVoice &voice, const QString &text, const DocumentInfo &info,
                     const OutputFormat &format = mp3Format());

    // True once the recording is to stop; looked at while it runs.
    void setStopRequested(std::function<bool()> query) { m_stopRequested = std::move(query); }
    // Stop cuts off the sentence being spoken (the command line) rather
    // than letting it end in its part (the window).
    void setCutOffOnStop(bool cut) { m_cutOff = cut; }
    // Voices like the one given, for an engine that speaks on several
    // threads at once: the book is then spoken on every core.
    void setWorkerVoices(SentenceCapture::MakeVoice makeVoice) { m_makeVoice = std::move(makeVoice); }
    void setPartStarted(std::function<void(int part)> started) { m_partStarted = std::move(started); }
    // The share of the text (or of the chapters) spoken, 0..1.
    void setProgress(std::function<void(double done)> progress) { m_progress = std::move(progress); }

    // The parts an interrupted recording of these options left (filed
    // whole), when one of this very book and settings waits beside the
    // target; 0 when none does.
    int interruptedParts(const SessionOptions &options) const;

    // Throws AppError when it cannot begin (no playlist, a bad chapter
    // range, a resume of another book), or whatever the voice throws.
    SessionResult run(const SessionOptions &options, Mp3Encoder &encoder);

    // Where the capture stands (CR LF positions), once run has returned.
    sentences::Position position() const { return m_position; }

private:
    QByteArray identity(const SessionOptions &options) const;

    SpVoice &m_voice;
    const QString &m_text;
    DocumentInfo m_info;
    const OutputFormat &m_format;
    std::function<bool()> m_stopRequested;
    std::function<void(int)> m_partStarted;
    std::function<void(double)> m_progress;
    SentenceCapture::MakeVoice m_makeVoice;
    bool m_cutOff = false;
    sentences::Position m_position;
};

} // namespace recorder
