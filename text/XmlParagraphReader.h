#pragma once
// Walks an XML document and hands out its paragraphs one at a time, driven by
// which elements of the format begin and end paragraphs, which hold nothing
// to read, and which stand for a space.

#include "text/DocumentFilter.h"
#include "text/ParagraphBuilder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <functional>
#include <vector>

// What a format's own hook may change while the document is read.
struct XmlTextState
{
    bool hideText = false;   // text from here on is not read (a field's code)
    bool runOn = false;      // the current paragraph runs on into the next one
    std::vector<bool> open;  // the hook's own nesting (fields: true in the code)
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
};

class XmlParagraphReader
{
public:
    explicit XmlParagraphReader(XmlTextRules rules) : m_rules(std::move(rules)) {}

    // Starts on a new document. Named entities that an XML reader would reject
    // because no DTD declares them (HTML's &nbsp; in XHTML, stray names in FB2)
    // are replaced beforehand.
    void setDocument(const QByteArray &xml);

    // S_OK with the next paragraph, or FILTER_E_END_OF_CHUNKS at the end of
    // the document. Malformed XML ends the document where it breaks.
    FilterResult next(QString *paragraph);

private:
    bool isIn(const QStringList &names) const;

    XmlTextRules m_rules;
    QXmlStreamReader m_xml;
    ParagraphBuilder m_builder;
    XmlTextState m_state;
    int m_textDepth = 0;
    bool m_joining = false;
    bool m_done = true;
};

// The document with every entity reference that is neither XML's own nor
// numeric turned into its character (HTML names) or dropped; unchanged when
// it declares entities of its own in an internal DTD subset.
QByteArray replaceUndeclaredEntities(const QByteArray &xml);
