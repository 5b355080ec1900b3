#include "text/DocumentReaders.h"
#include "text/PdfPages.h"

#include <QFile>
#include <QList>
#include <QStringList>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <poppler-toc.h>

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
// after it. A dialogue dash opens a paragraph only after a sentence's end:
// elsewhere it is a remark's dash that the line break happened to put first.
QStringList joinLines(const QString &pageText, bool *lastIsOpen)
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

// The outline names its entries' titles; its destinations are out of reach
// of poppler's C++ interface, so each entry is placed at the first paragraph
// that begins with its title, in the outline's order. An entry not found
// within a few of the next paragraphs' matches is left out.
class OutlineMatcher
{
public:
    void load(const poppler::toc_item *item, int level)
    {
        for (const poppler::toc_item *child : item->children()) {
            const QString title = fromUstring(child->title()).simplified();
            if (!title.isEmpty() && level <= 3)
                m_entries.append({title, level, 0});
            load(child, level + 1);
        }
    }

    QList<ContentsEntry> marksFor(const QString &paragraph)
    {
        constexpr qsizetype kLookAhead = 4;
        const QString text = paragraph.simplified();
        for (qsizetype i = m_next; i < m_entries.size() && i < m_next + kLookAhead; ++i) {
            if (text.startsWith(m_entries[i].title, Qt::CaseInsensitive)) {
                m_next = i + 1;
                return {m_entries[i]};
            }
        }
        return {};
    }

private:
    QList<ContentsEntry> m_entries;
    qsizetype m_next = 0;
};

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
            const std::unique_ptr<poppler::toc> outline(m_document->create_toc());
            if (outline && outline->root())
                m_outline.load(outline->root(), 1);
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
                break;
            }
            bool lastIsOpen = false;
            QString text;
            switch (m_pages.read(m_page++, &text)) {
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
            QStringList paragraphs = joinLines(text, &lastIsOpen);
            if (paragraphs.isEmpty())
                continue;
            if (!m_carry.isEmpty()) {
                QString &first = paragraphs.first();
                first = m_carry + (m_carry.endsWith(QLatin1Char('-')) ? QString() : u" "_qs) + first;
                m_carry.clear();
            }
            if (lastIsOpen)
                m_carry = paragraphs.takeLast();
            m_queue = std::move(paragraphs);
        }
        paragraph->text = m_queue.takeFirst();
        m_marks.append(m_outline.marksFor(paragraph->text));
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
    QStringList m_queue;
    QString m_carry;
    OutlineMatcher m_outline;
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
