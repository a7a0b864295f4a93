#pragma once

// One-line SQL calls for database tests: the first value of a query, that
// value as the server prints it, a statement's row count and the id an
// INSERT returns. Parameters bind by position to the ":NAME" markers
// ({a, b}) or by name ({{"A", a}, {"B", b}}).
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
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

} // namespace kel::test
