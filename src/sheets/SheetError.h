#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the spreadsheet files. message() is the Chinese text shown to the
// operator and names the file; what() holds the same text in UTF-8.
class SheetError : public std::runtime_error
{
public:
    explicit SheetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
