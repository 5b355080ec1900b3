#include "speech/RhvoiceInput.h"

#include "speech/VoiceMarks.h"

namespace rhvoiceinput {
namespace {

void append(Input &in, char32_t c, qsizetype from)
{
    char bytes[4];
    int n;
    if (c < 0x80) {
        bytes[0] = char(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = char(0xC0 | (c >> 6));
        bytes[1] = char(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = char(0xE0 | (c >> 12));
        bytes[1] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = char(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = char(0xF0 | (c >> 18));
        bytes[1] = char(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = char(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = char(0x80 | (c & 0x3F));
        n = 4;
    }
    in.utf8.append(bytes, n);
    in.source.insert(in.source.end(), size_t(n), from);
}

// Characters the engine would take for something else, or that a book
// should not carry at all, are said as a space.
bool unspeakable(char32_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0x7F || (c >= 0x80 && c < 0xA0)
        || (c & 0xFFFE) == 0xFFFE || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFDD0 && c <= 0xFDEF);
}

} // namespace

Input prepare(const QString &text)
{
    Input in;
    in.utf8.reserve(text.size() * 2 + 1);
    in.source.reserve(size_t(text.size()) * 2 + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QChar(voicemarks::kPhonemesOpen)) {
            // Codes only another engine reads: the span is not said.
            const qsizetype close = text.indexOf(QChar(voicemarks::kPhonemesClose), i + 1);
            i = close < 0 ? n : close;
            append(in, u' ', i < n ? i : n);
            continue;
        }
        if (c == QChar(voicemarks::kLanguageOpen)) {
            // This engine says a passage in its own voice: only its language's code goes.
            const qsizetype start = text.indexOf(QChar(voicemarks::kLanguageText), i + 1);
            i = start < 0 ? n : start;
            continue;
        }
        if (c == QChar(voicemarks::kPhonemesClose) || c == QChar(voicemarks::kStress)
            || c == QChar(voicemarks::kLanguageClose))
            continue; // a stress mark is taken with its vowel, below
        if (c == u'+') {
            // «2+2»: not a stress of the engine's.
            append(in, i + 1 < n && text[i + 1].isLetter() ? u' ' : u'+', i);
            continue;
        }
        char32_t code = c.unicode();
        qsizetype width = 1;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text[i + 1]);
            width = 2;
        }
        if (unspeakable(code)) {
            append(in, u' ', i);
        } else {
            if (i + width < n && text[i + width] == QChar(voicemarks::kStress) && voicemarks::isVowel(c))
                append(in, u'+', i);
            append(in, code, i);
        }
        i += width - 1;
    }
    in.source.push_back(n);
    return in;
}

} // namespace rhvoiceinput
