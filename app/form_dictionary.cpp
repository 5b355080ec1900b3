// The dictionary tab: the file commands, the entry editor, listening, and the
// word analysis of the book.

#include "app/TForm1.h"
#include "dictionary/DictionaryEntry.h"
#include "dictionary/DictionaryFile.h"
#include "dictionary/EntryText.h"
#include "dictionary/DictionaryList.h"
#include "speech/ExceptionTable.h"
#include "app/ListBoxLines.h"
#include "dictionary/WordAnalysis.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "speech/VoiceMarks.h"
#include "text/BookText.h"
#include "text/Cp1251.h"
#include "text/PluralForms.h"

#include <QCheckBox>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTextCursor>

namespace lb = dictionary::listbox;

namespace {

const QString kFilter = TFileDialog::textFilesFilter();

// The user's locale, letter case significant.
QCollator userCollator()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseSensitive);
    return collator;
}

// The dialogs offer the voice's own dictionary first: saving it there is
// what changes how the voice speaks.
void startAtVoiceDictionary(TFileDialog &dialog)
{
    QDir().mkpath(ExceptionFile::dataFolder());
    dialog.InitialDir = ExceptionFile::dataFolder();
    dialog.FileName = ExceptionFile::standardPath();
}

void prepareOpen(TFileDialog &dialog)
{
    dialog.Filter = kFilter;
    dialog.FilterIndex = 2;
    dialog.Title = QStringLiteral("Open text");
    startAtVoiceDictionary(dialog);
}

// A selection of a text view without the control characters and spaces at
// either end. A dictionary entry is one line of its file: line breaks inside
// the selection become a single space each (a run of them one space).
QString trimmedSelection(const QPlainTextEdit *edit)
{
    const QString text = BookText::selectionWithCrLf(edit->textCursor().selectedText());
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].unicode() <= 0x20)
        ++from;
    while (to > from && text[to - 1].unicode() <= 0x20)
        --to;
    QString out;
    out.reserve(to - from);
    bool inBreak = false;
    for (qsizetype i = from; i < to; ++i) {
        const bool lineBreak = text[i] == u'\n' || text[i] == u'\r';
        if (!lineBreak)
            out += text[i];
        else if (!inBreak)
            out += u' ';
        inBreak = lineBreak;
    }
    return out;
}

QString countCaption(const QListWidget *list)
{
    return QStringLiteral("Слов ") + QString::number(list->count());
}

} // namespace

bool TForm1::SplitDictionaryEntry(int index)
{
    if (index < 0 || index >= ListBox1->count())
        return false;
    const auto entry = dictionary::SplitDictionaryEntry(QByteArrayView(lb::lineAt(ListBox1, index)));
    if (!entry)
        return false;
    EntryWord = entry->word;
    EntryPronunciation = entry->pronunciation;
    return true;
}

void TForm1::RemoveCommentLines()
{
    // Marking is one quick pass over the bytes; the marked lines go at once.
    lb::removeRows(ListBox1, dictionary::commentLineIndices(lb::lines(ListBox1)));
}

void TForm1::Button6Click()
{
    prepareOpen(OpenDialog1);
    if (!OpenDialog1.Execute())
        return;
    QList<QByteArray> lines = dictionary::readDictionaryFile(OpenDialog1.FileName);
    // The comment lines would go below anyway; dropping them before they
    // become items spares the list a second rebuild.
    dictionary::RemoveCommentLines(lines);
    if (CheckBox1->isChecked())
        dictionary::sortLines(lines, userCollator());
    lb::replaceAll(ListBox1, lines);
    setTabCaption(TabSheet2, QFileInfo(OpenDialog1.FileName).fileName());
    Label1->setText(QStringLiteral("Словарь подключен"));
    RemoveCommentLines();
    Label2->setText(countCaption(ListBox1));
}

void TForm1::Button12Click()
{
    prepareOpen(OpenDialog1);
    if (OpenDialog1.Execute()) {
        QList<QByteArray> lines = dictionary::readDictionaryFile(OpenDialog1.FileName);
        dictionary::RemoveCommentLines(lines); // as for loading
        lb::add(ListBox1, lines, CheckBox1->isChecked(), userCollator());
        setTabCaption(TabSheet2, QFileInfo(OpenDialog1.FileName).fileName());
    }
    Label1->setText(QStringLiteral("Словарь подключен"));
    RemoveCommentLines();
    Label2->setText(countCaption(ListBox1));
}

void TForm1::Button5Click()
{
    SaveDialog1.Filter = kFilter;
    SaveDialog1.FilterIndex = 2;
    SaveDialog1.Title = QStringLiteral("Save dictionary");
    SaveDialog1.DefaultExt = QStringLiteral(".txt");
    startAtVoiceDictionary(SaveDialog1);
    if (!SaveDialog1.Execute())
        return;
    dictionary::writeDictionaryFile(SaveDialog1.FileName, lb::lines(ListBox1));
    setTabCaption(TabSheet2, QFileInfo(SaveDialog1.FileName).fileName());
    sayStatus(QStringLiteral("Словарь сохранён: %1, %2")
                  .arg(QFileInfo(SaveDialog1.FileName).fileName(),
                       plural::counted(ListBox1->count(), u"строка", u"строки", u"строк")));
}

void TForm1::ListBox1Click()
{
    if (!SplitDictionaryEntry(ListBox1->currentRow()))
        return;
    EditWord->setText(cp1251::decode(EntryWord));
    EditPrononce->setText(cp1251::decode(EntryPronunciation));
}

