#include "text/TextCodec.h"

#include "text/Cp1251.h"

#include <QStringDecoder>

namespace textcodec {
namespace {

bool hasNonAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

// A strict UTF-8 check (no overlongs, no surrogates, nothing past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes)
{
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
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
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
    if (hasNonAscii(bytes) && isValidUtf8(bytes))
        return Encoding::Utf8;
    return Encoding::Cp1251;
}

QString decode(QByteArrayView bytes, Encoding *used)
{
    const Encoding e = detect(bytes);
    if (used)
        *used = e;
    switch (e) {
    case Encoding::Utf8Bom:
        return QString::fromUtf8(bytes.sliced(3));
    case Encoding::Utf8:
        return QString::fromUtf8(bytes);
    case Encoding::Utf16LE: {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d(bytes.sliced(2));
    }
    case Encoding::Utf16BE: {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d(bytes.sliced(2));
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
