#pragma once
// Passages of a Russian sentence printed in Latin letters (the French of a
// salon, an English phrase), and the language each is most likely in, so
// that a voice of that language says them instead of the Russian voice
// reading them by English rules. A passage is two or more Latin words, or
// one of two letters or more; a Roman numeral, a single «I», Latin letters
// inside a Cyrillic word, an address or an e-mail are not passages.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace latinpassages {

struct Passage
{
    qsizetype from = 0;
    qsizetype to = 0;  // one past its last character
    QString language;  // "fr", "de" or "en"
};

QList<Passage> find(QStringView sentence);

// The sentence with each passage whose language is one of `languages`
// between the voice's language marks (speech/VoiceMarks.h); the same string
// when it has none.
QString marked(const QString &sentence, const QStringList &languages);

} // namespace latinpassages
