#include "recorder/PartCutter.h"

#include "recorder/AudiobookTags.h"

#include <algorithm>
#include <limits>

namespace recorder {

PartCutter::PartCutter(qint64 partSamples, int sampleRate, const QList<ContentsEntry> &chapters,
                       bool partPerChapter, const QString &bookTitle)
    : m_partSamples(partSamples), m_sampleRate(qMax(1, sampleRate)), m_chapters(chapters),
      m_perChapter(partPerChapter), m_currentTitle(bookTitle)
{
    std::stable_sort(m_chapters.begin(), m_chapters.end(),
                     [](const ContentsEntry &a, const ContentsEntry &b) { return a.position < b.position; });
}

qint64 PartCutter::samplesOf(qint32 minutes, int sampleRate)
{
    if (minutes <= 0 || minutes == std::numeric_limits<qint32>::max())
        return 0;
    return qint64(minutes) * 60 * sampleRate;
}

void PartCutter::startPart()
{
    m_parts.append({m_current, m_currentTitle, {{m_currentTitle, 0, 0}}});
}

namespace {

// Blanks and punctuation alone ("!", " ." of a run of dots) are no words.
bool saysWords(const QString &spoken)
{
    return std::any_of(spoken.cbegin(), spoken.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}

} // namespace

bool PartCutter::breakBefore(const sentences::Step &step, qint64 samples)
{
    // A sentence without words stays in the part it follows.
    if (m_parts.isEmpty() || !saysWords(step.spoken))
        return false;
    const qint64 end = qint64(step.start) + step.length;
    int crossed = m_next;
    while (crossed < m_chapters.size() && m_chapters[crossed].position < end)
        ++crossed;
    const bool chapterBegins = crossed > m_next;
    if (samples > 0
        && ((m_partSamples > 0 && samples >= m_partSamples) || (m_perChapter && chapterBegins)))
        return true;
    if (!chapterBegins)
        return false;
    // Headings without a delimiter of their own ("Часть первая", "Глава 1")
    // open one sentence together: one chapter of both titles. However many
    // entries a table of contents puts at one place, they make one chapter
    // whose title is no longer than a document's details may be.
    QString joined;
    for (int i = m_next; i < crossed && joined.size() <= kMaxInfoChars; ++i)
        if (!m_chapters[i].title.isEmpty())
            joined += (joined.isEmpty() ? QString() : QStringLiteral(". ")) + m_chapters[i].title.left(kMaxInfoChars + 1);
    m_current = crossed - 1;
    m_currentTitle = joined.isEmpty() ? m_currentTitle : cutAtWord(joined, kMaxInfoChars);
    m_next = crossed;
    PartContents &part = m_parts.last();
    const ChapterMark mark{m_currentTitle, toMs(samples), 0};
    if (samples == 0) {
        part.chapter = m_current;
        part.chapterTitle = m_currentTitle;
        part.marks = {mark};
    } else {
        part.marks.append(mark);
    }
    return false;
}

void PartCutter::endPart(qint64 samples)
{
    if (m_parts.isEmpty())
        return;
    QList<ChapterMark> &marks = m_parts.last().marks;
    for (qsizetype i = 0; i < marks.size(); ++i)
        marks[i].endMs = i + 1 < marks.size() ? marks[i + 1].startMs : toMs(samples);
}

void PartCutter::resume(const CutterState &state, const QList<PartContents> &parts)
{
    m_next = qBound(0, state.next, int(m_chapters.size()));
    m_current = qBound(-1, state.current, m_next - 1);
    m_currentTitle = state.currentTitle;
    m_parts = parts;
}

void PartCutter::dropLastPart()
{
    if (!m_parts.isEmpty())
        m_parts.removeLast();
}

QString chapterPartTitle(const QString &bookTitle, int number, const QString &chapterTitle)
{
    return QStringLiteral("%1 — часть %2. %3").arg(bookTitle).arg(number).arg(chapterTitle);
}

QStringList partTitles(const QList<PartContents> &parts, bool perChapter, const QString &bookTitle)
{
    QStringList titles;
    const int total = int(parts.size());
    for (int i = 0; i < total; ++i) {
        if (!perChapter) {
            // A part that lies inside one chapter names it: a listener who
            // picks "часть 5" knows where in the book it is.
            const PartContents &part = parts[i];
            const bool inOneChapter = total > 1 && part.chapter >= 0 && part.marks.size() <= 1
                && !part.chapterTitle.isEmpty();
            titles << (inOneChapter ? chapterPartTitle(bookTitle, i + 1, part.chapterTitle)
                                    : partTitle(bookTitle, i + 1, total));
            continue;
        }
        // The parts of one chapter follow each other.
        int first = i;
        while (first > 0 && parts[first - 1].chapter == parts[i].chapter)
            --first;
        int last = i;
        while (last + 1 < total && parts[last + 1].chapter == parts[i].chapter)
            ++last;
        titles << partTitle(parts[i].chapterTitle, i - first + 1, last - first + 1);
    }
    return titles;
}

} // namespace recorder
