/*
 * Maps between single bytes and UTF-16 units, computing the ASCII and А..я ranges and looking up
 * the rest in one table and its reverse. charOf() and byteOf() hold the mapping; decoding,
 * encoding and the case functions are built on them. Each conversion is one unit for one unit, so
 * lengths never change.
 */
#include "text/Cp1251.h"

#include <array>

namespace cp1251 {
namespace {

// Units for bytes 0x80 to 0xBF, indexed by byte - 0x80. The order is the mapping, and the reverse
// table is filled from it.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Reverse map for the characters outside ASCII and the А..я block.
struct Reverse
{
    // The size must exceed the largest value in kHigh, now 0x2122, because the constructor uses
    // those values as indices; -1 marks a unit without a byte.
    std::array<short, 0x2200> table{};
    Reverse()
    {
        table.fill(-1);
        for (int i = 0; i < 64; ++i)
            table[kHigh[i]] = short(0x80 + i);
    }
};
const Reverse &reverse()
{
    // Built on the first call and shared afterwards; the language makes this initialization happen
    // once even with several threads.
    static const Reverse r;
    return r;
}

} // namespace

QChar charOf(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    // The top 64 bytes run parallel to Unicode: 0xC0 gives U+0410 and 0xFF gives U+044F.
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(kHigh[byte - 0x80]);
}

int byteOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    if (u >= 0x0410 && u <= 0x044F)
        return 0xC0 + (u - 0x0410);
    // The bound keeps higher units, surrogates among them, from indexing past the table; they fall
    // through to -1.
    if (u < reverse().table.size())
        return reverse().table[u];
    return -1;
}

QString decode(QByteArrayView bytes)
{
    // Books are megabytes long: one table lookup per byte.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = charOf(static_cast<unsigned char>(b)).unicode();
        return t;
    }();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (char b : bytes)
        *dst++ = table[static_cast<unsigned char>(b)];
    return out;
}

QByteArray encode(QStringView text, bool *lossless)
{
    // One byte per UTF-16 unit, so a character outside the basic plane, being a surrogate pair,
    // becomes two question marks.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    bool ok = true;
    for (QChar c : text) {
        const int b = byteOf(c);
        if (b < 0) {
            ok = false;
            *dst++ = '?';
        } else {
            *dst++ = char(b);
        }
    }
    if (lossless)
        *lossless = ok;
    return out;
}

bool canEncode(QStringView text)
{
    for (QChar c : text)
        if (byteOf(c) < 0)
            return false;
    return true;
}

QChar toUpper(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
    if (u >= 0x0430 && u <= 0x044F)
        return QChar(char16_t(u - 32));
    if (byteOf(c) < 0)
        return c;
    // A capital the code page lacks is refused, so that encodable text stays encodable: U+00B5 has
    // the capital U+039C, which has no byte, and stays as it is.
    const QChar up = c.toUpper();
    return (up != c && byteOf(up) >= 0) ? up : c;
}

QChar toLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'A' && u <= 'Z') ? QChar(char16_t(u + 32)) : c;
    if (u >= 0x0410 && u <= 0x042F)
        return QChar(char16_t(u + 32));
    if (byteOf(c) < 0)
        return c;
    // The same rule as in toUpper(): the result is taken only if it has a byte of its own.
    const QChar low = c.toLower();
    return (low != c && byteOf(low) >= 0) ? low : c;
}

QString toUpper(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (QChar c : text)
        *dst++ = toUpper(c);
    return out;
}

QString toLower(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (QChar c : text)
        *dst++ = toLower(c);
    return out;
}

} // namespace cp1251
