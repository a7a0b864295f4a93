#include "reports/warehouse_value/WarehouseValueQueries.h"

QString DocumentValuesSql()
{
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

QString WarehouseBalanceSql()
{
    // Quantities of both bounds come from one pass over the movements; the
    // purchase-cost value is asked only for stock that is not zero. The
    // valuation takes its stock from movements before its time stamp but
    // its price sources up to and including it, so it is asked for the
    // last microsecond before the bound: a receipt stamped at the bound
    // itself (midnight after the period) must not price the stock.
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
        "O AS (SELECT H.X_MAGAZYN, SUM(KEL_KOSZT_ZAKUPU(H.ILOSC_OTW, H.X_TOWAR, H.X_MAGAZYN, B.OTW - interval '1 microsecond')) AS WARTOSC "
        "        FROM H CROSS JOIN B WHERE H.ILOSC_OTW <> 0 GROUP BY H.X_MAGAZYN), "
        "Z AS (SELECT H.X_MAGAZYN, SUM(KEL_KOSZT_ZAKUPU(H.ILOSC_ZAM, H.X_TOWAR, H.X_MAGAZYN, B.ZAM - interval '1 microsecond')) AS WARTOSC "
        "        FROM H CROSS JOIN B WHERE H.ILOSC_ZAM <> 0 GROUP BY H.X_MAGAZYN) "
        "SELECT M.ID, M.NAZWA AS MAGAZYN, "
        "       CAST(round(COALESCE(O.WARTOSC, 0), 2) AS numeric(16,2)) AS WARTOSC_OTWARCIE, "
        "       CAST(round(COALESCE(Z.WARTOSC, 0), 2) AS numeric(16,2)) AS WARTOSC_ZAMKNIECIE, "
        "       CAST(round(COALESCE(Z.WARTOSC, 0), 2) - round(COALESCE(O.WARTOSC, 0), 2) AS numeric(16,2)) AS ROZNICA "
        "  FROM O FULL OUTER JOIN Z ON Z.X_MAGAZYN = O.X_MAGAZYN "
        "  JOIN MAGAZYN M ON M.ID = COALESCE(O.X_MAGAZYN, Z.X_MAGAZYN) "
        " ORDER BY M.NAZWA, M.ID");
}

QString PurchasedServicesSql()
{
    return QStringLiteral(
        "SELECT V.TYPDOKUMENTU, V.X_DOKUMENT, F.NAZWA AS KONTRAHENT, V.TYTULEM, V.DOKUMENT, V.DATA, "
        "       CAST(V.KWOTA AS numeric(16,2)) AS KWOTA, V.IMIENAZWISKO "
        "  FROM V_ZOBOWIAZANIE_X_UZYTKOWNIK V "
        "  LEFT JOIN FZ ON V.TYPDOKUMENTU = 4 AND FZ.ID = V.X_DOKUMENT "
        "  LEFT JOIN ZOBOWIAZANIE Z ON V.TYPDOKUMENTU = 0 AND Z.ID = V.X_DOKUMENT "
        "  LEFT JOIN FIRMA F ON F.ID = CASE WHEN V.TYPDOKUMENTU = 4 THEN FZ.X_FIRMA ELSE Z.X_FIRMA END "
        " WHERE V.DATA >= :OD AND V.DATA < :DO "
        " ORDER BY V.DATA, V.TYPDOKUMENTU, V.X_DOKUMENT");
}
