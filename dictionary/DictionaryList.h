#pragma once
// Whole-list operations of the dictionary editor, on the lines as bytes.

#include <QByteArray>
#include <QCollator>
#include <QList>
#include <QString>

namespace dictionary {

// Indices (ascending) of the entries whose word, compared byte for byte,
// already belongs to an entry higher up. The first entry of each word stays,
// whatever its pronunciation; lines without a colon are never marked.
QList<qsizetype> repeatedWordLines(const QList<QByteArray> &lines);
QList<QByteArray> removeRepeatedWords(const QList<QByteArray> &lines);

// Index of the first entry, in list order, whose word collates equal to or
// after `word`; lines without a colon are skipped. -1 when there is none.
// On a sorted list this is where the word is or would be.
qsizetype findEntry(const QList<QByteArray> &lines, const QString &word,
                    const QCollator &collator = QCollator());

// Whole lines in the collator's order (stable for lines that compare equal).
void sortLines(QList<QByteArray> &lines, const QCollator &collator = QCollator());

// Where `line` goes in a list sorted by sortLines: after its equals.
qsizetype sortedInsertPosition(const QList<QByteArray> &lines, const QByteArray &line,
                               const QCollator &collator = QCollator());

} // namespace dictionary
