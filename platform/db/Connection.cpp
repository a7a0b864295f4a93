#include "Connection.h"

#include "SqlText.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <libpq-fe.h>

#include <optional>
#include <vector>

namespace kel::db {

namespace {
// How often the server checks, while a statement of a session runs, that
// the client is still there.
constexpr int kClientCheckIntervalMs = 5000;
} // namespace

DbError::DbError(const QString& message, const QString& sqlState, const QString& statement, bool connectionLost,
                 const QString& constraint)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_sqlState(sqlState)
    , m_statement(statement)
    , m_connectionLost(connectionLost)
    , m_constraint(constraint)
{
}

Connection::Connection(const ConnectionSettings& settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_name(QStringLiteral("kel-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
}

Connection::~Connection()
{
    close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

void Connection::setSettings(const ConnectionSettings& settings)
{
    m_settings = settings;
}

void Connection::open()
{
    if (m_db.isOpen())
        close();
    if (!m_db.isValid())
        throw DbError(QStringLiteral("Brak sterownika PostgreSQL (QPSQL)."));
    // QPSQL escapes these into the libpq connection string itself, so names
    // and passwords with quotes or blanks need no care here.
    m_db.setHostName(m_settings.host);
    m_db.setPort(m_settings.port);
    m_db.setDatabaseName(m_settings.database);
    m_db.setUserName(m_settings.user);
    m_db.setPassword(m_settings.password);
    QString options = m_settings.options;
    if (!options.contains(QLatin1String("connect_timeout")))
        options = (options.isEmpty() ? QString() : options + u';') + QStringLiteral("connect_timeout=10");
    m_db.setConnectOptions(options);
    if (!m_db.open()) {
        QSqlError err = m_db.lastError();
        QString text = err.databaseText().trimmed();
        if (text.isEmpty())
            text = err.text().trimmed();
        throw DbError(text, err.nativeErrorCode().isEmpty() ? QStringLiteral("08001") : err.nativeErrorCode());
    }
    // The client speaks UTF-8 whatever the database encoding (WIN1250).
    exec(QStringLiteral("SET client_encoding = 'UTF8'"));
    // A workstation that dies mid-save leaves its backend holding the save's
    // locks, and the other workstations wait on them. The server looks for
    // the client every few seconds while a statement runs (a lock wait
    // included), and TCP keepalives tell it about a client machine that went
    // away without closing the connection, so such a backend ends within
    // seconds and its transaction rolls back. Session settings: sent outside
    // any transaction, so a later rollback does not undo them.
    if (serverVersionNum() >= 140000) {
        QSqlQuery q(m_db);
        const QString sql = QStringLiteral(
            "SET client_connection_check_interval = '%1ms'; SET tcp_keepalives_idle = 10; "
            "SET tcp_keepalives_interval = 5; SET tcp_keepalives_count = 3")
                                .arg(kClientCheckIntervalMs);
        if (!q.exec(sql))
            throw errorFrom(q.lastError(), sql);
    }
    emit connected();
}

void Connection::close()
{
    if (m_db.isOpen()) {
        emit aboutToDisconnect();
        m_db.close();
    }
}

bool Connection::isOpen() const
{
    return m_db.isOpen();
}

std::unique_ptr<Connection> Connection::clone(QObject* parent) const
{
    auto c = std::make_unique<Connection>(m_settings, parent);
    c->setAutoCommit(m_autoCommit);
    return c;
}

pg_conn* Connection::nativeHandle() const
{
    if (!m_db.isOpen())
        return nullptr;
    QVariant v = m_db.driver()->handle();
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn* const*>(v.constData());
    return nullptr;
}

Connection::TxStatus Connection::transactionStatus() const
{
    PGconn* c = nativeHandle();
    if (!c)
        return TxStatus::Unknown;
    switch (PQtransactionStatus(c)) {
    case PQTRANS_IDLE: return TxStatus::Idle;
    case PQTRANS_ACTIVE: return TxStatus::Active;
    case PQTRANS_INTRANS: return TxStatus::InTransaction;
    case PQTRANS_INERROR: return TxStatus::Failed;
    default: return TxStatus::Unknown;
    }
}

bool Connection::inTransaction() const
{
    TxStatus s = transactionStatus();
    return s == TxStatus::InTransaction || s == TxStatus::Failed;
}

int Connection::backendPid() const
{
    PGconn* c = nativeHandle();
    return c ? PQbackendPID(c) : 0;
}

int Connection::serverVersionNum() const
{
    PGconn* c = nativeHandle();
    return c ? PQserverVersion(c) : 0;
}

QString Connection::passwordVerifier(const QString& role, const QString& password) const
{
    PGconn* pg = nativeHandle();
    if (!pg)
        throw DbError(QStringLiteral("Brak połączenia z serwerem."));
    const QByteArray pw = password.toUtf8();
    const QByteArray user = role.toUtf8();
    char* encrypted = PQencryptPasswordConn(pg, pw.constData(), user.constData(), nullptr);
    if (!encrypted)
        throw DbError(QString::fromUtf8(PQerrorMessage(pg)).trimmed());
    QString verifier = QString::fromUtf8(encrypted);
    PQfreemem(encrypted);
    return verifier;
}

namespace {
bool isTransactionControl(const QString& sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(BEGIN|START\\s+TRANSACTION|COMMIT|END|ROLLBACK|ABORT|SAVEPOINT|RELEASE|PREPARE\\s+TRANSACTION|VACUUM|SET\\s+client_encoding)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}
} // namespace

void Connection::beforeStatement(const QString& sql)
{
    if (!m_db.isOpen())
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."), QStringLiteral("08003"), sql);
    if (m_autoCommit || isTransactionControl(sql))
        return;
    if (transactionStatus() == TxStatus::Idle) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("BEGIN")))
            throw errorFrom(q.lastError(), QStringLiteral("BEGIN"));
    }
}

DbError Connection::errorFrom(const QSqlError& error, const QString& statement) const
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    QString state = error.nativeErrorCode();
    PGconn* c = nativeHandle();
    // Shut-down codes (57P0x) end the session just as a broken socket does.
    bool lost = (c && PQstatus(c) == CONNECTION_BAD) || state.startsWith(QLatin1String("57P0"))
        || text.contains(QLatin1String("server closed the connection"));
    if (lost) {
        if (state.isEmpty())
            state = QStringLiteral("08006");
        text = QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane.")
            + (text.isEmpty() ? QString() : QStringLiteral("\r\n") + text);
    } else if (state == QLatin1String("55P03")) {
        // A wait for a lock that ran out of time (the connection's lock
        // timeout) or was refused at once: another window or workstation
        // holds the rows.
        text = LockNotAvailableMessage() + (text.isEmpty() ? QString() : QStringLiteral("\r\n") + text);
    }
    return DbError(text, state, statement, lost);
}

