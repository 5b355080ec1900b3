#pragma once
// What a Word document's paragraph styles make of their paragraphs. Word
// saves its heading styles under ids of the user's language ("1", "2" in a
// Russian Word) and names them "heading 1"; the level is the style's name or
// outline level, or that of the style it is based on.

#include "text/DocumentReader.h"

#include <QByteArray>
#include <QHash>
#include <QString>

namespace docx {

struct StyleKind
{
    ParagraphKind kind = ParagraphKind::Body;
    int level = 0;
};

// Paragraph style id -> the kind its paragraphs take, for the styles that
// make headings or the title and those that make a heading style body text.
using StyleKinds = QHash<QString, StyleKind>;

// The paragraph styles of a styles.xml part.
StyleKinds paragraphStyleKinds(const QByteArray &stylesXml);

} // namespace docx
