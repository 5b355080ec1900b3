// Opening, saving and measuring the book text, and extracting a document's
// text into it.

#include "app/TForm1.h"
#include "text/BookFile.h"
#include "text/BookText.h"
#include "text/ExtractDocumentText.h"
#include "text/TextCodec.h"
#include "text/TextStatistics.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

const QString kTextFilter = QStringLiteral("All files (*.*)|*.*|text files (*.txt)|*.txt");

// Redrawing stays suspended only while the handler runs, whichever way it ends.
class SuspendedRedraw
{
public:
    explicit SuspendedRedraw(QWidget *w) : m_widget(w) { m_widget->setUpdatesEnabled(false); }
    ~SuspendedRedraw() { m_widget->setUpdatesEnabled(true); }
    SuspendedRedraw(const SuspendedRedraw &) = delete;
    SuspendedRedraw &operator=(const SuspendedRedraw &) = delete;

private:
    QWidget *m_widget;
};

} // namespace

void TForm1::Button3Click()
{
    OpenDialog1.Filter = kTextFilter;
    OpenDialog1.FilterIndex = 2;
    OpenDialog1.Title = QStringLiteral("Open text");
    if (!OpenDialog1.Execute())
        return;
    const QString path = OpenDialog1.FileName;
    const SuspendedRedraw suspended(memText);
    // Read in full before the window changes: a file that cannot be read
    // leaves text, captions and statistics as they were.
    memText->setPlainText(bookfile::load(path));
    BookInfo = completedInfo({}, path);
    setTabCaption(TabSheet1, QFileInfo(path).fileName());
    setWindowTitle(path);
    UpdateTextStatistics();
}

void TForm1::Button4Click()
{
    SaveDialog1.Filter = kTextFilter;
    SaveDialog1.Title = QStringLiteral("Сохранить в файл");
    SaveDialog1.FilterIndex = 2;
    SaveDialog1.DefaultExt = QStringLiteral(".txt");
    if (!SaveDialog1.Execute())
        return;
    const QString path = SaveDialog1.FileName;
    bookfile::save(path, m_book->plain());
    setTabCaption(TabSheet1, QFileInfo(path).fileName());
    setWindowTitle(path);
}

void TForm1::Button2Click()
{
    OpenDialog1.DefaultExt = QStringLiteral("*");
    OpenDialog1.Filter = QStringLiteral("Извелчь текст из ... |*.*");
    if (!OpenDialog1.Execute())
        return;
    const QString path = OpenDialog1.FileName;
    setWindowTitle(path);
    memText->clear();
    BookInfo = completedInfo({}, path);
    // The first line goes into the emptied window's one empty block; every
    // further one starts a block of its own, so empty lines are kept too.
    bool first = true;
    extraction::ExtractDocumentText(
        path,
        [this, &first](QStringView line) {
            QTextCursor cursor(memText->document());
            cursor.movePosition(QTextCursor::End);
            if (!first || !memText->document()->isEmpty())
                cursor.insertBlock();
            first = false;
            cursor.insertText(textcodec::normalizeLineBreaks(line.toString()));
        },
        [this] { processMessages(); }, &BookInfo);
    setTabCaption(TabSheet1, QFileInfo(path).fileName());
    setWindowTitle(path);
    UpdateTextStatistics();
}

void TForm1::UpdateTextStatistics()
{
    // The document knows its length without a copy of the book: it counts
    // each line break as one character (and one more for its end), where the
    // book counts two.
    const QTextDocument *document = memText->document();
    const qint64 characters = document->characterCount() - 1 + document->blockCount() - 1;
    Label4->setText(textstats::charactersCaption(characters));
    ListeningMinutes = textstats::listeningMinutes(characters);
    Label9->setText(textstats::minutesCaption(ListeningMinutes));
}
