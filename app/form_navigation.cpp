// Moving the reading position by sentence, paragraph and chapter, the list
// of chapters, and the speaking rate from the keyboard, while reading,
// paused or stopped. A reading under way goes on from the new place.

#include "app/TForm1.h"
#include "app/FocusReturn.h"
#include "app/ListAccessibility.h"
#include "reader/Sentences.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QDialog>
#include <QKeySequence>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSlider>
#include <QVBoxLayout>

#include <memory>

namespace {

// The start of the sentence after the one that begins at start, or -1 when
// none begins before the end of the text.
qsizetype nextSentence(const QString &text, qsizetype start)
{
    for (qsizetype i = start; i < text.size(); ++i)
        if (sentences::isDelimiter(text.at(i)))
            return i + 1 < text.size() ? i + 1 : -1;
    return -1;
}

// The start of the sentence before the one that begins at start.
qsizetype previousSentence(const QString &text, qsizetype start)
{
    qsizetype i = qMin(start, text.size()) - 1;
    // The delimiter that ends the sentence before, then the one before that.
    while (i >= 0 && !sentences::isDelimiter(text.at(i)))
        --i;
    if (i < 0)
        return start > 0 ? 0 : -1;
    --i;
    while (i >= 0 && !sentences::isDelimiter(text.at(i)))
        --i;
    return i + 1;
}

bool blankFrom(const QString &text, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i)
        if (!text.at(i).isSpace())
            return false;
    return true;
}

// The first character of the next line with text after the one holding at.
qsizetype nextParagraph(const QString &text, qsizetype at)
{
    qsizetype i = text.indexOf(u'\n', at);
    while (i >= 0 && i + 1 < text.size()) {
        const qsizetype end = text.indexOf(u'\n', i + 1);
        if (!blankFrom(text, i + 1, end < 0 ? text.size() : end))
            return i + 1;
        i = end;
    }
    return -1;
}

// The start of the line with text before the one holding at, or of this one
// when at lies past its start.
qsizetype previousParagraph(const QString &text, qsizetype at)
{
    qsizetype start = at > 0 ? text.lastIndexOf(u'\n', at - 1) + 1 : 0;
    if (!blankFrom(text, start, qMin(at, text.size())))
        return start;
    while (start > 0) {
        const qsizetype previous = start >= 2 ? text.lastIndexOf(u'\n', start - 2) + 1 : 0;
        if (!blankFrom(text, previous, start - 1))
            return previous;
        start = previous;
    }
    return -1;
}

// The sentence that begins at start, on one line, as the status line says
// it; a long one is cut at a word.
QString sentenceAt(const QString &text, qsizetype start)
{
    constexpr qsizetype kMost = 200;
    qsizetype end = start;
    while (end < text.size() && end - start < kMost && !sentences::isDelimiter(text.at(end)))
        ++end;
    if (end < text.size() && sentences::isDelimiter(text.at(end)))
        return text.mid(start, end + 1 - start).simplified();
    QString cut = text.mid(start, end - start).simplified();
    if (end < text.size()) {
        const qsizetype space = cut.lastIndexOf(QLatin1Char(' '));
        if (space > 0)
            cut.truncate(space);
        cut += QChar(0x2026);
    }
    return cut;
}

} // namespace

void TForm1::setUpNavigation()
{
    // Nothing here reads or writes a file or speaks: no error to catch.
    const auto key = [this](QKeyCombination keys, auto &&action) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, action);
    };
    key(Qt::ALT | Qt::Key_Right, [this] { moveBySentence(1); });
    key(Qt::ALT | Qt::Key_Left, [this] { moveBySentence(-1); });
    key(Qt::ALT | Qt::Key_Down, [this] { moveByParagraph(1); });
    key(Qt::ALT | Qt::Key_Up, [this] { moveByParagraph(-1); });
    key(Qt::ALT | Qt::Key_PageDown, [this] { moveByChapter(1); });
    key(Qt::ALT | Qt::Key_PageUp, [this] { moveByChapter(-1); });
    key(Qt::CTRL | Qt::Key_G, [this] { showChapterList(); });
    key(Qt::CTRL | Qt::SHIFT | Qt::Key_Up, [this] { changeRate(1); });
    key(Qt::CTRL | Qt::SHIFT | Qt::Key_Down, [this] { changeRate(-1); });
}

void TForm1::moveReadingPosition(qsizetype viewPosition, const QString &said)
{
    // A recording keeps its own place: its parts follow the text in order.
    if (recording())
        return;
    const qint32 start = qint32(m_book->fromDocument(viewPosition));
    SentenceStart = start;
    ScanPos = start + 1;
    // A loop under way neither ends the sentence it was saying nor moves on:
    // it examines the new place next.
    m_positionHeld = true;
    m_rewoundByStop = false;
    // A reading shows the new place with its marks as it says it; the
    // caret, whose every move a screen reader speaks, moves only when
    // nothing is read.
    if (readerRunning() && !StopRequested) {
        silenceVoice();
    } else {
        placeCaret(start);
        memText->ensureCursorVisible();
    }
    sayStatus(said);
}

