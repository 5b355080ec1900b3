#include "text/Cp1251.h"
#include "text/DocumentReaders.h"
#include "text/ParagraphBuilder.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <cctype>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kMaxRtfBytes = qint64(128) << 20;
constexpr size_t kMaxGroupDepth = 4096;

// Groups whose content is not part of the text: tables of fonts, colours
// and styles, metadata, pictures, objects, headers and footers, and notes.
bool isSkippedDestination(QByteArrayView word)
{
    static const char *const kWords[] = {
        "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
        "annotation", "fldinst", "themedata", "colorschememapping", "datastore",
        "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator",
        "xmlnstbl", "mmathPr", "pgdsctbl", "filetbl", "revtbl", "bkmkstart", "bkmkend",
        "atnid", "atnauthor", "xe", "tc", "nonshppict", "shppict", "blipuid", "template",
        // What a reader without nested tables reads instead of them: this
        // one reads the tables themselves.
        "nonesttables",
    };
    for (const char *w : kWords)
        if (word == QByteArrayView(w))
            return true;
    return false;
}

// Words that end a paragraph, or a table's cell or row (nested ones too).
bool isParagraphEnd(QByteArrayView word)
{
    return word == "par" || word == "line" || word == "cell" || word == "row" || word == "sect"
        || word == "page" || word == "nestcell" || word == "nestrow";
}

// Control words this reader understands that start no destination: after
// \* (which hides the destination that follows only if it is not
// understood) they are taken as they are.
bool isUnderstoodWord(QByteArrayView word)
{
    static const char *const kWords[] = {
        "pard", "plain", "b", "i", "ul", "ulnone", "strike", "f", "fs", "cf", "cb", "highlight",
        "lang", "langfe", "langnp", "ql", "qr", "qc", "qj", "li", "ri", "fi", "sb", "sa", "sl",
        "slmult", "tab", "u", "uc", "v", "super", "sub", "nosupersub", "caps", "scaps",
        "emdash", "endash", "lquote", "rquote", "ldblquote", "rdblquote", "bullet", "emspace",
        "enspace",
    };
    if (isParagraphEnd(word))
        return true;
    for (const char *w : kWords)
        if (word == QByteArrayView(w))
            return true;
    return false;
}

// The code page of a font's character set, 0 for "the document's".
int charsetCodePage(int charset)
{
    static const struct { int charset; int codePage; } kCharsets[] = {
        {0, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
        {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850},
    };
    for (const auto &c : kCharsets)
        if (c.charset == charset)
            return c.codePage;
    return 0;
}

QString decodeCodePage(int codePage, const QByteArray &bytes)
{
    if (codePage == 1251)
        return cp1251::decode(bytes);
    QByteArray name;
    switch (codePage) {
    case 10000: name = "macintosh"; break;
    case 10007: name = "x-mac-cyrillic"; break;
    case 932: name = "Shift_JIS"; break;
    case 936: name = "GBK"; break;
    case 950: name = "Big5"; break;
    case 437: case 850: case 852: case 866: name = "IBM" + QByteArray::number(codePage); break;
    default: name = "windows-" + QByteArray::number(codePage); break;
    }
    QStringDecoder decoder(name.constData());
    return decoder.isValid() ? decoder.decode(bytes) : cp1251::decode(bytes);
}

// RTF keeps its text in bytes: a code page of UTF-16 or UTF-32 cannot be
// what those bytes are in.
bool isByteCodePage(int codePage)
{
    return codePage > 0 && codePage != 1200 && codePage != 1201 && codePage != 12000 && codePage != 12001;
}

class RtfParser
{
public:
    QList<Paragraph> parse(QByteArrayView rtf);
    // Whether groups nested deeper than the limit were passed over.
    bool tooDeep() const { return m_tooDeep; }

private:
    struct Group
    {
        int unicodeSkip = 1;
        int font = -1;  // -1: the document's default font
        bool skipped = false;
        bool fontTable = false;
        bool hidden = false;
        bool destinationMark = false; // after \*: the next word may start a hidden destination
        bool dropsText() const { return skipped || fontTable || hidden; }
    };

    void flushBytes();
    void endParagraph();
    void controlWord(QByteArrayView word, bool hasNumber, int number);
    void fontTableWord(QByteArrayView word, bool hasNumber, int number);
    int currentCodePage() const;

    std::vector<Group> m_groups{Group{}};
    QByteArray m_bytes;
    // The document's code page. An RTF that declares none is taken for
    // cp1251, that of the Russian documents this program reads.
    int m_codePage = 1251;
    bool m_codePageGiven = false;
    int m_defaultFont = -1;
    int m_definedFont = -1;
    QHash<int, int> m_fontCodePages;
    int m_fallbackLeft = 0;
    qsizetype m_skipBinary = 0;
    // Groups opened past the depth limit: their content is passed over.
    qsizetype m_overflow = 0;
    bool m_tooDeep = false;
    ParagraphBuilder m_builder;
    QList<Paragraph> m_paragraphs;
    int m_outlineLevel = -1; // of the paragraph being read, from 0; -1 none
};

// As word processors read it: the character set of the font the text is set
// in decides, and the document's code page serves fonts that name none.
int RtfParser::currentCodePage() const
{
    const int font = m_groups.back().font >= 0 ? m_groups.back().font : m_defaultFont;
    const int codePage = m_fontCodePages.value(font, 0);
    return codePage > 0 ? codePage : m_codePage;
}

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    m_builder.append(decodeCodePage(currentCodePage(), m_bytes));
    m_bytes.clear();
}

