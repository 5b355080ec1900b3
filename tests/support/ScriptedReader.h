#pragma once
// A document reader that answers from a script: paragraphs, details and how
// the document ends, for driving the extraction through every outcome.

#include "text/DocumentReader.h"

#include <QList>
#include <QStringList>

class ScriptedReader : public DocumentReader
{
public:
    ReadOutcome openOutcome = ReadOutcome::Complete;
    DocumentInfo details;
    QList<Paragraph> paragraphs;
    // How the document ends after the scripted paragraphs; with endless set,
    // afterScript is handed out for ever instead.
    ReadOutcome endOutcome = ReadOutcome::Complete;
    bool endless = false;
    Paragraph afterScript;
    bool keepBlank = false;

    // "open" and "next" in the order of the calls.
    QStringList calls;

protected:
    ReadOutcome openDocument() override
    {
        calls.append(QStringLiteral("open"));
        m_info = details;
        m_keepBlankParagraphs = keepBlank;
        return openOutcome;
    }

    bool nextParagraph(Paragraph *paragraph, ReadOutcome *end) override
    {
        calls.append(QStringLiteral("next"));
        if (m_next < paragraphs.size()) {
            *paragraph = paragraphs.at(m_next++);
            return true;
        }
        if (endless) {
            *paragraph = afterScript;
            return true;
        }
        *end = endOutcome;
        return false;
    }

private:
    qsizetype m_next = 0;
};