void TForm1::moveBySentence(int direction)
{
    const QString &text = m_book->plain();
    const qsizetype at = m_book->toDocument(SentenceStart);
    moveOrSayEnd(direction > 0 ? nextSentence(text, at) : previousSentence(text, at), direction,
                 direction > 0 ? QStringLiteral("Следующее предложение") : QStringLiteral("Предыдущее предложение"));
}

void TForm1::moveByParagraph(int direction)
{
    const QString &text = m_book->plain();
    const qsizetype at = m_book->toDocument(SentenceStart);
    moveOrSayEnd(direction > 0 ? nextParagraph(text, at) : previousParagraph(text, at), direction,
                 direction > 0 ? QStringLiteral("Следующий абзац") : QStringLiteral("Предыдущий абзац"));
}

void TForm1::moveOrSayEnd(qsizetype viewPosition, int direction, const QString &said)
{
    if (viewPosition < 0) {
        sayStatus(direction > 0 ? QStringLiteral("Конец текста") : QStringLiteral("Начало текста"));
        return;
    }
    // A reading says the sentence reached itself, at once; stopped or
    // paused, the listener hears it from the status line.
    const bool reading = readerRunning() && !StopRequested;
    moveReadingPosition(viewPosition, reading || recording()
                                          ? said
                                          : QStringLiteral("%1: %2").arg(said, sentenceAt(m_book->plain(), viewPosition)));
}

void TForm1::moveByChapter(int direction)
{
    if (m_contents->isEmpty()) {
        sayStatus(QStringLiteral("В тексте нет глав"));
        return;
    }
    const qsizetype index = direction > 0 ? m_contents->nextAfter(SentenceStart)
                                          : m_contents->previousBefore(SentenceStart);
    if (index < 0)
        sayStatus(direction > 0 ? QStringLiteral("Это последняя глава") : QStringLiteral("Это первая глава"));
    else
        goToChapter(index);
}

void TForm1::goToChapter(qsizetype index)
{
    const ContentsEntry &entry = m_contents->entries().at(index);
    moveReadingPosition(m_book->toDocument(entry.position), entry.title);
}

void TForm1::showChapterList()
{
    if (m_contents->isEmpty()) {
        sayStatus(QStringLiteral("В тексте нет глав"));
        return;
    }
    auto back = std::make_shared<FocusReturn>(this);
    auto *dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("ChapterDialog"));
    dialog->setWindowTitle(QStringLiteral("Главы"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("ChapterList"));
    list->setAccessibleName(QStringLiteral("Главы"));
    for (const ContentsEntry &e : m_contents->entries())
        list->addItem(QString(qMax(0, e.level - 1) * 4, QLatin1Char(' ')) + e.title);
    list->setCurrentRow(int(qMax<qsizetype>(0, m_contents->indexAt(SentenceStart))));
    // Said as the list opens, not only when the listener moves in it.
    accessibility::sayCurrentItemOnFocus(list);
    // Shift with the arrows chooses a run of chapters to record.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto *record = new QPushButton(QStringLiteral("&Записать выбранные главы"), dialog);
    record->setObjectName(QStringLiteral("RecordChaptersButton"));
    record->setAutoDefault(false);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(list);
    layout->addWidget(record);
    connect(list, &QListWidget::itemActivated, dialog, &QDialog::accept);
    connect(record, &QPushButton::clicked, this, [this, dialog, list] {
        int first = int(m_contents->entries().size()), last = -1;
        for (const QModelIndex &index : list->selectionModel()->selectedRows()) {
            first = qMin(first, index.row());
            last = qMax(last, index.row());
        }
        if (last < 0)
            first = last = list->currentRow();
        dialog->done(QDialog::Rejected);
        if (first < 0)
            return;
        // Recorded as the record button records, from the first chapter
        // chosen to the last.
        m_chaptersToRecord = {first + 1, last + 1};
        SpeedButton1->click();
        m_chaptersToRecord = {0, 0};
    });
    connect(dialog, &QDialog::finished, this, [back] { back->giveBack(); });
    connect(dialog, &QDialog::accepted, this, [this, list] {
        const int row = list->currentRow();
        if (row >= 0 && row < m_contents->entries().size())
            goToChapter(row);
    });
    dialog->resize(480, 360);
    dialog->open();
    list->setFocus();
}

void TForm1::changeRate(int step)
{
    // The voice list stays locked while reading; the rate alone may change,
    // and the voice takes it with its next sentence.
    tbRate->setValue(tbRate->value() + step);
    sayStatus(QStringLiteral("Скорость %1").arg(tbRate->value()));
}
