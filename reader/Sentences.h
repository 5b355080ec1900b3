#pragma once
// What ends a sentence, and what of a sentence goes to the voice.

#include <QChar>
#include <QString>
#include <QStringView>

namespace sentences {

// Exactly these five end a sentence; a line break, a comma, an ellipsis
// character or a closing quote do not.
inline bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'.': case u'!': case u'?': case u':': case u';':
        return true;
    default:
        return false;
    }
}

// The start of the sentence that holds position at: just past the delimiter
// before it, or the start of the text. Where a reading may begin.
inline qsizetype sentenceStartAt(QStringView text, qsizetype at)
{
    qsizetype start = qBound(qsizetype(0), at, text.size());
    while (start > 0 && !isDelimiter(text[start - 1]))
        --start;
    return start;
}

// A final full stop is not spoken; every other delimiter is, and whatever
// leads the sentence (spaces, CR LF) stays.
inline QString spokenText(QString sentence)
{
    if (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence;
}

} // namespace sentences
