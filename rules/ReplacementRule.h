#pragma once
// Replacement rules: "search;replacement" lines applied to the book text.

#include <QList>
#include <QString>
#include <QStringView>

namespace rules {

struct ReplacementRule
{
    QString search;
    QString replacement;
    // False for a line without ";": the editor then shows the whole line as
    // both texts, and applying the line changes nothing.
    bool hasSeparator = false;

    bool changesText() const { return hasSeparator && !search.isEmpty(); }
};

// The first ";" separates; the replacement keeps any further ";". Nothing is
// trimmed.
ReplacementRule SplitReplacementRule(QStringView line);

// Every occurrence of search, matched with both sides upper-cased by the
// cp1251 letters, left to right and without overlap, becomes replacement
// exactly as given. An empty search leaves the text as it is.
QString ReplaceAllIgnoringCase(const QString &text, QStringView search, QStringView replacement);

// One rule line applied to the text (the text itself when the line cannot
// change anything).
QString applyRuleLine(const QString &text, QStringView line);

struct RuleListItem
{
    QString line;
    bool checked = false;
};

// The checked rules in list order, each working on the result of those
// before it.
QString applyCheckedRules(QString text, const QList<RuleListItem> &rules);

// The rules the list holds when the window opens, none checked.
QList<RuleListItem> defaultRules();

// How often applying the rules to the book lets the window handle its
// messages (and shows it the text so far); tests set 0 to see every step.
extern int applyPumpIntervalMs;

} // namespace rules
