#pragma once
// Replacement rules: "search;replacement" lines applied to the book text.

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>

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

// What a replacement did besides the text: how many places it replaced, and
// where a position of the old text is in the new one (a position inside a
// replaced place goes to that place's start). position < 0 is not followed.
struct ReplacementTrack
{
    qsizetype position = -1;
    qsizetype replaced = 0;
};
QString ReplaceAllIgnoringCase(const QString &text, QStringView search, QStringView replacement,
                               ReplacementTrack *track);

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

// The same walk over a list that may change while it runs: the list is asked
// for its size before every step and for each rule by index. After every
// rule, checked or not, `between` is told the rule's index and whether the
// text changed; it may change the text and the list. The text is left alone
// (not even copied) by a rule that matches nothing.
struct RuleListAccess
{
    std::function<qsizetype()> count;
    std::function<RuleListItem(qsizetype index)> at;
};
void applyCheckedRules(QString &text, const RuleListAccess &list,
                       const std::function<void(qsizetype index, bool changed)> &between,
                       ReplacementTrack *track = nullptr);

// The rules the list holds when the window opens, none checked.
QList<RuleListItem> defaultRules();

} // namespace rules
