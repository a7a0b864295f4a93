#include "reports/sales/PrintoutQuantities.h"

#include "platform/db/Query.h"

using kel::db::Connection;

namespace {

// The largest scale the line quantities need once trailing zeros are
// dropped: what a quantity of 2.50000 shows as 2.5. No lines or a failed
// lookup: 3, the widest format of the printouts.
int quantityDecimals(const QString& table, const QString& linkColumn, int documentId, Connection& connection)
{
    try {
        kel::db::Query q(connection,
                         QStringLiteral("SELECT COUNT(*), COALESCE(MAX(scale(trim_scale(ILOSC))), 0) FROM %1 WHERE %2 = :ID")
                             .arg(Connection::quoteIdentifier(table.toLower()), Connection::quoteIdentifier(linkColumn.toLower())));
        q.setParam(0, documentId);
        q.open();
        if (q.field(0).asInteger() == 0)
            return 3;
        return q.field(1).asInteger();
    } catch (const kel::db::DbError&) {
        return 3;
    }
}

} // namespace

int GetFSQuantityDecimals(int FsId, Connection& Connection)
{
    return quantityDecimals(QStringLiteral("FS_X_POZYCJA"), QStringLiteral("X_FS"), FsId, Connection);
}

int GetKFSQuantityDecimals(int KfsId, Connection& Connection)
{
    return quantityDecimals(QStringLiteral("KFS_X_POZYCJA"), QStringLiteral("X_KFS"), KfsId, Connection);
}