void RtfParser::fontTableWord(QByteArrayView word, bool hasNumber, int number)
{
    if (word == "f" && hasNumber)
        m_definedFont = number;
    else if (word == "fcharset" && hasNumber && !m_fontCodePages.contains(m_definedFont))
        m_fontCodePages.insert(m_definedFont, charsetCodePage(number));
    else if (word == "cpg" && hasNumber && isByteCodePage(number))
        m_fontCodePages.insert(m_definedFont, number);
}

void RtfParser::endParagraph()
{
    flushBytes();
    QString p = m_builder.take();
    if (p.isEmpty())
        return;
    if (m_outlineLevel >= 0)
        m_paragraphs.append({std::move(p), ParagraphKind::Heading, m_outlineLevel + 1});
    else
        m_paragraphs.append({std::move(p)});
}

void RtfParser::controlWord(QByteArrayView word, bool hasNumber, int number)
{
    Group &g = m_groups.back();
    if (word == "bin" && hasNumber) {
        m_skipBinary = qMax(number, 0);
        return;
    }
    if (g.skipped)
        return;
    if (std::exchange(g.destinationMark, false) && !isUnderstoodWord(word) && word != "fonttbl") {
        g.skipped = true;
        return;
    }
    if (g.fontTable) {
        fontTableWord(word, hasNumber, number);
        return;
    }
    if (word == "fonttbl") {
        flushBytes();
        g.fontTable = true;
        return;
    }
    if (isSkippedDestination(word)) {
        g.skipped = true;
        return;
    }
    // A heading is a paragraph with an outline level; \pard starts a
    // paragraph's properties afresh.
    if (word == "pard")
        m_outlineLevel = -1;
    else if (word == "outlinelevel" && hasNumber && number >= 0 && number < 9)
        m_outlineLevel = number;
    static const struct { const char *word; int codePage; } kCharsets[] = {
        {"ansi", 1252}, {"mac", 10000}, {"pc", 437}, {"pca", 850}};
    for (const auto &c : kCharsets)
        if (word == QByteArrayView(c.word) && !m_codePageGiven) {
            flushBytes();
            m_codePage = c.codePage;
        }
    if (word == "ansicpg" && hasNumber && number > 0) {
        flushBytes();
        // A document that claims UTF-16 is read in the code page of those
        // that claim nothing.
        m_codePage = isByteCodePage(number) ? number : 1251;
        m_codePageGiven = true;
    } else if (word == "deff" && hasNumber) {
        flushBytes();
        m_defaultFont = number;
    } else if (word == "f" && hasNumber) {
        flushBytes();
        g.font = number;
    } else if (word == "plain") {
        flushBytes();
        g.font = -1;
        g.hidden = false;
    } else if (word == "v") {
        flushBytes();
        g.hidden = !hasNumber || number != 0;
    } else if (word == "uc" && hasNumber) {
        g.unicodeSkip = qBound(0, number, 16);
    } else if (word == "u" && hasNumber) {
        flushBytes();
        const char16_t unit = char16_t(number < 0 ? number + 65536 : number);
        // A NUL would end the line where the window shows it.
        if (!g.hidden && unit != 0)
            m_builder.append(QStringView(&unit, 1));
        m_fallbackLeft = g.unicodeSkip;
    } else if (g.hidden) {
        // Hidden text: its tabs and special characters are not read either;
        // a paragraph mark still ends the paragraph.
        if (isParagraphEnd(word))
            endParagraph();
    } else if (isParagraphEnd(word)) {
        endParagraph();
    } else if (word == "tab") {
        flushBytes();
        m_builder.appendSpace();
    } else {
        static const struct { const char *word; char16_t ch; } kChars[] = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"bullet", 0x2022},
            {"emspace", 0x2003}, {"enspace", 0x2002},
        };
        for (const auto &c : kChars)
            if (word == QByteArrayView(c.word)) {
                flushBytes();
                m_builder.append(QStringView(&c.ch, 1));
            }
    }
}

