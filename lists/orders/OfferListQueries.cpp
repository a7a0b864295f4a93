#include "lists/orders/OfferListQueries.h"

#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"

namespace kel::offers {

QString OfferListSql()
{
    // The customer's columns are matched through the set of customers the
    // filter finds, read once for the whole list rather than per offer;
    // an empty filter is dropped when the server plans the statement.
    return QStringLiteral(
               "SELECT O.*, CAST(KEL_DOC_NR(24, 0, O.NR) AS VARCHAR(25)) AS NUMER, "
               "K.NAZWAZWYCZAJOWA, K.NAZWA, K.NIP, W.SYMBOL AS WALUTA, "
               "CAST(PR.SYMBOL AS VARCHAR(3)) AS PROFIL_SYMBOL "
               "FROM OS O "
               "LEFT JOIN FIRMA K ON K.ID = O.X_FIRMA "
               "LEFT JOIN WALUTA W ON W.ID = O.X_WALUTA "
               // GET_PROFIL_SYMBOL(24, O.ID): the offer's latest profile link.
               "LEFT JOIN LATERAL (SELECT P.SYMBOL FROM PROFIL_X_DOKUMENT D JOIN PROFIL P ON P.ID = D.X_PROFIL "
               "  WHERE D.TYP = 24 AND D.X_DOKUMENT = O.ID ORDER BY D.ID DESC LIMIT 1) PR ON TRUE "
               "WHERE O.DATA >= :OD AND O.DATA < :DO "
               "AND (") +
        kel::db::FilterTakesAll() +
        QStringLiteral("  OR O.NR ILIKE '%' || :FILTER || '%' "
                       "  OR O.X_FIRMA IN (SELECT A.ID FROM FIRMA A WHERE A.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' "
                       "    OR A.FIRMA_ADRES ILIKE '%' || :FILTER || '%' OR SameCyfry(A.NIP) ILIKE '%' || :FILTER || '%')) "
                       "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(O.X_FIRMA, :USER_ID)) "
                       "  OR (:USER_ID = 0)) "
                       "ORDER BY EXTRACT(YEAR FROM O.DATA) DESC, O.IDX DESC, O.ID DESC");
}

QString OrdersMadeFromOffer(db::Connection& C, const QString& Table, int OfferId)
{
    const QString table = Table.compare(QLatin1String("ZMW"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ZMW")
                                                                                         : QStringLiteral("ZMO");
    return db::queryValue(C, QStringLiteral("SELECT string_agg(NR, ',' ORDER BY ID) FROM %1 WHERE X_OS = :OS").arg(table),
                          {OfferId})
        .toString();
}

} // namespace kel::offers
