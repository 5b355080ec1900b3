#include "text/ExtractDocumentText.h"

#include "text/FilterLoader.h"

#include <QDir>
#include <QFile>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace extraction {

using namespace filter_result;

namespace {

bool isKnownChunkResult(FilterResult r)
{
    return r == S_OK || r == FILTER_E_END_OF_CHUNKS || r == FILTER_E_EMBEDDING_UNAVAILABLE
        || r == FILTER_E_LINK_UNAVAILABLE || r == FILTER_E_ACCESS || r == FILTER_E_PASSWORD;
}

bool isKnownTextResult(FilterResult r)
{
    return r == S_OK || r == FILTER_E_NO_TEXT || r == FILTER_E_NO_MORE_TEXT
        || r == FILTER_S_LAST_TEXT;
}

bool hasNonSpace(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return true;
    return false;
}

// Counts what goes to the window and stops at the cap.
class Output
{
public:
    explicit Output(const Sink &sink) : m_sink(sink) {}

    // False when the cap cut the piece: the extraction ends there.
    bool append(QStringView piece, bool continuesLine)
    {
        const qint64 lineBreak = (continuesLine || !m_any) ? 0 : 1;
        m_any = true;
        const qint64 room = kMaxCharacters - m_result.characters - lineBreak;
        const bool fits = piece.size() <= room;
        if (room < 0)
            return false;
        if (!fits)
            piece = piece.first(room);
        m_result.characters += lineBreak + piece.size();
        m_result.hasText = m_result.hasText || hasNonSpace(piece);
        m_sink.append(piece, continuesLine);
        return fits;
    }

    bool eventsSayStop()
    {
        if (m_sink.processEvents)
            m_sink.processEvents();
        return m_sink.stopRequested && m_sink.stopRequested();
    }

    Result end(Outcome outcome)
    {
        m_result.outcome = outcome;
        return m_result;
    }

private:
    const Sink &m_sink;
    Result m_result;
    bool m_any = false;
};

} // namespace

QString windowPiece(QStringView piece)
{
    const qsizetype nul = piece.indexOf(QChar(u'\0'));
    if (nul >= 0)
        piece = piece.first(nul);
    // The window holds Unicode: a stress mark or a letter with a diacritic
    // turned into '?' would read as a sentence end in the middle of a word.
    return piece.toString();
}

Result extractFromFilter(DocumentFilter &filter, const Sink &sink)
{
    Output out(sink);
    const FilterResult init = filter.Init(kExtractInitFlags);
    if (init == FILTER_E_PASSWORD)
        return out.end(Outcome::Protected);
    if (init != S_OK)
        return out.end(Outcome::Damaged);

    // One buffer for the whole extraction: pieces are copied out once each.
    QString buffer(kPieceCapacity, Qt::Uninitialized);
    char16_t *data = reinterpret_cast<char16_t *>(buffer.data());
    int unknownChunks = 0;

    for (;;) {
        const FilterResult chunk = filter.GetChunk();
        if (out.eventsSayStop())
            return out.end(Outcome::Stopped);
        if (chunk == FILTER_E_END_OF_CHUNKS)
            return out.end(Outcome::Complete);
        if (chunk == FILTER_E_PASSWORD)
            return out.end(Outcome::Protected);
        if (chunk == FILTER_E_ACCESS)
            return out.end(Outcome::Refused);
        if (chunk == FILTER_E_EMBEDDING_UNAVAILABLE || chunk == FILTER_E_LINK_UNAVAILABLE) {
            unknownChunks = 0;
            continue;
        }
        if (isKnownChunkResult(chunk))
            unknownChunks = 0;
        else if (++unknownChunks > kMaxUnknownInARow)
            return out.end(Outcome::Complete);

        int unknownTexts = 0;
        bool continuesLine = false;
        for (;;) {
            if (out.eventsSayStop())
                return out.end(Outcome::Stopped);
            qsizetype count = kPieceCapacity;
            const FilterResult text = filter.GetText(&count, data);
            count = qBound<qsizetype>(0, count, kPieceCapacity);
            const QString piece = windowPiece(QStringView(data, count));
            if (!out.append(piece, continuesLine))
                return out.end(Outcome::TooLong);
            if (text == FILTER_E_NO_TEXT || text == FILTER_E_NO_MORE_TEXT
                || text == FILTER_S_LAST_TEXT)
                break;
            // Only the buffer's size cut this piece: the next one goes on.
            continuesLine = count == kPieceCapacity && piece.size() == count;
            if (isKnownTextResult(text))
                unknownTexts = 0;
            else if (++unknownTexts > kMaxUnknownInARow)
                return out.end(Outcome::Complete);
        }
    }
}

