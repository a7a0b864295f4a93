#pragma once

// One-line SQL calls for database tests: the first value of a query, that
// value as the server prints it, a statement's row count and the id an
// INSERT returns. Parameters bind by position to the ":NAME" markers.
#include "platform/db/Query.h"

#include <QString>
#include <QVariant>

namespace kel::test {

inline QVariant value(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    q.open();
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

// Compared as the server prints it, so that the scale and NULL are part of
// what is checked and no binary float stands between database and test.
inline QString text(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    const QVariant v = value(c, QStringLiteral("SELECT (%1)::text").arg(sql), params);
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

inline int exec(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    db::Query q(c, sql);
    q.setParams(params);
    return q.exec();
}

inline int insertId(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    return value(c, sql + QStringLiteral(" RETURNING ID"), params).toInt();
}

} // namespace kel::test