void TForm1::ListBox1DblClick()
{
    if (!SplitDictionaryEntry(ListBox1->currentRow()))
        return;
    EditWord->setText(cp1251::decode(EntryWord));
    EditPrononce->setText(cp1251::decode(EntryPronunciation));
    // Said as the voice says the entry: its stress marks and phoneme codes
    // count, not read out as characters.
    const QString line = cp1251::decode(lb::lineAt(ListBox1, ListBox1->currentRow()));
    QString spoken = dictionary::spokenPronunciation(line)
                         .value_or(dictionary::spokenLetters(cp1251::decode(EntryPronunciation)));
    const VoiceToken voice = SpVoice1->Voice();
    const bool codesUnread = spoken.contains(QChar(voicemarks::kPhonemesOpen)) && !voice.capabilities.phonemes;
    // Phoneme codes are espeak-ng's own: another engine's voice says the
    // words as written, as it does in the book, and the listener is told.
    if (codesUnread)
        spoken = EditWord->text();
    SpVoice1->Speak(spoken, SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFVoiceMarks);
    if (codesUnread)
        messages().information(this, QStringLiteral("Произношение «%1» записано фонемами espeak-ng: голос «%2» их "
                                                    "не читает и говорит слово как написано.")
                                         .arg(EditWord->text(), voice.description));
    else if (dictionary::pronunciationTooLong(line))
        messages().information(this, QStringLiteral("Произношение «%1» слишком длинное для голоса: "
                                                    "он произносит эту строку как обычный текст.")
                                         .arg(EditWord->text()));
}

void TForm1::EditPrononceDblClick()
{
    SpVoice1->Speak(dictionary::spokenLetters(EditPrononce->text()),
                    SVSFlagsAsync | SVSFPurgeBeforeSpeak | SVSFVoiceMarks);
}

void TForm1::ButtonSADDClick()
{
    const QByteArray line = dictionary::storedEntry(EditWord->text(), EditPrononce->text());
    const QSignalBlocker block(ListBox1); // the new line does not become current
    lb::add(ListBox1, {line}, CheckBox1->isChecked(), userCollator());
    sayStatus(QStringLiteral("Добавлено в словарь: %1").arg(EditWord->text()));
}

void TForm1::ButtonSUPDClick()
{
    const QByteArray line = dictionary::storedEntry(EditWord->text(), EditPrononce->text());
    if (ListBox1->count() == 0) {
        const QSignalBlocker block(ListBox1);
        lb::add(ListBox1, {line}, false, userCollator());
        sayStatus(QStringLiteral("Добавлено в словарь: %1").arg(EditWord->text()));
        return;
    }
    // Updating never moves a line, sorted list or not.
    const int row = ListBox1->currentRow();
    lb::setLineAt(ListBox1, row, line);
    if (row >= 0)
        sayStatus(QStringLiteral("Запись словаря изменена: %1").arg(EditWord->text()));
}

void TForm1::ButtonSDElClick()
{
    const int row = ListBox1->currentRow();
    if (row < 0)
        return;
    // No line is current afterwards: the fields still show the deleted entry,
    // and Update must not write it over a neighbour.
    const QSignalBlocker block(ListBox1);
    delete ListBox1->takeItem(row);
    ListBox1->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

void TForm1::Button10Click()
{
    const qsizetype row = dictionary::findEntry(lb::lines(ListBox1), EditWord->text(), userCollator());
    if (row < 0)
        return;
    const QSignalBlocker block(ListBox1); // the fields are not refilled
    ListBox1->setCurrentRow(int(row), QItemSelectionModel::Select);
    ListBox1->scrollToItem(ListBox1->item(int(row)));
    ListBox1->setFocus();
}

void TForm1::Button11Click()
{
    ProgressBar1->setRange(0, ListBox1->count());
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    const QList<QByteArray> lines = lb::lines(ListBox1);
    lb::removeRows(ListBox1, dictionary::repeatedWordLines(lines));
    ListBox1->setFocus();
    ProgressBar1->hide();
    Label2->setText(countCaption(ListBox1));
}

void TForm1::CheckBox1Click()
{
    if (CheckBox1->isChecked())
        lb::sortAll(ListBox1, userCollator());
}

void TForm1::N1Click()
{
    const QString text = trimmedSelection(memText);
    const QByteArray line = dictionary::storedEntry(text, text);
    const QSignalBlocker block(ListBox1);
    lb::add(ListBox1, {line}, CheckBox1->isChecked(), userCollator());
    Label1->setText(QStringLiteral("Словарь подключен"));
    sayStatus(QStringLiteral("Добавлено в словарь: %1").arg(text));
}

void TForm1::N5Click()
{
    const QString text = trimmedSelection(Memo1);
    const QByteArray line = dictionary::storedEntry(text, text);
    const QSignalBlocker block(ListBox1);
    lb::add(ListBox1, {line}, CheckBox1->isChecked(), userCollator());
    sayStatus(QStringLiteral("Добавлено в словарь: %1").arg(text));
}

void TForm1::ButtonssClick()
{
    // The reading position is left alone: the analysis keeps its own cursor,
    // so Play goes on where the reader stopped.
    Memo1->clear();
    dictionary::BookRange last{-1, -1};
    const QList<dictionary::WordCount> words = dictionary::analyseWords(book()->plain(), &last);
    if (last.start >= 0)
        selectBookRange(last.start, last.length);
    Memo1->setPlainText(dictionary::wordListLines(words).join(QLatin1Char('\n')));
    Label12->setText(QString::number(words.size()));
    sayStatus(QStringLiteral("Анализ текста: %1").arg(plural::counted(words.size(), u"слово", u"слова", u"слов")));
}
