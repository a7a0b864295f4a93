/*
 * Builds the SQL text of three reports: document values per kind, warehouse stock values at two
 * bounds, and purchased services with free payables. Nothing is run here; each function takes no
 * arguments and returns one statement, whose named placeholders must be bound before it is
 * executed. All three take the period as :OD inclusive and :DO exclusive, so a period ending on a
 * given day needs the following midnight as :DO. The balance query also takes :MAGAZYNSTART and
 * splices in the valuation CTEs from StockPurchaseValueCtes.
 */
#include "reports/warehouse_value/WarehouseValueQueries.h"

#include "reports/base/StockValue.h"

// K is a fixed list of six document kinds, and the left join keeps a row for each even when the
// period has no such document; WARTOSC is then NULL, not 0. ZNAK makes issues negative and
// receipts positive: issues of types 0 and 3 worth 100 and 50 both map to ID 1 and give -150.00.
QString DocumentValuesSql()
{
    // The period tests stay inside D, because an outer WHERE on the dates would drop the kinds
    // without documents. Neither CASE has an ELSE, so a type not listed gets a NULL ID, joins no
    // row of K and is left out of the sums.
    return QStringLiteral(
        "WITH K(ID, OPIS, RODZAJ, TYP, ZNAK) AS (VALUES "
        "    (1, 'Wydania zewnętrzne', 11, 0, -1), (2, 'Rozchód wewnętrzny', 11, 1, -1), "
        "    (3, 'Zwroty zakupów', 11, 2, -1), (4, 'Przyjęcia zewnętrzne', 10, 0, 1), "
        "    (5, 'Przyjęcia wewnętrzne', 10, 1, 1), (6, 'Zwroty sprzedaży', 10, 2, 1)), "
        "D AS ("
        "    SELECT CASE WHEN W.TYP_WYDANIA IN (0, 3, 4, 5) THEN 1 WHEN W.TYP_WYDANIA = 1 THEN 2 "
        "                WHEN W.TYP_WYDANIA = 2 THEN 3 END AS ID, WARTOSC_WZ(W.ID) AS WARTOSC "
        "      FROM WZ W WHERE W.DATA >= :OD AND W.DATA < :DO "
        "    UNION ALL "
        "    SELECT CASE P.TYP_PRZYJECIA WHEN 0 THEN 4 WHEN 1 THEN 5 WHEN 2 THEN 6 END, WARTOSC_PZ(P.ID) "
        "      FROM PZ P WHERE P.DATA >= :OD AND P.DATA < :DO) "
        "SELECT K.ID, K.OPIS, TRIM(KEL_DOC_NR(K.RODZAJ, K.TYP, CAST('' AS varchar))) AS TYP_DOKUMENTU, "
        "       CAST(SUM(D.WARTOSC) * K.ZNAK AS numeric(16,2)) AS WARTOSC "
        "  FROM K LEFT JOIN D ON D.ID = K.ID "
        " GROUP BY K.ID, K.OPIS, K.RODZAJ, K.TYP, K.ZNAK "
        " ORDER BY K.ID");
}

// A stock of +10 before :OD and -4 within the period gives ILOSC_OTW 10 and ILOSC_ZAM 6, each
// valued as its own row of N. The spliced CTEs must define V with at most one row per item,
// warehouse and STRONA, or the sums in S multiply. A NULL :MAGAZYNSTART falls back to the date in
// MIRT, then to 1900; earlier movements are ignored. Warehouses with no nonzero stock at either
// bound are not listed. ROZNICA subtracts the rounded values, so it agrees with the two columns
// beside it.
QString WarehouseBalanceSql()
{
    // Quantities of both bounds come from one pass over the movements;
    // both are valued in one set at purchase cost (StockPurchaseValueCtes,
    // as KEL_KOSZT_ZAKUPU values one stock). A bound is exclusive (midnight
    // after the period): the sources are those dated before it.
    return QStringLiteral(
        "WITH B AS (SELECT CAST(:OD AS timestamp) AS OTW, CAST(:DO AS timestamp) AS ZAM, "
        "                  COALESCE(CAST(:MAGAZYNSTART AS timestamp), "
        "                           (SELECT M.MAGAZYNSTART_DATA FROM MIRT M LIMIT 1), "
        "                           timestamp '1900-01-01') AS START), "
        "H AS (SELECT H.X_TOWAR, H.X_MAGAZYN, "
        "             SUM(CASE WHEN H.DATA < B.OTW THEN H.ILOSC ELSE 0 END) AS ILOSC_OTW, "
        "             SUM(H.ILOSC) AS ILOSC_ZAM "
        "        FROM V_TOWARHIST_WDOC H CROSS JOIN B "
        "        JOIN TOWAR T ON T.ID = H.X_TOWAR "
        "       WHERE T.ID > 0 AND COALESCE(T.B_USLUGA, 0) = 0 "
        "         AND H.DATA >= B.START AND H.DATA < B.ZAM "
        "       GROUP BY H.X_TOWAR, H.X_MAGAZYN), "
        // The stocks to value: side 0 at the opening bound, 1 at the closing one.
        "N AS (SELECT H.X_TOWAR, H.X_MAGAZYN, 0 AS STRONA, H.ILOSC_OTW AS STAN, B.OTW AS GRANICA "
        "        FROM H CROSS JOIN B WHERE H.ILOSC_OTW <> 0 "
        "      UNION ALL "
        "      SELECT H.X_TOWAR, H.X_MAGAZYN, 1, H.ILOSC_ZAM, B.ZAM "
        "        FROM H CROSS JOIN B WHERE H.ILOSC_ZAM <> 0), ")
        + StockPurchaseValueCtes() + QStringLiteral(", "
        // A stock not above zero, or without any source left, is worth 0.
        "S AS (SELECT N.X_MAGAZYN, SUM(COALESCE(V.WARTOSC, 0)) FILTER (WHERE N.STRONA = 0) AS OTWARCIE, "
        "             SUM(COALESCE(V.WARTOSC, 0)) FILTER (WHERE N.STRONA = 1) AS ZAMKNIECIE "
        "        FROM N LEFT JOIN V ON V.X_TOWAR = N.X_TOWAR AND V.X_MAGAZYN = N.X_MAGAZYN AND V.STRONA = N.STRONA "
        "       GROUP BY N.X_MAGAZYN) "
        "SELECT M.ID, M.NAZWA AS MAGAZYN, "
        "       CAST(round(COALESCE(S.OTWARCIE, 0), 2) AS numeric(16,2)) AS WARTOSC_OTWARCIE, "
        "       CAST(round(COALESCE(S.ZAMKNIECIE, 0), 2) AS numeric(16,2)) AS WARTOSC_ZAMKNIECIE, "
        "       CAST(round(COALESCE(S.ZAMKNIECIE, 0), 2) - round(COALESCE(S.OTWARCIE, 0), 2) AS numeric(16,2)) AS ROZNICA "
        "  FROM S JOIN MAGAZYN M ON M.ID = S.X_MAGAZYN "
        " ORDER BY M.NAZWA, M.ID");
}

