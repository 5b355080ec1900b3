/*
 * Reads a PDF's outline through poppler and assigns its entries to paragraphs. readPdfOutline()
 * walks the tree in document order and passes each entry to a callback; PdfOutlinePlacer splits
 * the entries into those with a page and those with only a title, and moves through each list with
 * an index that never goes back. Pages and paragraphs must therefore be offered in reading order.
 */
#include "text/PdfOutline.h"

#include <poppler-qt6.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

bool readPdfOutline(const QString &path, int maxLevel, const std::function<bool(const PdfOutlineEntry &)> &send)
{
    Poppler::setDebugErrorFunction([](const QString &, const QVariant &) {}, QVariant());
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // No outline to read is not a refusal by send, hence true.
    if (!document || document->isLocked())
        return true;
    // Level by level, without recursion: a crafted outline is as deep as
    // it likes.
    struct Level
    {
        QList<Poppler::OutlineItem> items;
        qsizetype next = 0;
    };
    std::vector<Level> levels;
    levels.push_back({document->outline()});
    while (!levels.empty()) {
        if (levels.back().next >= levels.back().items.size()) {
            levels.pop_back();
            continue;
        }
        const Poppler::OutlineItem item = levels.back().items.at(levels.back().next++);
        // The stack holds one Level for each open ancestor, so its size is the entry's level: 1 at
        // the top.
        PdfOutlineEntry entry{item.name(), int(levels.size())};
        if (const QSharedPointer<const Poppler::LinkDestination> to = item.destination()) {
            // A named destination the document does not have is page 0.
            entry.page = to->pageNumber() - 1;
            // Rounded to millionths because placeOnPage() compares heights with ==, and the
            // heights it gets may have travelled as whole millionths: 0.1234567 becomes 0.123457
            // on both sides.
            if (entry.page >= 0 && to->isChangeTop())
                entry.top = std::round(std::clamp(to->top(), 0.0, 1.0) * 1e6) / 1e6;
        }
        if (!send(entry))
            return false;
        if (entry.level < maxLevel && item.hasChildren())
            levels.push_back({item.children()});
    }
    return true;
}

PdfOutlinePlacer::PdfOutlinePlacer(QList<PdfOutlineEntry> entries)
{
    for (PdfOutlineEntry &e : entries) {
        e.title = e.title.simplified();
        if (e.title.isEmpty())
            continue;
        (e.page >= 0 ? m_byPage : m_byTitle).append(std::move(e));
    }
    // Stable, so entries of one page keep the outline's order, on which placeOnPage() relies.
    std::stable_sort(m_byPage.begin(), m_byPage.end(),
                     [](const PdfOutlineEntry &a, const PdfOutlineEntry &b) { return a.page < b.page; });
}

QList<QList<ContentsEntry>> PdfOutlinePlacer::placeOnPage(int page, const QStringList &paragraphs,
                                                          const QList<int> &firstLines,
                                                          const QList<std::pair<double, int>> &linesAbove)
{
    QList<QList<ContentsEntry>> marks(paragraphs.size());
    // Returns before the index moves, so the entries of a page without text wait for the next page
    // that has some.
    if (paragraphs.isEmpty())
        return marks;
    qsizetype from = 0; // entries of a page go down it in the outline's order
    for (; m_nextByPage < m_byPage.size() && m_byPage.at(m_nextByPage).page <= page; ++m_nextByPage) {
        const PdfOutlineEntry &e = m_byPage.at(m_nextByPage);
        qsizetype to = -1;
        if (e.page == page) {
            for (qsizetype i = from; i < paragraphs.size() && to < 0; ++i)
                if (paragraphs.at(i).simplified().startsWith(e.title, Qt::CaseInsensitive))
                    to = i;
            for (const auto &[top, lines] : linesAbove) {
                if (to >= 0 || top != e.top)
                    continue;
                to = 0;
                while (to + 1 < firstLines.size() && firstLines.at(to + 1) <= lines)
                    ++to;
            }
        }
        // An entry not found, or one from an earlier page, has -1 here and joins the paragraph of
        // the entry before it, or the first.
        from = qMax(from, to);
        marks[from].append({e.title, e.level, 0});
    }
    return marks;
}

QList<ContentsEntry> PdfOutlinePlacer::placeByTitle(const QString &paragraph)
{
    constexpr qsizetype kLookAhead = 4;
    if (m_nextByTitle >= m_byTitle.size())
        return {};
    const QString text = paragraph.simplified();
    // With m_nextByTitle at 2, entries 2 to 5 are tried. A match at 4 moves the index to 5 and
    // gives up 2 and 3; no match leaves it alone.
    for (qsizetype i = m_nextByTitle; i < m_byTitle.size() && i < m_nextByTitle + kLookAhead; ++i) {
        if (text.startsWith(m_byTitle.at(i).title, Qt::CaseInsensitive)) {
            m_nextByTitle = i + 1;
            return {{m_byTitle.at(i).title, m_byTitle.at(i).level, 0}};
        }
    }
    return {};
}
