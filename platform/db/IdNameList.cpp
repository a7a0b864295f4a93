/*
 * Runs a statement through Query and copies its first two columns, row by row, into a list.
 */
#include "platform/db/IdNameList.h"

#include "platform/db/Query.h"

namespace kel::db {

IdNameList queryIdNames(Connection& connection, const QString& sql, const QVariantList& params)
{
    Query q(connection, sql);
    q.setParams(params);
    q.open();
    IdNameList rows;
    rows.reserve(q.recordCount());
    // open() already stands on row 0; first() here tells whether there is one.
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(0).value(), q.field(1).asString()});
    return rows;
}

} // namespace kel::db
