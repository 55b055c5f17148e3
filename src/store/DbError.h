#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the data layer. message() is what the operator sees (the engine's own
// text, or ours in Chinese); statement() is kept for developers and never shown in a dialog.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString &message, const QString &statement = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_statement(statement)
    {
    }
    QString message() const { return m_message; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    QString m_statement;
};
