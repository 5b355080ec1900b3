#include "rules/ReplacementRule.h"

#include "text/Cp1251.h"

#include <QVarLengthArray>

#include <algorithm>

namespace rules {

ReplacementRule SplitReplacementRule(QStringView line)
{
    const qsizetype at = line.indexOf(QLatin1Char(';'));
    if (at < 0)
        return {line.toString(), line.toString(), false};
    return {line.first(at).toString(), line.sliced(at + 1).toString(), true};
}

namespace {

// Finds the search text in the text as if both were upper-cased by the code
// page, without making an upper-case copy of a book-sized text: candidates
// are the places where the first character folds to the search text's
// first, and only there are the following characters folded and compared.
class FoldedMatcher
{
public:
    explicit FoldedMatcher(QStringView search) : m_upper(cp1251::toUpper(search))
    {
        const QChar first = m_upper.at(0);
        if (cp1251::toUpper(first) == first)
            m_firsts.append(first);
        for (int b = 0; b < 256; ++b) {
            const QChar c = cp1251::charOf(static_cast<unsigned char>(b));
            if (c != first && cp1251::toUpper(c) == first)
                m_firsts.append(c);
        }
    }

    qsizetype indexIn(QStringView text, qsizetype from) const
    {
        const qsizetype m = m_upper.size();
        const qsizetype last = text.size() - m;
        const QChar *t = text.data();
        for (qsizetype i = from; i <= last; ++i) {
            if (!m_firsts.contains(t[i]))
                continue;
            qsizetype k = 1;
            while (k < m && cp1251::toUpper(t[i + k]) == m_upper.at(k))
                ++k;
            if (k == m)
                return i;
        }
        return -1;
    }

private:
    QString m_upper;
    QVarLengthArray<QChar, 4> m_firsts; // every character that folds to the first
};

} // namespace

QString ReplaceAllIgnoringCase(const QString &text, QStringView search, QStringView replacement)
{
    return ReplaceAllIgnoringCase(text, search, replacement, nullptr);
}

QString ReplaceAllIgnoringCase(const QString &text, QStringView search, QStringView replacement,
                               ReplacementTrack *track)
{
    if (search.isEmpty() || text.size() < search.size())
        return text;
    const FoldedMatcher matcher(search);

    // Matches first, then one allocation of the exact size: appending to a
    // growing result would copy a book-sized text again at every doubling.
    QList<qsizetype> matches;
    for (qsizetype at = matcher.indexIn(text, 0); at >= 0; at = matcher.indexIn(text, at + search.size()))
        matches.append(at);
    if (matches.isEmpty())
        return text;
    if (track) {
        track->replaced += matches.size();
        if (track->position >= 0) {
            // Every place replaced before the position moves it by the
            // difference; one that holds it takes it to its start.
            const qsizetype old = track->position;
            const qsizetype growth = replacement.size() - search.size();
            qsizetype shift = 0;
            qsizetype moved = -1;
            for (qsizetype at : std::as_const(matches)) {
                if (at >= old)
                    break;
                if (old < at + search.size()) {
                    moved = at + shift;
                    break;
                }
                shift += growth;
            }
            if (moved < 0)
                moved = old + shift;
            track->position = moved;
        }
    }

    QString result(text.size() + matches.size() * (replacement.size() - search.size()), Qt::Uninitialized);
    QChar *out = result.data();
    const QChar *in = text.constData();
    qsizetype scan = 0;
    for (qsizetype at : std::as_const(matches)) {
        out = std::copy(in + scan, in + at, out);
        out = std::copy(replacement.begin(), replacement.end(), out);
        scan = at + search.size();
    }
    std::copy(in + scan, in + text.size(), out);
    return result;
}

namespace {

QString applyRule(const QString &text, QStringView line, ReplacementTrack *track)
{
    const ReplacementRule rule = SplitReplacementRule(line);
    if (!rule.changesText())
        return text;
    return ReplaceAllIgnoringCase(text, rule.search, rule.replacement, track);
}

} // namespace

QString applyRuleLine(const QString &text, QStringView line)
{
    return applyRule(text, line, nullptr);
}

void applyCheckedRules(QString &text, const RuleListAccess &list,
                       const std::function<void(qsizetype, bool)> &between, ReplacementTrack *track)
{
    for (qsizetype i = 0; i < list.count(); ++i) {
        const RuleListItem rule = list.at(i);
        bool changed = false;
        if (rule.checked) {
            QString result = applyRule(text, rule.line, track);
            // The same string back means nothing matched.
            changed = result.constData() != text.constData();
            if (changed)
                text = std::move(result);
        }
        if (between)
            between(i, changed);
    }
}

QString applyCheckedRules(QString text, const QList<RuleListItem> &rules)
{
    applyCheckedRules(text, {[&] { return rules.size(); }, [&](qsizetype i) { return rules.at(i); }}, {});
    return text;
}

QList<RuleListItem> defaultRules()
{
    return {
        {u"***;   "_qs, false},
        {u":);  "_qs, false},
        {u"г.;год"_qs, false},
        {u"т. д.;так далее"_qs, false},
    };
}

} // namespace rules
