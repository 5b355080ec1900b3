#pragma once
// What ends a sentence, and what of a sentence goes to the voice.

#include <QChar>
#include <QString>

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

// A final full stop is not spoken; every other delimiter is, and whatever
// leads the sentence (spaces, CR LF) stays.
inline QString spokenText(QString sentence)
{
    if (sentence.endsWith(QLatin1Char('.')))
        sentence.chop(1);
    return sentence;
}

} // namespace sentences
