// The place where the listener stopped: kept on Pause, Stop, a change of
// book and closing, given back when the same book is opened again.

#include "app/TForm1.h"
#include "reader/ReadingPlaces.h"
#include "reader/Sentences.h"
#include "text/BookContents.h"
#include "text/BookText.h"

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
        sayStatus(QStringLiteral("Продолжение: %1").arg(where));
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
    openStartFile(place.path);
    return true;
}
