#include "text/ExtractDocumentText.h"

#include "text/ReaderLoader.h"
#include "text/TextHeadings.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace extraction {

namespace {

// Chapters go three levels deep from the book's shallowest; below that are
// a document's articles and clauses, too many to move between.
constexpr int kChapterLevels = 3;
// A title joined from its paragraphs is cut at this length.
constexpr qsizetype kMaxJoinedTitle = 256;

// The entries of the levels the book has, counted from its shallowest: a
// book whose chapters are all at level 4 has them at level 1.
void keepChapterLevels(QList<ContentsEntry> *entries)
{
    int shallowest = 0;
    for (const ContentsEntry &e : std::as_const(*entries))
        if (e.level > 0 && (shallowest == 0 || e.level < shallowest))
            shallowest = e.level;
    if (shallowest == 0)
        return;
    entries->removeIf([shallowest](const ContentsEntry &e) { return e.level >= shallowest + kChapterLevels; });
    for (ContentsEntry &e : *entries)
        if (e.level > 0)
            e.level -= shallowest - 1;
}

// The next paragraph of a heading after its first: "Глава 1" and
// "Сказка" make "Глава 1. Сказка".
void joinTitle(QString *title, const QString &more)
{
    if (more.isEmpty() || title->size() >= kMaxJoinedTitle)
        return;
    if (!title->isEmpty()) {
        static const QString kEnds = u".!?:;…"_qs;
        *title += kEnds.contains(title->back()) ? u" "_qs : u". "_qs;
    }
    *title += more;
    title->truncate(kMaxJoinedTitle);
}

bool hasNonSpace(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// Counts what goes to the window, stops at the cap and notes where the
// headings begin.
class Output
{
public:
    explicit Output(const Sink &sink) : m_sink(sink) {}

    // False when the cap cut the line: the extraction ends there.
    bool append(const Paragraph &paragraph, const QList<ContentsEntry> &marks)
    {
        const QString whole = windowLine(paragraph.text);
        QStringView line = whole;
        const qint64 lineBreak = m_lines > 0 ? 1 : 0;
        const qint64 room = kMaxCharacters - m_result.characters - lineBreak;
        if (room < 0)
            return false;
        const bool fits = line.size() <= room;
        if (!fits)
            line = line.first(room);
        // Where the line starts with every line break counted as two.
        const qint64 position = m_result.characters + lineBreak + m_lines;
        // The book's own title (an FB2's body title: author and book) is
        // no chapter of it.
        const bool heading = paragraph.kind == ParagraphKind::Heading;
        if (heading && paragraph.continuesHeading && m_headingOpen)
            joinTitle(&m_headings.last().title, line.toString().simplified());
        else if (heading)
            m_headings.append({textheadings::headingTitle(line), paragraph.level, position});
        else if (paragraph.kind == ParagraphKind::Body)
            noteLineHeading(line, position);
        m_headingOpen = heading;
        for (const ContentsEntry &mark : marks)
            m_marks.append({mark.title.simplified(), mark.level, position});
        ++m_lines;
        m_result.characters += lineBreak + line.size();
        m_result.hasText = m_result.hasText || hasNonSpace(line);
        m_sink.append(line);
        return fits;
    }

    bool eventsSayStop()
    {
        if (m_sink.processEvents)
            m_sink.processEvents();
        return m_sink.stopRequested && m_sink.stopRequested();
    }

    Result end(ReadOutcome outcome, const DocumentReader &reader)
    {
        m_result.outcome = outcome;
        m_result.lost = reader.losses();
        m_result.info = reader.info();
        m_result.info.contents = contents();
        return m_result;
    }

private:
    const Sink &m_sink;
    Result m_result;

    // A line that reads as a heading in a document that marks none, and
    // the name on the line after it, taken once the text goes on after it.
    void noteLineHeading(QStringView line, qint64 position)
    {
        if (!line.trimmed().isEmpty()) {
            if (!m_name.isEmpty()) {
                if (textheadings::namedByNextLine(m_lineHeadings.last().title, m_name, line))
                    m_lineHeadings.last().title = textheadings::namedTitle(m_lineHeadings.last().title, m_name);
                m_name.clear();
            } else if (std::exchange(m_nameMayFollow, false) && textheadings::isChapterName(line)) {
                m_name = line.toString().simplified();
                return;
            }
        }
        if (line.size() < 128)
            if (const int rank = textheadings::headingRank(line, true, true)) {
                m_lineHeadings.append({textheadings::headingTitle(line), rank, position});
                m_nameMayFollow = true;
            }
    }
    // The document's own table of contents where it has one that points
    // into the text, else its headings, else the lines that read as
    // headings in a document that marks none (a book saved from plain text).
    QList<ContentsEntry> contents()
    {
        keepChapterLevels(&m_marks);
        keepChapterLevels(&m_headings);
        if (!m_marks.isEmpty())
            return std::move(m_marks);
        if (!m_headings.isEmpty())
            return std::move(m_headings);
        textheadings::assignLevels(&m_lineHeadings);
        return std::move(m_lineHeadings);
    }

    QList<ContentsEntry> m_headings;
    QList<ContentsEntry> m_lineHeadings;
    bool m_nameMayFollow = false; // the last line was a heading line
    QString m_name;               // the line after it, if it names it
    QList<ContentsEntry> m_marks;
    bool m_headingOpen = false; // the last line was a heading's
    qint64 m_lines = 0;
};

} // namespace

QString windowLine(QStringView paragraph)
{
    const qsizetype nul = paragraph.indexOf(QChar(u'\0'));
    if (nul >= 0)
        paragraph = paragraph.first(nul);
    // The window holds Unicode: a stress mark or a letter with a diacritic
    // turned into '?' would read as a sentence end in the middle of a word.
    return paragraph.toString();
}

Result extractFromReader(DocumentReader &reader, const Sink &sink)
{
    Output out(sink);
    const ReadOutcome opened = reader.open();
    if (opened != ReadOutcome::Complete)
        return out.end(opened, reader);
    Paragraph paragraph;
    for (;;) {
        const bool more = reader.next(&paragraph);
        if (out.eventsSayStop())
            return out.end(ReadOutcome::Stopped, reader);
        if (!more)
            return out.end(reader.outcome(), reader);
        if (!out.append(paragraph, reader.takeMarks()))
            return out.end(ReadOutcome::Cut, reader);
    }
}

namespace {

// The lines travel from the worker to the window's thread through here. The
// worker waits while too much is queued, so a fast reader cannot outrun the
// window by gigabytes.
struct Handover
{
    static constexpr qsizetype kMaxQueued = qsizetype(4) << 20;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<QString> lines;
    qsizetype queued = 0;
    bool done = false;
    bool stop = false;
    DocumentReader *reader = nullptr; // while the worker has it
    Result result;
    std::exception_ptr error;

