#pragma once
// A document read straight through the program's reader for it, without the
// window's extraction around it.

#include "text/DocumentInfo.h"
#include "text/DocumentReader.h"
#include "text/ReaderLoader.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace documents {

struct ReadDocument
{
    bool loaded = false; // some reader took the file
    ReadOutcome outcome = ReadOutcome::NotThisFormat;
    QList<Paragraph> paragraphs;
    DocumentInfo info; // completed as the window completes it
};

inline ReadDocument read(const QString &path, bool detailsOnly = false)
{
    ReadDocument result;
    const std::unique_ptr<DocumentReader> reader = loadDocumentReader(path);
    result.loaded = reader != nullptr;
    if (reader) {
        result.outcome = reader->open();
        Paragraph paragraph;
        while (!detailsOnly && reader->next(&paragraph))
            result.paragraphs.append(paragraph);
        if (!detailsOnly && result.outcome == ReadOutcome::Complete)
            result.outcome = reader->outcome();
        result.info = reader->info();
    }
    result.info = completedInfo(std::move(result.info), path);
    return result;
}

inline QStringList texts(const QList<Paragraph> &paragraphs)
{
    QStringList lines;
    for (const Paragraph &p : paragraphs)
        lines.append(p.text);
    return lines;
}

} // namespace documents
