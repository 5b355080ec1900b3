#pragma once
// How book and rule files turn into text and back.
//
// Reading: a byte-order mark (UTF-8, UTF-16 LE/BE) decides; else bytes that
// are UTF-8 and hold non-ASCII are UTF-8 (the usual encoding here), even with
// a cut last character or a handful of stray bytes; else many zero bytes at
// even or odd positions mean UTF-16 without a mark; else cp1251. Writing: cp1251, unless the text holds a character cp1251
// cannot represent, in which case UTF-8 keeps it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace textcodec {

enum class Encoding { Cp1251, Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoBom, Utf16BENoBom };

Encoding detect(QByteArrayView bytes);
QString decode(QByteArrayView bytes, Encoding *used = nullptr);

// Book text: every CR LF, lone CR and lone LF becomes '\n'.
QString decodeBook(QByteArrayView bytes);
// Book text for saving: '\n' written as CR LF; cp1251 when it can hold the text.
QByteArray encodeBook(QStringView text, Encoding *used = nullptr);

QString normalizeLineBreaks(QString text);

// List files (dictionary, rules): a NUL ends the content; lines end at CR LF,
// CR or LF; what follows the last line end is a line only when not empty.
QList<QByteArray> splitListLines(QByteArrayView bytes);
// Each line followed by CR LF.
QByteArray joinListLines(const QList<QByteArray> &lines);

} // namespace textcodec
