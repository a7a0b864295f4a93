#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kel::db {

// Runs a script statement by statement on a lent connection.
// Statements are separated by the delimiter (default "##") standing alone on
// a line, trailing blanks allowed. A statement is sent as one text and may
// hold several commands; comment lines stay in it. A statement
// "SET TERM <new>" changes the delimiter for the rest of the script.
class ScriptProcessor {
public:
    explicit ScriptProcessor(Connection* connection = nullptr);

    void setConnection(Connection* connection) { m_connection = connection; }
    Connection* connection() const { return m_connection; }

    void setDelimiter(const QString& delimiter) { m_delimiter = delimiter; }
    const QString& delimiter() const { return m_delimiter; }

    void setScript(const QString& script) { m_script = script; }
    const QString& script() const { return m_script; }

    // The statements of the script as they will be sent.
    QStringList statements() const;
    static QStringList split(const QString& script, const QString& delimiter = QStringLiteral("##"));

    // Executes every statement in order. The first failure stops the run
    // and throws DbError naming the statement's number (1-based).
    void execute();

    // Called before each statement with its 1-based number.
    std::function<void(int, const QString&)> onStatement;

private:
    Connection* m_connection;
    QString m_delimiter = QStringLiteral("##");
    QString m_script;
};

} // namespace kel::db
