/*
 * Turns an HTML file into a list of paragraphs for the filter interface. The whole file is read
 * and decoded to one string, from which the metadata and the paragraphs are taken in separate
 * passes. The paragraph pass is a single forward scan that feeds text to a ParagraphBuilder and
 * empties it at block boundaries, so no tree is built and nesting is not tracked.
 */
#include "text/DocumentFilters.h"
#include "text/DocumentMetadata.h"
#include "text/HtmlRules.h"
#include "text/ParagraphBuilder.h"
#include "text/ParagraphFilter.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace filter_result;

namespace {

// 64 * 2^20 = 67108864 bytes. The limit is there because the file is held in memory whole, as
// bytes and again as decoded text.
constexpr qint64 kMaxHtmlBytes = qint64(64) << 20;

// Russian pages without a declared charset are cp1251 or KOI8-R. Most
// letters of running text are small letters, which cp1251 puts at 0xE0-0xFF
// and KOI8-R at 0xC0-0xDF.
bool looksLikeKoi8r(QByteArrayView bytes)
{
    qsizetype low = 0;
    qsizetype high = 0;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0xC0)
            ++(b >= 0xE0 ? high : low);
    }
    // A tie, such as a page with no bytes from 0xC0 up, counts as cp1251.
    return low > high;
}

// The declared charset is consulted only when detection settles on Cp1251, which is where
// single-byte encodings cannot be told apart by their bytes alone. With any other result the
// declaration is ignored and the detected encoding stands.
QString decodeHtml(const QByteArray &bytes)
{
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    // Latin-1 maps each byte to one character, so the ASCII pattern can be matched before the real
    // encoding is known.
    const QString head = QString::fromLatin1(bytes.left(4096));
    const QRegularExpressionMatch m = charset.match(head);
    const textcodec::Encoding detected = textcodec::detect(bytes);
    if (detected == textcodec::Encoding::Cp1251) {
        QByteArray name = m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
        if (name.isEmpty() && looksLikeKoi8r(bytes))
            name = "KOI8-R";
        if (!name.isEmpty()) {
            // A label that Qt does not know leaves the decoder invalid, and the page falls through
            // to the general decoding below.
            QStringDecoder decoder(name.constData());
            if (decoder.isValid())
                return decoder.decode(bytes);
        }
    }
    return textcodec::decode(bytes);
}

