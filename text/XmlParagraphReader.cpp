/*
 * Turns the bytes of an XML document into paragraphs under a format's rules. setDocument screens
 * the raw bytes, replaces undeclared entities and feeds the stream reader; next then pulls tokens,
 * gathers text in the builder and cuts a paragraph where a block or a break says so. When the
 * markup breaks, recover mends the decoded text and reads it again from the start, with m_given
 * and m_skip keeping paragraphs from being handed out twice. Until setDocument is called, next
 * returns false.
 */
#include "text/XmlParagraphReader.h"

#include "text/XmlRepair.h"

#include <cctype>
#include <utility>

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || c == '_' || c == '-' || c == '.' || c == ':';
}

// The subset's bracket has to come before the first '>' after DOCTYPE; a '[' further on belongs to
// the document's content.
bool hasInternalSubset(const QByteArray &xml)
{
    const qsizetype doctype = xml.indexOf("<!DOCTYPE");
    if (doctype < 0)
        return false;
    const qsizetype end = xml.indexOf('>', doctype);
    const qsizetype bracket = xml.indexOf('[', doctype);
    return bracket >= 0 && (end < 0 || bracket < end);
}

} // namespace

bool hasCrowdedElement(QByteArrayView xml)
{
    const qsizetype n = xml.size();
    qsizetype i = 0;
    while ((i = xml.indexOf('<', i)) >= 0) {
        ++i;
        const QByteArrayView rest = xml.sliced(i);
        if (rest.startsWith("!--") || rest.startsWith("![CDATA[")) {
            const qsizetype end = xml.indexOf(rest.startsWith("!--") ? "-->" : "]]>", i);
            if (end < 0)
                return false;
            i = end;
            continue;
        }
        // Attributes are counted by the '=' signs outside quotes, so signs inside a value, such as
        // a link's query string, do not add up.
        int attributes = 0;
        char quote = 0;
        for (; i < n; ++i) {
            const char c = xml[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '=') {
                if (++attributes > kMaxXmlAttributes)
                    return true;
            } else if (c == '>' || c == '<') {
                // Stopping on a '<' without passing it lets the outer search begin the next
                // element there.
                break;
            }
        }
    }
    return false;
}

QByteArray uncrowded(const QByteArray &xml)
{
    return hasCrowdedElement(xml) ? QByteArray() : xml;
}

// A numeric character reference that an XML reader takes: &#digits; or
// &#xhex; with end on its ';'.
bool isCharacterReference(const QByteArray &xml, qsizetype amp, qsizetype *end)
{
    // The caller has already seen the '#' at amp + 1, so the digits or the x start at amp + 2.
    qsizetype i = amp + 2;
    const bool hex = i < xml.size() && (xml[i] == 'x' || xml[i] == 'X');
    i += hex ? 1 : 0;
    const qsizetype digits = i;
    while (i < xml.size() && i - amp < 16 && std::isxdigit(static_cast<unsigned char>(xml[i]))
           && (hex || std::isdigit(static_cast<unsigned char>(xml[i]))))
        ++i;
    *end = i;
    return i > digits && i < xml.size() && xml[i] == ';';
}

QByteArray replaceUndeclaredEntities(const QByteArray &xml)
{
    if (hasInternalSubset(xml))
        return xml;
    QByteArray out;
    qsizetype copied = 0;
    // Copies the untouched bytes since the last replacement, then the new ones. In "a&nbsp;b" the
    // ampersand is at 1 and the semicolon at 6: "a" is copied, the reference appended, and copied
    // becomes 7, where the tail "b" begins.
    const auto replace = [&](qsizetype from, qsizetype to, QByteArrayView with) {
        if (out.isEmpty())
            out.reserve(xml.size() + 64);
        out.append(xml.constData() + copied, from - copied);
        out.append(with);
        copied = to;
    };
    for (qsizetype amp = xml.indexOf('&'); amp >= 0; amp = xml.indexOf('&', amp + 1)) {
        qsizetype end = amp + 1;
        if (end < xml.size() && xml[end] == '#') {
            // A broken numeric reference is text, as a browser reads it.
            if (!isCharacterReference(xml, amp, &end))
                replace(amp, amp + 1, "&amp;");
            continue;
        }
        // The limit keeps a long run of name characters from being scanned afresh for each
        // ampersand; a name that reaches it without a semicolon is taken as text.
        while (end < xml.size() && end - amp < 32 && isNameChar(xml[end]))
            ++end;
        // An ampersand that begins no reference (a stray "&" in the text,
        // an unescaped query string) is the character itself.
        if (end >= xml.size() || xml[end] != ';' || end == amp + 1) {
            replace(amp, amp + 1, "&amp;");
            continue;
        }
        const QByteArray name = xml.mid(amp + 1, end - amp - 1);
        if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos")
            continue;
        const QString ch = htmlEntity(QString::fromLatin1(name));
        // A numeric reference is plain ASCII, so it fits among the bytes without knowing the
        // document's encoding. An unknown name disappears together with its ampersand and
        // semicolon.
        replace(amp, end + 1, ch.isEmpty() ? QByteArray() : "&#" + QByteArray::number(ch.at(0).unicode()) + ';');
    }
    // A replacement moves copied past at least one ampersand, so zero means that nothing was
    // replaced.
    if (copied == 0)
        return xml;
    out.append(xml.constData() + copied, xml.size() - copied);
    return out;
}

