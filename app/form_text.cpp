// Opening, saving and measuring the book text, and extracting a document's
// text into it.

#include "app/TForm1.h"
#include "speech/ExceptionFile.h"
#include "speech/SpVoice.h"
#include "text/BookFile.h"
#include "text/BookContents.h"
#include "text/BookText.h"
#include "text/TextHeadings.h"
#include "text/ExtractDocumentText.h"
#include "text/TextCodec.h"
#include "text/TextStatistics.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

const QString kTextFilter = TFileDialog::textFilesFilter();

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

bool samePath(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo x(a);
    const QFileInfo y(b);
    const QString cx = x.canonicalFilePath();
    return cx.isEmpty() ? x.absoluteFilePath() == y.absoluteFilePath() : cx == y.canonicalFilePath();
}

bool g_extracting = false;
// Counts the text files opened: an extraction that sees it move was
// overtaken by a book opened from its event passes, which wins.
quint64 g_textsOpened = 0;

// Marks the extraction as running and lets the stop button end it.
class ExtractionInProgress
{
public:
    explicit ExtractionInProgress(QWidget *stop) : m_stop(stop), m_stopWasEnabled(stop->isEnabled())
    {
        g_extracting = true;
        m_stop->setEnabled(true);
    }
    ~ExtractionInProgress()
    {
        m_stop->setEnabled(m_stopWasEnabled);
        g_extracting = false;
    }
    ExtractionInProgress(const ExtractionInProgress &) = delete;
    ExtractionInProgress &operator=(const ExtractionInProgress &) = delete;

private:
    QWidget *m_stop;
    bool m_stopWasEnabled;
};

// The extracted lines reach the window in batches, one insert per event
// pass: a block insert per line made a text of many short lines quadratic.
// The window keeps the previous book until the document shows some text.
class WindowLines
{
public:
    explicit WindowLines(QPlainTextEdit *edit) : m_edit(edit) {}

    void append(QStringView text)
    {
        if (m_lines++ > 0)
            m_pending += QLatin1Char('\n');
        const qsizetype from = m_pending.size();
        m_pending += text;
        if (text.contains(QLatin1Char('\r')))
            m_pending = m_pending.first(from) + textcodec::normalizeLineBreaks(text.toString());
        if (!m_hasText)
            for (const QChar c : text)
                if (!c.isSpace()) {
                    m_hasText = true;
                    break;
                }
    }

    void flush()
    {
        if (!m_hasText || m_pending.isEmpty())
            return;
        if (!m_shown) {
            m_edit->clear();
            m_shown = true;
        }
        QTextCursor cursor(m_edit->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(m_pending);
        m_pending.clear();
    }

    bool shown() const { return m_shown; }

private:
    QPlainTextEdit *m_edit;
    QString m_pending;
    qsizetype m_lines = 0;
    bool m_hasText = false;
    bool m_shown = false;
};

} // namespace

void TForm1::Button3Click()
{
    OpenDialog1.Filter = kTextFilter;
    OpenDialog1.FilterIndex = 2;
    OpenDialog1.Title = QStringLiteral("Open text");
    if (!OpenDialog1.Execute())
        return;
    OpenTextFile(OpenDialog1.FileName);
}

