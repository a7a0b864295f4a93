#include "BackgroundQuery.h"

#include "DbError.h"
#include "Query.h"
#include "SqlText.h"

#include <QSocketNotifier>

#include <libpq-fe.h>

#include <vector>

namespace kel::db {

BackgroundQuery::BackgroundQuery(const Connection& Like, QObject* parent)
    : QObject(parent)
    , m_session(Like.clone())
{
    m_session->setAutoCommit(true);
}

BackgroundQuery::~BackgroundQuery()
{
    cancel();
}

void BackgroundQuery::start(const QString& Sql, const QHash<QString, QVariant>& Values)
{
    cancel();
    PGconn* c = m_session->isOpen() ? m_session->nativeHandle() : nullptr;
    if (!c || PQstatus(c) != CONNECTION_OK) {
        delete m_notifier;
        m_notifier = nullptr;
        m_session->close();
        m_session->open();
        // An aggregate over a large table is costed over the compile
        // threshold of the server's JIT, whose compiling would take longer
        // than it saves.
        m_session->exec(QStringLiteral("SET jit = off"));
        c = m_session->nativeHandle();
        if (!c)
            throw DbError(QStringLiteral("Brak połączenia z bazą danych."), QStringLiteral("08003"), Sql);
    }
    const ParsedSql parsed = parseParameters(Sql);
    QHash<QString, QVariant> byName;
    for (auto it = Values.constBegin(); it != Values.constEnd(); ++it)
        byName.insert(it.key().toUpper(), it.value());
    std::vector<QByteArray> texts;
    std::vector<const char*> pointers;
    texts.reserve(parsed.names.size());
    for (const QString& name : parsed.names) {
        const QVariant v = bindableValue(byName.value(name));
        if (!v.isValid() || v.isNull()) {
            texts.emplace_back();
            pointers.push_back(nullptr);
        } else {
            texts.push_back(v.toString().toUtf8());
            pointers.push_back(texts.back().constData());
        }
    }
    if (!PQsendQueryParams(c, parsed.text.toUtf8().constData(), int(pointers.size()), nullptr, pointers.data(),
                           nullptr, nullptr, 0))
        throw m_session->connectionError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), Sql);
    if (!m_notifier) {
        m_notifier = new QSocketNotifier(PQsocket(c), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &BackgroundQuery::readable);
    }
    m_notifier->setEnabled(true);
    m_running = true;
}

void BackgroundQuery::cancel()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_notifier)
        m_notifier->setEnabled(false);
    PGconn* c = m_session->nativeHandle();
    if (!c)
        return;
    if (PGcancel* k = PQgetCancel(c)) {
        char message[256];
        PQcancel(k, message, sizeof message);
        PQfreeCancel(k);
    }
    // The answer of the cancelled statement (its error) is read and dropped.
    while (PGresult* r = PQgetResult(c))
        PQclear(r);
}

void BackgroundQuery::readable()
{
    PGconn* c = m_session->nativeHandle();
    if (!m_running || !c)
        return;
    if (!PQconsumeInput(c)) {
        m_running = false;
        m_notifier->setEnabled(false);
        emit failed(QString::fromUtf8(PQerrorMessage(c)).trimmed());
        return;
    }
    if (PQisBusy(c))
        return;
    m_running = false;
    m_notifier->setEnabled(false);
    QStringList row;
    QString error;
    bool rows = false;
    while (PGresult* r = PQgetResult(c)) {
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
