#pragma once
// Russian text of a given size for the benchmarks: the shared corpus's
// largest book, repeated, or generated sentences when the corpus is absent.

#include "reader/SentenceCursor.h"
#include "support/Corpus.h"
#include "text/TextCodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace benchtext {

// The spoken text of each sentence, as the reader cuts them.
inline QStringList cutSentences(const QString &text, const sentences::Headings &headings = {})
{
    struct Walker : sentences::PlainWalker
    {
        const QString &book;
        const sentences::Headings &marks;
        QStringList out;
        const QString &text() const { return book; }
        const sentences::Headings &headings() const { return marks; }
        void sentence(const sentences::Step &step) { out << step.spoken; }
    } walker{{}, text, headings, {}};
    sentences::walk(walker, 0);
    return walker.out;
}

// The machine's load average (1, 5 and 15 minutes), reported beside a figure.
inline QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2) : QString();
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
