#include "text/DocumentReaders.h"
#include "text/TextCodec.h"
#include "text/TextHeadings.h"

#include <QFile>

namespace {

constexpr qint64 kMaxTextBytes = qint64(128) << 20;

// A text file extracts as it opens: decoded the same way, one line of the
// file per line of the window, blank lines kept.
class PlainTextReader : public DocumentReader
{
public:
    explicit PlainTextReader(QString path) : m_path(std::move(path))
    {
        m_keepBlankParagraphs = true;
    }

protected:
    ReadOutcome openDocument() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextBytes)
            return ReadOutcome::Damaged;
        m_text = textcodec::decodeBook(file.readAll());
        // A final line break ends the last line; it does not start another.
        if (m_text.endsWith(QLatin1Char('\n')))
            m_text.chop(1);
        m_done = m_text.isEmpty();
        m_headings = textheadings::find(m_text, &m_headingLines);
        return ReadOutcome::Complete;
    }

    bool nextParagraph(Paragraph *paragraph, ReadOutcome *) override
    {
        if (m_done)
            return false;
        const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_position);
        const qsizetype stop = end < 0 ? m_text.size() : end;
        paragraph->text = m_text.sliced(m_position, stop - m_position);
        // Heading lines are found in the whole text, where blank lines around
        // a numeral are seen; here they are met in order.
        const qsizetype position = m_position + m_lines++;
        if (m_nameLine) {
            // The chapter's name, on the line after its heading.
            paragraph->kind = ParagraphKind::Heading;
            paragraph->level = m_headings[m_nextHeading - 1].level;
            paragraph->continuesHeading = true;
            m_nameLine = false;
        } else if (m_nextHeading < m_headings.size() && m_headings[m_nextHeading].position == position) {
            paragraph->kind = ParagraphKind::Heading;
            paragraph->level = m_headings[m_nextHeading].level;
            m_nameLine = m_headingLines[m_nextHeading++] > 1;
        }
        m_position = stop + 1;
        m_done = end < 0;
        return true;
    }

private:
    QString m_path;
    QString m_text;
    qsizetype m_position = 0;
    qsizetype m_lines = 0;
    QList<ContentsEntry> m_headings;
    QList<int> m_headingLines;
    qsizetype m_nextHeading = 0;
    bool m_nameLine = false; // the next line is the last heading's name
    bool m_done = false;
};

class UnreadableDocument : public DocumentReader
{
public:
    explicit UnreadableDocument(ReadOutcome why) : m_why(why) {}

protected:
    ReadOutcome openDocument() override { return m_why; }
    bool nextParagraph(Paragraph *, ReadOutcome *) override { return false; }

private:
    ReadOutcome m_why;
};

} // namespace

std::unique_ptr<DocumentReader> makePlainTextReader(const QString &path)
{
    return std::make_unique<PlainTextReader>(path);
}

std::unique_ptr<DocumentReader> makeUnreadableDocument(ReadOutcome why)
{
    return std::make_unique<UnreadableDocument>(why);
}
