/*
 * Checks rule lines of the form search;replacement at three levels: how one line is split, how one
 * replacement finds and changes text without regard to case, and how a list of rules runs over a
 * text. Checked rules run in list order, each on the text the one before it left, so the order is
 * part of the result. Most tests take their rows from the _data slot of the same name, while
 * defaultRulesApplied works on the built-in list.
 */
#include "rules/ReplacementRule.h"

#include <QTest>

using namespace rules;

class TestReplacementRules : public QObject
{
    Q_OBJECT
private slots:
    void split_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("changesText");
        QTest::newRow("default abbreviation") << u"т. д.;так далее"_qs << u"т. д."_qs << u"так далее"_qs << true;
        // The two spaces after the separator are the replacement; trimming the line would turn
        // this into a rule that deletes the smiley.
        QTest::newRow("trailing spaces kept") << u":);  "_qs << u":)"_qs << u"  "_qs << true;
        // The first semicolon separates, so a replacement may hold semicolons but a search text
        // cannot.
        QTest::newRow("two separators") << u"a;b;c"_qs << u"a"_qs << u"b;c"_qs << true;
        QTest::newRow("leading separator") << u";rest"_qs << QString() << u"rest"_qs << false;
        // Without a separator both halves are the whole line, and the rule counts as changing
        // nothing.
        QTest::newRow("no separator") << u"whole line"_qs << u"whole line"_qs << u"whole line"_qs << false;
        QTest::newRow("separator only") << u";"_qs << QString() << QString() << false;
        QTest::newRow("empty line") << QString() << QString() << QString() << false;
        QTest::newRow("empty replacement") << u"x;"_qs << u"x"_qs << QString() << true;
    }
    void split()
    {
        QFETCH(QString, line);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(bool, changesText);
        const ReplacementRule rule = SplitReplacementRule(line);
        QCOMPARE(rule.search, search);
        QCOMPARE(rule.replacement, replacement);
        QCOMPARE(rule.changesText(), changesText);
        // Whatever cannot change the text must leave it alone when applied.
        const QString text = u"whole line; rest x"_qs;
        if (!changesText)
            QCOMPARE(applyRuleLine(text, line), text);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::newRow("capital matched by small") << u"В 1812 Г. и в 1813 г."_qs << u"г."_qs << u"год"_qs
                                                  << u"В 1812 год и в 1813 год"_qs;
        QTest::newRow("yo folds") << u"Ёлка ёлка ЁЛКА"_qs << u"ёлка"_qs << u"ель"_qs << u"ель ель ель"_qs;
        QTest::newRow("latin folds") << u"Abc aBC"_qs << u"abc"_qs << u"x"_qs << u"x x"_qs;
        // The search goes on behind what was matched, so four letters make two pairs. In the next
        // row the third letter has no partner and stays.
        QTest::newRow("four equal letters") << u"ааааб"_qs << u"аа"_qs << u"Х"_qs << u"ХХб"_qs;
        QTest::newRow("three equal letters") << u"ааа"_qs << u"аа"_qs << u"Х"_qs << u"Ха"_qs;
        // What was put in is not searched again: each "a" becomes "aa" once, or the text would
        // grow without end.
        QTest::newRow("replacement holds search") << u"a-a"_qs << u"a"_qs << u"aa"_qs << u"aa-aa"_qs;
        QTest::newRow("four asterisks") << u"x****y"_qs << u"***"_qs << u"   "_qs << u"x   *y"_qs;
        QTest::newRow("empty text") << QString() << u"a"_qs << u"b"_qs << QString();
        // An empty search text would match at every position; the text has to come back unchanged.
        QTest::newRow("empty search") << u"abc"_qs << QString() << u"x"_qs << u"abc"_qs;
        QTest::newRow("no match") << u"abc"_qs << u"d"_qs << u"x"_qs << u"abc"_qs;
        QTest::newRow("search longer than text") << u"ab"_qs << u"abc"_qs << u"x"_qs << u"ab"_qs;
        QTest::newRow("whole text") << u"ГОД"_qs << u"год"_qs << QString() << QString();
        // Case is ignored for finding, but the replacement goes in exactly as the rule spells it.
        QTest::newRow("text keeps its case, replacement too")
            << u"Т. Д. и т. д."_qs << u"т. д."_qs << u"Так далее"_qs << u"Так далее и Так далее"_qs;
        // Unicode pairs the micro sign with the Greek capital mu, yet here the sign matches itself
        // and the capital stays.
        QTest::newRow("non-letters compare exactly") << u"µ Μ"_qs << u"µ"_qs << u"m"_qs << u"m Μ"_qs;
        // The try at position 0 matches "a" and fails on "A". The next try must start at position
        // 1, inside the letters already compared, or "Ab" would be missed.
        QTest::newRow("failed candidate, then a match") << u"aAb"_qs << u"ab"_qs << u"-"_qs << u"a-"_qs;
        // The two letters never stand side by side in this order here, so nothing matches; the
        // next row joins them in both cases.
        QTest::newRow("other cp1251 letters fold") << u"Ї ї Ђђ"_qs << u"їђ"_qs << u"й"_qs << u"Ї ї Ђђ"_qs;
        QTest::newRow("other cp1251 letters fold, matched") << u"ЇЂ їђ"_qs << u"їђ"_qs << u"й"_qs << u"й й"_qs;
        // The first character has no case and no place in cp1251, but the letter after it must
        // still match in either case.
        QTest::newRow("first character outside cp1251") << u"中X 中x"_qs << u"中x"_qs << u"-"_qs << u"- -"_qs;
        QTest::newRow("line breaks inside") << u"а\nб А\nБ"_qs << u"а\nб"_qs << u"-"_qs << u"- -"_qs;
    }
    void replace()
    {
        QFETCH(QString, text);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAllIgnoringCase(text, search, replacement), result);
    }

    void chainedRules_data()
    {
        QTest::addColumn<bool>("firstChecked");
        QTest::addColumn<bool>("secondChecked");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<QString>("result");
        // The first rule makes B-B-C, and the second then changes both of those B's as well.
        // Swapped, B to C gives A-C-C first, and the new B from A is left alone.
        QTest::newRow("A to B, then B to C") << true << true << false << u"C-C-C"_qs;
        QTest::newRow("B to C, then A to B") << true << true << true << u"B-C-C"_qs;
        QTest::newRow("only the first checked") << true << false << false << u"B-B-C"_qs;
        QTest::newRow("none checked") << false << false << false << u"A-B-C"_qs;
    }
    void chainedRules()
    {
        QFETCH(bool, firstChecked);
        QFETCH(bool, secondChecked);
        QFETCH(bool, reversed);
        QFETCH(QString, result);
        QList<RuleListItem> list{{u"a;B"_qs, firstChecked}, {u"b;C"_qs, secondChecked}};
        if (reversed)
            std::swap(list[0], list[1]);
        QCOMPARE(applyCheckedRules(u"A-B-C"_qs, list), result);
    }

    // A position of the old text followed into the new one, and the places
    // replaced counted.
    void trackedPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<qsizetype>("moved");
        QTest::addColumn<qsizetype>("replaced");
        // The match at 0 grows by two, so position 7 becomes 9.
        QTest::newRow("longer before") << u"ab. cd. ef."_qs << u"ab;abcd"_qs << qsizetype(7) << qsizetype(9) << qsizetype(1);
        // Both matches lie before position 6 and lose one character each: 6 - 2 = 4.
        QTest::newRow("shorter before, twice") << u"xx-xx-end"_qs << u"xx;x"_qs << qsizetype(6) << qsizetype(4) << qsizetype(2);
        // The first match moves 3 to 5. The second, at 4, lies behind the position and does not
        // move it, but is still counted.
        QTest::newRow("after the position: stays") << u"ab. ab."_qs << u"ab;abcd"_qs << qsizetype(3) << qsizetype(5) << qsizetype(2);
        // Position 4 is where the second match begins. The shorter first replacement moves it to
        // 3, and the second leaves it at the start of its own replacement.
        QTest::newRow("at a match's start: stays before it")
            << u"ab. ab."_qs << u"AB;z"_qs << qsizetype(4) << qsizetype(3) << qsizetype(2);
        QTest::newRow("inside a match: its start") << u"Да. Нет. Ещё."_qs << u"да. нет;Да, нет"_qs << qsizetype(3)
                                                   << qsizetype(0) << qsizetype(1);
        QTest::newRow("no match") << u"abc"_qs << u"x;y"_qs << qsizetype(2) << qsizetype(2) << qsizetype(0);
    }
    void trackedPosition()
    {
        QFETCH(QString, text);
        QFETCH(QString, rule);
        QFETCH(qsizetype, position);
        QFETCH(qsizetype, moved);
        QFETCH(qsizetype, replaced);
        ReplacementTrack track;
        track.position = position;
        const QList<RuleListItem> list{{rule, true}};
        // The rules are handed over as a count and a lookup by index. The track goes in with a
        // position in the old text and comes back with the place in the new one and the number of
        // replacements.
        applyCheckedRules(text, {[&] { return list.size(); }, [&](qsizetype i) { return list.at(i); }}, {}, &track);
        QCOMPARE(track.position, moved);
        QCOMPARE(track.replaced, replaced);
    }

    void defaultRulesApplied()
    {
        QList<RuleListItem> list = defaultRules();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list[1].line, u":);  "_qs);
        // The built-in rules start unchecked, so a fresh list must leave the text as it is.
        for (const RuleListItem &rule : list)
            QVERIFY(!rule.checked);
        QCOMPARE(applyCheckedRules(u"****:) В 1812 Г. и т. д."_qs, list), u"****:) В 1812 Г. и т. д."_qs);
        for (RuleListItem &rule : list)
            rule.checked = true;
        // Three of the four asterisks become three spaces and one stays; the smiley becomes two
        // spaces, which join the space already before "В".
        QCOMPARE(applyCheckedRules(u"****:) В 1812 Г. и т. д."_qs, list),
                 u"   *   В 1812 год и так далее"_qs);
    }
};

QTEST_APPLESS_MAIN(TestReplacementRules)
#include "tst_replacementrules.moc"
