#pragma once
// The chapters of a plain text, found by their heading lines: a line that
// is «Глава», «ГЛАВА» or «Часть» with a number, a Roman numeral or an
// ordinal word («Часть первая»), or a Roman numeral alone between blank
// lines, or a word that qualifies the heading's («ПРОПУЩЕННАЯ ГЛАВА *»).
// A short line right after «Глава первая» that reads as a name («Дурное
// поведение») is the chapter's name: its title is «Глава первая. Дурное
// поведение». Parts are level 1 and what lies inside them one level lower.

#include "text/DocumentInfo.h"

#include <QList>
#include <QStringView>

namespace textheadings {

// The headings of a text whose line breaks are '\n', with their positions
// counted as the book counts them (a line break as two characters); with
// lineCounts, how many lines each title takes (2 with its name).
QList<ContentsEntry> find(QStringView text, QList<int> *lineCounts = nullptr);

// The same for one line and its neighbours, for readers that go line by
// line: 0 when it is no heading, else 1 for a part, 2 for a chapter, 3 for
// a numeral alone.
int headingRank(QStringView line, bool blankBefore, bool blankAfter);

// Whether next, the line after the heading line, is the chapter's name:
// the heading is its words and number alone, next is short, begins with a
// capital and ends without a sentence's punctuation, and after, the line of
// text after it, does not go on with next's sentence.
bool namedByNextLine(QStringView heading, QStringView next, QStringView after);
bool isChapterName(QStringView line);
// The title of a heading line: its words, without a footnote's mark after
// them, which says nothing in a list of chapters.
QString headingTitle(QStringView line);
// «Глава первая» and «Дурное поведение» -> «Глава первая. Дурное поведение».
QString namedTitle(QStringView heading, QStringView name);

// Ranks turned into levels once the whole text is known: a book without
// parts has its chapters at level 1.
void assignLevels(QList<ContentsEntry> *entries);

} // namespace textheadings
