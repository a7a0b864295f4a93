/*
 * Builds the two statements behind the settlement lists and answers small questions about a side's
 * fields and customers. Receivables and payables share every statement text: tables() picks the
 * set of table and column names, and arg() puts them in. Both statements have the same shape, an
 * inner SELECT that computes the row and an outer one that filters on the computed columns and
 * sorts. The user's values reach the SQL only as named parameters.
 */
#include "lists/receivables/Settlements.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace kel::settlements {

namespace {

// The tables and columns of one side. Everything formatted into the SQL
// comes from here, never from the user.
struct TTables {
    const char* Item;        // NALEZNOSC / ZOBOWIAZANIE
    const char* Settlement;  // ROZLICZENIENALEZNOSCI / ROZLICZENIEZOBOWIAZANIA
    const char* ItemKey;     // the settlement's column of its item
    const char* ItemField;   // the detailed view's field of the item id
    const char* IdField;     // the detailed view's item id ("nid" / "zid")
    const char* Full;        // the item's full-amount column
    const char* Counter;     // kinds of the cash and bank counter items
    const char* Attachment;  // ZALACZNIK's column of the item
};

// The values are matched to TTables by position and all have the same type, so two swapped names
// would still compile. A new field has to be added at the same place in both sets.
const TTables kReceivables{"NALEZNOSC", "ROZLICZENIENALEZNOSCI", "X_NALEZNOSC", "x_naleznosc", "nid",
                           "NALEZNOSC", "2, 8", "X_NALEZNOSC"};
const TTables kPayables{"ZOBOWIAZANIE", "ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE", "x_zobowiazanie", "zid",
                        "ZOBOWIAZANIE", "1, 7", "X_ZOBOWIAZANIE"};

const TTables& tables(TSide Side) { return Side == TSide::Receivables ? kReceivables : kPayables; }

// Latin-1 turns each byte into one character, so the names and conditions passed through here have
// to stay plain ASCII. Polish letters belong in the QStringLiteral texts.
QString L(const char* Text) { return QString::fromLatin1(Text); }

// Customer, group and assignment, on the outer row L. (The text filter
// "%" the list starts with, like an empty one, matches every row: the
// statements skip it rather than test every column of every row.)
const char* const kCustomerFilters =
    "AND (:FIRMAID = 0 OR L.x_firma = :FIRMAID) "
    "AND (:GRUPA_ID = 0 OR KEL_GET_FIRMAWGRUPIE(L.x_firma, :GRUPA_ID)) "
    "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(L.x_firma, :USER_ID)) OR :USER_ID = 0) ";

} // namespace

// The lateness is computed in the inner SELECT because a WHERE cannot use an alias of its own
// level. An item due on the 10th and settled on the 12th gets dni 2 and "spóźnione 2 dni"; settled
// on the 10th it gets 0 and "w terminie", and shows only with :WSZYSTKIE. An item without a due
// date has a null dni, so it too needs :WSZYSTKIE. Each of the four invoice joins tests a
// different TYPDOKUMENTU, so at most one finds a row and COALESCE takes its payment form.
QString DetailSql(TSide Side)
{
    const TTables& t = tables(Side);
    // All values go into one arg() call, which replaces the numbered places in a single pass. The
    // "%" signs of the ILIKE patterns survive because no digit follows them. The type is wrapped
    // in COALESCE since a null type compared by NOT IN would drop the item.
    return QStringLiteral(
               "SELECT L.* FROM ("
               "SELECT R.ID AS id, N.NR AS nr, N.DOKUMENT AS dokument, N.TERMINPLATNOSCI AS terminplatnosci, "
               "CAST(LEFT(N.UWAGI, 1000) AS varchar(1000)) AS uwagi, COALESCE(N.TYPDOKUMENTU, 0) AS typdokumentu, "
               "N.X_DOKUMENT AS x_dokument, N.ID AS %1, R.%2 AS %3, R.DATAROZLICZENIA AS datarozliczenia, "
               "R.KWOTA AS kwota, R.DATAOPERACJI AS dataoperacji, R.DOKUMENT AS rdokument, "
               "F.NAZWAZWYCZAJOWA AS nazwazwyczajowa, "
               "COALESCE(F.FIRMA_ADRES, '') || ', ' || COALESCE(F.MIASTO, '') AS firma_adres, F.SYMBOL AS symbol, "
               "F.KONTO AS konto, N.X_FIRMA AS x_firma, "
               "CAST(R.DATAROZLICZENIA AS date) - N.TERMINPLATNOSCI AS dni, "
               "CASE WHEN CAST(R.DATAROZLICZENIA AS date) - N.TERMINPLATNOSCI <= 0 THEN 'w terminie' "
               "  ELSE 'spóźnione ' || LTRIM(TO_CHAR(CAST(R.DATAROZLICZENIA AS date) - N.TERMINPLATNOSCI, '999999')) "
               "  || ' dni' END AS spoznienie, "
               "COALESCE(P.NAZWA, '') AS formaplatnosci, "
               "CASE WHEN EXISTS (SELECT 1 FROM ZALACZNIK A WHERE A.%4 = N.ID) THEN 'Z' ELSE '' END AS zalacznik "
               "FROM %5 R JOIN %6 N ON N.ID = R.%2 LEFT JOIN FIRMA F ON F.ID = N.X_FIRMA "
               "LEFT JOIN FS S ON N.TYPDOKUMENTU = 3 AND S.ID = N.X_DOKUMENT "
               "LEFT JOIN FZ Z ON N.TYPDOKUMENTU = 4 AND Z.ID = N.X_DOKUMENT "
               "LEFT JOIN KFS K ON N.TYPDOKUMENTU = 5 AND K.ID = N.X_DOKUMENT "
               "LEFT JOIN KFZ KZ ON N.TYPDOKUMENTU = 6 AND KZ.ID = N.X_DOKUMENT "
               "LEFT JOIN FORMAPLATNOSCI P ON P.ID = COALESCE(S.X_FORMAPLATNOSCI, Z.X_FORMAPLATNOSCI, "
               "  K.X_FORMAPLATNOSCI, KZ.X_FORMAPLATNOSCI) "
               "WHERE COALESCE(N.TYPDOKUMENTU, 0) NOT IN (%7) "
               "AND R.DATAROZLICZENIA >= CAST(:OD AS timestamp) AND R.DATAROZLICZENIA < CAST(:DO AS timestamp) "
               "AND (COALESCE(:FILTER, '') IN ('', '%') OR N.DOKUMENT ILIKE '%' || :FILTER || '%' "
               "  OR N.NR ILIKE '%' || :FILTER || '%' OR N.UWAGI ILIKE '%' || :FILTER || '%' "
               "  OR F.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' OR F.SYMBOL ILIKE '%' || :FILTER || '%' "
               "  OR F.FIRMA_ADRES ILIKE '%' || :FILTER || '%' OR SameCyfry(F.NIP) ILIKE '%' || :FILTER || '%' "
               "  OR TO_CHAR(R.KWOTA, 'FM99999999999999D00') ILIKE '%' || :FILTER || '%')"
               ") L "
               "WHERE (L.dni > 0 OR :WSZYSTKIE) %8"
               "ORDER BY L.dataoperacji DESC, L.id DESC")
        .arg(L(t.IdField), L(t.ItemKey), L(t.ItemField), L(t.Attachment), L(t.Settlement), L(t.Item), L(t.Counter),
             L(kCustomerFilters));
}