    void push(QStringView text)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queued < kMaxQueued || stop; });
        if (stop)
            return;
        lines.emplace_back(text.toString());
        queued += text.size() + 1;
        changed.notify_all();
    }
    bool stopRequested()
    {
        const std::lock_guard lock(mutex);
        return stop;
    }
    void requestStop()
    {
        const std::lock_guard lock(mutex);
        stop = true;
        if (reader)
            reader->cancel();
        changed.notify_all();
    }
};

// Ends the worker on every way out, an exception from the window included.
class Worker
{
public:
    Worker(std::unique_ptr<DocumentReader> reader, Handover &h)
        : m_handover(h), m_thread([reader = std::move(reader), &h]() mutable {
              Sink inner;
              inner.append = [&h](QStringView line) { h.push(line); };
              inner.stopRequested = [&h] { return h.stopRequested(); };
              Result result;
              std::exception_ptr error;
              try {
                  result = extractFromReader(*reader, inner);
              } catch (...) {
                  error = std::current_exception();
              }
              {
                  const std::lock_guard lock(h.mutex);
                  h.reader = nullptr;
              }
              reader.reset();
              const std::lock_guard lock(h.mutex);
              h.result = result;
              h.error = error;
              h.done = true;
              h.changed.notify_all();
          })
    {
    }
    ~Worker()
    {
        m_handover.requestStop();
        m_thread.join();
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

private:
    Handover &m_handover;
    std::thread m_thread;
};

} // namespace

