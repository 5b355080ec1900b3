// The rules tab: the rule list and its editor, rule files, and applying the
// checked rules to the book.

#include "app/TForm1.h"
#include "rules/ReplacementRule.h"
#include "reader/Sentences.h"
#include "rules/RuleFile.h"
#include "speech/ExceptionFile.h"
#include "text/BookText.h"
#include "text/PluralForms.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace {

// How often applying the rules lets the window handle its messages (and
// shows it the text so far).
constexpr int kApplyPumpIntervalMs = 100;

const QString kFilter = TFileDialog::textFilesFilter();

void appendRules(QListWidget *list, const QStringList &lines)
{
    for (const QString &line : lines) {
        auto *item = new QListWidgetItem(line, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

QStringList ruleLines(const QListWidget *list)
{
    QStringList lines;
    lines.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        lines.append(list->item(i)->text());
    return lines;
}

} // namespace

void TForm1::CheckListBox1Click()
{
    const QListWidgetItem *item = CheckListBox1->currentItem();
    if (!item)
        return;
    const rules::ReplacementRule rule = rules::SplitReplacementRule(item->text());
    EditReplace->setText(rule.search);
    Edit1->setText(rule.replacement);
}

void TForm1::ButtonPClick()
{
    appendRules(CheckListBox1, {EditReplace->text() + QLatin1Char(';') + Edit1->text()});
}

void TForm1::ButtonUClick()
{
    if (QListWidgetItem *item = CheckListBox1->currentItem())
        item->setText(EditReplace->text() + QLatin1Char(';') + Edit1->text());
}

void TForm1::ButtonDClick()
{
    const int row = CheckListBox1->currentRow();
    if (row < 0)
        return;
    // The fields keep their texts, and no rule is selected afterwards.
    const QSignalBlocker block(CheckListBox1);
    delete CheckListBox1->takeItem(row);
    CheckListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
}

void TForm1::Button18Click()
{
    OpenDialog1.Filter = kFilter;
    OpenDialog1.FilterIndex = 2;
    OpenDialog1.Title = QStringLiteral("Open replace strings");
    if (!OpenDialog1.Execute())
        return;
    const QStringList lines = rules::readRuleFile(OpenDialog1.FileName);
    const QSignalBlocker block(CheckListBox1);
    CheckListBox1->clear();
    appendRules(CheckListBox1, lines);
}

void TForm1::Button17Click()
{
    SaveDialog1.Filter = kFilter;
    SaveDialog1.Title = QStringLiteral("Save replace dictionary");
    SaveDialog1.FilterIndex = 2;
    SaveDialog1.DefaultExt = QStringLiteral(".txt");
    // The rules replace a file without asking: never the voice's dictionary.
    SaveDialog1.keepOutOf(ExceptionFile::dataFolder(), QString());
    if (!SaveDialog1.Execute())
        return;
    rules::writeRuleFile(SaveDialog1.FileName, ruleLines(CheckListBox1));
}

void TForm1::Button19Click()
{
    OpenDialog1.Filter = kFilter;
    OpenDialog1.FilterIndex = 2;
    OpenDialog1.Title = QStringLiteral("Add replace string");
    if (!OpenDialog1.Execute())
        return;
    appendRules(CheckListBox1, rules::readRuleFile(OpenDialog1.FileName));
}

void TForm1::Button16Click()
{
    ApplyReplacementRules();
}

void TForm1::ApplyReplacementRules()
{
    qsizetype checked = 0;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        checked += CheckListBox1->item(i)->checkState() == Qt::Checked ? 1 : 0;
    if (checked == 0) {
        sayStatus(QStringLiteral("Не отмечено ни одного правила"));
        return;
    }
    ProgressBar1->setRange(0, CheckListBox1->count());
    ProgressBar1->show();
    memText->setUpdatesEnabled(false);
    struct Restore
    {
        TForm1 *form;
        ~Restore()
        {
            form->memText->setUpdatesEnabled(true);
            form->ProgressBar1->hide();
        }
    } restore{this};

    // The raw text keeps what the plain one would lose (a no-break space
    // reads as a space there), and its paragraph separators come back as the
    // same paragraphs. Reading a book-sized text back out of the view costs
    // as much as the replacement itself, so the text last set is read again
    // only when something else changed the view while messages were handled.
    QTextDocument *document = memText->document();
    QString text = document->toRawText();
    bool settingText = false;
    bool changedElsewhere = false;
    const QMetaObject::Connection watch = connect(document, &QTextDocument::contentsChanged, this,
                                                  [&] { changedElsewhere = changedElsewhere || !settingText; });
    struct Disconnect
    {
        QMetaObject::Connection c;
        ~Disconnect() { QObject::disconnect(c); }
    } disconnectWatch{watch};

    // Setting a book-sized text costs the view far more than the replacement
    // (its paragraphs are rebuilt). So the view gets the text only before the
    // window handles its messages, which happens every kApplyPumpIntervalMs
    // rather than after every rule: whenever another command may run, the
    // view shows every rule applied so far. A text no rule changed is not set
    // at all, so caret, marks and undo history stay.
    bool pending = false; // text holds results the view does not show yet
    // The reading position (where Pause left it, or the place a reading is
    // at) follows the text through the replacements and lands on the start
    // of its sentence in the new text; a recording keeps its own place.
    rules::ReplacementTrack track;
    track.position = recording() ? -1 : m_book->toDocument(SentenceStart);
    qint32 placed = SentenceStart;
    const auto setText = [&] {
        settingText = true;
        memText->setPlainText(text);
        settingText = false;
        pending = false;
        if (track.position < 0)
            return;
        track.position = sentences::sentenceStartAt(text, track.position);
        SentenceStart = qint32(m_book->fromDocument(track.position));
        ScanPos = SentenceStart + 1;
        m_positionHeld = true;
        placed = SentenceStart;
        if (!readerRunning())
            placeCaret(SentenceStart);
    };
    const auto takeViewText = [&] {
        if (changedElsewhere || memText->document() != document) {
            document = memText->document();
            text = document->toRawText();
            changedElsewhere = false;
        }
        // A move or another text while the window handled its messages:
        // the position is followed from where it is now.
        if (track.position >= 0 && SentenceStart != placed) {
            track.position = m_book->toDocument(SentenceStart);
            placed = SentenceStart;
        }
    };
    QElapsedTimer sincePump;
    sincePump.start();
    const rules::RuleListAccess list{
        [this] { return qsizetype(CheckListBox1->count()); },
        [this](qsizetype i) {
            const QListWidgetItem *item = CheckListBox1->item(int(i));
            return rules::RuleListItem{item->text(), item->checkState() == Qt::Checked};
        }};
    rules::applyCheckedRules(text, list, [&](qsizetype i, bool changed) {
        ProgressBar1->setValue(int(i));
        pending = pending || changed;
        if (sincePump.elapsed() < kApplyPumpIntervalMs)
            return;
        if (pending)
            setText();
        processMessages();
        takeViewText();
        sincePump.restart();
    }, &track);
    if (pending)
        setText();
    sayStatus(track.replaced > 0
                  ? QStringLiteral("Правила применены: %1")
                        .arg(plural::counted(track.replaced, u"замена", u"замены", u"замен"))
                  : QStringLiteral("Правила применены: замен нет"));
}
