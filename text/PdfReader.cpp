#include "text/DocumentReaders.h"
#include "text/PdfOutline.h"
#include "text/PdfPages.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString fromUstring(const poppler::ustring &s)
{
    // ustring holds UTF-16 code units in the host's byte order.
    return QString(reinterpret_cast<const QChar *>(s.data()), qsizetype(s.size()));
}

bool endsSentence(QStringView line)
{
    static const QString kEnds = QStringLiteral(".!?:;…»\"”");
    return !line.isEmpty() && kEnds.contains(line.back());
}

bool startsDialogue(QStringView line)
{
    return !line.isEmpty() && (line.front() == QChar(0x2013) || line.front() == QChar(0x2014));
}

// A PDF page has lines, not paragraphs. A line ends its paragraph when it is
// clearly shorter than the page's full lines (the last line of a paragraph
// rarely reaches the margin), when it ends a sentence short of the margin,
// or when it ends a sentence and the next line's first word would have fitted
// after it. *firstLines gets the count of lines of text before each
// paragraph. A dialogue dash opens a paragraph only after a sentence's end:
// elsewhere it is a remark's dash that the line break happened to put first.
QStringList joinLines(const QString &pageText, bool *lastIsOpen, QList<int> *firstLines)
{
    QStringList lines = pageText.split(QLatin1Char('\n'));
    for (QString &l : lines)
        l = l.trimmed();
    // The length of a full line, in characters. Not the longest line: the
    // text layer sometimes glues two lines into one.
    std::vector<qsizetype> lengths;
    for (const QString &l : lines)
        if (!l.isEmpty())
            lengths.push_back(l.size());
    qsizetype full = 0;
    if (!lengths.empty()) {
        const auto at = lengths.begin() + qsizetype(lengths.size() * 3 / 4);
        std::nth_element(lengths.begin(), at, lengths.end());
        full = *at;
    }
    // What fits on a line: the longest that is not two lines glued.
    qsizetype width = 0;
    for (const qsizetype n : lengths)
        if (n * 4 <= full * 5)
            width = qMax(width, n);

    QStringList paragraphs;
    QString current;
    bool open = false;
    int textLines = 0; // before this one
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty()) {
            if (!current.isEmpty())
                paragraphs.append(std::exchange(current, QString()));
            open = false;
            continue;
        }
        if (!current.isEmpty() && startsDialogue(line) && endsSentence(lines.at(i - 1)))
            paragraphs.append(std::exchange(current, QString()));
        if (current.isEmpty())
            firstLines->append(textLines);
        ++textLines;
        if (!current.isEmpty() && !current.endsWith(QLatin1Char('-')))
            current += QLatin1Char(' ');
        current += line;
        bool ends = line.size() * 5 < full * 4 || (endsSentence(line) && line.size() * 10 < full * 9);
        if (!ends && endsSentence(line) && i + 1 < lines.size() && !lines.at(i + 1).isEmpty()) {
            const qsizetype space = lines.at(i + 1).indexOf(QLatin1Char(' '));
            const qsizetype nextWord = space < 0 ? lines.at(i + 1).size() : space;
            ends = (line.size() + 1 + nextWord) * 100 <= width * 98;
        }
        open = !ends;
        if (ends)
            paragraphs.append(std::exchange(current, QString()));
    }
    if (!current.isEmpty())
        paragraphs.append(current);
    *lastIsOpen = open && !paragraphs.isEmpty();
    return paragraphs;
}

// One page after the other; the page's paragraphs go out one by one, and a
// paragraph that runs on to the next page is held back to be joined with it.
class PdfReader : public DocumentReader
{
public:
    explicit PdfReader(QString path) : m_path(std::move(path)) {}

protected:
    ReadOutcome openDocument() override
    {
        // Broken documents are expected; poppler's complaints about them
        // would only clutter the terminal.
        poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
        m_document.reset(poppler::document::load_from_file(
            QFile::encodeName(m_path).toStdString()));
        if (!m_document)
            return ReadOutcome::Damaged;
        m_pages.setDocument(m_document.get(), m_path);
        if (!m_document->is_locked()) {
            m_info.title = fromUstring(m_document->info_key("Title"));
            m_info.author = fromUstring(m_document->info_key("Author"));
            m_info.year = yearOf(fromUstring(m_document->info_key("CreationDate")));
        }
        return ReadOutcome::Complete;
    }

