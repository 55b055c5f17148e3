#pragma once

#include <QString>
#include <stdexcept>

// A check of what the operator typed failed (a column name that is no column, a text that is no
// number). Apart from DbError, which carries what the engine refused: nothing reached the engine.
class InputError : public std::runtime_error
{
public:
    explicit InputError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