// The constants 4 and 0 in L keep invoice lines and free payables apart and must match
// TYPDOKUMENTU in the user assignments, as X_DOKUMENT alone could collide. Invoice amounts are net
// and rounded per line after conversion: 2 units at 100.00 and rate 4.30 give 860.00; a missing
// rate counts as 1, a missing price or quantity as 0. The left joins keep rows without a user or
// company, and X_POZYCJA only fixes the line order.
QString PurchasedServicesSql()
{
    // One row per service line or free payable. A payable may be assigned
    // to several users: they are named together in one cell, since a join
    // row per user would repeat the line and inflate the total.
    return QStringLiteral(
        "WITH U AS (SELECT A.TYPDOKUMENTU, A.X_DOKUMENT, "
        "                  string_agg(NULLIF(TRIM(COALESCE(U.IMIE, '') || ' ' || COALESCE(U.NAZWISKO, '')), ''), "
        "                             ', ' ORDER BY U.NAZWISKO, U.IMIE, U.ID) AS IMIENAZWISKO "
        "             FROM ZOBOWIAZANIE_X_UZYTKOWNIK A JOIN UZYTKOWNIK U ON U.ID = A.X_UZYTKOWNIK "
        "            GROUP BY A.TYPDOKUMENTU, A.X_DOKUMENT), "
        "L AS (SELECT 4 AS TYPDOKUMENTU, F.ID AS X_DOKUMENT, P.ID AS X_POZYCJA, F.X_FIRMA, "
        "             CAST(CASE WHEN T.B_USLUGA = 1 THEN T.NAZWA ELSE P.TRESC END AS varchar) AS TYTULEM, "
        "             CAST(F.NRORG AS varchar) AS DOKUMENT, CAST(F.DATAWYSTAWIENIA AS timestamp) AS DATA, "
        "             round(COALESCE(P.CENANETTO, 0) * COALESCE(P.ILOSC, 0) * COALESCE(F.KURSWALUTY, 1.00), 2) "
        "                 AS KWOTA "
        "        FROM FZ_X_POZYCJA P JOIN FZ F ON F.ID = P.X_FZ JOIN TOWAR T ON T.ID = P.X_TOWAR "
        "       WHERE T.B_USLUGA > 0 "
        "         AND F.DATAWYSTAWIENIA >= CAST(:OD AS timestamp) AND F.DATAWYSTAWIENIA < CAST(:DO AS timestamp) "
        "      UNION ALL "
        "      SELECT 0, Z.ID, 0, Z.X_FIRMA, CAST(Z.DOKUMENT AS varchar), CAST(Z.NR AS varchar), Z.DATA, "
        "             Z.ZOBOWIAZANIE "
        "        FROM ZOBOWIAZANIE Z "
        "       WHERE COALESCE(Z.TYPDOKUMENTU, 0) = 0 "
        "         AND Z.DATA >= CAST(:OD AS timestamp) AND Z.DATA < CAST(:DO AS timestamp)) "
        "SELECT L.TYPDOKUMENTU, L.X_DOKUMENT, F.NAZWA AS KONTRAHENT, L.TYTULEM, L.DOKUMENT, L.DATA, "
        "       CAST(L.KWOTA AS numeric(16,2)) AS KWOTA, U.IMIENAZWISKO "
        "  FROM L "
        "  LEFT JOIN U ON U.TYPDOKUMENTU = L.TYPDOKUMENTU AND U.X_DOKUMENT = L.X_DOKUMENT "
        "  LEFT JOIN FIRMA F ON F.ID = L.X_FIRMA "
        " ORDER BY L.DATA, L.TYPDOKUMENTU, L.X_DOKUMENT, L.X_POZYCJA");
}
