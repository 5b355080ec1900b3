#pragma once
// The distinct words of the book with their counts, as candidates for the
// dictionary. Positions count a line break as the two characters CR LF, as
// the book does everywhere.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace dictionary {

struct WordCount
{
    QString word; // lower case
    qsizetype count = 0;
};

// A stretch of the book in its CR LF positions (0-based start).
struct BookRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// A word is a run of letters, digits and combining marks; a hyphen or an
// apostrophe between two of them joins one word («кто-то»). Everything else
// lies between words: spaces of every kind (NO-BREAK SPACE, TAB, line
// breaks), dashes, brackets, quotes, ellipses and other punctuation, so none
// of it is glued to a word. Only words of three characters or more count.
// Sorted by the unsigned cp1251 bytes of the words (characters cp1251 lacks
// sort after all others, by code). *lastSegment, when given, receives the
// last word looked at (the book view is left on it); it is left alone when
// the text has no word.
QList<WordCount> analyseWords(QStringView text, BookRange *lastSegment = nullptr);

// The lines of the word list: word, TAB, count.
QStringList wordListLines(const QList<WordCount> &words);

} // namespace dictionary
