#pragma once
// One line of the voice's exception dictionary: word, " :", TAB, "<",
// pronunciation, "> /i". Lines are kept exactly as read or composed; an entry
// is only taken apart when the editor needs its word or pronunciation.
//
// Both forms of a line are supported: the bytes of a dictionary file and the
// text the window shows (cp1251 decoded one character per byte, so positions
// are the same in both).

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace dictionary {

template <typename String>
struct DictionaryEntry
{
    String word;
    String pronunciation;
};

QByteArray ComposeDictionaryEntry(QByteArrayView word, QByteArrayView pronunciation);
QString ComposeDictionaryEntry(QStringView word, QStringView pronunciation);

// Positional split, the exact inverse of ComposeDictionaryEntry for words
// without a colon and texts without a slash. Other shapes split by the same
// positions (see the .cpp). No colon: not an entry, nullopt.
std::optional<DictionaryEntry<QByteArray>> SplitDictionaryEntry(QByteArrayView line);
std::optional<DictionaryEntry<QString>> SplitDictionaryEntry(QStringView line);

// A comment line starts with "//" in its very first column; an indented "//"
// is an ordinary line.
bool isCommentLine(QByteArrayView line);
bool isCommentLine(QStringView line);

// Indices of the comment lines, ascending, so that the window can drop them
// from its list all at once.
QList<qsizetype> commentLineIndices(const QList<QByteArray> &lines);
void RemoveCommentLines(QList<QByteArray> &lines);

} // namespace dictionary
