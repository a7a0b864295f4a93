#pragma once

#include <QString>

#include <stdexcept>

namespace kel::db {

// A database failure: the server's message and its SQLSTATE code, and the
// statement that failed. Thrown by the database layer; callers show or log it.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sqlState = {}, const QString& statement = {},
            bool connectionLost = false, const QString& constraint = {});

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    const QString& statement() const { return m_statement; }
    // The constraint or unique index a refused row broke, as the server
    // names it (lower case for unquoted names); empty when the server gave
    // none or the statement went through the Qt driver (Query), which does
    // not pass it on. Connection::execWithParams and runSingleStatement
    // keep it.
    const QString& constraint() const { return m_constraint; }
    // The session is gone (class 08, or the server ended it): the
    // connection must be opened again before it can be used.
    bool isConnectionLost() const { return m_connectionLost || m_sqlState.startsWith(QLatin1String("08")); }

private:
    QString m_message;
    QString m_sqlState;
    QString m_statement;
    bool m_connectionLost = false;
    QString m_constraint;
};

} // namespace kel::db
