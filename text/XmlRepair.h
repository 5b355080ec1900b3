#pragma once
// Mending XML where a reader broke on it, as lenient readers do: a stray
// end tag is dropped, elements left open are closed by the end tag of one
// around them, a start tag with a malformed attribute keeps only its
// well-formed attributes, a bare '<' in the text is the character.
// The text around stays; the reader reads the mended document again.

#include <QByteArray>
#include <QString>

namespace xmlrepair {

// The document as the XML reader reads it: by its byte-order mark, else its
// declared encoding, else UTF-8. Positions the reader reports in it are
// positions in this string.
QString decoded(const QByteArray &xml);

// Mends *xml where a reader reported an error at the character position at
// (just past a mismatched end tag, inside a malformed tag); false when it
// cannot tell what broke there.
bool mend(QString *xml, qsizetype at);

} // namespace xmlrepair
