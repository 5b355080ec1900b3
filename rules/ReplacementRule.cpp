#include "rules/ReplacementRule.h"

#include "text/Cp1251.h"

#include <QStringMatcher>

namespace rules {

ReplacementRule SplitReplacementRule(QStringView line)
{
    const qsizetype at = line.indexOf(QLatin1Char(';'));
    if (at < 0)
        return {line.toString(), line.toString(), false};
    return {line.first(at).toString(), line.sliced(at + 1).toString(), true};
}

QString ReplaceAllIgnoringCase(const QString &text, QStringView search, QStringView replacement)
{
    if (search.isEmpty() || text.size() < search.size())
        return text;
    // Upper-casing keeps every character in its place, so a match in the
    // upper-case copy is a match at the same offsets in the text.
    const QString upperText = cp1251::toUpper(text);
    const QStringMatcher matcher(cp1251::toUpper(search));

    qsizetype match = matcher.indexIn(upperText, 0);
    if (match < 0)
        return text;
    QString result;
    result.reserve(text.size());
    const QStringView source(text);
    qsizetype scan = 0;
    while (match >= 0) {
        result.append(source.sliced(scan, match - scan));
        result.append(replacement);
        scan = match + search.size();
        match = matcher.indexIn(upperText, scan);
    }
    result.append(source.sliced(scan));
    return result;
}

QString applyRuleLine(const QString &text, QStringView line)
{
    const ReplacementRule rule = SplitReplacementRule(line);
    if (!rule.changesText())
        return text;
    return ReplaceAllIgnoringCase(text, rule.search, rule.replacement);
}

QString applyCheckedRules(QString text, const QList<RuleListItem> &rules)
{
    for (const RuleListItem &rule : rules)
        if (rule.checked)
            text = applyRuleLine(text, rule.line);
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
