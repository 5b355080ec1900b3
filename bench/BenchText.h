#pragma once
// Russian text of a given size for the benchmarks: the shared corpus's
// largest book, repeated, or generated sentences when the corpus is absent.

#include "reader/Sentences.h"
#include "support/Corpus.h"
#include "text/TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace benchtext {

// The spoken text of each sentence, as the reader cuts them.
inline QStringList cutSentences(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (sentences::isDelimiter(text[i])) {
            out << sentences::spokenText(text.mid(start, i + 1 - start));
            start = i + 1;
        }
    }
    return out;
}

inline QString russian(qsizetype characters)
{
    QString base;
    QFile f(QDir(corpus::root()).filePath(QStringLiteral("books/tolstoy_anna_karenina.utf8.txt")));
    if (f.open(QIODevice::ReadOnly))
        base = textcodec::decodeBook(f.readAll());
    if (base.isEmpty())
        base = QStringLiteral("Все счастливые семьи похожи друг на друга, каждая несчастливая семья "
                              "несчастлива по-своему. Всё смешалось в доме Облонских!\n");
    QString out;
    out.reserve(characters + base.size());
    while (out.size() < characters)
        out += base;
    out.truncate(characters);
    return out;
}

} // namespace benchtext
