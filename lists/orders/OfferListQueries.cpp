/*
 * Supplies the SQL for the offers list and looks up the numbers of orders already made from an
 * offer.
 */
#include "lists/orders/OfferListQueries.h"

#include "lists/orders/OrderListQueries.h"
#include "platform/db/Query.h"

namespace kel::offers {

// The period is half-open: an offer dated exactly :DO is left out. Left joins keep offers without
// a customer or currency. USER_ID 0 sees all customers' offers; user 7 needs the flag set and a
// customer that passes the check. The joined fragments must end in a blank, as the next piece
// starts at once with a keyword.
QString OfferListSql()
{
    return QStringLiteral(
               "SELECT O.*, CAST(KEL_DOC_NR(24, 0, O.NR) AS VARCHAR(25)) AS NUMER, "
               "K.NAZWAZWYCZAJOWA, K.NAZWA, K.NIP, W.SYMBOL AS WALUTA, PR.PROFIL_SYMBOL "
               "FROM OS O "
               "LEFT JOIN FIRMA K ON K.ID = O.X_FIRMA "
               "LEFT JOIN WALUTA W ON W.ID = O.X_WALUTA ") +
           kel::orderlists::ProfileSymbolJoin(24, QStringLiteral("O")) +
           QStringLiteral("WHERE O.DATA >= :OD AND O.DATA < :DO AND ") +
           kel::orderlists::DocumentFilterSql(QStringLiteral("O")) +
           QStringLiteral("AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(O.X_FIRMA, :USER_ID)) "
                          "  OR (:USER_ID = 0)) "
                          "ORDER BY EXTRACT(YEAR FROM O.DATA) DESC, O.IDX DESC, O.ID DESC");
}

QString OrdersMadeFromOffer(db::Connection& C, const QString& Table, int OfferId)
{
    // A table name cannot be bound as a parameter, so the argument only chooses between two fixed
    // names: zmw in any case gives ZMW, everything else ZMO.
    const QString table = Table.compare(QLatin1String("ZMW"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ZMW")
                                                                                         : QStringLiteral("ZMO");
    // Orders 14 and 15 come back as "14,15" in id order; with no orders the aggregate is null and
    // the result an empty string.
    return db::queryValue(C, QStringLiteral("SELECT string_agg(NR, ',' ORDER BY ID) FROM %1 WHERE X_OS = :OS").arg(table),
                          {OfferId})
        .toString();
}

} // namespace kel::offers