QString xmlAttribute(const QXmlStreamReader &xml, QStringView name)
{
    // When two prefixes carry the same local name, the first attribute in the element wins.
    for (const QXmlStreamAttribute &a : xml.attributes())
        if (a.name() == name)
            return a.value().toString();
    return {};
}

QString xmlElementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).simplified();
}

void XmlParagraphReader::setDocument(const QByteArray &xml)
{
    // The fields reset below are kept out of restart because recover calls it too and has to keep
    // its counts and the mended text.
    restart();
    m_gaveText = false;
    m_given = 0;
    m_skip = 0;
    m_repairs = 0;
    m_text.clear();
    m_source.clear();
    // Such a document is damaged or hostile: it gives nothing.
    m_done = hasCrowdedElement(xml);
    m_problem = m_done ? QStringLiteral("в разметке есть элемент со слишком многими атрибутами") : QString();
    if (!m_done) {
        m_source = replaceUndeclaredEntities(xml);
        m_xml.addData(m_source);
    }
}

void XmlParagraphReader::restart()
{
    m_xml.clear();
    m_builder.take();
    m_state = XmlTextState();
    m_blocks.clear();
    m_sectionDepth = 0;
    m_textDepth = 0;
    m_joining = false;
    m_headingGave = false;
    m_embedded.clear();
    m_pictureWords.clear();
}

// Markup broken in one place is mended there and the document read again
// from its start, the paragraphs already handed out passed over. The first
// time the document is only decoded, for the reader's positions to be
// positions in the text that is mended.
bool XmlParagraphReader::recover()
{
    // Each reading again costs the document's length: a large one is mended
    // fewer times, so that a hostile one of many broken places ends soon.
    const qsizetype length = m_text.isNull() ? m_source.size() : m_text.size();
    // The second limit is the repairs so far times the length, against 268435456. At 30 million
    // characters 8 repairs make 240 million and one more is allowed; 9 make 270 million and the
    // reading ends.
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || m_repairs >= kMaxRepairs
        || qint64(m_repairs) * length > kMaxMendedReading)
        return false;
    // Taken before restart, which clears the reader and its offset.
    const qsizetype at = m_xml.characterOffset();
    if (m_text.isNull()) {
        m_text = xmlrepair::decoded(m_source);
        m_source.clear();
    } else if (!xmlrepair::mend(&m_text, at)) {
        return false;
    }
    ++m_repairs;
    restart();
    // Set rather than added to: if the last reading broke while still passing paragraphs over, the
    // new one has to pass all of them again.
    m_skip = m_given;
    m_xml.addData(m_text);
    return true;
}

bool XmlParagraphReader::handOut(Paragraph &&ready, Paragraph *paragraph)
{
    // Passing over by count relies on the new reading giving the same paragraphs in the same order
    // up to the break.
    if (m_skip > 0) {
        --m_skip;
        return false;
    }
    ++m_given;
    *paragraph = std::move(ready);
    m_gaveText = true;
    return true;
}

bool XmlParagraphReader::isIn(const QStringList &names) const
{
    const QStringView name = m_xml.name();
    for (const QString &n : names)
        if (name == n)
            return true;
    return false;
}

Paragraph XmlParagraphReader::take()
{
    Paragraph p{m_builder.take(), m_state.kind, m_state.level};
    // The first paragraph of a heading finds m_headingGave false and the later ones find it true,
    // so a title split by a line break gives one start and one continuation. Empty text does not
    // count as the first.
    if (p.kind != ParagraphKind::Body && !p.text.isEmpty())
        p.continuesHeading = std::exchange(m_headingGave, true);
    return p;
}

// A block inside a heading belongs to the heading; one that is a heading
// itself says so.
void XmlParagraphReader::startBlock()
{
    // Saves the kind around the block for endBlock to put back, which also undoes a kind that
    // onStart sets while inside the block.
    m_blocks.push_back({m_state.kind, m_state.level});
    int level = 0;
    const ParagraphKind kind = m_rules.headingOf ? m_rules.headingOf(m_xml, m_sectionDepth, &level)
                                                 : ParagraphKind::Body;
    // A block inside a heading goes on with it; any other starts afresh.
    if (kind != ParagraphKind::Body || m_state.kind == ParagraphKind::Body)
        m_headingGave = false;
    if (kind != ParagraphKind::Body) {
        m_state.kind = kind;
        m_state.level = level;
    }
}

