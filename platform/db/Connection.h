#pragma once

#include "DbError.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <memory>

struct pg_conn;

namespace kel::db {

struct ConnectionSettings {
    QString host = QStringLiteral("localhost");
    int port = 5432;
    QString database;
    QString user;
    QString password;
    // Extra libpq connection options, e.g. "connect_timeout=5".
    QString options;
};

// One server connection (QPSQL over libpq).
// With auto-commit on every statement commits by itself. With auto-commit
// off the first statement after a COMMIT or ROLLBACK opens a transaction
// implicitly, so changes are kept until the caller commits.
class Connection : public QObject {
    Q_OBJECT
public:
    enum class TxStatus { Idle, Active, InTransaction, Failed, Unknown };

    explicit Connection(const ConnectionSettings& settings, QObject* parent = nullptr);
    ~Connection() override;

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }
    void setSettings(const ConnectionSettings& settings);

    // Connects; a failure throws DbError with the server's or libpq's message.
    void open();
    void close();
    bool isOpen() const;

    bool autoCommit() const { return m_autoCommit; }
    void setAutoCommit(bool on) { m_autoCommit = on; }

    // A new, not yet connected connection with the same settings and
    // auto-commit mode. It never shares a server session with this one.
    std::unique_ptr<Connection> clone(QObject* parent = nullptr) const;

    // Runs SQL text that returns no rows needed by the caller; several
    // commands separated by ";" go as one text (run up to the first that
    // fails). Throws DbError with the failing command's own error, whichever
    // command it is, and that command as its statement.
    void exec(const QString& sql);
    // One command with $1, $2, ... bound to Values on the server (for a
    // command the driver cannot prepare, such as DECLARE ... CURSOR). The
    // values go as text of unspecified type, so the server infers each
    // from its place, as for a prepared statement. Throws DbError.
    void execWithParams(const QString& sql, const QVariantList& values);

    TxStatus transactionStatus() const;
    bool inTransaction() const;
    int backendPid() const;
    int serverVersionNum() const;
    // The password as the server's verifier for Role (SCRAM, made by libpq
    // on this side), so that the clear text never stands in SQL text,
    // statement logs or activity views. Throws DbError when not connected.
    QString passwordVerifier(const QString& role, const QString& password) const;

    QSqlDatabase& database() { return m_db; }
    pg_conn* nativeHandle() const;

    // Called by queries before a statement: opens the implicit transaction
    // when auto-commit is off.
    void beforeStatement(const QString& sql);
    // Turns the last error of a failed Qt call into a DbError.
    DbError errorFrom(const class QSqlError& error, const QString& statement) const;
    DbError connectionError(const QString& text, const QString& statement) const;

    // The one quoting routine for literals written into SQL text
    // (standard_conforming_strings is on): quotes doubled, no backslash
    // escapes. Text with NUL characters cannot be a literal and throws.
    static QString quoteLiteral(const QString& text);
    // A double-quoted identifier; embedded quotes doubled.
    static QString quoteIdentifier(const QString& name);
    // What a statement that could not get its lock in time (SQLSTATE 55P03)
    // reports, ahead of the server's own text.
    static QString LockNotAvailableMessage();

signals:
    void connected();
    void aboutToDisconnect();

private:
    ConnectionSettings m_settings;
    QString m_name;
    QSqlDatabase m_db;
    bool m_autoCommit = true;
};

} // namespace kel::db
