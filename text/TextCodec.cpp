#include "text/TextCodec.h"

#include "text/Cp1251.h"

#include <QStringDecoder>

namespace textcodec {
namespace {

struct Utf8Scan
{
    qsizetype valid = 0;     // well-formed multi-byte sequences
    qsizetype invalid = 0;   // bytes that start no well-formed sequence
    qsizetype cutTail = 0;   // bytes of a sequence the end of the data cut short
};

// A strict UTF-8 check (no overlongs, no surrogates, nothing past U+10FFFF).
Utf8Scan scanUtf8(QByteArrayView bytes)
{
    Utf8Scan scan;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned min;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            extra = 1; min = 0x80; cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2; min = 0x800; cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3; min = 0x10000; cp = c & 0x07;
        } else {
            ++scan.invalid;
            ++p;
            continue;
        }
        int i = 1;
        for (; i <= extra && p + i < end; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (p + i == end && i <= extra) {
            scan.cutTail = i;
            break;
        }
        if (i <= extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            ++scan.invalid;
            ++p;
            continue;
        }
        ++scan.valid;
        p += extra + 1;
    }
    return scan;
}

// UTF-8 when no byte breaks it, or when a handful of stray bytes stand among
// many well-formed sequences: one bad byte must not turn a UTF-8 book into
// cp1251 gibberish, while cp1251 text breaks UTF-8 at nearly every letter.
bool looksLikeUtf8(const Utf8Scan &scan)
{
    if (scan.valid == 0)
        return false;
    if (scan.invalid == 0)
        return true;
    constexpr qsizetype kHandful = 8;
    return scan.invalid <= kHandful && scan.valid >= 8 * scan.invalid;
}

// UTF-16 without a byte-order mark: text of any script has many characters
// whose high byte is zero (spaces, digits, punctuation, Latin letters), and
// these put zero bytes at every other position; single-byte text has none.
Encoding utf16ByZeros(QByteArrayView bytes)
{
    const QByteArrayView head = bytes.first(qMin<qsizetype>(bytes.size(), 1 << 16) & ~qsizetype(1));
    const qsizetype pairs = head.size() / 2;
    if (pairs < 2)
        return Encoding::Cp1251;
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < head.size(); i += 2) {
        even += head[i] == 0;
        odd += head[i + 1] == 0;
    }
    const auto many = [pairs](qsizetype zeros) { return zeros >= 2 && zeros * 20 >= pairs; };
    if (many(odd) && even * 10 <= odd)
        return Encoding::Utf16LE;
    if (many(even) && odd * 10 <= even)
        return Encoding::Utf16BE;
    return Encoding::Cp1251;
}

} // namespace

Encoding detect(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Encoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return Encoding::Utf16BE;
    if (looksLikeUtf8(scanUtf8(bytes)))
        return Encoding::Utf8;
    switch (utf16ByZeros(bytes)) {
    case Encoding::Utf16LE:
        return Encoding::Utf16LENoBom;
    case Encoding::Utf16BE:
        return Encoding::Utf16BENoBom;
    default:
        return Encoding::Cp1251;
    }
}

QString decode(QByteArrayView bytes, Encoding *used)
{
    const Encoding e = detect(bytes);
    if (used)
        *used = e;
    switch (e) {
    case Encoding::Utf8Bom:
        bytes = bytes.sliced(3);
        [[fallthrough]];
    case Encoding::Utf8:
        // A character the end of the file cut short is dropped; stray bytes
        // elsewhere become U+FFFD.
        return QString::fromUtf8(bytes.first(bytes.size() - scanUtf8(bytes).cutTail));
    case Encoding::Utf16LE: {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.sliced(2));
    }
    case Encoding::Utf16BE: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.sliced(2));
    }
    case Encoding::Utf16LENoBom: {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.first(bytes.size() & ~qsizetype(1)));
    }
    case Encoding::Utf16BENoBom: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.first(bytes.size() & ~qsizetype(1)));
    }
    case Encoding::Cp1251:
        break;
    }
    return cp1251::decode(bytes);
}

QString normalizeLineBreaks(QString text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QChar *out = text.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    QChar *dst = out;
    while (in < end) {
        if (*in == QLatin1Char('\r')) {
            *dst++ = QLatin1Char('\n');
            ++in;
            if (in < end && *in == QLatin1Char('\n'))
                ++in;
        } else {
            *dst++ = *in++;
        }
    }
    text.truncate(dst - out);
    return text;
}

QString decodeBook(QByteArrayView bytes)
{
    return normalizeLineBreaks(decode(bytes));
}

QByteArray encodeBook(QStringView text, Encoding *used)
{
    QString crlf;
    crlf.reserve(text.size() + text.count(QLatin1Char('\n')));
    for (QChar c : text) {
        if (c == QLatin1Char('\n'))
            crlf += QLatin1Char('\r');
        crlf += c;
    }
    bool lossless = true;
    QByteArray bytes = cp1251::encode(crlf, &lossless);
    if (lossless) {
        if (used)
            *used = Encoding::Cp1251;
        return bytes;
    }
    if (used)
        *used = Encoding::Utf8;
    return crlf.toUtf8();
}

QList<QByteArray> splitListLines(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes = bytes.first(nul);
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start).toByteArray());
        if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

QByteArray joinListLines(const QList<QByteArray> &lines)
{
    qsizetype size = 0;
    for (const QByteArray &l : lines)
        size += l.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const QByteArray &l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace textcodec
