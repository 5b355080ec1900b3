#include "text/DocumentReaders.h"
#include "text/HtmlRules.h"
#include "text/ParagraphBuilder.h"
#include "text/TextCodec.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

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
    return low > high;
}

QString decodeHtml(const QByteArray &bytes)
{
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString head = QString::fromLatin1(bytes.left(4096));
    const QRegularExpressionMatch m = charset.match(head);
    const textcodec::Encoding detected = textcodec::detect(bytes);
    if (detected == textcodec::Encoding::Cp1251) {
        QByteArray name = m.hasMatch() ? m.captured(1).toLatin1().toLower() : QByteArray();
        // A page whose bytes came this far is no UTF-16, whatever it declares;
        // browsers read it as UTF-8 then.
        static const QByteArrayList utf16Labels = {"unicode", "utf-16", "utf-16le", "utf-16be", "ucs-2",
                                                   "csunicode", "unicodefffe", "unicodefeff",
                                                   "iso-10646-ucs-2", "unicode-1-1"};
        if (utf16Labels.contains(name))
            return QStringDecoder(QStringDecoder::Utf8).decode(bytes);
        if (name.isEmpty() && looksLikeKoi8r(bytes))
            name = "KOI8-R";
        if (!name.isEmpty()) {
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

// The value of the attribute name in the start tag tag ("<meta ...>").
QString tagAttribute(QStringView tag, QStringView name)
{
    for (qsizetype at = tag.indexOf(name, 0, Qt::CaseInsensitive); at > 0;
         at = tag.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        if (!tag[at - 1].isSpace())
            continue;
        qsizetype i = at + name.size();
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size())
            return {};
        const QChar quote = tag[i];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = tag.indexOf(quote, i + 1);
            return end < 0 ? QString() : decodeCharacterReferences(tag.sliced(i + 1, end - i - 1));
        }
        qsizetype end = i;
        while (end < tag.size() && !tag[end].isSpace() && tag[end] != u'>')
            ++end;
        return decodeCharacterReferences(tag.sliced(i, end - i));
    }
    return {};
}

// A page's <title> and <meta name="author">.
DocumentInfo htmlInfo(QStringView html)
{
    DocumentInfo info;
    // The details are in the head; a page without one gives up at its body.
    qsizetype headEnd = html.indexOf(u"<body", 0, Qt::CaseInsensitive);
    if (headEnd < 0)
        headEnd = html.size();
    const QStringView head = html.first(headEnd);
    const qsizetype title = head.indexOf(u"<title", 0, Qt::CaseInsensitive);
    const qsizetype titleStart = title < 0 ? -1 : head.indexOf(u'>', title);
    if (titleStart >= 0) {
        qsizetype titleEnd = head.indexOf(u"</title", titleStart, Qt::CaseInsensitive);
        if (titleEnd < 0)
            titleEnd = head.size();
        info.title = decodeCharacterReferences(
            head.sliced(titleStart + 1, qMin(titleEnd - titleStart - 1, kMaxInfoChars * 4)));
    }
    // A tag runs to its '>' whatever it holds: the next is sought after it,
    // so tags that are never closed cost one pass, not one each.
    for (qsizetype end = 0, meta = head.indexOf(u"<meta", 0, Qt::CaseInsensitive); meta >= 0;
         meta = head.indexOf(u"<meta", end + 1, Qt::CaseInsensitive)) {
        end = head.indexOf(u'>', meta);
        if (end < 0)
            break;
        const QStringView tag = head.sliced(meta, end - meta);
        if (tagAttribute(tag, u"name").compare(u"author"_qs, Qt::CaseInsensitive) == 0)
            info.author = tagAttribute(tag, u"content");
    }
    return info;
}

// Where the next occurrence of a tag lies, found once: a document with many
// elements whose end never comes must not be searched to its end each time.
class TagFinder
{
public:
    qsizetype next(QStringView doc, const QString &needle, qsizetype from)
    {
        const auto known = m_found.constFind(needle);
        if (known != m_found.constEnd() && (*known < 0 || *known >= from))
            return *known;
        const qsizetype at = doc.indexOf(needle, from, Qt::CaseInsensitive);
        m_found.insert(needle, at);
        return at;
    }

private:
    QHash<QString, qsizetype> m_found; // -1: nowhere after where it was last sought
};

qsizetype afterTag(QStringView doc, qsizetype lt)
{
    const qsizetype gt = doc.indexOf(QLatin1Char('>'), lt);
    return gt < 0 ? doc.size() : gt + 1;
}

// Where an element whose content is not read ends, as browsers end it. The
// head ends at the first thing that belongs to the body; a ruby annotation
// at the next annotation or the ruby's end. Script and style run to their end
// tag; any other element whose end tag never comes is only its start tag, so
// that it swallows nothing after it.
qsizetype skippedElementEnd(QStringView doc, QStringView name, qsizetype pos, TagFinder &ends)
{
    const QString lower = name.toString().toLower();
    const QString close = u"</"_qs + lower;
    if (lower == u"head") {
        static const QStringList inHead = {u"title"_qs, u"meta"_qs, u"link"_qs, u"base"_qs,
                                           u"style"_qs, u"script"_qs, u"noscript"_qs,
                                           u"template"_qs, u"object"_qs};
        for (;;) {
            const qsizetype lt = doc.indexOf(QLatin1Char('<'), pos);
            const QStringView text = doc.sliced(pos, (lt < 0 ? doc.size() : lt) - pos);
            if (!text.trimmed().isEmpty() || lt < 0)
                return pos;
            const QStringView rest = doc.sliced(lt + 1);
            if (rest.startsWith(u"!--")) {
                const qsizetype end = doc.indexOf(u"-->", lt + 4);
                pos = end < 0 ? doc.size() : end + 3;
                continue;
            }
            if (rest.startsWith(u"/head", Qt::CaseInsensitive))
                return afterTag(doc, lt);
            qsizetype n = 0;
            const bool closing = rest.startsWith(QLatin1Char('/'));
            n = closing ? 1 : 0;
            while (n < rest.size() && rest[n].isLetterOrNumber())
                ++n;
            const QStringView inner = rest.sliced(closing ? 1 : 0, n - (closing ? 1 : 0));
            if (!isIn(inHead, inner) && !rest.startsWith(u"!"))
                return lt;
            pos = afterTag(doc, lt);
            if (!closing && inner.compare(u"title", Qt::CaseInsensitive) == 0) {
                const qsizetype end = ends.next(doc, u"</title"_qs, pos);
                pos = end < 0 ? pos : afterTag(doc, end);
            } else if (!closing && isIn(htmlSkippedElements(), inner)) {
                pos = skippedElementEnd(doc, inner, pos, ends);
            }
        }
    }
    if (lower == u"rt" || lower == u"rp") {
        qsizetype end = -1;
        for (const QString &next : {close, u"<rt"_qs, u"<rp"_qs, u"</ruby"_qs}) {
            const qsizetype at = ends.next(doc, next, pos);
            if (at >= 0 && (end < 0 || at < end))
                end = at;
        }
        if (end < 0)
            return pos;
        return doc.sliced(end).startsWith(close, Qt::CaseInsensitive) ? afterTag(doc, end) : end;
    }
    const qsizetype end = ends.next(doc, close, pos);
    if (end < 0)
        return (lower == u"script" || lower == u"style") ? doc.size() : pos;
    return afterTag(doc, end);
}

// The words between the tags of a piece of markup, one space between
// pieces; annotations (a formula's TeX) are left out.
QString markupWords(QStringView markup)
{
    QStringList words;
    qsizetype pos = 0;
    while (pos < markup.size()) {
        const qsizetype lt = markup.indexOf(QLatin1Char('<'), pos);
        const QString text = decodeCharacterReferences(markup.sliced(pos, (lt < 0 ? markup.size() : lt) - pos))
                                 .simplified();
        if (!text.isEmpty())
            words.append(text);
        if (lt < 0)
            break;
        pos = afterTag(markup, lt);
        if (markup.sliced(lt).startsWith(u"<annotation", Qt::CaseInsensitive)) {
            const qsizetype end = markup.indexOf(u"</annotation", pos, Qt::CaseInsensitive);
            pos = end < 0 ? markup.size() : afterTag(markup, end);
        }
    }
    return words.join(u' ');
}

// The texts of an SVG drawing, each a paragraph of its own; those of its
// definitions show only where they are used, if at all.
QStringList svgTexts(QStringView svg)
{
    QStringList texts;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype text = svg.indexOf(u"<text", pos, Qt::CaseInsensitive);
        const qsizetype definitions = svg.indexOf(u"<defs", pos, Qt::CaseInsensitive);
        if (text < 0)
            break;
        if (definitions >= 0 && definitions < text) {
            const qsizetype end = svg.indexOf(u"</defs", definitions, Qt::CaseInsensitive);
            if (end < 0)
                break;
            pos = afterTag(svg, end);
            continue;
        }
        pos = text + 5;
        if (pos < svg.size() && svg[pos] != u'>' && !svg[pos].isSpace())
            continue;
        const qsizetype start = afterTag(svg, text);
        qsizetype end = svg.indexOf(u"</text", start, Qt::CaseInsensitive);
        if (end < 0)
            end = svg.size();
        if (const QString words = markupWords(svg.sliced(start, end - start)); !words.isEmpty())
            texts.append(words);
        pos = end;
    }
    return texts;
}

