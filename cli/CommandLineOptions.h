#pragma once
// The options of the command-line recorder, checked before any book is
// touched: a wrong value is a usage error and nothing is recorded.

#include "cli/BookJob.h"

#include <QStringList>

#include <stdexcept>

class SpeechEngine;

namespace recorder {

class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message) : std::runtime_error("usage"), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

struct CommandLineOptions
{
    BookJobOptions job;
    QStringList books;
    int jobs = 1;
    QString rulesFile;
    QString dictionary;
    bool worker = false;  // one book for a parent that shows the progress
    QString earlyOutput;  // help, version or voice list: printed, nothing recorded

    // The arguments a worker gets for one book: the same choices, spelled out.
    QStringList workerArguments(const QString &book) const;
};

// The help text, in Russian or English as the locale asks.
QString helpText(const QString &program);

// A voice by its engine name, its name or its language; the first Russian
// voice when wanted is empty. Throws UsageError when there is none.
VoiceToken chooseVoice(const QList<VoiceToken> &voices, const QString &wanted);

// Throws UsageError for unknown options, bad values, a missing or unreadable
// rule file, an unknown voice, no books.
CommandLineOptions parseCommandLine(const QStringList &arguments, SpeechEngine &engine);

} // namespace recorder
