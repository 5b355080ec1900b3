#include "speech/EspeakMarkup.h"

#include "speech/VoiceMarks.h"

namespace espeakmarkup {
namespace {

using voicemarks::kPhonemesClose;
using voicemarks::kPhonemesOpen;
using voicemarks::kStress;

// espeak-ng's vowel phonemes start with one of these; "@-" is the short
// vowel it slips between consonants, which stands for no letter.
bool isVowelPhoneme(QStringView token)
{
    while (!token.isEmpty() && (token.front() == u'\'' || token.front() == u','))
        token = token.sliced(1);
    if (token.isEmpty() || token == u"@-")
        return false;
    return QStringView(u"aAoeEiIyuUV@8").contains(token.front());
}

QStringView withoutStress(QStringView token)
{
    while (!token.isEmpty() && (token.front() == u'\'' || token.front() == u','))
        token = token.sliced(1);
    return token;
}

// The vowel a Russian letter has under stress.
QString stressedVowel(QChar letter, QStringView spoken)
{
    switch (letter.toLower().unicode()) {
    case u'а': case u'я': return QStringLiteral("A");
    case u'о': return QStringLiteral("o");
    case u'ё': return QStringLiteral("8");
    case u'е': return QStringLiteral("e");
    case u'э': return QStringLiteral("E");
    default: return spoken.toString(); // и, ы, у, ю and other letters keep their quality
    }
}

// The vowel a Russian letter has when a stress leaves it.
QString reducedVowel(QChar letter, QStringView spoken, bool last)
{
    switch (letter.toLower().unicode()) {
    case u'а': return last ? QStringLiteral("a#") : QStringLiteral("V");
    case u'о': return QStringLiteral("V");
    case u'я': return last ? QStringLiteral("V") : QStringLiteral("i");
    case u'е': case u'ё': return QStringLiteral("i");
    case u'э': return QStringLiteral("E#");
    default: return spoken.toString();
    }
}

// The phonemes as words of at most kMaxPhonemeWord characters: a longer
// word is cut between two phonemes.
QString engineWords(const QStringList &tokens)
{
    QString out;
    qsizetype word = 0;
    for (const QString &token : tokens) {
        if (word > 0 && word + token.size() > kMaxPhonemeWord) {
            out.append(u' ');
            word = 0;
        }
        for (const QChar c : token) {
            if (c == u' ') {
                word = 0;
            } else if (++word > kMaxPhonemeWord) {
                out.append(u' '); // a token of its own too long: only codes of a damaged dictionary
                word = 1;
            }
            out.append(c);
        }
    }
    return out;
}

} // namespace

bool fitsEngine(QStringView codes)
{
    qsizetype word = 0;
    for (const QChar c : codes) {
        word = c.isSpace() ? 0 : word + 1;
        if (word > kMaxPhonemeWord)
            return false;
    }
    return true;
}

bool hasMarks(QStringView text)
{
    return text.contains(QChar(kStress)) || text.contains(QChar(kPhonemesOpen));
}

QString stressedPhonemes(QStringView word, const PhonemeLookup &lookup)
{
    QString bare;
    QList<QChar> vowels; // the word's vowel letters, in order
    int marked = -1;
    for (const QChar c : word) {
        if (c == kStress) {
            if (marked < 0 && !bare.isEmpty() && voicemarks::isVowel(bare.back()))
                marked = int(vowels.size()) - 1;
            continue;
        }
        bare.append(c);
        if (voicemarks::isVowel(c))
            vowels.append(c);
    }
    if (marked < 0)
        return {};
    QStringList tokens = lookup(bare);
    if (tokens.isEmpty())
        return {};

    QList<qsizetype> vowelTokens;
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (isVowelPhoneme(tokens[i]))
            vowelTokens.append(i);
    if (marked >= vowelTokens.size())
        return {};
    // Letters and vowel phonemes pair up one to one in Russian; where they do
    // not, the stress still moves, only the vowels stay as they were.
    const bool paired = vowelTokens.size() == vowels.size();
    for (qsizetype v = 0; v < vowelTokens.size(); ++v) {
        QString &token = tokens[vowelTokens[v]];
        const QStringView spoken = withoutStress(token);
        if (v == marked) {
            token = QLatin1Char('\'') + (paired ? stressedVowel(vowels[v], spoken) : spoken.toString());
        } else if (token.startsWith(u'\'')) {
            token = paired ? reducedVowel(vowels[v], spoken, v + 1 == vowelTokens.size()) : spoken.toString();
        }
    }
    return engineWords(tokens);
}

QString toEspeakInput(const QString &text, const PhonemeLookup &lookup)
{
    QString out;
    out.reserve(text.size() + 16);
    const QStringView view(text);
    qsizetype i = 0;
    while (i < view.size()) {
        const QChar c = view[i];
        if (c == kPhonemesOpen) {
            qsizetype close = view.indexOf(QChar(kPhonemesClose), i + 1);
            if (close < 0)
                close = view.size();
            out += QStringLiteral("[[");
            const QStringView codes = view.sliced(i + 1, close - i - 1);
            if (fitsEngine(codes))
                out += codes;
            else
                out += engineWords({codes.toString()});
            out += QStringLiteral("]]");
            i = close + 1;
        } else if (voicemarks::isWordChar(c)) {
            const qsizetype end = voicemarks::wordEnd(view, i);
            const QStringView word = view.sliced(i, end - i);
            const QString phonemes = word.contains(QChar(kStress)) ? stressedPhonemes(word, lookup) : QString();
            if (!phonemes.isEmpty()) {
                out += QStringLiteral("[[") + phonemes + QStringLiteral("]]");
            } else {
                for (const QChar w : word)
                    if (w != kStress)
                        out.append(w);
            }
            i = end;
        } else {
            out.append(c);
            // "[[" of the text itself would switch espeak-ng to phonemes.
            if (c == u'[' && i + 1 < view.size() && view[i + 1] == u'[')
                out.append(u' ');
            ++i;
        }
    }
    return out;
}

QList<Piece> languagePieces(const QString &text)
{
    if (!text.contains(QChar(voicemarks::kLanguageOpen)))
        return {{0, text.size(), QString(), false}};
    QList<Piece> pieces;
    const auto add = [&](qsizetype from, qsizetype to, const QString &language) {
        // A piece begins at its first word, as a text does.
        while (from < to && text[from].isSpace())
            ++from;
        const QStringView part = QStringView(text).sliced(from, to - from);
        bool speaks = false;
        for (const QChar c : part)
            speaks = speaks || c.isLetterOrNumber();
        if (!speaks)
            return;
        const QStringView trimmed = part.trimmed();
        pieces.append({from, to, language, QStringView(u".,;:!?\u2026").contains(trimmed.back())});
    };
    const qsizetype n = text.size();
    qsizetype at = 0;
    while (at < n) {
        const qsizetype open = text.indexOf(QChar(voicemarks::kLanguageOpen), at);
        add(at, open < 0 ? n : open, QString());
        if (open < 0)
            break;
        qsizetype start = text.indexOf(QChar(voicemarks::kLanguageText), open + 1);
        start = start < 0 ? n : start + 1;
        qsizetype close = text.indexOf(QChar(voicemarks::kLanguageClose), start);
        close = close < 0 ? n : close;
        QString language;
        for (const QChar l : QStringView(text).sliced(open + 1, qMax<qsizetype>(0, start - open - 2)))
            if ((l >= u'a' && l <= u'z') || l == u'-')
                language.append(l);
        add(start, close, language);
        at = close + 1;
    }
    return pieces;
}

} // namespace espeakmarkup
