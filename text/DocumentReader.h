#pragma once
// A document as the program reads it: opened once, then handed out paragraph
// by paragraph, each whole and with its kind, the book's details known from
// the opening on. One reader per format stands behind this.

#include "text/DocumentInfo.h"

#include <QString>
#include <QStringList>

#include <utility>

enum class ParagraphKind {
    Body,
    Heading, // with its level, 1 the highest
    Title,   // the book's own title, as the document marks it
};

struct Paragraph
{
    QString text;
    ParagraphKind kind = ParagraphKind::Body;
    int level = 0; // of a heading
    // The heading goes on from the paragraph before (a title of two
    // paragraphs): one chapter, not two.
    bool continuesHeading = false;
};

// What came of reading a document, in one value: the window's messages and
// the command line's failures are told from it.
enum class ReadOutcome {
    Complete,      // read to its end
    Cut,           // cut at the size limit
    Damaged,       // the document cannot be made sense of
    Password,      // its text is behind a password
    Forbids,       // the document forbids taking its text
    NoTextLayer,   // a PDF of page pictures
    NotThisFormat, // no reader reads this kind of file
    ReadInPart,    // broke part way; what came before stands
    Stopped,       // the reader's caller asked to stop
};

class DocumentReader
{
public:
    virtual ~DocumentReader() = default;

    // Opens the document and reads its details. Complete when its paragraphs
    // can be read, else why not; a reader never throws for a bad document.
    ReadOutcome open();
    // The next paragraph in *paragraph, or false at the end, when outcome()
    // tells how the document ended.
    bool next(Paragraph *paragraph);
    ReadOutcome outcome() const { return m_outcome; }
    // What the document says about itself, known once open() succeeded.
    const DocumentInfo &info() const { return m_info; }
    // Asks a next() running on another thread to end soon, as Stopped; safe
    // to call from any thread while the reader lives. Readers whose every
    // step is short need not heed it.
    virtual void cancel() {}
    // What could not be read, in Russian phrases, the first loss first; a
    // document with losses that was otherwise read to its end ends ReadInPart.
    const QStringList &losses() const { return m_losses; }
    // Entries of the document's own table of contents (title and level) that
    // begin with the paragraph next() gave last; the caller counts their
    // positions. Documents without such a table give none.
    QList<ContentsEntry> takeMarks() { return std::exchange(m_marks, {}); }

protected:
    // Complete, or why the document cannot be read.
    virtual ReadOutcome openDocument() = 0;
    // True with the next paragraph; false at the end, with *end set to how the
    // document ended (left as Complete at a proper end).
    virtual bool nextParagraph(Paragraph *paragraph, ReadOutcome *end) = 0;

    // Notes a part that could not be read; the reading goes on past it.
    void noteLoss(const QString &why) { m_losses.append(why); }

    // Blank paragraphs are dropped unless the format's blank lines matter.
    bool m_keepBlankParagraphs = false;
    // Filled by openDocument() from the document's own details.
    DocumentInfo m_info;
    // Set by nextParagraph() for the paragraph it gives.
    QList<ContentsEntry> m_marks;

private:
    QStringList m_losses;
    ReadOutcome m_outcome = ReadOutcome::Complete;
    bool m_opened = false;
    bool m_finished = false;
};

// A document read whole on opening into its list of paragraphs.
class ParagraphListReader : public DocumentReader
{
protected:
    bool nextParagraph(Paragraph *paragraph, ReadOutcome *) override
    {
        if (m_next >= m_paragraphs.size())
            return false;
        *paragraph = std::move(m_paragraphs[m_next++]);
        return true;
    }

    QList<Paragraph> m_paragraphs;

private:
    qsizetype m_next = 0;
};
