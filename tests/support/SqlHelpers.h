#pragma once

// One-line SQL calls for database tests: the first value of a query, that
// value as the server prints it, a statement's row count and the id an
// INSERT returns; the wait of a second session on a first one's lock. Parameters bind by position to the ":NAME" markers
// ({a, b}) or by name ({{"A", a}, {"B", b}}).
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <initializer_list>
#include <thread>
#include <utility>

namespace kel::test {

using NamedParams = std::initializer_list<std::pair<const char*, QVariant>>;

namespace detail {
inline void bind(db::Query& q, const QVariantList& params) { q.setParams(params); }
inline void bind(db::Query& q, NamedParams params)
{
    for (const auto& [name, v] : params)
        q.setParam(QString::fromLatin1(name), v);
}

template <class Params>
QVariant value(db::Connection& c, const QString& sql, const Params& params)
{
    db::Query q(c, sql);
    bind(q, params);
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

template <class Params>
int exec(db::Connection& c, const QString& sql, const Params& params)
{
    db::Query q(c, sql);
    bind(q, params);
    return q.exec();
}

inline QString printed(const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); }
inline QString asText(const QString& sql) { return QStringLiteral("SELECT (%1)::text").arg(sql); }
} // namespace detail

inline QVariant value(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return detail::value(c, sql, params);
}
inline QVariant value(db::Connection& c, const QString& sql, NamedParams params)
{
    return detail::value(c, sql, params);
}

// Compared as the server prints it, so that the scale and NULL are part of
// what is checked and no binary float stands between database and test.
inline QString text(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return detail::printed(detail::value(c, detail::asText(sql), params));
}
inline QString text(db::Connection& c, const QString& sql, NamedParams params)
{
    return detail::printed(detail::value(c, detail::asText(sql), params));
}

inline int exec(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return detail::exec(c, sql, params);
}
inline int exec(db::Connection& c, const QString& sql, NamedParams params)
{
    return detail::exec(c, sql, params);
}

inline int insertId(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return value(c, sql + QStringLiteral(" RETURNING ID"), params).toInt();
}
inline int insertId(db::Connection& c, const QString& sql, NamedParams params)
{
    return value(c, sql + QStringLiteral(" RETURNING ID"), params).toInt();
}

// True once the session whose backend id `pid` holds (0 until it has
// connected) waits on a lock another session holds, as seen from `probe`;
// false when it has not waited within `timeoutMs`. The server's own short
// waits (a table's extension while other sessions write, under load) show
// as lock waits in pg_stat_activity too and end by themselves, so only a
// wait with a blocking session counts. Two-session tests use it to know that the second
// session really queued behind the first before the first commits.
inline bool waitsOnLock(db::Connection& probe, const std::atomic<int>& pid, int timeoutMs = 20000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        if (const int p = pid.load();
            p != 0
            && value(probe, QStringLiteral("SELECT cardinality(pg_blocking_pids(:P))"), {p}).toInt() > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}
inline bool waitsOnLock(db::Connection& probe, int pid, int timeoutMs = 20000)
{
    const std::atomic<int> known{pid};
    return waitsOnLock(probe, known, timeoutMs);
}

} // namespace kel::test