namespace {

// The pieces travel from the worker to the window's thread through here. The
// worker waits while too much is queued, so a fast filter cannot outrun the
// window by gigabytes.
struct Handover
{
    static constexpr qsizetype kMaxQueued = qsizetype(4) << 20;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<QString, bool>> pieces;
    qsizetype queued = 0;
    bool done = false;
    bool stop = false;
    Result result;
    std::exception_ptr error;

    void push(QStringView text, bool continuesLine)
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return queued < kMaxQueued || stop; });
        if (stop)
            return;
        pieces.emplace_back(text.toString(), continuesLine);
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
        changed.notify_all();
    }
};

// Ends the worker on every way out, an exception from the window included.
class Worker
{
public:
    Worker(std::unique_ptr<DocumentFilter> filter, Handover &h)
        : m_handover(h), m_thread([filter = std::move(filter), &h]() mutable {
              Sink inner;
              inner.append = [&h](QStringView text, bool continues) { h.push(text, continues); };
              inner.stopRequested = [&h] { return h.stopRequested(); };
              Result result;
              std::exception_ptr error;
              try {
                  result = extractFromFilter(*filter, inner);
                  result.info = filter->info();
              } catch (...) {
                  error = std::current_exception();
              }
              filter.reset();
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
    std::unique_ptr<DocumentFilter> filter = loadDocumentFilter(path);
    if (!filter) {
        Result none;
        none.outcome = Outcome::NoFilter;
        none.info = completedInfo({}, path);
        return none;
    }

    // The window's events are passed at this pace while the worker runs:
    // often enough to paint and take a click, seldom enough to cost nothing.
    constexpr auto kEventInterval = std::chrono::milliseconds(40);
    Handover handover;
    Result result;
    {
        const Worker worker(std::move(filter), handover);
        auto lastEvents = std::chrono::steady_clock::now();
        bool stopped = false;
        for (;;) {
            std::vector<std::pair<QString, bool>> pieces;
            bool finished = false;
            {
                std::unique_lock lock(handover.mutex);
                handover.changed.wait_for(lock, kEventInterval,
                                          [&] { return handover.done || !handover.pieces.empty(); });
                pieces.swap(handover.pieces);
                handover.queued = 0;
                finished = handover.done;
                handover.changed.notify_all();
            }
            for (const auto &[text, continues] : pieces)
                sink.append(text, continues);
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

QString outcomeMessage(const QString &path, const Result &result)
{
    const QString name = QDir::toNativeSeparators(path);
    if (result.outcome == Outcome::TooLong)
        return QStringLiteral("Текст документа \"%1\" слишком длинный: извлечены первые "
                              "64 миллиона символов.")
            .arg(name);
    if (result.hasText || result.outcome == Outcome::Stopped
        || result.outcome == Outcome::NoFilter)
        return QString();
    QString reason;
    switch (result.outcome) {
    case Outcome::Damaged:
        reason = QStringLiteral("документ повреждён или его формат не распознан");
        break;
    case Outcome::Protected:
        reason = QStringLiteral("документ защищён паролем");
        break;
    case Outcome::Refused:
        reason = QStringLiteral("документ запрещает извлекать из него текст");
        break;
    default: {
        QFile file(path);
        const bool pdf = file.open(QIODevice::ReadOnly) && file.read(1024).contains("%PDF-");
        reason = pdf ? QStringLiteral("в документе нет текстового слоя (страницы отсканированы)")
                     : QStringLiteral("в документе нет текста");
        break;
    }
    }
    return QStringLiteral("Не удаётся извлечь текст из файла \"%1\": %2.").arg(name, reason);
}

} // namespace extraction