void TForm1::OpenTextFile(const QString &path)
{
    const SuspendedRedraw suspended(memText);
    // Read in full before the window changes: a file that cannot be read
    // leaves text, captions and statistics as they were.
    QString text = bookfile::load(path);
    ++g_textsOpened;
    rememberPlace();
    memText->setPlainText(text);
    startNewText();
    m_extractedFrom.clear();
    // A text file says nothing of itself: its recording is named by the
    // name typed for it.
    BookInfo = {};
    m_contents->reset(textheadings::find(m_book->plain()));
    BookInfo.contents = m_contents->entries();
    restorePlace(path);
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
    // Where the dictionary was saved last, the book would replace the
    // voice's dictionary: the book's own name is proposed instead.
    QString proposal;
    if (!m_bookPath.isEmpty()) {
        const QFileInfo from(m_bookPath);
        proposal = from.dir().filePath(from.completeBaseName() + QStringLiteral(".txt"));
    }
    SaveDialog1.keepOutOf(ExceptionFile::dataFolder(), proposal);
    if (!SaveDialog1.Execute())
        return;
    const QString path = SaveDialog1.FileName;
    // The window's caption names the file the book was opened from or last
    // saved to; replacing any other file needs the user's word.
    const bool ownFile = samePath(windowTitle(), path) && !samePath(m_extractedFrom, path);
    if (!ownFile && QFileInfo::exists(path)
        && !messages().yesNo(this, QStringLiteral("Файл «%1» уже существует. Заменить?")
                                       .arg(QDir::toNativeSeparators(path))))
        return;
    bookfile::save(path, m_book->plain());
    m_extractedFrom.clear();
    setTabCaption(TabSheet1, QFileInfo(path).fileName());
    setWindowTitle(path);
}

void TForm1::Button2Click()
{
    // One extraction at a time: a second one started from the first one's
    // event passes would run two documents at once under the first.
    if (g_extracting)
        return;
    OpenDialog1.DefaultExt = QStringLiteral("*");
    OpenDialog1.Filter = QStringLiteral("Извелчь текст из ... |*.*");
    if (!OpenDialog1.Execute())
        return;
    ExtractDocument(OpenDialog1.FileName);
}

void TForm1::ExtractDocument(const QString &path)
{
    if (g_extracting) // a file dropped while a document is being read
        return;
    const QString previousTitle = windowTitle();
    setWindowTitle(path);

    rememberPlace();
    const ExtractionInProgress running(bbtnStop);
    if (!readerRunning())
        StopRequested = false;
    WindowLines lines(memText);
    // A text file opened meanwhile is the book now: the document's lines,
    // name and details are dropped, never mixed into it.
    const quint64 opened = g_textsOpened;
    const auto overtaken = [opened] { return g_textsOpened != opened; };
    extraction::Sink sink;
    sink.append = [&lines, overtaken](QStringView line) {
        if (!overtaken())
            lines.append(line);
    };
    sink.processEvents = [this, &lines, overtaken] {
        if (!overtaken())
            lines.flush();
        processMessages();
    };
    sink.stopRequested = [this, overtaken] { return StopRequested || overtaken(); };
    extraction::Result result;
    try {
        result = extraction::ExtractDocumentText(path, sink);
    } catch (...) {
        if (!overtaken())
            setWindowTitle(previousTitle);
        throw;
    }
    if (overtaken())
        return;
    lines.flush();

    const QString message = extraction::outcomeMessage(path, result);
    // A document that gave nothing to read leaves the book as it was.
    if (!lines.shown() && result.outcome != ReadOutcome::NotThisFormat) {
        setWindowTitle(previousTitle);
        if (!message.isEmpty())
            messages().error(this, message);
        return;
    }
    if (!lines.shown())
        memText->clear();
    m_extractedFrom = path;
    BookInfo = result.info;
    startNewText();
    m_contents->reset(BookInfo.contents);
    setTabCaption(TabSheet1, QFileInfo(path).fileName());
    setWindowTitle(path);
    UpdateTextStatistics();
    sayStatus(QStringLiteral("Извлечено: %1").arg(completedInfo(BookInfo, path).title));
    restorePlace(path);
    if (!message.isEmpty())
        messages().information(this, message);
}

void TForm1::UpdateTextStatistics()
{
    // The document knows its length without a copy of the book: it counts
    // each line break as one character (and one more for its end), where the
    // book counts two.
    const QTextDocument *document = memText->document();
    const qint64 characters = document->characterCount() - 1 + document->blockCount() - 1;
    Label4->setText(textstats::charactersCaption(characters));
    // As long as the voice chosen takes at the rate chosen.
    ListeningMinutes = textstats::listeningMinutes(characters, charactersPerSecond(SpVoice1->Voice(), SpVoice1->Rate()));
    Label9->setText(textstats::minutesCaption(ListeningMinutes));
    m_textMeasured = true;
}
