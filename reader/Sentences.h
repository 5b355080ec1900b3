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

// Where a reading may begin at or before position at: at itself when only
// blanks lie between it and the delimiter before it (a paragraph's or a
// chapter's first line), else just past that delimiter, or the text's start.
inline qsizetype sentenceStartAt(QStringView text, qsizetype at)
{
    const qsizetype from = qBound(qsizetype(0), at, text.size());
    qsizetype start = from;
    bool blank = true;
    while (start > 0 && !isDelimiter(text[start - 1])) {
        blank = blank && text[start - 1].isSpace();
        --start;
    }
    return blank ? from : start;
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
