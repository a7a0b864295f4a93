#pragma once

#include <QString>

#include <stdexcept>

namespace kel::db {

// A database failure: the server's message and its SQLSTATE code, and the
// statement that failed. Thrown by the database layer; callers show or log it.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sqlState = {}, const QString& statement = {},
            bool connectionLost = false);

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    const QString& statement() const { return m_statement; }
    // The session is gone (class 08, or the server ended it): the
    // connection must be opened again before it can be used.
    bool isConnectionLost() const { return m_connectionLost || m_sqlState.startsWith(QLatin1String("08")); }

private:
    QString m_message;
    QString m_sqlState;
    QString m_statement;
    bool m_connectionLost = false;
};

} // namespace kel::db
