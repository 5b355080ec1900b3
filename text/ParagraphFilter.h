#pragma once
// Base of the program's own document filters: a document is a sequence of
// paragraphs, each handed out as one chunk whose text comes in pieces of the
// caller's buffer size, the last piece marked FILTER_S_LAST_TEXT so that the
// window gets exactly one line per paragraph.

#include "text/DocumentFilter.h"

#include <QString>
#include <QStringList>

class ParagraphFilter : public DocumentFilter
{
public:
    FilterResult Init(quint32 flags) override;
    FilterResult GetChunk() override;
    FilterResult GetText(qsizetype *count, char16_t *buffer) override;
    DocumentInfo info() const override { return m_info; }

protected:
    // Opens the document; anything but S_OK means it cannot be read.
    virtual FilterResult open() = 0;
    // S_OK with the next paragraph in *text, FILTER_E_END_OF_CHUNKS after the
    // last one, or a failure code (FILTER_E_PASSWORD, FILTER_E_ACCESS) that
    // ends the document.
    virtual FilterResult nextParagraph(QString *text) = 0;

    // Blank paragraphs are dropped unless the format's blank lines matter.
    bool m_keepBlankParagraphs = false;
    // Filled by open() from the document's own details.
    DocumentInfo m_info;

private:
    QString m_paragraph;
    qsizetype m_position = 0;
    bool m_inChunk = false;
    bool m_opened = false;
    bool m_finished = false;
};

// A document read whole on opening into its list of paragraphs.
class ParagraphListFilter : public ParagraphFilter
{
protected:
    FilterResult nextParagraph(QString *text) override
    {
        if (m_next >= m_paragraphs.size())
            return filter_result::FILTER_E_END_OF_CHUNKS;
        *text = std::move(m_paragraphs[m_next++]);
        return filter_result::S_OK;
    }

    QStringList m_paragraphs;

private:
    qsizetype m_next = 0;
};
