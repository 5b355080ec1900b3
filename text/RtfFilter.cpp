/*
 * Turns an RTF file into a list of plain-text paragraphs. The filter checks the size and the
 * opening signature, then hands the bytes to a parser that walks them once, keeping a stack of
 * brace groups. Plain characters and hex escapes gather as raw bytes, since their meaning depends
 * on the code page; Unicode escapes and named characters go straight to the paragraph builder. The
 * raw bytes must therefore be flushed before anything else reaches the builder, or the text would
 * come out of order.
 */
#include "text/Cp1251.h"
#include "text/DocumentFilters.h"
#include "text/ParagraphBuilder.h"
#include "text/ParagraphFilter.h"

#include <QFile>
#include <QStringDecoder>

#include <cctype>
#include <vector>

using namespace filter_result;

namespace {

constexpr qint64 kMaxRtfBytes = qint64(128) << 20;
// Each open brace costs a stack entry, so a file of nothing but braces would otherwise grow the
// stack with its length.
constexpr size_t kMaxGroupDepth = 4096;

// Groups whose content is not part of the text: tables of fonts, colours
// and styles, metadata, pictures, objects, headers and footers, and notes.
bool isSkippedDestination(QByteArrayView word)
{
    // Matched whole and case-sensitively. The group is dropped from the word onwards; text that
    // stood before it in the group is kept.
    static const char *const kWords[] = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl",
        "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
        "annotation", "fldinst", "themedata", "colorschememapping", "datastore",
        "latentstyles", "listtable", "listoverridetable", "rsidtbl", "generator",
        "xmlnstbl", "mmathPr", "pgdsctbl", "filetbl", "revtbl", "bkmkstart", "bkmkend",
        "atnid", "atnauthor", "xe", "tc", "nonshppict", "shppict", "blipuid", "template",
    };
    for (const char *w : kWords)
        if (word == QByteArrayView(w))
            return true;
    return false;
}

class RtfParser
{
public:
    QStringList parse(QByteArrayView rtf);

private:
    // State that a closing brace restores. A nested group starts with a copy, so everything inside
    // a skipped group is skipped too.
    struct Group
    {
        int unicodeSkip = 1;
        bool skipped = false;
    };

    void flushBytes();
    void endParagraph();
    void controlWord(QByteArrayView word, bool hasNumber, int number);

    // The bottom entry is never popped, so back() stays valid even after a surplus closing brace.
    std::vector<Group> m_groups{Group{}};
    QByteArray m_bytes;
    // Held outside Group: a change applies to the rest of the document, past the end of its group.
    int m_codePage = 1251;
    int m_fallbackLeft = 0;
    qsizetype m_skipBinary = 0;
    ParagraphBuilder m_builder;
    QStringList m_paragraphs;
};

void RtfParser::flushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // Without \ansicpg the bytes are taken as cp1251, the code page of the
    // Russian documents this program reads.
    if (m_codePage == 1251) {
        m_builder.append(cp1251::decode(m_bytes));
    } else {
        QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(m_codePage)).constData());
        m_builder.append(decoder.isValid() ? decoder.decode(m_bytes) : cp1251::decode(m_bytes));
    }
    m_bytes.clear();
}

void RtfParser::endParagraph()
{
    // Pending bytes belong to this paragraph; taken later, they would open the next one.
    flushBytes();
    QString p = m_builder.take();
    if (!p.isEmpty())
        m_paragraphs.append(std::move(p));
}

void RtfParser::controlWord(QByteArrayView word, bool hasNumber, int number)
{
    Group &g = m_groups.back();
    // Comes before the skipped check because pictures sit in skipped groups, and their raw bytes
    // may contain braces that would upset the group stack.
    if (word == "bin" && hasNumber) {
        m_skipBinary = qMax(number, 0);
        return;
    }
    if (g.skipped)
        return;
    if (isSkippedDestination(word)) {
        g.skipped = true;
        return;
    }
    if (word == "ansicpg" && hasNumber) {
        // Bytes gathered so far were written under the old code page.
        flushBytes();
        m_codePage = number;
    } else if (word == "uc" && hasNumber) {
        g.unicodeSkip = qBound(0, number, 16);
    } else if (word == "u" && hasNumber) {
        flushBytes();
        // Numbers above 32767 are written as negative: -10179 + 65536 = 55357, or 0xD83D, the
        // first half of a surrogate pair. Each half arrives as its own escape.
        const char16_t unit = char16_t(number < 0 ? number + 65536 : number);
        m_builder.append(QStringView(&unit, 1));
        m_fallbackLeft = g.unicodeSkip;
    } else if (word == "par" || word == "line" || word == "cell" || word == "row"
               || word == "sect" || word == "page") {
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

QStringList RtfParser::parse(QByteArrayView rtf)
{
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        if (m_skipBinary > 0) {
            // A count larger than what remains is cut to the end of the input.
            const qsizetype step = qMin(m_skipBinary, n - i);
            i += step;
            m_skipBinary -= step;
            continue;
        }
        const char c = rtf[i];
        if (c == '{' || c == '}') {
            ++i;
            m_fallbackLeft = 0;
            if (c == '{') {
                if (m_groups.size() >= kMaxGroupDepth)
                    break;
                m_groups.push_back(m_groups.back());
            } else if (m_groups.size() > 1) {
                flushBytes();
                m_groups.pop_back();
            }
            continue;
        }
        // Bare line breaks only wrap the source; one after a backslash ends a paragraph.
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        const bool skipped = m_groups.back().skipped;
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
            if (skipped)
                continue;
            if (next == '*') {
                m_groups.back().skipped = true;
            } else if (next == '\\' || next == '{' || next == '}') {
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
        // The cast matters: isalpha is undefined for negative char values.
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArrayView word = rtf.sliced(i + 1, j - i - 1);
        qsizetype k = j;
        if (k < n && rtf[k] == '-')
            ++k;
        // Takes at most ten characters, the minus included; a number that still overflows int
        // leaves hasNumber false.
        while (k < n && k - j < 10 && std::isdigit(static_cast<unsigned char>(rtf[k])))
            ++k;
        bool hasNumber = false;
        const int number = k > j ? QByteArray(rtf.sliced(j, k - j).data(), k - j).toInt(&hasNumber) : 0;
        // One space after a control word is its delimiter, not text.
        if (k < n && rtf[k] == ' ')
            ++k;
        i = k;
        if (word != "u" && m_fallbackLeft > 0) {
            --m_fallbackLeft;
            continue;
        }
        controlWord(word, hasNumber, number);
    }
    // The last paragraph often has no closing \par, and a loop left early still keeps its text.
    endParagraph();
    return m_paragraphs;
}

class RtfFilter : public ParagraphListFilter
{
public:
    explicit RtfFilter(QString path) : m_path(std::move(path)) {}

protected:
    FilterResult open() override
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRtfBytes)
            return FILTER_E_ACCESS;
        const QByteArray bytes = file.readAll();
        if (!bytes.startsWith("{\\rtf"))
            return FILTER_E_UNKNOWNFORMAT;
        // A fresh parser for each call, as its groups, code page and paragraphs are not reset
        // between runs.
        m_paragraphs = RtfParser().parse(bytes);
        return S_OK;
    }

private:
    QString m_path;
};

} // namespace

std::unique_ptr<DocumentFilter> makeRtfFilter(const QString &path)
{
    return std::make_unique<RtfFilter>(path);
}
