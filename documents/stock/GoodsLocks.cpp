/*
 * Drops ids <= 0 and passes the rest as one text to a single database call, so {7, 0, 3} goes as
 * "7,3".
 */
#include "GoodsLocks.h"

#include "platform/db/Query.h"

#include <QStringList>

namespace kel::stock {

void LockGoodsItems(kel::db::Connection& Connection, QList<int> GoodsIds)
{
    GoodsIds.removeIf([](int Id) { return Id <= 0; });
    // With nothing left to lock, no statement is sent.
    if (GoodsIds.isEmpty())
        return;
    QStringList Texts;
    Texts.reserve(GoodsIds.size());
    for (int Id : GoodsIds)
        Texts << QString::number(Id);
    // KEL_LOCK_TOWARY takes them one by one in ascending order.
    kel::db::Query Q(Connection, QStringLiteral(
        "SELECT KEL_LOCK_TOWARY(CAST(string_to_array(:IDS, ',') AS integer[]))"));
    Q.setParam(QStringLiteral("IDS"), Texts.join(QLatin1Char(',')));
    Q.open();
}

} // namespace kel::stock
