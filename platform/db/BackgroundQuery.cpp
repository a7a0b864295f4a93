#include "BackgroundQuery.h"

#include "DbError.h"
#include "Query.h"
#include "SqlText.h"

#include <QElapsedTimer>
#include <QSocketNotifier>

#include <libpq-fe.h>

#include <cerrno>
#include <thread>

#include <poll.h>

namespace kel::db {

BackgroundQuery::BackgroundQuery(const Connection& Like, QObject* parent)
    : QObject(parent)
    , m_settings(Like.settings())
{
}

BackgroundQuery::~BackgroundQuery()
{
    cancel();
    closeSession();
    if (m_attempt) {
        std::lock_guard<std::mutex> hold(m_attempt->Lock);
        m_attempt->OwnerGone = true;
        if (m_attempt->Arrived)
            PQfinish(m_attempt->Arrived);
        m_attempt->Arrived = nullptr;
    }
}

void BackgroundQuery::connectAhead()
{
    if (!m_connecting && (!m_session || PQstatus(m_session) == CONNECTION_BAD))
        beginConnect();
}

void BackgroundQuery::closeSession()
{
    delete m_notifier;
    m_notifier = nullptr;
    if (m_session) {
        PQfinish(m_session);
        m_session = nullptr;
    }
}

void BackgroundQuery::beginConnect()
{
    closeSession();
    // The settings as libpq's own keywords, each value apart: nothing of
    // them is put together into a connection string. The extra options are
    // the "key=value;key=value" of the connection's settings.
    std::vector<QByteArray> keys{"host", "port", "dbname", "user", "password", "client_encoding", "options"};
    std::vector<QByteArray> values{m_settings.host.toUtf8(), QByteArray::number(m_settings.port),
                                   m_settings.database.toUtf8(), m_settings.user.toUtf8(),
                                   m_settings.password.toUtf8(), "UTF8",
                                   // An aggregate over a large table is costed over the
                                   // compile threshold of the server's JIT, whose
                                   // compiling would take longer than it saves.
                                   "-c jit=off"};
    bool timeout = false;
    for (const QString& option : m_settings.options.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QByteArray key = option.left(eq).trimmed().toUtf8();
        if (key == "options" || key == "client_encoding")
            continue;
        keys.push_back(key);
        values.push_back(option.mid(eq + 1).trimmed().toUtf8());
        timeout = timeout || key == "connect_timeout";
    }
    if (!timeout) {
        keys.emplace_back("connect_timeout");
        values.emplace_back("10");
    }
    m_connecting = true;
    auto attempt = std::make_shared<TConnectAttempt>();
    m_attempt = attempt;
    std::thread([this, attempt, keys = std::move(keys), values = std::move(values)] {
        std::vector<const char*> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        PGconn* session = PQconnectdbParams(k.data(), v.data(), 0);
        std::lock_guard<std::mutex> hold(attempt->Lock);
        if (attempt->OwnerGone) {
            PQfinish(session);
            return;
        }
        attempt->Arrived = session;
        // Taken over from the event loop; an object that goes before the
        // event loop gets there closes the session in its destructor.
        QMetaObject::invokeMethod(this, [this, attempt] { adoptSession(attempt); }, Qt::QueuedConnection);
    }).detach();
}

void BackgroundQuery::adoptSession(const std::shared_ptr<TConnectAttempt>& Attempt)
{
    PGconn* session = nullptr;
    {
        std::lock_guard<std::mutex> hold(Attempt->Lock);
        std::swap(session, Attempt->Arrived);
    }
    if (Attempt != m_attempt) {
        if (session)
            PQfinish(session);
        return;
    }
    m_attempt.reset();
    m_connecting = false;
    if (!session || PQstatus(session) != CONNECTION_OK) {
        const QString message = session ? QString::fromUtf8(PQerrorMessage(session)).trimmed() : QString();
        if (session)
            PQfinish(session);
        sessionFailed(message.isEmpty() ? QStringLiteral("Brak połączenia z bazą danych.") : message);
        return;
    }
    m_session = session;
    m_notifier = new QSocketNotifier(PQsocket(m_session), QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &BackgroundQuery::readable);
    if (m_pending) {
        const TStatement statement = std::move(*m_pending);
        m_pending.reset();
        try {
            send(statement);
        } catch (const DbError& e) {
            m_running = false;
            emit failed(e.message());
        }
    }
}

void BackgroundQuery::takeArrivedSession()
{
    if (!m_connecting || !m_attempt)
        return;
    bool arrived = false;
    {
        std::lock_guard<std::mutex> hold(m_attempt->Lock);
        arrived = m_attempt->Arrived != nullptr;
    }
    // The call the opening queued for the event loop then finds nothing.
    if (arrived)
        adoptSession(std::shared_ptr<TConnectAttempt>(m_attempt));
}

void BackgroundQuery::sessionFailed(const QString& Message)
{
    if (!m_pending)
        return;
    m_pending.reset();
    m_running = false;
    emit failed(Message);
}

void BackgroundQuery::start(const QString& Sql, const QHash<QString, QVariant>& Values)
{
    cancel();
    const ParsedSql parsed = parseParameters(Sql);
    QHash<QString, QVariant> byName;
    for (auto it = Values.constBegin(); it != Values.constEnd(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    TStatement statement;
    statement.Sql = Sql;
    statement.Text = parsed.text.toUtf8();
    statement.Values.reserve(size_t(parsed.names.size()));
    for (const QString& name : parsed.names) {
        const QVariant v = bindableValue(byName.value(name));
        if (!v.isValid() || v.isNull())
            statement.Values.emplace_back();
        else
            statement.Values.emplace_back(v.toString().toUtf8());
    }
    m_running = true;
    takeArrivedSession();
    if (m_connecting || !m_session || PQstatus(m_session) == CONNECTION_BAD) {
        m_pending = std::move(statement);
        connectAhead();
        return;
    }
    try {
        send(statement);
    } catch (const DbError&) {
        m_running = false;
        throw;
    }
}

void BackgroundQuery::send(const TStatement& Statement)
{
    std::vector<const char*> pointers;
    pointers.reserve(Statement.Values.size());
    for (const auto& v : Statement.Values)
        pointers.push_back(v ? v->constData() : nullptr);
    if (!PQsendQueryParams(m_session, Statement.Text.constData(), int(pointers.size()), nullptr, pointers.data(),
                           nullptr, nullptr, 0)) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_session)).trimmed();
        // A session the server dropped is opened again for the next one.
        if (PQstatus(m_session) == CONNECTION_BAD)
            closeSession();
        throw DbError(message.isEmpty() ? QStringLiteral("Brak połączenia z bazą danych.") : message,
                      QStringLiteral("08006"), Statement.Sql, true);
    }
    m_notifier->setEnabled(true);
}

