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
    // Quantities of both bounds come from one pass over the movements.
    // The purchase-cost value of a stock is that of the newest price
    // sources still holding goods at the moment (receipts, surplus lines of
    // stock-takings and the layers that transfers brought in, less what
    // issues drew from them up to it), taken newest first until they cover
    // the stock, the oldest one taken only in part; a stock beyond every
    // source is valued at the newest price. It is computed for every goods
    // item and warehouse in one set, as KEL_KOSZT_ZAKUPU computes it for one.
    // A bound is exclusive (midnight after the period): the sources are
    // those dated before it.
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
        "        FROM H CROSS JOIN B WHERE H.ILOSC_ZAM <> 0), "
        "Z AS (SELECT 10 AS TYP, X.ID, 0 AS MMID, P.DATA, X.X_TOWAR, P.X_MAGAZYN, X.ILOSC, "
        "             COALESCE(X.CENANETTO, 0) AS CENA "
        "        FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ "
        "      UNION ALL "
        "      SELECT 14, X.ID, 0, I.DATA, X.X_TOWAR, I.X_MAGAZYN, X.ILOSC, COALESCE(X.CENANETTO, 0) "
        "        FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ILOSC > 0 "
        "      UNION ALL "
        "      SELECT 9, X.ID, K.ID, M.DATA, X.X_TOWAR, M.X_MAGAZYN2, K.ILOSC, "
        "             COALESCE(K.CENAZAKUPU, 0) + CLO_MM_POZYCJA(X.ID) "
        "        FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM "
        "        JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = X.ID), "
        // What was left in each source at the bound.
        "R AS (SELECT N.X_TOWAR, N.X_MAGAZYN, N.STRONA, N.STAN, Z.TYP, Z.ID, Z.MMID, Z.DATA, Z.CENA, "
        "             COALESCE(Z.ILOSC, 0) - COALESCE(( "
        "                 SELECT SUM(K.ILOSC) FROM KOSZT K "
        "                  WHERE K.DATA < N.GRANICA "
        "                    AND CASE WHEN Z.TYP = 9 THEN K.X_KOSZT_MM = Z.MMID AND K.TYPDOKUMENTU = 9 "
        "                             ELSE K.TYPDOKUMENTU = Z.TYP AND K.X_DOKUMENT_X_TOWAR = Z.ID END), 0) AS RESZTA "
        "        FROM N JOIN Z ON Z.X_TOWAR = N.X_TOWAR AND Z.X_MAGAZYN = N.X_MAGAZYN AND Z.DATA < N.GRANICA "
        "       WHERE Z.DATA IS NOT NULL AND N.STAN > 0), "
        "W AS (SELECT R.*, "
        "             COALESCE(SUM(R.RESZTA) OVER (PARTITION BY R.X_TOWAR, R.X_MAGAZYN, R.STRONA "
        "                 ORDER BY R.DATA DESC, R.ID, R.TYP DESC, R.MMID DESC "
        "                 ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS PRZED, "
        "             first_value(R.CENA) OVER (PARTITION BY R.X_TOWAR, R.X_MAGAZYN, R.STRONA "
        "                 ORDER BY R.DATA DESC, R.ID, R.TYP DESC, R.MMID DESC) AS CENA_NAJNOWSZA "
        "        FROM R WHERE R.RESZTA > 0), "
        "V AS (SELECT W.X_TOWAR, W.X_MAGAZYN, W.STRONA, "
        "             round(SUM(CASE WHEN W.PRZED < W.STAN THEN round(W.CENA * LEAST(W.RESZTA, W.STAN - W.PRZED), 2) "
        "                            ELSE 0 END) "
        "                   + GREATEST(MAX(W.STAN) - SUM(W.RESZTA), 0) * MAX(W.CENA_NAJNOWSZA), 3) AS WARTOSC "
        "        FROM W GROUP BY W.X_TOWAR, W.X_MAGAZYN, W.STRONA), "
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