bool isIn(const QStringList &names, QStringView name)
{
    for (const QString &n : names)
        if (name.compare(n, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Text from start on has not been handed to the builder yet. A reference that is not recognised
// leaves start alone, so it goes out unchanged with the run around it. In "a &amp; b" amp is 2 and
// semi becomes 6: "a " is appended, then "&", and start moves to 7.
void appendDecoded(ParagraphBuilder &builder, QStringView text)
{
    qsizetype start = 0;
    for (qsizetype amp = text.indexOf(QLatin1Char('&')); amp >= 0;
         amp = text.indexOf(QLatin1Char('&'), amp + 1)) {
        // Entity names are short; looking no further keeps a page full of
        // bare ampersands from costing quadratic time.
        qsizetype semi = text.sliced(amp, qMin<qsizetype>(12, text.size() - amp))
                                   .indexOf(QLatin1Char(';'));
        if (semi < 0)
            continue;
        semi += amp;
        const QStringView name = text.sliced(amp + 1, semi - amp - 1);
        QString ch;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.size() > 1 && (name[1] == u'x' || name[1] == u'X')
                ? name.sliced(2).toUInt(&ok, 16)
                : name.sliced(1).toUInt(&ok, 10);
            // Zero and values above the last Unicode code point give no character, so such a
            // reference stays in the text as written.
            if (ok && code > 0 && code <= 0x10FFFF)
                ch = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        } else {
            ch = htmlEntity(name);
        }
        if (ch.isEmpty())
            continue;
        builder.append(text.sliced(start, amp - start));
        builder.append(ch);
        start = semi + 1;
    }
    builder.append(text.sliced(start));
}

// A forgiving scan of tags and text, as browsers read what people write:
// unclosed and misnested tags are fine; comments, scripts and styles are
// skipped; block elements and <br> end paragraphs.
QStringList htmlParagraphs(const QString &html)
{
    QStringList paragraphs;
    ParagraphBuilder builder;
    auto flush = [&] {
        QString p = builder.take();
        if (!p.isEmpty())
            paragraphs.append(std::move(p));
    };
    const QStringView doc(html);
    qsizetype pos = 0;
    // Each round either ends the scan or moves pos past the '<' it found, so the loop finishes on
    // any input.
    while (pos < doc.size()) {
        const qsizetype lt = doc.indexOf(QLatin1Char('<'), pos);
        appendDecoded(builder, doc.sliced(pos, (lt < 0 ? doc.size() : lt) - pos));
        if (lt < 0)
            break;
        const QChar after = lt + 1 < doc.size() ? doc[lt + 1] : QChar();
        // A '<' that cannot open a tag is text, as in "a < b". One at the very end of the document
        // gets a null QChar here and is kept in the same way.
        if (!after.isLetter() && after != u'/' && after != u'!' && after != u'?') {
            builder.append(u"<");
            pos = lt + 1;
            continue;
        }
        if (doc.sliced(lt).startsWith(u"<!--")) {
            const qsizetype end = doc.indexOf(u"-->", lt + 4);
            pos = end < 0 ? doc.size() : end + 3;
            continue;
        }
        const qsizetype gt = doc.indexOf(QLatin1Char('>'), lt);
        // A tag that is never closed ends the scan; the text before it is already in the builder
        // and comes out with the last flush.
        if (gt < 0)
            break;
        const QStringView tag = doc.sliced(lt + 1, gt - lt - 1);
        pos = gt + 1;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        qsizetype n = closing ? 1 : 0;
        while (n < tag.size() && (tag[n].isLetterOrNumber() || tag[n] == u':' || tag[n] == u'-'))
            ++n;
        QStringView name = tag.sliced(closing ? 1 : 0, n - (closing ? 1 : 0));
        // A namespace prefix is dropped, so "o:p" is treated as "p".
        if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
            name = name.sliced(colon + 1);
        // Declarations such as "<!DOCTYPE html>" and "<?xml ...?>" stop the name scan at once and
        // are dropped here.
        if (name.isEmpty())
            continue;
        if (!closing && !tag.endsWith(QLatin1Char('/')) && isIn(htmlSkippedElements(), name)) {
            const QString close = u"</"_qs + name.toString();
            const qsizetype end = doc.indexOf(close, pos, Qt::CaseInsensitive);
            if (end < 0)
                break;
            const qsizetype endGt = doc.indexOf(QLatin1Char('>'), end);
            pos = endGt < 0 ? doc.size() : endGt + 1;
            continue;
        }
        // Start and end tags both end a paragraph, which is why unclosed blocks work: "<p>a<p>b"
        // gives "a" and "b", and "<div>x<p>y</p>z</div>" gives "x", "y" and "z".
        if (name.compare(u"br", Qt::CaseInsensitive) == 0 || isIn(htmlBlockElements(), name))
            flush();
    }
    flush();
    return paragraphs;
}

class HtmlFilter : public ParagraphListFilter
{
public:
    explicit HtmlFilter(QString path) : m_path(std::move(path)) {}

protected:
    FilterResult open() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHtmlBytes)
            return FILTER_E_ACCESS;
        const QString html = decodeHtml(file.readAll());
        // The metadata needs its own look at the text, since htmlParagraphs skips the head.
        m_info = metadata::htmlInfo(html);
        m_paragraphs = htmlParagraphs(html);
        return S_OK;
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<DocumentFilter> makeHtmlFilter(const QString &path)
{
    return std::make_unique<HtmlFilter>(path);
}
