/*
 * Drives the replacement rules of a real TForm1 and checks what its list, edit fields and book
 * text hold afterwards. A test builds the form through FormFixture, clicks its buttons, and reads
 * the result from the widgets or from the recorded dialogs and messages. A rule is one list line,
 * split at its first semicolon into search and replacement, and its check mark decides whether
 * Button16 applies it to memText. Checked rules run from top to bottom, each on the text the one
 * before it left, so the order of the list is part of the result.
 */
#include "support/Corpus.h"
#include "support/FormFixture.h"
#include "support/TestFiles.h"
#include "rules/ReplacementRule.h"
#include "text/Cp1251.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {

// Item texts are taken untrimmed, so the spaces that end a rule such as ":);  " count in
// comparisons.
QStringList lines(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->text());
    return out;
}

QList<bool> checks(const QListWidget *list)
{
    QList<bool> out;
    for (int i = 0; i < list->count(); ++i)
        out.append(list->item(i)->checkState() == Qt::Checked);
    return out;
}

// Rules a new form starts with, in list order. Tests address them by row: 0 is "***", 1 is ":)", 2
// is "г." and 3 is "т. д.". Spaces after a semicolon are the replacement itself.
const QStringList kDefaults{u"***;   "_qs, u":);  "_qs, u"г.;год"_qs, u"т. д.;так далее"_qs};

} // namespace