void XmlParagraphReader::endBlock()
{
    if (m_blocks.empty())
        return;
    m_state.kind = m_blocks.back().kind;
    m_state.level = m_blocks.back().level;
    m_blocks.pop_back();
}

// After the document's end: its pictures' words, when it gave no text.
bool XmlParagraphReader::takePictureWords(Paragraph *paragraph)
{
    // Words given here bypass handOut, so m_gaveText stays false and the next call can give the
    // next picture's words.
    if (m_gaveText || m_pictureWords.empty())
        return false;
    *paragraph = Paragraph{std::move(m_pictureWords.front())};
    m_pictureWords.pop_front();
    return true;
}

bool XmlParagraphReader::next(Paragraph *paragraph)
{
    for (;;) {
        if (!m_embedded.empty()) {
            Paragraph embedded = std::move(m_embedded.front());
            m_embedded.pop_front();
            if (handOut(std::move(embedded), paragraph))
                return true;
            continue;
        }
        if (m_done)
            break;
        Paragraph ready;
        QString words;
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            // Runs first, so that hidden text set for this element already holds in the checks
            // below.
            if (m_rules.onStart)
                m_rules.onStart(m_xml, m_state);
            if (m_rules.pictureWords && m_rules.pictureWords(m_xml, &words)) {
                words = pictureSentence(words);
                if (!words.isEmpty() && qsizetype(m_pictureWords.size()) < kMaxPictureWords)
                    m_pictureWords.push_back(words);
                // The hook has read the element to its end, so no end token will come for it and
                // it must not be counted as open. Otherwise the element goes on through the rules
                // below.
                if (m_xml.isEndElement())
                    break;
            }
            if (m_rules.embedded) {
                const QList<Paragraph> embedded = m_rules.embedded(m_xml);
                if (!embedded.isEmpty()) {
                    // The text gathered before the element is handed out at the end of this turn,
                    // before the queue is looked at, which keeps the document's order.
                    ready = take();
                    m_embedded.insert(m_embedded.end(), embedded.begin(), embedded.end());
                    break;
                }
            }
            if (m_rules.inlineWords && !m_state.hideText && m_rules.inlineWords(m_xml, &words)) {
                // Skipping from an end element would swallow the rest of the parent, hence the
                // check.
                if (!m_xml.isEndElement())
                    m_xml.skipCurrentElement();
                m_builder.append(words);
                break;
            }
            // Comes before the depth counters: skipping consumes the end element as well, so a
            // count raised here would not be lowered.
            if (isIn(m_rules.skipped) || (m_rules.skipIf && m_rules.skipIf(m_xml))) {
                m_xml.skipCurrentElement();
                break;
            }
            if (isIn(m_rules.sections))
                ++m_sectionDepth;
            // The paragraph before ran on, so its text stays in the builder: a block "П" and then
            // a block "ривет" give "Привет". Any other block start first cuts off what the
            // enclosing block has gathered.
            if (isIn(m_rules.blocks) && m_joining)
                m_joining = false;
            else if (isIn(m_rules.blocks) || isIn(m_rules.breaks))
                ready = take();
            else if (isIn(m_rules.spaces))
                m_builder.appendSpace();
            if (isIn(m_rules.blocks))
                startBlock();
            if (isIn(m_rules.textElements))
                ++m_textDepth;
            break;
        case QXmlStreamReader::EndElement:
            if (isIn(m_rules.blocks)) {
                // A paragraph that runs on is joined to the next without a
                // space: a drop cap is the first letter of its word.
                if (std::exchange(m_state.runOn, false))
                    m_joining = true;
                else
                    ready = take();
                // Comes after take, which needs the kind of the block that is ending.
                endBlock();
            }
            if (isIn(m_rules.sections))
                --m_sectionDepth;
            if (isIn(m_rules.textElements))
                --m_textDepth;
            break;
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            if (!m_state.hideText && (m_rules.textElements.isEmpty() || m_textDepth > 0))
                m_builder.append(m_xml.text());
            break;
        case QXmlStreamReader::Invalid:
            // After a successful repair nothing is ready, and the loop reads on from the
            // document's start.
            if (recover())
                break;
            m_problem = QStringLiteral("разметка повреждена в строке %1").arg(m_xml.lineNumber());
            Q_FALLTHROUGH();
        case QXmlStreamReader::EndDocument:
            m_done = true;
            // Text gathered before the end or the break is still given, even when its block was
            // not closed.
            ready = take();
            break;
        default:
            break;
        }
        // Empty paragraphs are dropped before handOut, so they count neither as given nor as
        // passed over.
        if (!ready.text.isEmpty() && handOut(std::move(ready), paragraph))
            return true;
    }
    return takePictureWords(paragraph);
}
