/*
 * Turns typed words and pronunciations into cp1251 bytes, collecting on the way the characters
 * that have no cp1251 byte. The stress mark is dealt with before encoding: words lose it,
 * pronunciations trade it for a '+'. Composing an entry merges the findings of both halves and
 * throws if there are any, so a line is built from two fully encoded halves or not at all.
 */
#include "dictionary/EntryText.h"

#include "base/AppError.h"
#include "dictionary/DictionaryEntry.h"
#include "speech/VoiceMarks.h"
#include "text/Cp1251.h"

#include <QStringList>

namespace dictionary {
namespace {

void note(QString &unstorable, QChar c)
{
    if (!unstorable.contains(c))
        unstorable.append(c);
}

StoredText encoded(const QString &text, QString unstorable)
{
    for (const QChar c : text)
        if (cp1251::byteOf(c) < 0)
            note(unstorable, c);
    // The list may arrive non-empty: a stress mark refused earlier leaves the bytes empty even
    // when the remaining text could be encoded.
    return {unstorable.isEmpty() ? cp1251::encode(text) : QByteArray(), unstorable};
}

// «с» (U+0441): a combining mark alone shows nothing, its code says what it is.
QString named(const QString &characters)
{
    QStringList names;
    for (const QChar c : characters)
        names << QStringLiteral("«%1» (U+%2)")
                     .arg(c)
                     .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    return names.join(QStringLiteral(", "));
}

} // namespace

StoredText storedPronunciation(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    QString unstorable;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // At the mark in «за́мок» out holds "за", so the '+' goes in at index 1 and out becomes
        // "з+а".
        if (c == QChar(voicemarks::kStress)) {
            // Only a vowel carries the voice's stress; anywhere else the
            // mark has no form in the file.
            if (!out.isEmpty() && voicemarks::isVowel(out.back()))
                out.insert(out.size() - 1, QLatin1Char('+'));
            else
                note(unstorable, c);
            continue;
        }
        out.append(c);
    }
    return encoded(out, unstorable);
}

StoredText storedWord(QStringView text)
{
    QString out = text.toString();
    out.remove(QChar(voicemarks::kStress));
    return encoded(out, {});
}

QByteArray storedEntry(QStringView word, QStringView pronunciation)
{
    const StoredText w = storedWord(word);
    const StoredText p = storedPronunciation(pronunciation);
    // The word's characters come first in the message; note skips those the pronunciation shares
    // with it.
    QString unstorable = w.unstorable;
    for (const QChar c : p.unstorable)
        note(unstorable, c);
    if (!unstorable.isEmpty())
        throw AppError(QStringLiteral("Запись словаря не сохранена: файл словаря (кодировка cp1251) не может "
                                      "хранить %1. Ударение отмечайте знаком «+» перед ударной гласной.")
                           .arg(named(unstorable)));
    return ComposeDictionaryEntry(w.bytes, p.bytes);
}

} // namespace dictionary
