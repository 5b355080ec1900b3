#pragma once
// Walks an XML document and hands out its paragraphs one at a time, driven by
// which elements of the format begin and end paragraphs, which hold nothing
// to read, and which stand for a space.

#include "text/DocumentReader.h"
#include "text/ParagraphBuilder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <deque>
#include <functional>
#include <vector>

// What a format's own hook may change while the document is read.
struct XmlTextState
{
    bool hideText = false;   // text from here on is not read (a field's code)
    bool runOn = false;      // the current paragraph runs on into the next one
    std::vector<bool> open;  // the hook's own nesting (fields: true in the code)
    // The kind of the paragraph being gathered; a hook may set it from the
    // paragraph's properties (a Word heading style).
    ParagraphKind kind = ParagraphKind::Body;
    int level = 0;
};

struct XmlTextRules
{
    QStringList blocks;        // elements that begin and end a paragraph
    QStringList breaks;        // line breaks: the paragraph ends there too
    QStringList spaces;        // tabs and space elements
    QStringList skipped;       // elements whose whole content is left out
    QStringList textElements;  // if set, text counts only inside these
    // Further elements to leave out, decided by their attributes.
    std::function<bool(const QXmlStreamReader &)> skipIf;
    // Sees every element as it starts, before the lists above, for what the
    // lists cannot say.
    std::function<void(const QXmlStreamReader &, XmlTextState &)> onStart;
    // Elements that nest the document's parts (FictionBook sections): their
    // depth is handed to headingOf.
    QStringList sections;
    // Whether a block element is a heading or the book's title, and which
    // level, at the given depth of sections; Body for the rest, whose
    // paragraphs take the kind of the block around them.
    std::function<ParagraphKind(const QXmlStreamReader &, int sectionDepth, int *level)> headingOf;
    // Elements read as words of their own in their place (a formula by its
    // alternative text): true with the words; the element has been read to
    // its end or is skipped.
    std::function<bool(QXmlStreamReader &, QString *words)> inlineWords;
    // A picture's alternative text, from the element's attributes or its
    // content (read to its end then). Pictures' words are read only in a
    // document that has no other text, each as a sentence of its own.
    std::function<bool(QXmlStreamReader &, QString *words)> pictureWords;
    // Paragraphs from elsewhere that stand in this element's place (a Word
    // document's embedded page).
    std::function<QList<Paragraph>(const QXmlStreamReader &)> embedded;
};

class XmlParagraphReader
{
public:
    explicit XmlParagraphReader(XmlTextRules rules) : m_rules(std::move(rules)) {}

    // Starts on a new document. Named entities that an XML reader would reject
    // because no DTD declares them (HTML's &nbsp; in XHTML, stray names in FB2)
    // are replaced beforehand.
    void setDocument(const QByteArray &xml);

    // The next paragraph, or false at the end of the document. Malformed XML
    // is mended where it breaks (a stray end tag dropped, an unclosed
    // element closed, a broken attribute left out) a few times; past that,
    // or where it cannot be, it ends the document there.
    bool next(Paragraph *paragraph);
    // Why the document ended before its end (a Russian phrase), empty when it
    // was read whole.
    const QString &problem() const { return m_problem; }

private:
    bool isIn(const QStringList &names) const;
    void startBlock();
    void endBlock();
    Paragraph take();

    struct Kind
    {
        ParagraphKind kind;
        int level;
    };

    bool takePictureWords(Paragraph *paragraph);
    void restart();
    bool recover();
    // False when the paragraph is one handed out before the document was
    // read again.
    bool handOut(Paragraph &&ready, Paragraph *paragraph);

    // Each mending reads the document again from its start; all of them
    // together read no more than this many characters.
    static constexpr int kMaxRepairs = 24;
    static constexpr qint64 kMaxMendedReading = qint64(256) << 20;

    XmlTextRules m_rules;
    QXmlStreamReader m_xml;
    std::deque<Paragraph> m_embedded; // come before the document goes on
    std::deque<QString> m_pictureWords; // of this document, until it proves to have text
    bool m_gaveText = false;
    ParagraphBuilder m_builder;
    XmlTextState m_state;
    std::vector<Kind> m_blocks; // the kinds of the blocks around the current one
    int m_sectionDepth = 0;
    int m_textDepth = 0;
    bool m_joining = false;
    bool m_headingGave = false; // the heading being read has given a paragraph
    bool m_done = true;
    QString m_problem;
    QByteArray m_source; // as the reader reads it, until it is mended
    QString m_text;      // decoded, once it breaks
    int m_repairs = 0;
    qsizetype m_given = 0; // paragraphs handed out of this document
    qsizetype m_skip = 0;  // of those, how many the new reading has still to pass
};

// A document whose text is one XML part, read by the format's rules.
class XmlDocumentReader : public DocumentReader
{
public:
    XmlDocumentReader(QString path, XmlTextRules rules) : m_path(std::move(path)), m_reader(std::move(rules)) {}

protected:
    bool nextParagraph(Paragraph *paragraph, ReadOutcome *) override
    {
        if (m_reader.next(paragraph))
            return true;
        if (!m_reader.problem().isEmpty())
            noteLoss(m_reader.problem() + QStringLiteral(", текст после этого места не прочитан"));
        return false;
    }

    QString m_path;
    XmlParagraphReader m_reader;
};

// XML readers check each attribute against all the others of its element, so
// an element with very many attributes takes quadratic time; no document
// format here needs more than a few dozen.
constexpr int kMaxXmlAttributes = 1000;

// Whether some element of the raw document carries more attributes than
// that. A linear scan of the bytes, before any XML reader sees them.
bool hasCrowdedElement(QByteArrayView xml);

// The bytes of a package's details for an XML reader, or nothing when some
// element is crowded: such details are as good as none.
QByteArray uncrowded(const QByteArray &xml);

// The document with every entity reference that is neither XML's own nor
// numeric turned into its character (HTML names) or dropped; unchanged when
// it declares entities of its own in an internal DTD subset.
QByteArray replaceUndeclaredEntities(const QByteArray &xml);

// The value of the attribute with this local name, whatever prefix the file
// gives its namespace.
QString xmlAttribute(const QXmlStreamReader &xml, QStringView name);

// The text of the element the reader stands on, child elements' included,
// with its white space simplified; the reader ends on its end element.
QString xmlElementText(QXmlStreamReader &xml);
