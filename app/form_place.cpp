// The place where the listener stopped: kept on Pause, Stop, a change of
// book and closing, given back when the same book is opened again; and
// where the listener is, said on asking.

#include "app/TForm1.h"
#include "reader/ReadingPlaces.h"
#include "reader/SentenceCount.h"
#include "reader/Sentences.h"
#include "text/BookContents.h"
#include "text/BookText.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>

void TForm1::rememberPlace()
{
    if (m_bookKey.isEmpty() || m_rewoundByStop || recording())
        return;
    m_places->keep(m_bookKey, {SentenceStart, m_bookPath});
    // A state folder that cannot be written costs the place, nothing else.
    m_places->save();
}

void TForm1::restorePlace(const QString &path)
{
    m_bookKey = ReadingPlaces::bookKey(m_book->plain());
    m_bookPath = QFileInfo(path).absoluteFilePath();
    m_rewoundByStop = false;
    ReadingPlace place;
    const bool known = m_places->find(m_bookKey, &place);
    if (known && place.position > 0 && place.position < m_book->length()) {
        // The place was kept in the text as it was then; rules applied
        // since may have moved it. Reading begins at a sentence's start.
        place.position = m_book->fromDocument(
            sentences::sentenceStartAt(m_book->plain(), m_book->toDocument(place.position)));
        SentenceStart = qint32(place.position);
        ScanPos = SentenceStart + 1;
        m_positionHeld = true;
        placeCaret(place.position);
        memText->ensureCursorVisible();
        const qsizetype chapter = m_contents->indexAt(place.position);
        const QString where = chapter >= 0 ? m_contents->entries().at(chapter).title
                                           : completedInfo(BookInfo, path).title;
        sayStatus(QStringLiteral("Продолжение: %1, %2 %").arg(where).arg(percentOfBook(place.position)));
    }
    // The book opened is the last one read, at its place or its start.
    m_places->keep(m_bookKey, {SentenceStart, m_bookPath});
    m_places->save();
}

bool TForm1::continueLastBook()
{
    ReadingPlace place;
    if (!m_places->last(&place))
        return false;
    // Moved or deleted since: the window stays as it starts, and says why.
    if (!QFileInfo(place.path).isFile()) {
        sayStatus(QStringLiteral("Последняя книга не найдена: %1").arg(QDir::toNativeSeparators(place.path)));
        return false;
    }
    openStartFile(place.path);
    return true;
}

int TForm1::percentOfBook(qsizetype position) const
{
    const qsizetype length = m_book->length();
    return length > 0 ? int(qBound<qsizetype>(0, position, length) * 100 / length) : 0;
}

void TForm1::sayWhere()
{
    const qint32 at = SentenceStart;
    const qsizetype chapter = m_contents->indexAt(at);
    const QList<ContentsEntry> &entries = m_contents->entries();
    const qint32 from = chapter >= 0 ? qint32(entries.at(chapter).position) : 0;
    const qint32 to = chapter >= 0 && chapter + 1 < entries.size() ? qint32(entries.at(chapter + 1).position)
                                                                    : qint32(m_book->length());
    const sentences::Count count = sentences::countSentences(*m_book, from, to, at, entries);
    QStringList parts;
    if (chapter >= 0)
        parts << entries.at(chapter).title;
    if (count.total > 0)
        parts << QStringLiteral("предложение %1 из %2").arg(count.index).arg(count.total);
    parts << QStringLiteral("%1 % книги").arg(percentOfBook(at));
    sayStatus(QStringLiteral("Место: %1").arg(parts.join(QStringLiteral(", "))));
}
