/*
 * Builds the SQL text of two stock reports and reads the captions of three goods attributes. The
 * first query sums stock movements up to a moment and values what is left; the second lists stock
 * by expiry date with the document it came from. Both end in the same text filter, and both leave
 * their named parameters to be bound by whoever runs them. AttributeCaptions supplies headings for
 * the attribute columns of the first query.
 */
#include "reports/stock/StockDayQueries.h"

#include "platform/db/Query.h"
#include "reports/base/StockValue.h"

namespace kel::stockday {

namespace {

// The goods' name, group or symbol contains the filter, compared as plain
// text in upper case (a typed "%" is a character, not a wildcard).
QString filterCondition()
{
    // An empty or null filter lets every row through. strpos gives a position from 1, or 0 when
    // nothing is found, hence the "> 0"; COALESCE makes a null column simply not match. The query
    // using this must call the goods table T, and the outer brackets let the condition follow an
    // AND.
    return QStringLiteral(
        "(COALESCE(CAST(:FILTER AS text), '') = '' "
        " OR strpos(upper(COALESCE(T.NAZWA, '')), upper(CAST(:FILTER AS text))) > 0 "
        " OR strpos(upper(COALESCE(KEL_GET_GRUPATOWARU_NAZWA(T.ID), '')), upper(CAST(:FILTER AS text))) > 0 "
        " OR strpos(upper(COALESCE(T.SYMBOL, '')), upper(CAST(:FILTER AS text))) > 0)");
}

} // namespace

// Gives the midnight after the day, meant as an exclusive limit: 14 March becomes 15 March 00:00,
// so with "<" a movement at 23:59:59 on the 14th still counts. An invalid date gives an invalid
// result.
QDateTime DayEnd(const QDate& Day)
{
    return QDateTime(Day.addDays(1), QTime(0, 0));
}

// H sums movements for each goods and warehouse pair, and N passes those balances with their time
// limit to the text from StockPurchaseValueCtes. That text has to define V, which S joins back to
// H before adding up the warehouses. The last SELECT then gives one row for each goods item, with
// its name, unit and attributes.
QString StockAtDaySql()
{
    // Movements of +10 and -4 leave 6, while a pair that sums to 0 is dropped before it is valued.
    // A null start date falls back to 1900. The LEFT JOIN keeps stock for which V has no row, at
    // value 0. Rounding follows the sum: two warehouses worth 1.004 each give 2.01, not 2.00. Each
    // attribute takes the row with the lowest ID, so duplicates cannot multiply the goods. ORDER
    // BY 2 means the second selected column, GRUPA, so that column must keep its place.
    return QStringLiteral(
        "WITH H AS (SELECT H.X_TOWAR, H.X_MAGAZYN, SUM(H.ILOSC) AS ILOSC "
        "             FROM V_TOWARHIST_WDOC H JOIN TOWAR T ON T.ID = H.X_TOWAR "
        "            WHERE H.X_TOWAR > 0 AND H.X_MAGAZYN = ANY(CAST(:MAGAZYNY AS integer[])) "
        "              AND H.DATA >= COALESCE(CAST(:MAGAZYNSTARTDATA AS timestamp), timestamp '1900-01-01') "
        "              AND H.DATA < CAST(:DATA AS timestamp) "
        "              AND (CAST(:WSZYSTKIE AS boolean) OR COALESCE(T.UKRYTY, false) = false) "
        "            GROUP BY H.X_TOWAR, H.X_MAGAZYN "
        "           HAVING SUM(H.ILOSC) <> 0), "
        "N AS (SELECT H.X_TOWAR, H.X_MAGAZYN, 0 AS STRONA, H.ILOSC AS STAN, CAST(:DATA AS timestamp) AS GRANICA "
        "        FROM H), ")
        + StockPurchaseValueCtes() + QStringLiteral(", "
        "S AS (SELECT H.X_TOWAR, SUM(H.ILOSC) AS ILOSC, SUM(COALESCE(V.WARTOSC, 0)) AS WARTOSC "
        "        FROM H LEFT JOIN V ON V.X_TOWAR = H.X_TOWAR AND V.X_MAGAZYN = H.X_MAGAZYN AND V.STRONA = 0 "
        "       GROUP BY H.X_TOWAR) "
        "SELECT T.ID AS X_TOWAR, CAST(KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS varchar) AS GRUPA, T.NAZWA, T.SYMBOL, "
        "       CAST(S.ILOSC AS numeric(15,3)) AS ILOSC, J.NAZWA AS JM, "
        "       CAST(round(S.WARTOSC, 2) AS numeric(16,2)) AS WARTOSC, "
        "       (SELECT C.WARTOSC FROM CECHA C WHERE C.RODZAJ = 1 AND C.X_ELEMENT = T.ID "
        "           AND C.X_CECHA_DEFINICJA = -1 ORDER BY C.ID LIMIT 1) AS CECHA1, "
        "       (SELECT C.WARTOSC FROM CECHA C WHERE C.RODZAJ = 1 AND C.X_ELEMENT = T.ID "
        "           AND C.X_CECHA_DEFINICJA = -2 ORDER BY C.ID LIMIT 1) AS CECHA2, "
        "       (SELECT C.WARTOSC FROM CECHA C WHERE C.RODZAJ = 1 AND C.X_ELEMENT = T.ID "
        "           AND C.X_CECHA_DEFINICJA = -3 ORDER BY C.ID LIMIT 1) AS CECHA3 "
        "  FROM S JOIN TOWAR T ON T.ID = S.X_TOWAR "
        "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = T.X_JEDNOSTKAMIARY "
        " WHERE ") + filterCondition() + QStringLiteral(
        // By group first: the grid bands each group's run of rows.
        " ORDER BY 2 NULLS FIRST, T.NAZWA, T.SYMBOL, T.ID");
}

// D adds up quantity and cost for each goods, warehouse, expiry date and document line. Z finds
// the document behind the line, and the last SELECT applies the choices of hidden goods, expiry
// state and text.
QString ExpiryStockSql()
{
    return QStringLiteral(
        "WITH D AS (SELECT D.X_TOWAR, D.X_MAGAZYN, D.DATA_WAZNOSCI, D.TYPDOKUMENTU, D.X_DOKUMENT_X_TOWAR, "
        "                  SUM(D.ILOSC) AS ILOSC, SUM(D.KOSZT) AS KOSZT "
        "             FROM KEL_DATA_WAZNOSCI_TOWARU(CAST(:MAGAZYN AS text), CAST(:SEPARATOR AS char)) D "
        "            GROUP BY D.X_TOWAR, D.X_MAGAZYN, D.DATA_WAZNOSCI, D.TYPDOKUMENTU, D.X_DOKUMENT_X_TOWAR), "
        "Z AS (SELECT D.*, "
        "             CASE D.TYPDOKUMENTU WHEN 10 THEN P.ID WHEN 14 THEN I.ID WHEN 9 THEN M.ID END AS X_DOKUMENT, "
        "             CASE D.TYPDOKUMENTU WHEN 10 THEN KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) "
        "                                 WHEN 14 THEN KEL_DOC_NR(14, 0, I.NR) "
        "                                 WHEN 9 THEN KEL_DOC_NR(9, 0, M.NR) ELSE '' END AS DOKUMENT, "
        "             CASE D.TYPDOKUMENTU WHEN 10 THEN P.DATA WHEN 14 THEN I.DATA WHEN 9 THEN M.DATA END "
        "                 AS DOKUMENT_DATA, "
        "             CASE WHEN D.TYPDOKUMENTU = 10 THEN F.NAZWAZWYCZAJOWA END AS FIRMA "
        "        FROM D "
        "        LEFT JOIN PZ_X_TOWAR PX ON D.TYPDOKUMENTU = 10 AND PX.ID = D.X_DOKUMENT_X_TOWAR "
        "        LEFT JOIN PZ P ON P.ID = PX.X_PZ "
        "        LEFT JOIN FIRMA F ON F.ID = P.X_FIRMA "
        "        LEFT JOIN IW_X_TOWAR IX ON D.TYPDOKUMENTU = 14 AND IX.ID = D.X_DOKUMENT_X_TOWAR "
        "        LEFT JOIN IW I ON I.ID = IX.X_IW "
        "        LEFT JOIN MM_X_TOWAR MX ON D.TYPDOKUMENTU = 9 AND MX.ID = D.X_DOKUMENT_X_TOWAR "
        "        LEFT JOIN MM M ON M.ID = MX.X_MM) "
        "SELECT Z.X_TOWAR, Z.X_MAGAZYN, CAST(KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS varchar) AS GRUPA, "
        "       Z.DOKUMENT_DATA, Z.DOKUMENT, Z.X_DOKUMENT, Z.TYPDOKUMENTU, Z.FIRMA, T.NAZWA, MG.NAZWA AS MAGAZYN, "
        "       T.SYMBOL, CAST(Z.ILOSC AS numeric(15,3)) AS ILOSC, Z.DATA_WAZNOSCI, "
        "       CAST(Z.KOSZT AS numeric(16,2)) AS WARTOSC "
        "  FROM Z JOIN TOWAR T ON T.ID = Z.X_TOWAR JOIN MAGAZYN MG ON MG.ID = Z.X_MAGAZYN "
        " WHERE (CAST(:WSZYSTKIE AS boolean) OR COALESCE(T.UKRYTY, false) = false) "
        "   AND ((CAST(:PRZETERMINOWANE AS boolean) AND Z.DATA_WAZNOSCI < CAST(:DATA AS timestamp)) "
        "        OR (CAST(:WAZNE AS boolean) AND Z.DATA_WAZNOSCI >= CAST(:DATA AS timestamp)) "
        "        OR (CAST(:BEZDATYWAZNOSCI AS boolean) AND Z.DATA_WAZNOSCI IS NULL)) "
        "   AND ") + filterCondition() + QStringLiteral(
        " ORDER BY T.NAZWA, T.SYMBOL, MG.NAZWA, Z.DATA_WAZNOSCI NULLS LAST, Z.DOKUMENT_DATA, Z.X_DOKUMENT_X_TOWAR");
}

QStringList AttributeCaptions(kel::db::Connection& Connection)
{
    // The list has three places whatever the table holds; a definition that is not found leaves
    // its caption empty.
    QStringList captions = {QString(), QString(), QString()};
    kel::db::Query q(Connection, QStringLiteral("SELECT ID, NAZWA FROM CECHA_DEFINICJA WHERE ID IN (-1, -2, -3)"));
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        // Maps id -1 to 0, -2 to 1 and -3 to 2, matching CECHA1 to CECHA3 in StockAtDaySql. The
        // place comes from the id, so the query needs no ORDER BY.
        const int index = -q.field(QStringLiteral("ID")).asInteger() - 1;
        if (index >= 0 && index < 3)
            captions[index] = q.field(QStringLiteral("NAZWA")).asString();
    }
    return captions;
}

} // namespace kel::stockday
