/*
 * Counts the rows of a table, other than a given one, that bear a name.
 */
#include "masterdata/common/NameCheck.h"

#include "platform/db/Query.h"

namespace kel::dict {

bool NameTaken(db::Connection& Connection, const QString& Table, const QString& Name, int OwnId)
{
    db::Query q(Connection, QStringLiteral("SELECT COUNT(ID) FROM %1 WHERE NAZWA = :NAZWA AND ID <> :ID")
                                .arg(db::Connection::quoteIdentifier(Table.toLower())));
    // The values follow the order of the placeholders, the name first.
    q.setParams({Name, OwnId});
    q.open();
    return q.field(0).asInteger() > 0;
}

} // namespace kel::dict
