/*
 * Runs the Init, GetChunk, GetText sequence over the paragraphs that a derived filter supplies
 * through open() and nextParagraph().
 */
#include "text/ParagraphFilter.h"

#include <algorithm>

using namespace filter_result;

FilterResult ParagraphFilter::Init(quint32)
{
    if (m_opened)
        return E_FAIL;
    // Set before open(), so a failed Init() cannot be tried again.
    m_opened = true;
    const FilterResult r = open();
    if (r != S_OK)
        m_finished = true;
    return r;
}

FilterResult ParagraphFilter::GetChunk()
{
    m_inChunk = false;
    if (!m_opened || m_finished)
        return FILTER_E_END_OF_CHUNKS;
    for (;;) {
        QString text;
        const FilterResult r = nextParagraph(&text);
        // A failure code is returned once; later calls get FILTER_E_END_OF_CHUNKS.
        if (r != S_OK) {
            m_finished = true;
            m_paragraph.clear();
            return r;
        }
        if (!m_keepBlankParagraphs && text.trimmed().isEmpty())
            continue;
        m_paragraph = std::move(text);
        m_position = 0;
        m_inChunk = true;
        return S_OK;
    }
}

FilterResult ParagraphFilter::GetText(qsizetype *count, char16_t *buffer)
{
    if (!m_inChunk) {
        *count = 0;
        return FILTER_E_NO_MORE_TEXT;
    }
    // Ten characters and a buffer of four go out as 4, 4 and 2, the last with FILTER_S_LAST_TEXT.
    // A negative count is taken as 0.
    const qsizetype n = std::min(std::max<qsizetype>(*count, 0), m_paragraph.size() - m_position);
    std::copy_n(reinterpret_cast<const char16_t *>(m_paragraph.constData()) + m_position, n, buffer);
    m_position += n;
    *count = n;
    if (m_position < m_paragraph.size())
        return S_OK;
    m_inChunk = false;
    return FILTER_S_LAST_TEXT;
}
