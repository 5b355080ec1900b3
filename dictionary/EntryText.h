#pragma once
// Text typed in the dictionary editor as the dictionary file holds it. The
// file is cp1251: a character it lacks must never reach it as '?', which
// would change the word and could shadow a right entry further down.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace dictionary {

struct StoredText
{
    QByteArray bytes;   // cp1251; only meaningful when unstorable is empty
    QString unstorable; // the characters the file cannot hold, each once, in order
};

// A pronunciation: a stress mark (U+0301) after a vowel becomes the voice's
// '+' before that vowel («за́мок» -> «з+амок»), as the voice reads it.
StoredText storedPronunciation(QStringView text);

// A word: the voice matches it as written, so its stress marks are left out.
StoredText storedWord(QStringView text);

// The entry's line in the file. Throws AppError, in Russian, naming every
// character the file cannot hold; nothing is stored then.
QByteArray storedEntry(QStringView word, QStringView pronunciation);

} // namespace dictionary
