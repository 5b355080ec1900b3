#pragma once
// The Windows Cyrillic code page, both ways and byte-exact. Book, rule and
// dictionary files are cp1251 on disk; the program works on QString.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

namespace cp1251 {

// Byte 0x98 has no character in the code page; it decodes to U+0098 and
// encodes back to 0x98, so such a byte survives a load and a save.
QString decode(QByteArrayView bytes);

// Characters the code page lacks become '?'; *lossless tells whether any did.
QByteArray encode(QStringView text, bool *lossless = nullptr);

// True when every character of text has a cp1251 byte.
bool canEncode(QStringView text);

// The byte of c, or -1 when c is not in the code page.
int byteOf(QChar c);
QChar charOf(unsigned char byte);

// Case mapping by the code page's letters (Latin, Cyrillic, Ё/ё and the other
// Cyrillic letters of cp1251); every other character stays as it is.
QChar toUpper(QChar c);
QChar toLower(QChar c);
QString toUpper(QStringView text);
QString toLower(QStringView text);

} // namespace cp1251