    bool nextParagraph(Paragraph *paragraph, ReadOutcome *end) override
    {
        if (m_document->is_locked()) {
            *end = ReadOutcome::Password;
            return false;
        }
        // Extraction for reading aloud is what the accessibility permission
        // grants, so a document that allows it but forbids copying is read.
        if (!m_document->has_permission(poppler::perm_copy)
            && !m_document->has_permission(poppler::perm_accessibility)) {
            *end = ReadOutcome::Forbids;
            return false;
        }
        if (!m_outlineRead) {
            m_outlineRead = true;
            QList<PdfOutlineEntry> entries;
            // An outline that cannot be read leaves the book without a
            // table of contents, its text whole.
            if (m_pages.outline(kOutlineLevels, &entries) == PdfPages::Status::Cancelled) {
                *end = ReadOutcome::Stopped;
                return false;
            }
            m_outline = PdfOutlinePlacer(std::move(entries));
        }
        while (m_queue.isEmpty()) {
            if (m_page >= m_document->pages()) {
                if (m_carry.isEmpty()) {
                    // Pages without a line of text are pictures of pages;
                    // pages that cannot be found at all are a broken page
                    // tree, not a scan.
                    if (!m_anyText && m_brokenPages.size() + m_failedPages == m_page)
                        *end = m_failedPages > 0 ? ReadOutcome::ReadInPart : ReadOutcome::Damaged;
                    else if (!m_anyText)
                        *end = ReadOutcome::NoTextLayer;
                    else if (!m_brokenPages.isEmpty())
                        noteLoss(brokenPagesText());
                    return false;
                }
                m_queue.append(std::exchange(m_carry, QString()));
                m_queueMarks.append(std::exchange(m_carryMarks, {}));
                break;
            }
            bool lastIsOpen = false;
            QString text;
            QList<std::pair<double, int>> linesAbove;
            switch (m_pages.read(m_page++, &text, &linesAbove)) {
            case PdfPages::Status::Page:
                break;
            case PdfPages::Status::Broken:
                m_brokenPages.append(m_page);
                break;
            case PdfPages::Status::Failed:
                ++m_failedPages;
                noteLoss(QStringLiteral("страница %1 не прочитана: она слишком велика или повреждена").arg(m_page));
                break;
            case PdfPages::Status::Cancelled:
                *end = ReadOutcome::Stopped;
                return false;
            }
            QList<int> firstLines;
            QStringList paragraphs = joinLines(text, &lastIsOpen, &firstLines);
            QList<QList<ContentsEntry>> marks = m_outline.placeOnPage(m_page - 1, paragraphs, firstLines, linesAbove);
            if (paragraphs.isEmpty())
                continue;
            if (!m_carry.isEmpty()) {
                QString &first = paragraphs.first();
                first = m_carry + (m_carry.endsWith(QLatin1Char('-')) ? QString() : u" "_qs) + first;
                m_carry.clear();
                marks.first() = std::exchange(m_carryMarks, {}) + marks.first();
            }
            if (lastIsOpen) {
                m_carry = paragraphs.takeLast();
                m_carryMarks = marks.takeLast();
            }
            m_queue = std::move(paragraphs);
            m_queueMarks = std::move(marks);
        }
        paragraph->text = m_queue.takeFirst();
        m_marks.append(m_queueMarks.takeFirst());
        m_marks.append(m_outline.placeByTitle(paragraph->text));
        m_anyText = true;
        return true;
    }

public:
    void cancel() override { m_pages.cancel(); }

private:
    QString brokenPagesText() const
    {
        QStringList pages;
        for (const int page : m_brokenPages.first(qMin<qsizetype>(m_brokenPages.size(), 10)))
            pages << QString::number(page);
        if (m_brokenPages.size() > 10)
            pages << QStringLiteral("…");
        return QStringLiteral("не найдены страницы %1 из %2").arg(pages.join(QStringLiteral(", "))).arg(m_document->pages());
    }

    QString m_path;
    std::unique_ptr<poppler::document> m_document;
    int m_page = 0;
    // The table of contents keeps three levels of the outline.
    static constexpr int kOutlineLevels = 3;
    QStringList m_queue;
    QList<QList<ContentsEntry>> m_queueMarks; // of each paragraph queued
    QString m_carry;
    QList<ContentsEntry> m_carryMarks;
    bool m_outlineRead = false;
    PdfOutlinePlacer m_outline;
    bool m_anyText = false;
    QList<int> m_brokenPages; // counted from 1
    int m_failedPages = 0;
    // Each page is read in a child process: one document is extracted at a
    // time, and poppler's shared state (lcms2) is not safe for two threads.
    // Declared after the document: the child that reads from it ends first.
    PdfPages m_pages;
};

} // namespace

bool pdfOpens(const QString &path)
{
    poppler::set_debug_error_function([](const std::string &, void *) {}, nullptr);
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    return document != nullptr;
}

std::unique_ptr<DocumentReader> makePdfReader(const QString &path)
{
    return std::make_unique<PdfReader>(path);
}
