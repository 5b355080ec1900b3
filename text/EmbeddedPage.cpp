/*
 * Turns the bytes of an embedded page into paragraphs, choosing the way by the extension of its
 * name. HTML goes straight to htmlPageParagraphs; an MHT archive is first cut at its boundary, and
 * its first HTML part is freed of its transfer encoding and then takes the same way. Plain text is
 * decoded and split into lines, blank ones left out.
 */
#include "text/EmbeddedPage.h"

#include "text/DocumentReaders.h"
#include "text/TextCodec.h"

#include <QRegularExpression>

namespace {

QByteArray decodeQuotedPrintable(QByteArrayView bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '=') {
            out += c;
            continue;
        }
        // A soft line break joins the lines; anything else is a byte in hex.
        if (bytes.sliced(i + 1).startsWith("\r\n")) {
            // The loop's own step passes the "=", so only the line break is added here.
            i += 2;
        } else if (bytes.sliced(i + 1).startsWith("\n")) {
            i += 1;
        } else if (i + 2 < bytes.size()) {
            bool ok = false;
            // Two hex digits make one byte: "=C3=A9" gives the bytes C3 and A9. If the pair does
            // not parse, the "=" is kept and the two characters are read as ordinary ones.
            const int byte = QByteArray(bytes.sliced(i + 1, 2).data(), 2).toInt(&ok, 16);
            if (ok) {
                out += char(byte);
                i += 2;
            } else {
                out += c;
            }
        }
    }
    return out;
}

// The headers of a MIME entity and where its body begins.
QByteArrayView headersOf(QByteArrayView entity, qsizetype *body)
{
    qsizetype end = entity.indexOf("\r\n\r\n");
    qsizetype skip = 4;
    const qsizetype lf = entity.indexOf("\n\n");
    // The earlier blank line wins, so one inside the body in the other newline style is not taken
    // for the end of the headers. With neither, lf is -1 as well, and the whole entity counts as
    // headers with an empty body.
    if (end < 0 || (lf >= 0 && lf < end)) {
        end = lf;
        skip = 2;
    }
    *body = end < 0 ? entity.size() : end + skip;
    return entity.first(end < 0 ? entity.size() : end);
}

// The pattern needs a capture group, whose text is returned; no match gives an empty string.
// Latin-1 maps each byte to one character, so a boundary survives the way to QString and back.
QString headerParameter(QByteArrayView headers, const char *pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
    return re.match(QString::fromLatin1(headers)).captured(1);
}

} // namespace

QByteArray mhtPage(const QByteArray &mht)
{
    qsizetype body = 0;
    const QByteArrayView top = headersOf(mht, &body);
    const QByteArray boundary = headerParameter(top, "boundary=\"?([^\";\\r\\n]+)").toLatin1();
    QList<QByteArrayView> entities;
    if (boundary.isEmpty()) {
        entities.append(mht);
    } else {
        const QByteArray dashes = "--" + boundary;
        for (qsizetype at = mht.indexOf(dashes); at >= 0;) {
            const qsizetype start = at + dashes.size();
            const qsizetype next = mht.indexOf(dashes, start);
            // An entity runs from just after one delimiter to the next, or to the end. Text before
            // the first delimiter is not kept, and the "--" that ends the closing one makes an
            // entity without a content type, which matches nothing below.
            entities.append(QByteArrayView(mht).sliced(start, (next < 0 ? mht.size() : next) - start));
            at = next;
        }
    }
    for (QByteArrayView entity : entities) {
        entity = entity.trimmed();
        const QByteArrayView headers = headersOf(entity, &body);
        if (!headerParameter(headers, "content-type:\\s*(text/html)").isEmpty()) {
            const QByteArrayView content = entity.sliced(body);
            const QString encoding = headerParameter(headers, "content-transfer-encoding:\\s*([\\w-]+)").toLower();
            QByteArray page = encoding == u"quoted-printable" ? decodeQuotedPrintable(content)
                : encoding == u"base64"                       ? QByteArray::fromBase64(content.toByteArray())
                                                              : content.toByteArray();
            const QString charset = headerParameter(headers, "charset=\"?([\\w.:-]+)");
            // The charset stood in the part's headers, which are cut off here, so a meta tag
            // carries it ahead of the page's own markup.
            if (!charset.isEmpty())
                page.prepend("<meta charset=\"" + charset.toLatin1() + "\">");
            return page;
        }
    }
    return {};
}

QList<Paragraph> embeddedPageParagraphs(const QString &name, const QByteArray &bytes)
{
    const QString lower = name.toLower();
    if (lower.endsWith(u".htm") || lower.endsWith(u".html") || lower.endsWith(u".xhtml"))
        return htmlPageParagraphs(bytes);
    if (lower.endsWith(u".mht") || lower.endsWith(u".mhtml"))
        return htmlPageParagraphs(mhtPage(bytes));
    QList<Paragraph> paragraphs;
    if (lower.endsWith(u".txt"))
        for (const QString &line : textcodec::decode(bytes).split(u'\n'))
            if (const QString text = line.trimmed(); !text.isEmpty())
                paragraphs.append({text});
    return paragraphs;
}