Result ExtractDocumentText(const QString &path, const Sink &sink)
{
    std::unique_ptr<DocumentReader> reader = loadDocumentReader(path);
    if (!reader) {
        Result none;
        none.outcome = ReadOutcome::NotThisFormat;
        none.info = completedInfo({}, path);
        return none;
    }

    // The window's events are passed at this pace while the worker runs:
    // often enough to paint and take a click, seldom enough to cost nothing.
    constexpr auto kEventInterval = std::chrono::milliseconds(40);
    Handover handover;
    handover.reader = reader.get();
    Result result;
    {
        const Worker worker(std::move(reader), handover);
        auto lastEvents = std::chrono::steady_clock::now();
        bool stopped = false;
        for (;;) {
            std::vector<QString> lines;
            bool finished = false;
            {
                std::unique_lock lock(handover.mutex);
                handover.changed.wait_for(lock, kEventInterval,
                                          [&] { return handover.done || !handover.lines.empty(); });
                lines.swap(handover.lines);
                handover.queued = 0;
                finished = handover.done;
                handover.changed.notify_all();
            }
            for (const QString &line : lines)
                sink.append(line);
            if (finished)
                break;
            const auto now = std::chrono::steady_clock::now();
            if (now - lastEvents < kEventInterval)
                continue;
            lastEvents = now;
            if (sink.processEvents)
                sink.processEvents();
            if (!stopped && sink.stopRequested && sink.stopRequested()) {
                stopped = true;
                handover.requestStop();
            }
        }
        result = handover.result;
        if (handover.error)
            std::rethrow_exception(handover.error);
    }
    result.info = completedInfo(std::move(result.info), path);
    return result;
}

namespace {

// The first loss says what happened; the rest are counted.
QString lossText(const QStringList &lost)
{
    if (lost.isEmpty())
        return QStringLiteral("документ оборвался, текст после этого места не прочитан");
    if (lost.size() == 1)
        return lost.first();
    return QStringLiteral("%1 (и ещё пропусков: %2)").arg(lost.first()).arg(lost.size() - 1);
}

} // namespace

QString outcomeMessage(const QString &path, const Result &result)
{
    const QString name = QDir::toNativeSeparators(path);
    if (result.outcome == ReadOutcome::Cut)
        return QStringLiteral("Текст документа \"%1\" слишком длинный: извлечены первые "
                              "64 миллиона символов.")
            .arg(name);
    if (result.hasText && result.outcome == ReadOutcome::ReadInPart)
        return QStringLiteral("Текст документа \"%1\" извлечён не полностью: %2.").arg(name, lossText(result.lost));
    if (result.hasText || result.outcome == ReadOutcome::Stopped
        || result.outcome == ReadOutcome::NotThisFormat)
        return QString();
    QString reason;
    switch (result.outcome) {
    case ReadOutcome::Damaged:
        reason = QStringLiteral("документ повреждён или его формат не распознан");
        break;
    case ReadOutcome::Password:
        reason = QStringLiteral("документ защищён паролем");
        break;
    case ReadOutcome::Forbids:
        reason = QStringLiteral("документ запрещает извлекать из него текст");
        break;
    case ReadOutcome::NoTextLayer:
        reason = QStringLiteral("в документе нет текстового слоя (страницы отсканированы)");
        break;
    case ReadOutcome::ReadInPart:
        reason = result.lost.isEmpty() ? QStringLiteral("в документе нет текста")
                                       : QStringLiteral("документ повреждён: ") + lossText(result.lost);
        break;
    default:
        reason = QStringLiteral("в документе нет текста");
        break;
    }
    return QStringLiteral("Не удаётся извлечь текст из файла \"%1\": %2.").arg(name, reason);
}

} // namespace extraction
