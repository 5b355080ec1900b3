/*
 * Runs every format's reader through the same steps: open() calls openDocument() once, then next()
 * draws from nextParagraph() until it ends and settles the outcome.
 */
#include "text/DocumentReader.h"

ReadOutcome DocumentReader::open()
{
    if (m_opened)
        return ReadOutcome::Damaged;
    m_opened = true;
    m_outcome = openDocument();
    m_finished = m_outcome != ReadOutcome::Complete;
    return m_outcome;
}

bool DocumentReader::next(Paragraph *paragraph)
{
    if (!m_opened || m_finished)
        return false;
    // Marks of blank paragraphs that are dropped go with the next one.
    m_marks.clear();
    for (;;) {
        ReadOutcome end = ReadOutcome::Complete;
        // The caller may pass the same Paragraph again, so a heading's kind and level must not
        // carry over.
        paragraph->kind = ParagraphKind::Body;
        paragraph->level = 0;
        paragraph->continuesHeading = false;
        if (!nextParagraph(paragraph, &end)) {
            m_finished = true;
            m_outcome = end == ReadOutcome::Complete && !m_losses.isEmpty() ? ReadOutcome::ReadInPart : end;
            return false;
        }
        if (m_keepBlankParagraphs || !paragraph->text.trimmed().isEmpty())
            return true;
    }
}
