#pragma once

#include <QString>

#include <stdexcept>

namespace kel {

// The program's general error: a message for the user, shown by the window
// or the application's error handler that catches it.
class KelException : public std::runtime_error {
public:
    explicit KelException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kel