void BackgroundQuery::cancel()
{
    m_pending.reset();
    if (!m_running)
        return;
    m_running = false;
    if (!m_session || m_connecting)
        return;
    if (m_notifier)
        m_notifier->setEnabled(false);
    // A cancel request that reaches the server before its session has read
    // the statement is dropped there, and the statement then runs to its
    // end. So the request is repeated while the answer does not come, and a
    // session that still has not answered is given up (the next statement
    // opens a new one) rather than waited for on the caller's thread.
    bool busy = true;
    if (PGcancel* k = PQgetCancel(m_session)) {
        for (int attempt = 1; attempt <= 4 && busy; ++attempt) {
            char message[256];
            PQcancel(k, message, sizeof message);
            busy = !answerWithin(100 * attempt);
        }
        PQfreeCancel(k);
    }
    if (busy) {
        closeSession();
        return;
    }
    // The answer of the cancelled statement (its error) is read and dropped.
    while (PGresult* r = PQgetResult(m_session))
        PQclear(r);
}

bool BackgroundQuery::answerWithin(int Milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (!PQconsumeInput(m_session))
            return true;  // a broken session answers at once, with its error
        if (!PQisBusy(m_session))
            return true;
        const qint64 left = Milliseconds - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd socket{PQsocket(m_session), POLLIN, 0};
        if (::poll(&socket, 1, int(left)) < 0 && errno != EINTR)
            return true;
    }
}

void BackgroundQuery::readable()
{
    if (!m_running || !m_session)
        return;
    if (!PQconsumeInput(m_session)) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_session)).trimmed();
        m_running = false;
        closeSession();
        emit failed(message);
        return;
    }
    if (PQisBusy(m_session))
        return;
    m_running = false;
    m_notifier->setEnabled(false);
    QStringList row;
    QString error;
    bool rows = false;
    while (PGresult* r = PQgetResult(m_session)) {
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_TUPLES_OK && !rows) {
            rows = true;
            if (PQntuples(r) > 0)
                for (int i = 0; i < PQnfields(r); ++i)
                    row << (PQgetisnull(r, 0, i) ? QString() : QString::fromUtf8(PQgetvalue(r, 0, i)));
        } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && error.isEmpty()) {
            error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    if (!error.isEmpty())
        emit failed(error);
    else
        emit finished(row);
}

} // namespace kel::db
