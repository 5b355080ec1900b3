#pragma once
// The chapters of a plain text, found by their heading lines: a line that
// is «Глава», «ГЛАВА» or «Часть» with a number, a Roman numeral or an
// ordinal word («Часть первая»), or a Roman numeral alone between blank
// lines. Parts are level 1 and what lies inside them one level lower.

#include "text/DocumentInfo.h"

#include <QList>
#include <QStringView>

namespace textheadings {

// The headings of a text whose line breaks are '\n', with their positions
// counted as the book counts them (a line break as two characters).
QList<ContentsEntry> find(QStringView text);

// The same for one line and its neighbours, for readers that go line by
// line: 0 when it is no heading, else 1 for a part, 2 for a chapter, 3 for
// a numeral alone.
int headingRank(QStringView line, bool blankBefore, bool blankAfter);

// Ranks turned into levels once the whole text is known: a book without
// parts has its chapters at level 1.
void assignLevels(QList<ContentsEntry> *entries);

} // namespace textheadings
