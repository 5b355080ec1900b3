#pragma once
// The distinct words of the book with their counts, as candidates for the
// dictionary.
//
// The book text is counted as the window's rich edit counts it, a line break
// being the two characters CR LF: the window's text holds '\n', and every '\n'
// here stands for CR LF, both in positions and in the words it ends up in.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace dictionary {

struct WordCount
{
    QString word; // lower case; a line break inside it is CR LF
    qsizetype count = 0;
};

// A stretch of the book in its CR LF positions (0-based start).
struct BookRange
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// Words are cut at . ! ? : ; space , and the plain double quote, and the
// end of the text ends the last one (line breaks at the very end left out);
// only segments of three characters or more count. Sorted by the unsigned
// cp1251 bytes of the words (characters cp1251 lacks sort after all others,
// by code). *lastSegment, when given, receives the last segment looked at
// (what a scan that selects each segment in the book view leaves selected);
// it is left alone when the text has no segment.
QList<WordCount> analyseWords(QStringView text, BookRange *lastSegment = nullptr);

// The lines of the word list: word, TAB, count.
QStringList wordListLines(const QList<WordCount> &words);

} // namespace dictionary
