#pragma once
// Where a recording's parts end: at the first sentence end after the part's
// minutes of speech (counted in the samples captured, not guessed from the
// text), and, when asked, where a chapter of the book's table of contents
// begins. A part ends only before a sentence that says something, so no part
// is made of silence, and a run of dots stays with the sentence before it.
// It also notes where each chapter begins in the part's audio, for the
// chapter marks of a part that spans chapters.

#include "reader/SentenceCursor.h"
#include "text/DocumentInfo.h"

#include <QList>
#include <QString>

namespace recorder {

// A chapter in one part, in milliseconds of the part's speech.
struct ChapterMark
{
    QString title;
    qint64 startMs = 0;
    qint64 endMs = 0;
};

// What one part holds, for its title tag and playlist line.
struct PartContents
{
    int chapter = -1;          // index of the chapter it begins in; -1: before the first
    QString chapterTitle;      // its title (the book's title before the first chapter)
    QList<ChapterMark> marks;  // the chapter it begins in, then each one beginning in it
};

// Where the cut stands between two parts: what a resumed recording, or
// one that begins at a chapter, goes on from.
struct CutterState
{
    int next = 0;          // the first chapter not yet begun
    int current = -1;      // the chapter being read
    QString currentTitle;  // its title (the book's before the first)
};

class PartCutter
{
public:
    // partSamples: the part length in samples, 0 or less for none;
    // chapters: the table of contents, positions in the CR LF text.
    PartCutter(qint64 partSamples, int sampleRate, const QList<ContentsEntry> &chapters,
               bool partPerChapter, const QString &bookTitle);

    // The part length of minutes at a sample rate; 0 (no limit) for 0, for
    // less and for the "whole book" value the window makes of 0.
    static qint64 samplesOf(qint32 minutes, int sampleRate);

    // A part is about to be captured.
    void startPart();
    // Looked at before each sentence, with the samples the part holds so
    // far: true when the part ends before that sentence, which then opens
    // the next part.
    bool breakBefore(const sentences::Step &step, qint64 samples);
    // The part just captured holds samples.
    void endPart(qint64 samples);
    // The part just ended is not made (it held nothing).
    void dropLastPart();

    const QList<PartContents> &parts() const { return m_parts; }

    CutterState state() const { return {m_next, m_current, m_currentTitle}; }
    // Goes on from state, after parts cut before (in part order).
    void resume(const CutterState &state, const QList<PartContents> &parts);
    // The chapters in the order they begin.
    const QList<ContentsEntry> &chapters() const { return m_chapters; }

private:
    qint64 toMs(qint64 samples) const { return samples * 1000 / m_sampleRate; }

    qint64 m_partSamples;
    int m_sampleRate;
    QList<ContentsEntry> m_chapters;
    bool m_perChapter;
    int m_next = 0;       // the first chapter not yet begun
    int m_current = -1;   // the chapter being read
    QString m_currentTitle;
    QList<PartContents> m_parts;
};

// The title of every part in order, for its tag and playlist line: with
// parts per chapter the chapter's title ("Глава — часть 2" when a chapter
// spans parts), otherwise partTitle() of the book, and for a part inside
// one chapter that chapter too ("Каштанка — часть 5. Глава третья").
QStringList partTitles(const QList<PartContents> &parts, bool perChapter, const QString &bookTitle);
QString chapterPartTitle(const QString &bookTitle, int number, const QString &chapterTitle);

} // namespace recorder