void Connection::exec(const QString& sql)
{
    beforeStatement(sql);
    const QStringList commands = splitStatements(sql);
    PGconn* c = nativeHandle();
    if (commands.size() <= 1 || !c) {
        QSqlQuery q(m_db);
        if (!q.exec(sql))
            throw errorFrom(q.lastError(), sql);
        return;
    }
    // Several commands in one text: the server runs them in order and stops
    // at the first that fails. Each answers with a result of its own, so the
    // failing one is known by its place, whichever it is (a query object
    // would look at the first result only and miss a later error).
    if (!PQsendQuery(c, sql.toUtf8().constData()))
        throw connectionError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), sql);
    int succeeded = 0;
    std::optional<DbError> failure;
    while (PGresult* r = PQgetResult(c)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_FATAL_ERROR || status == PGRES_NONFATAL_ERROR || status == PGRES_BAD_RESPONSE) {
            if (!failure) {
                const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
                const QString command = commands.value(succeeded, sql);
                failure = DbError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(),
                                  state ? QString::fromLatin1(state) : QString(), command);
            }
        } else {
            ++succeeded;
        }
        PQclear(r);
    }
    if (PQstatus(c) == CONNECTION_BAD)
        throw connectionError(failure ? failure->message() : QString::fromUtf8(PQerrorMessage(c)).trimmed(), sql);
    if (failure)
        throw *failure;
}

void Connection::execWithParams(const QString& sql, const QVariantList& values)
{
    beforeStatement(sql);
    PGconn* c = nativeHandle();
    if (!c)
        throw DbError(QStringLiteral("Brak połączenia z bazą danych."), QStringLiteral("08003"), sql);
    std::vector<QByteArray> texts;
    texts.reserve(values.size());
    std::vector<const char*> pointers;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const QVariant& v : values) {
        if (!v.isValid() || v.isNull()) {
            texts.emplace_back();
            pointers.push_back(nullptr);
            lengths.push_back(0);
            formats.push_back(0);
            continue;
        }
        const bool binary = v.typeId() == QMetaType::QByteArray;
        texts.push_back(binary ? v.toByteArray() : v.toString().toUtf8());
        pointers.push_back(texts.back().constData());
        lengths.push_back(int(texts.back().size()));
        formats.push_back(binary ? 1 : 0);
    }
    PGresult* r = PQexecParams(c, sql.toUtf8().constData(), int(values.size()), nullptr, pointers.data(),
                               lengths.data(), formats.data(), 0);
    if (!r)
        throw connectionError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), sql);
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        PQclear(r);
        return;
    }
    const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
    const QString code = state ? QString::fromLatin1(state) : QString();
    QString text = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    // A lock wait that ran out reads as the Qt driver's statements tell it.
    if (code == QLatin1String("55P03"))
        text = LockNotAvailableMessage() + (text.isEmpty() ? QString() : QStringLiteral("\r\n") + text);
    DbError failure(text, code, sql, false, QString::fromUtf8(PQresultErrorField(r, PG_DIAG_CONSTRAINT_NAME)));
    PQclear(r);
    if (PQstatus(c) == CONNECTION_BAD)
        throw connectionError(failure.message(), sql);
    throw failure;
}

DbError Connection::connectionError(const QString& text, const QString& statement) const
{
    return DbError(QStringLiteral("Połączenie z serwerem bazy danych zostało przerwane.")
                       + (text.isEmpty() ? QString() : QStringLiteral("\r\n") + text),
                   QStringLiteral("08006"), statement, true);
}

QString Connection::LockNotAvailableMessage()
{
    return QStringLiteral("Dane są w tej chwili zmieniane w innym oknie lub na innym stanowisku (np. w otwartej "
                          "kartotece). Zamknij to okno albo spróbuj ponownie za chwilę.");
}

QString Connection::quoteLiteral(const QString& text)
{
    if (text.contains(QChar(0)))
        throw DbError(QStringLiteral("Tekst zawiera niedozwolony znak NUL."), QStringLiteral("22021"));
    QString r = text;
    r.replace(u'\'', QLatin1String("''"));
    return u'\'' + r + u'\'';
}

QString Connection::quoteIdentifier(const QString& name)
{
    QString r = name;
    r.replace(u'"', QLatin1String("\"\""));
    return u'"' + r + u'"';
}

} // namespace kel::db