// QTest runs a slot ending in _data first to supply rows for the slot it is named after. Each test
// body builds its own FormFixture, so check marks and text from one row can't reach the next.
class TestFormRules : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Only the first semicolon splits: "a;b;c" gives "a" and "b;c". A line without one fills both
    // fields with the whole line, and a line that starts with one gives an empty search.
    void selectShowsTheSplitRule_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("replacement");
        QTest::newRow("default") << u"т. д.;так далее"_qs << u"т. д."_qs << u"так далее"_qs;
        QTest::newRow("two separators") << u"a;b;c"_qs << u"a"_qs << u"b;c"_qs;
        QTest::newRow("no separator") << u"целиком"_qs << u"целиком"_qs << u"целиком"_qs;
        QTest::newRow("leading separator") << u";хвост"_qs << QString() << u"хвост"_qs;
        QTest::newRow("trailing spaces") << u":);  "_qs << u":)"_qs << u"  "_qs;
    }
    void selectShowsTheSplitRule()
    {
        QFETCH(QString, line);
        QFETCH(QString, search);
        QFETCH(QString, replacement);
        FormFixture f;
        f.make();
        f.form->CheckListBox1->addItem(line);
        f.form->CheckListBox1->setCurrentRow(f.form->CheckListBox1->count() - 1);
        QCOMPARE(f.form->EditReplace->text(), search);
        QCOMPARE(f.form->Edit1->text(), replacement);
    }

    // Clicking the rule that is already selected fills the fields again.
    void clickOnTheSelectedRuleShowsIt()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        // The list must be on the current tab and the window shown before the item's position is
        // read, because the click goes to viewport coordinates.
        w.PageControl1->setCurrentWidget(w.TabSheet3);
        w.show();
        const QPoint at = w.CheckListBox1->visualItemRect(w.CheckListBox1->item(3)).center();
        QTest::mouseClick(w.CheckListBox1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.CheckListBox1->currentRow(), 3);
        QCOMPARE(w.EditReplace->text(), u"т. д."_qs);
        // The second click doesn't change the current row, so a refill tied only to a change of
        // row would leave "правка" standing.
        w.EditReplace->setText(u"правка"_qs);
        w.Edit1->clear();
        QTest::mouseClick(w.CheckListBox1->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w.EditReplace->text(), u"т. д."_qs);
        QCOMPARE(w.Edit1->text(), u"так далее"_qs);
    }

    void addUpdateDelete()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        QCOMPARE(lines(w.CheckListBox1), kDefaults);
        w.CheckListBox1->item(1)->setCheckState(Qt::Checked);
        w.CheckListBox1->setCurrentRow(1);
        QCOMPARE(w.EditReplace->text(), u":)"_qs);

        // Update keeps the place, the check mark and the selection.
        w.EditReplace->setText(u":-)"_qs);
        // Edit1 still holds the two spaces of the old rule, so the new line is ":-)", a semicolon
        // and those spaces.
        w.ButtonU->click();
        QCOMPARE(w.CheckListBox1->item(1)->text(), u":-);  "_qs);
        QCOMPARE(checks(w.CheckListBox1), (QList<bool>{false, true, false, false}));
        QCOMPARE(w.CheckListBox1->currentRow(), 1);

        // Add appends unchecked, whatever is selected; a ";" in the search moves on.
        w.EditReplace->setText(u"a;b"_qs);
        w.Edit1->setText(u"c"_qs);
        w.ButtonP->click();
        QCOMPARE(w.CheckListBox1->item(4)->text(), u"a;b;c"_qs);
        QCOMPARE(checks(w.CheckListBox1).last(), false);
        QCOMPARE(w.CheckListBox1->currentRow(), 1);
        w.CheckListBox1->setCurrentRow(4);
        QCOMPARE(w.EditReplace->text(), u"a"_qs);
        QCOMPARE(w.Edit1->text(), u"b;c"_qs);

        // Delete keeps the fields; with nothing selected the editor buttons do nothing.
        w.ButtonD->click();
        QCOMPARE(w.CheckListBox1->count(), 4);
        QCOMPARE(w.EditReplace->text(), u"a"_qs);
        // -1 is QListWidget's value for no current row, so the next clicks on ButtonD and ButtonU
        // have no rule to act on.
        QCOMPARE(w.CheckListBox1->currentRow(), -1);
        w.ButtonD->click();
        w.ButtonU->click();
        QCOMPARE(lines(w.CheckListBox1), (QStringList{u"***;   "_qs, u":-);  "_qs, u"г.;год"_qs, u"т. д.;так далее"_qs}));

        // Two empty fields still make a rule: the bare separator, in row 4 because the deletion
        // left four rules.
        w.EditReplace->clear();
        w.Edit1->clear();
        w.ButtonP->click();
        QCOMPARE(w.CheckListBox1->item(4)->text(), u";"_qs);
    }

    void saveOpenAppend()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        const QString saved = m_dir.filePath(u"rules"_qs); // gets ".txt"
        // The check mark isn't saved: the bytes compared below don't hold it, and opening the file
        // again gives four unchecked rules.
        w.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        f.dialogs->answers.enqueue(saved);
        w.Button17->click();
        QCOMPARE(f.dialogs->shown.last().title, u"Save replace dictionary"_qs);
        QCOMPARE(f.dialogs->shown.last().filter, u"All files (*.*)|*.*|text files (*.txt)|*.txt"_qs);
        QCOMPARE(f.dialogs->shown.last().filterIndex, 2);
        QCOMPARE(f.dialogs->shown.last().defaultExt, u".txt"_qs);
        // Each rule ends with CR LF, the last one too.
        QCOMPARE(testfiles::read(saved + u".txt"_qs), cp1251::encode(kDefaults.join(u"\r\n"_qs) + u"\r\n"_qs));

        // The blank line becomes an empty item, while the final CR LF adds none, so three items
        // join the four defaults and make seven.
        QVERIFY(testfiles::write(m_dir.filePath(u"more.txt"_qs), "a;b\r\n\r\nc;d\r\n"));
        f.dialogs->answers.enqueue(m_dir.filePath(u"more.txt"_qs));
        w.Button19->click();
        QCOMPARE(f.dialogs->shown.last().title, u"Add replace string"_qs);
        QCOMPARE(lines(w.CheckListBox1), (kDefaults + QStringList{u"a;b"_qs, QString(), u"c;d"_qs}));
        QCOMPARE(checks(w.CheckListBox1), (QList<bool>{true, false, false, false, false, false, false}));

        // Cancelling leaves the list; a missing file is reported and leaves it too.
        w.Button18->click();
        f.dialogs->answers.enqueue(m_dir.filePath(u"missing.txt"_qs));
        w.Button18->click();
        // One error after two clicks: the cancelled dialog reports nothing, the missing file does.
        QCOMPARE(f.messages->errors.size(), 1);
        QCOMPARE(w.CheckListBox1->count(), 7);

        // Button18 replaces the list where Button19 appended to it, so seven items become four.
        f.dialogs->answers.enqueue(saved + u".txt"_qs);
        w.Button18->click();
        QCOMPARE(f.dialogs->shown.last().title, u"Open replace strings"_qs);
        QCOMPARE(lines(w.CheckListBox1), kDefaults);
        QCOMPARE(checks(w.CheckListBox1), (QList<bool>{false, false, false, false}));
    }

    void apply_data()
    {
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QList<bool>>("checked");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("none checked") << kDefaults << QList<bool>{false, false, false, false}
                                      << u"В 1812 Г. и т. д.\n****"_qs << u"В 1812 Г. и т. д.\n****"_qs;
        // Matching ignores case, so "Г." becomes "год". Three of the four stars become three
        // spaces and one star stays; ":)" becomes two spaces, which gives "   *  ".
        QTest::newRow("defaults") << kDefaults << QList<bool>{true, true, true, true}
                                  << u"В 1812 Г. и т. д.\n****:)"_qs << u"В 1812 год и так далее\n   *  "_qs;
        // "A-B" becomes "b-B" and then "c-c", because the second rule also sees the b that the
        // first one wrote.
        QTest::newRow("A to B to C") << QStringList{u"a;b"_qs, u"b;c"_qs} << QList<bool>{true, true}
                                     << u"A-B"_qs << u"c-c"_qs;
        // In this order B is gone before a new b appears: "A-B", then "A-c", then "b-c".
        QTest::newRow("B to C, then A to B") << QStringList{u"b;c"_qs, u"a;b"_qs} << QList<bool>{true, true}
                                             << u"A-B"_qs << u"b-c"_qs;
        // "abc" without a semicolon replaces the search with itself, and an empty search must
        // match nothing.
        QTest::newRow("no separator, empty search") << QStringList{u"abc"_qs, u";abc"_qs}
                                                    << QList<bool>{true, true} << u"abc"_qs << u"abc"_qs;
        QTest::newRow("empty text") << kDefaults << QList<bool>{true, true, true, true} << QString() << QString();
    }
    void apply()
    {
        QFETCH(QStringList, rules);
        QFETCH(QList<bool>, checked);
        QFETCH(QString, text);
        QFETCH(QString, result);
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        w.CheckListBox1->clear();
        for (qsizetype i = 0; i < rules.size(); ++i) {
            auto *item = new QListWidgetItem(rules[i], w.CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(checked[i] ? Qt::Checked : Qt::Unchecked);
        }
        w.memText->setPlainText(text);
        w.Button16->click();
        QCOMPARE(w.memText->toPlainText(), result);
        // Checked for every row, so a run with no checked rule or with an empty text must also
        // leave the bar hidden and the view repainting.
        QVERIFY(w.ProgressBar1->isHidden());
        QVERIFY(w.memText->updatesEnabled());
        QVERIFY(f.messages->errors.isEmpty());
    }

    // Only a rule that matched sets the text: one that matched nothing
    // leaves caret and view alone, checked or not.
    void applySetsTheTextOnlyWhenARuleMatched()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        w.memText->setPlainText(u"без совпадений г."_qs);
        // setPlainText() puts the caret at 0, so a caret still at the end, position 17, shows that
        // the text was not set again.
        w.memText->moveCursor(QTextCursor::End);
        w.CheckListBox1->item(0)->setCheckState(Qt::Checked);
        w.Button16->click();
        QCOMPARE(w.memText->textCursor().position(), 17);
        // Rule 2 matches the final "г.", so the text is set and the caret drops to 0.
        w.CheckListBox1->item(2)->setCheckState(Qt::Checked);
        w.Button16->click();
        QCOMPARE(w.memText->toPlainText(), u"без совпадений год"_qs);
        QCOMPARE(w.memText->textCursor().position(), 0);
    }

    // Rules change only what they match: no-break spaces and line breaks
    // elsewhere stay, and a search text may hold a no-break space itself.
    void applyKeepsNoBreakSpaces_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        const QString text = u"10\u00a0км, т.\u00a0е. рядом.\nИ т.\u00a0д.\n\nг.\u00a0Тула"_qs;
        QTest::newRow("matches nothing") << u"xyz;abc"_qs << text << text;
        QTest::newRow("matches elsewhere")
            << u"г.;город"_qs << text << u"10\u00a0км, т.\u00a0е. рядом.\nИ т.\u00a0д.\n\nгород\u00a0Тула"_qs;
        QTest::newRow("no-break space in the search")
            << u"т.\u00a0е.;то есть"_qs << text << u"10\u00a0км, то есть рядом.\nИ т.\u00a0д.\n\nг.\u00a0Тула"_qs;
        QTest::newRow("plain space does not match it") << u"т. е.;то есть"_qs << text << text;
    }
    void applyKeepsNoBreakSpaces()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(QString, result);
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        // Appended after the defaults, which stay unchecked, so this rule alone acts on the text.
        auto *item = new QListWidgetItem(rule, w.CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        w.memText->setPlainText(text);
        w.Button16->click();
        // toPlainText() would turn no-break spaces into plain ones and hide a loss, so the raw
        // text is read. It separates lines with U+2029, mapped back to \n for the comparison.
        QString raw = w.memText->document()->toRawText();
        raw.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QCOMPARE(raw, result);
    }

    // A real book with no-break spaces, every default rule ticked: the view
    // ends with exactly what the rules of the core make of the book.
    void applyToBookWithNoBreakSpaces()
    {
        CORPUS_FILE_OR_SKIP(path, "books/chekhov_kashtanka.utf8.txt");
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        f.dialogs->answers.enqueue(path);
        w.Button3->click();
        const QString before = w.memText->document()->toRawText();
        // Without no-break spaces in the loaded book, the comparisons below would say nothing
        // about keeping them.
        QVERIFY(before.count(QChar::Nbsp) > 100);
        QList<rules::RuleListItem> list = rules::defaultRules();
        // The form's list and the core's list are ticked separately; the last comparison relies on
        // both holding the same rules in the same order.
        for (int i = 0; i < w.CheckListBox1->count(); ++i)
            w.CheckListBox1->item(i)->setCheckState(Qt::Checked);
        for (rules::RuleListItem &rule : list)
            rule.checked = true;
        w.Button16->click();
        const QString after = w.memText->document()->toRawText();
        QCOMPARE(after.count(QChar::Nbsp), before.count(QChar::Nbsp));
        QCOMPARE(after.count(QChar::ParagraphSeparator), before.count(QChar::ParagraphSeparator));
        QVERIFY(after == rules::applyCheckedRules(before, list));
    }

    void applyOnEmptyListDoesNothing()
    {
        FormFixture f;
        f.make();
        f.form->CheckListBox1->clear();
        f.form->memText->setPlainText(u"г."_qs);
        // The maximum of 7 is a marker: finding it unchanged shows that the run left the progress
        // bar's range alone.
        f.form->ProgressBar1->setRange(0, 7);
        f.form->Button16->click();
        QCOMPARE(f.form->ProgressBar1->maximum(), 7);
        QCOMPARE(f.form->memText->toPlainText(), u"г."_qs);
    }

    // The text is taken from the view for every rule: an edit made while
    // messages are handled between two rules is seen by the next one. Rules
    // that rewrite a long text keep the run going for well over the time
    // between two looks at the messages.
    void applySeesEditsMadeDuringTheRun()
    {
        FormFixture f;
        f.make();
        TForm1 &w = *f.form;
        w.CheckListBox1->clear();
        QStringList rules{u"a;b"_qs};
        // Each pair turns the z's into q and back, so about a million characters are rewritten
        // 1000 times and the filler ends as it began.
        for (int i = 0; i < 500; ++i)
            rules << u"z;q"_qs << u"q;z"_qs;
        rules << u"x;y"_qs;
        for (const QString &rule : rules) {
            auto *item = new QListWidgetItem(rule, w.CheckListBox1);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        const QString filler = (QString(1000, u'z') + u'\n').repeated(1000);
        w.memText->setPlainText(u"a\n"_qs + filler);
        // The window shows the first rule's result, then the edit comes in.
        bool edited = false;
        // The timer fires only when events are handled, so this body runs inside
        // ApplyReplacementRules(). A failed QVERIFY here returns from the lambda alone and leaves
        // edited false, which the check after the run catches.
        QTimer::singleShot(0, &w, [&w, &edited] {
            QVERIFY(w.memText->toPlainText().startsWith(u"b\n"_qs));
            // The rule for "a" has already run, so "a" stays, while the last rule still turns "x"
            // into "y": "ay".
            w.memText->setPlainText(u"ax"_qs);
            edited = true;
        });
        w.ApplyReplacementRules();
        QVERIFY(edited);
        QCOMPARE(w.memText->toPlainText(), u"ay"_qs);
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same place.
QTEST_MAIN(TestFormRules)
#include "tst_form_rules.moc"
