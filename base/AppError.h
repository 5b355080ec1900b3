#pragma once
// An error that ends the command in progress. The window shows its message in
// the application's error box; the command's remaining steps do not run.

#include <QString>

#include <stdexcept>

class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};
