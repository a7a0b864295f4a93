/*
 * Supplies SQL fragments for valuing stock by its purchase prices: a chain of common table
 * expressions that spreads a stock level over its newest sources, and a pair of columns that trace
 * a cost row to its source.
 */
#include "reports/base/StockValue.h"

// The caller puts its own N before this text, with X_TOWAR, X_MAGAZYN, STRONA, GRANICA and STAN,
// and reads WARTOSC from V. The text has neither WITH nor a trailing comma. A STAN of 0 or less,
// or no source with anything left, gives no row in V.
QString StockPurchaseValueCtes()
{
    // For a STAN of 10, with 6 left at 5.00 in the newest source and 8 at 4.00 in an older one,
    // PRZED is 0 and 6, so the value is 6 * 5 + 4 * 4 = 46. For a STAN of 20 the sources cover 14,
    // and the missing 6 take the newest price: 30 + 32 + 30 = 92. Both windows must keep the same
    // order, or that price would come from another source.
    return QStringLiteral(
        // Every price source of every goods item in every warehouse.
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
        // What issues and moves drew from each source before each bound, in
        // one pass over the cost rows (a layer a move brought in is drawn
        // from through its own cost row, X_KOSZT_MM).
        "G AS (SELECT DISTINCT N.GRANICA FROM N), "
        "C AS (SELECT G.GRANICA, K.TYPDOKUMENTU AS TYP, "
        "             CASE WHEN K.TYPDOKUMENTU = 9 THEN K.X_KOSZT_MM ELSE K.X_DOKUMENT_X_TOWAR END AS ZRODLO, "
        "             SUM(K.ILOSC) AS ILOSC "
        "        FROM KOSZT K JOIN G ON K.DATA < G.GRANICA "
        "       WHERE K.TYPDOKUMENTU IN (9, 10, 14) "
        "       GROUP BY 1, 2, 3), "
        // What was left in each source at the bound.
        "R AS (SELECT N.X_TOWAR, N.X_MAGAZYN, N.STRONA, N.STAN, Z.TYP, Z.ID, Z.MMID, Z.DATA, Z.CENA, "
        "             COALESCE(Z.ILOSC, 0) - COALESCE(C.ILOSC, 0) AS RESZTA "
        "        FROM N JOIN Z ON Z.X_TOWAR = N.X_TOWAR AND Z.X_MAGAZYN = N.X_MAGAZYN AND Z.DATA < N.GRANICA "
        "        LEFT JOIN C ON C.GRANICA = N.GRANICA AND C.TYP = Z.TYP "
        "                   AND C.ZRODLO = CASE WHEN Z.TYP = 9 THEN Z.MMID ELSE Z.ID END "
        "       WHERE Z.DATA IS NOT NULL AND N.STAN > 0), "
        // Newest first: what the newer sources already cover.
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
        "        FROM W GROUP BY W.X_TOWAR, W.X_MAGAZYN, W.STRONA)");
}

QString CostLayerSourceColumns(const QString& Alias)
{
    // Each %1 becomes Alias. A row of type 10 with item 55 gives ZTYP 10 and ZID 55 directly; type
    // 9 asks the database functions.
    return QStringLiteral(
               "CASE WHEN %1.TYPDOKUMENTU = 9 THEN KEL_TYPZRODLAWYDANIA_MM(%1.X_DOKUMENT_X_TOWAR) "
               "     ELSE %1.TYPDOKUMENTU END AS ZTYP, "
               "CASE WHEN %1.TYPDOKUMENTU = 9 THEN KEL_ZRODLOWYDANIA_MM(%1.X_DOKUMENT_X_TOWAR) "
               "     ELSE %1.X_DOKUMENT_X_TOWAR END AS ZID")
        .arg(Alias);
}
