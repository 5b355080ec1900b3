#pragma once
// The voice's exception dictionary as the voice uses it: whole words or
// phrases of up to five words, each with the pronunciation the voice says in
// their place. Lines follow the file's own grammar:
//
//   EXCEPTION :<TAB or spaces><letters> /i     spoken as these letters
//   EXCEPTION :<TAB or spaces>[codes]          the engine's phoneme codes
//
// "##" in a pronunciation is a space, '+' before a vowel of a letter
// pronunciation stresses that vowel (a '+' after a vowel with no vowel after
// it, "за+мок", the vowel before it), a trailing "/i" ignores letter case
// (otherwise case must match), "(...)" word tags are ignored, lines starting
// with "//" are comments. A line that does not fit is skipped.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>
#include <vector>

namespace dictionary {

// What the voice says for a pronunciation written in letters: '+' as stress
// marks, "##" as spaces.
QString spokenLetters(QStringView letters);

// What the voice says for the pronunciation area of a dictionary line, "<...>"
// or "[...]", whatever its exception area holds; nothing when the line has no
// such area. A pronunciation too long for the voice is said as plain text.
std::optional<QString> spokenPronunciation(QStringView line);

// True when the line's pronunciation is too long for the voice to say as
// written: phoneme codes with a word longer than the engine takes, or a
// stressed word longer than it can stress, or any pronunciation of more than
// 4,096 characters. The voice says such an entry as plain text: its letters
// without stress, or (codes, or a pronunciation that long) the book's own
// words.
bool pronunciationTooLong(QStringView line);

class ExceptionTable
{
public:
    // A whole dictionary file in cp1251: lines end at CR LF, CR or LF, a NUL
    // ends the content.
    static ExceptionTable fromFile(QByteArrayView bytes);

    // False, with nothing added, for a comment, blank or damaged line.
    bool addLine(QStringView line);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

    // The text as the voice says it: every exception found on word
    // boundaries replaced by its pronunciation, the longest one at a place
    // first (among equals, the earlier line). Letter pronunciations come in
    // with their stress marks as U+0301, phoneme codes between the voice's
    // phoneme markers (speech/VoiceMarks.h). A text without exceptions comes
    // back as the same string. For a voice that reads no phoneme codes
    // (phonemes false), an entry in codes leaves the book's words as written.
    QString apply(const QString &text, bool phonemes = true) const;

private:
    // Views into m_texts: most entries are parts of the file's text itself,
    // which spares a large dictionary two allocations a line.
    struct Entry
    {
        QStringView exception; // its words, separated by spaces or TABs
        QStringView spoken;
        qsizetype words = 0;
        bool ignoreCase = false;
        bool asWritten = false; // too long for the voice: the book's own words are said
        bool phonetic = false;  // in the engine's phoneme codes

    };

    QStringView keep(QString text);
    bool parse(QStringView line, Entry *entry);
    void index(int entry);

    // Where the entry matches when its first word is text[start, firstEnd),
    // or -1.
    qsizetype matchAt(const Entry &entry, QStringView text, qsizetype start, qsizetype firstEnd) const;

    std::deque<QString> m_texts; // never changed once in, so views stay valid
    std::vector<Entry> m_entries;
    // Entries by the case-folded hash of all their words, those of one key
    // chained through m_next in line order; a dictionary of many phrases
    // that share a first word is looked up as fast as one of single words.
    struct Chain
    {
        int first = -1;
        int last = -1;
    };
    QHash<size_t, Chain> m_byWords;
    QSet<size_t> m_firstWords; // hashes of the entries' first words
    qsizetype m_maxWords = 0;
    std::vector<int> m_next;
};

} // namespace dictionary
