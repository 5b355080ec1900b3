#pragma once
// A PDF's outline and where its entries go in the text. An entry is placed
// by its destination, the page it opens (given in the entry or named and
// found in the document's names), and by its title only without one: the
// titles of an outline often differ from the headings on the pages.

#include "text/DocumentInfo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct PdfOutlineEntry
{
    QString title;
    int level = 1;   // 1 the outline's top
    int page = -1;   // counted from 0; -1 without a destination
    double top = -1; // from 0 at the page's top to 1 in millionths; -1 when not given
};

// The outline of the PDF at path to maxLevel deep, each entry given to send
// in the outline's order. False when send refused one. Reads no deeper than
// asked: poppler reads an outline's levels as they are opened, and each
// level it opens costs it more the deeper it is.
bool readPdfOutline(const QString &path, int maxLevel, const std::function<bool(const PdfOutlineEntry &)> &send);

class PdfOutlinePlacer
{
public:
    explicit PdfOutlinePlacer(QList<PdfOutlineEntry> entries = {});

    // The marks of a page's paragraphs, one list for each: the entries that
    // open this page, and those that open pages without text before it. On
    // its page an entry goes to the paragraph that begins with its title,
    // else to the one that holds the first line under its height (the
    // lines above each height given), else to the first.
    QList<QList<ContentsEntry>> placeOnPage(int page, const QStringList &paragraphs, const QList<int> &firstLines,
                                            const QList<std::pair<double, int>> &linesAbove);
    // The entries without a destination that begin with a paragraph given
    // out, in the outline's order; one not found within a few of the next
    // paragraphs' matches is left out.
    QList<ContentsEntry> placeByTitle(const QString &paragraph);

private:
    QList<PdfOutlineEntry> m_byPage;  // with a destination, by page
    QList<PdfOutlineEntry> m_byTitle; // without one, in the outline's order
    qsizetype m_nextByPage = 0;
    qsizetype m_nextByTitle = 0;
};