// Here kwota is the sum settled inside the period, not over the item's whole life. An item of 100
// with 60 settled earlier and 40 in the period compares 40 with 100, so once past its due date it
// shows even without :WSZYSTKIE. Grouping by the two ids is enough for PostgreSQL to allow the
// other columns of N and F, as long as those ids are the primary keys.
QString SummarySql(TSide Side)
{
    const TTables& t = tables(Side);
    return QStringLiteral(
               "SELECT L.* FROM ("
               "SELECT N.NR AS nr, N.ID AS id, N.%1 AS %2, N.DATA AS data, N.X_FIRMA AS x_firma, SUM(R.KWOTA) AS kwota, "
               "N.DOKUMENT AS dokument, COALESCE(N.TYPDOKUMENTU, 0) AS typdokumentu, N.X_DOKUMENT AS x_dokument, "
               "F.NAZWAZWYCZAJOWA AS nazwazwyczajowa, F.KONTO AS konto, N.TERMINPLATNOSCI AS terminplatnosci, "
               "CASE WHEN EXISTS (SELECT 1 FROM ZALACZNIK A WHERE A.%3 = N.ID) THEN 'Z' ELSE '' END AS zalacznik "
               "FROM %4 R JOIN %5 N ON N.ID = R.%6 LEFT JOIN FIRMA F ON F.ID = N.X_FIRMA "
               "WHERE COALESCE(N.TYPDOKUMENTU, 0) NOT IN (%7) "
               "AND R.DATAROZLICZENIA >= CAST(:OD AS timestamp) AND R.DATAROZLICZENIA < CAST(:DO AS timestamp) "
               "AND (COALESCE(:FILTER, '') IN ('', '%') OR N.DOKUMENT ILIKE '%' || :FILTER || '%' "
               "  OR N.NR ILIKE '%' || :FILTER || '%' OR F.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%') "
               "GROUP BY N.ID, F.ID"
               ") L "
               "WHERE (:WSZYSTKIE OR (L.%2 <> L.kwota AND L.terminplatnosci < CURRENT_DATE)) %8"
               "ORDER BY L.nazwazwyczajowa, EXTRACT(YEAR FROM L.data), NSORT(L.dokument), L.id")
        .arg(L(t.Full), kel::openitems::FullAmountField(Side), L(t.Attachment), L(t.Settlement), L(t.Item), L(t.ItemKey), L(t.Counter),
             L(kCustomerFilters));
}

QString ItemField(TSide Side)
{
    return L(tables(Side).ItemField);
}

int AttachmentRecord(TSide Side)
{
    return Side == TSide::Receivables ? kel::openitems::kReceivableRecord : kel::openitems::kPayableRecord;
}

// DISTINCT skips nulls, so COALESCE turns a missing customer into 0 to have it counted: items of
// customers 5, 5 and none give 2. An empty id list matches no row and gives 0.
int CustomerCount(db::Connection& Connection, TSide Side, const QList<int>& ItemIds)
{
    return kel::db::queryValue(Connection,
                               QStringLiteral("SELECT COUNT(DISTINCT COALESCE(X_FIRMA, 0)) FROM %1 "
                                              "WHERE ID = ANY(CAST(:IDS AS integer[]))")
                                   .arg(L(tables(Side).Item)),
                               {QVariant::fromValue(ItemIds)})
        .toInt();
}

} // namespace kel::settlements