QList<Paragraph> RtfParser::parse(QByteArrayView rtf)
{
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    bool groupStart = false; // nothing read yet in the group just opened
    while (i < n) {
        if (m_skipBinary > 0) {
            const qsizetype step = qMin(m_skipBinary, n - i);
            i += step;
            m_skipBinary -= step;
            continue;
        }
        const char c = rtf[i];
        if (m_overflow > 0) {
            // Only the braces count here: escaped ones are no group's.
            if (c == '\\')
                ++i;
            else if (c == '{')
                ++m_overflow;
            else if (c == '}')
                --m_overflow;
            ++i;
            continue;
        }
        if (c == '{' || c == '}') {
            ++i;
            m_fallbackLeft = 0;
            groupStart = false;
            if (c == '{') {
                if (m_groups.size() >= kMaxGroupDepth) {
                    m_overflow = 1;
                    m_tooDeep = true;
                    continue;
                }
                m_groups.push_back(m_groups.back());
                m_groups.back().destinationMark = false;
                groupStart = true;
            } else if (m_groups.size() > 1) {
                flushBytes();
                m_groups.pop_back();
                // The document's own group has closed: what follows is no
                // part of it.
                if (m_groups.size() == 1)
                    break;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        const bool skipped = m_groups.back().dropsText();
        // \\* marks a destination only as the first thing of its group.
        const bool atGroupStart = groupStart;
        groupStart = groupStart && c == ' ';
        if (c != '\\') {
            ++i;
            if (m_fallbackLeft > 0)
                --m_fallbackLeft;
            else if (!skipped)
                m_bytes.append(c);
            continue;
        }
        if (i + 1 >= n)
            break;
        const char next = rtf[i + 1];
        if (next == '\'') {
            const bool ok = i + 3 < n;
            const int byte = ok ? QByteArray(rtf.sliced(i + 2, 2).data(), 2).toInt(nullptr, 16) : 0;
            i += ok ? 4 : n;
            if (m_fallbackLeft > 0)
                --m_fallbackLeft;
            else if (!skipped)
                m_bytes.append(char(byte));
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(next))) {
            i += 2;
            if (next == '*' && atGroupStart)
                m_groups.back().destinationMark = true;
            if (skipped || next == '*')
                continue;
            if (next == '\\' || next == '{' || next == '}') {
                m_bytes.append(next);
            } else if (next == '~') {
                flushBytes();
                m_builder.append(u"\u00A0");
            } else if (next == '_') {
                m_bytes.append('-');
            } else if (next == '\n' || next == '\r') {
                endParagraph();
            }
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArrayView word = rtf.sliced(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && rtf[k] == '-')
            ++k;
        while (k < n && k - j < 10 && std::isdigit(static_cast<unsigned char>(rtf[k])))
            ++k;
        bool hasNumber = false;
        const int number = k > j ? QByteArray(rtf.sliced(j, k - j).data(), k - j).toInt(&hasNumber) : 0;
        if (k < n && rtf[k] == ' ')
            ++k;
        i = k;
        if (word != "u" && m_fallbackLeft > 0) {
            --m_fallbackLeft;
            continue;
        }
        controlWord(word, hasNumber, number);
    }
    endParagraph();
    return m_paragraphs;
}

class RtfReader : public ParagraphListReader
{
public:
    explicit RtfReader(QString path) : m_path(std::move(path)) {}

protected:
    ReadOutcome openDocument() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRtfBytes)
            return ReadOutcome::Damaged;
        const QByteArray bytes = file.readAll();
        if (!bytes.startsWith("{\\rtf"))
            return ReadOutcome::Damaged;
        RtfParser parser;
        m_paragraphs = parser.parse(bytes);
        if (parser.tooDeep())
            noteLoss(QStringLiteral("группы вложены глубже %1 уровней, их текст пропущен").arg(kMaxGroupDepth));
        return ReadOutcome::Complete;
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<DocumentReader> makeRtfReader(const QString &path)
{
    return std::make_unique<RtfReader>(path);
}
