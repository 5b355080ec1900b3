#pragma once
// A document filter that answers from a script, for driving the extraction
// loop through every result code.

#include "text/DocumentFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

struct ScriptedText
{
    FilterResult result;
    QString text;
};

class ScriptedFilter : public DocumentFilter
{
public:
    FilterResult initResult = filter_result::S_OK;
    // Answers of successive GetChunk calls, then chunkAfterScript for ever.
    QList<FilterResult> chunks;
    FilterResult chunkAfterScript = filter_result::FILTER_E_END_OF_CHUNKS;
    // Answers of successive GetText calls, then textAfterScript for ever.
    QList<ScriptedText> texts;
    ScriptedText textAfterScript{filter_result::FILTER_E_NO_MORE_TEXT, {}};

    // "Init", "GetChunk" and "GetText" in the order of the calls.
    QStringList calls;
    quint32 initFlags = 0;
    qsizetype lastCapacity = 0;

    FilterResult Init(quint32 flags) override
    {
        calls.append(QStringLiteral("Init"));
        initFlags = flags;
        return initResult;
    }

    FilterResult GetChunk() override
    {
        calls.append(QStringLiteral("GetChunk"));
        return m_chunk < chunks.size() ? chunks.at(m_chunk++) : chunkAfterScript;
    }

    FilterResult GetText(qsizetype *count, char16_t *buffer) override
    {
        calls.append(QStringLiteral("GetText"));
        lastCapacity = *count;
        const ScriptedText &step = m_text < texts.size() ? texts.at(m_text++) : textAfterScript;
        const qsizetype n = std::min(*count, step.text.size());
        std::copy_n(reinterpret_cast<const char16_t *>(step.text.constData()), n, buffer);
        *count = n;
        return step.result;
    }

private:
    qsizetype m_chunk = 0;
    qsizetype m_text = 0;
};