// A forgiving scan of tags and text, as browsers read what people write:
// unclosed and misnested tags are fine; comments, scripts and styles are
// skipped; block elements and <br> end paragraphs. A heading runs from its
// start tag to its end tag or the next block.
QList<Paragraph> htmlParagraphs(const QString &html)
{
    QList<Paragraph> paragraphs;
    QList<Paragraph> pictures;
    ParagraphBuilder builder;
    int heading = 0;
    bool headingGave = false; // the heading has given a line before a <br>
    auto flush = [&] {
        QString p = builder.take();
        if (p.isEmpty())
            return;
        paragraphs.append({std::move(p), heading > 0 ? ParagraphKind::Heading : ParagraphKind::Body,
                           heading, heading > 0 && headingGave});
        headingGave = heading > 0;
    };
    const QStringView doc(html);
    TagFinder ends;
    qsizetype pos = 0;
    while (pos < doc.size()) {
        const qsizetype lt = doc.indexOf(QLatin1Char('<'), pos);
        builder.append(decodeCharacterReferences(doc.sliced(pos, (lt < 0 ? doc.size() : lt) - pos)));
        if (lt < 0)
            break;
        const QChar after = lt + 1 < doc.size() ? doc[lt + 1] : QChar();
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
        if (gt < 0)
            break;
        const QStringView tag = doc.sliced(lt + 1, gt - lt - 1);
        pos = gt + 1;
        const bool closing = tag.startsWith(QLatin1Char('/'));
        qsizetype n = closing ? 1 : 0;
        while (n < tag.size() && (tag[n].isLetterOrNumber() || tag[n] == u':' || tag[n] == u'-'))
            ++n;
        QStringView name = tag.sliced(closing ? 1 : 0, n - (closing ? 1 : 0));
        if (const qsizetype colon = name.lastIndexOf(QLatin1Char(':')); colon >= 0)
            name = name.sliced(colon + 1);
        if (name.isEmpty())
            continue;
        if (!closing && name.compare(u"img", Qt::CaseInsensitive) == 0 && pictures.size() < kMaxPictureWords) {
            if (QString words = pictureSentence(tagAttribute(tag, u"alt")); !words.isEmpty())
                pictures.append({std::move(words)});
            continue;
        }
        // A drawing gives its texts, a formula its alternative text or its
        // tokens; one whose end never comes is only its start tag.
        const bool svg = name.compare(u"svg", Qt::CaseInsensitive) == 0;
        if (!closing && !tag.endsWith(QLatin1Char('/')) && (svg || name.compare(u"math", Qt::CaseInsensitive) == 0)) {
            const qsizetype end = ends.next(doc, svg ? u"</svg"_qs : u"</math"_qs, pos);
            const QStringView inner = doc.sliced(pos, (end < 0 ? pos : end) - pos);
            pos = end < 0 ? pos : afterTag(doc, end);
            if (svg) {
                flush();
                for (QString &text : svgTexts(inner))
                    paragraphs.append({std::move(text)});
            } else {
                const QString alternative = tagAttribute(tag, u"alttext").simplified();
                builder.append(alternative.isEmpty() ? markupWords(inner) : alternative);
            }
            continue;
        }
        if (!closing && !tag.endsWith(QLatin1Char('/')) && isIn(htmlSkippedElements(), name)) {
            pos = skippedElementEnd(doc, name, pos, ends);
            if (pos >= doc.size())
                break;
            continue;
        }
        if (name.compare(u"br", Qt::CaseInsensitive) == 0) {
            flush();
        } else if (isIn(htmlBlockElements(), name)) {
            flush();
            heading = closing ? 0 : htmlHeadingLevel(name);
            headingGave = false;
        }
    }
    flush();
    return paragraphs.isEmpty() ? pictures : paragraphs;
}

class HtmlReader : public ParagraphListReader
{
public:
    explicit HtmlReader(QString path) : m_path(std::move(path)) {}

protected:
    ReadOutcome openDocument() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHtmlBytes)
            return ReadOutcome::Damaged;
        const QString html = decodeHtml(file.readAll());
        m_info = htmlInfo(html);
        m_paragraphs = htmlParagraphs(html);
        return ReadOutcome::Complete;
    }

private:
    QString m_path;
};

} // namespace

QList<Paragraph> htmlPageParagraphs(const QByteArray &bytes)
{
    return htmlParagraphs(decodeHtml(bytes));
}

std::unique_ptr<DocumentReader> makeHtmlReader(const QString &path)
{
    return std::make_unique<HtmlReader>(path);
}
