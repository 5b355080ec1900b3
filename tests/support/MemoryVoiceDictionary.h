#pragma once
// The voice's exception dictionary held in memory: the lines a test sets,
// read with the file's grammar, for the Russian voices.

#include "speech/ExceptionTable.h"
#include "speech/VoiceDictionary.h"

#include <QStringList>

#include <mutex>

class MemoryVoiceDictionary : public VoiceDictionary
{
public:
    void setLines(const QStringList &lines)
    {
        dictionary::ExceptionTable table;
        for (const QString &line : lines)
            table.addLine(line);
        std::lock_guard lock(m_mutex);
        m_table = std::move(table);
    }

    QString pronounce(const QString &text, const VoiceToken &voice) override
    {
        std::lock_guard lock(m_mutex);
        return voice.isRussian() ? m_table.apply(text, voice.capabilities.phonemes) : text;
    }

private:
    std::mutex m_mutex;
    dictionary::ExceptionTable m_table;
};
