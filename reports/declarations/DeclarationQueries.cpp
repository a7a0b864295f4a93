/*
 * Builds the SQL text of the three declarations and runs nothing itself. Small helpers supply the
 * party and date conditions, so the statements agree on them. Batteries and packaging add up the
 * signed lines of foreignLines(), while goods follows cost layers back to single receipt lines.
 * Bind :OD and :DO by name, as both recur in a statement.
 */
#include "reports/declarations/DeclarationQueries.h"

#include "reports/base/StockValue.h"

namespace kel::declarations {

namespace {

// A party whose flag is NULL counts as domestic: COALESCE makes it true, which fails the test.
QString foreign(const QString& Alias)
{
    return QStringLiteral("COALESCE(%1.B_POLSKA, true) = false").arg(Alias);
}

QString inPeriod(const QString& Column)
{
    return QStringLiteral("%1 >= CAST(:OD AS timestamp) AND %1 < CAST(:DO AS timestamp)").arg(Column);
}

// Receipt and issue lines of the period with foreign parties, the issues
// negative: X_TOWAR, ILOSC.
QString foreignLines()
{
    // Starts without WITH and ends without a comma, so the caller adds what it needs. UNION ALL
    // keeps equal lines apart; a plain UNION would merge two lines of 5 pieces into one.
    return QStringLiteral(
        "L AS (SELECT X.X_TOWAR, X.ILOSC FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ "
        "        JOIN FIRMA F ON F.ID = P.X_FIRMA WHERE %1 AND %2 "
        "      UNION ALL "
        "      SELECT X.X_TOWAR, -X.ILOSC FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ "
        "        JOIN FIRMA F ON F.ID = W.X_FIRMA WHERE %1 AND %3) ")
        .arg(foreign(QStringLiteral("F")), inPeriod(QStringLiteral("P.DATA")), inPeriod(QStringLiteral("W.DATA")));
}

} // namespace

// Subtracts per receipt line, not per goods: a line of 10 with layers of 3 and 4 traced to it
// leaves 3, and at 0.5 a unit adds 1.5 to the weight. Layers traced to a line outside P reduce
// nothing.
QString GoodsDeclarationSql()
{
    return QStringLiteral(
        "WITH P AS (SELECT X.ID, X.X_TOWAR, COALESCE(X.ILOSC, 0) AS ILOSC "
        "             FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ JOIN FIRMA F ON F.ID = P.X_FIRMA "
        "            WHERE COALESCE(P.TYP_PRZYJECIA, 0) = 0 AND %1 AND %2), "
        // The issue layers of the period to foreign customers, each with the
        // receipt line it first came on.
        "K AS (SELECT K.ILOSC, %4 "
        "        FROM KOSZT K JOIN WZ_X_TOWAR WX ON WX.ID = K.X_WYD_X_TOWAR JOIN WZ W ON W.ID = WX.X_WZ "
        "        JOIN FIRMA F ON F.ID = W.X_FIRMA "
        "       WHERE K.WYD_TYP = 11 AND K.TYPDOKUMENTU IN (9, 10) AND %1 AND %3), "
        "O AS (SELECT K.ZID, SUM(K.ILOSC) AS ILOSC FROM K WHERE K.ZTYP = 10 GROUP BY K.ZID), "
        "R AS (SELECT P.X_TOWAR, KEL_GET_GRUPATOWARU_ID(P.X_TOWAR) AS X_GRUPA, "
        "             P.ILOSC - COALESCE(O.ILOSC, 0) AS RESZTA "
        "        FROM P LEFT JOIN O ON O.ZID = P.ID) "
        "SELECT G.ID AS X_GRUPA, G.NAZWA AS GRUPA, CAST(SUM(R.RESZTA) AS numeric(16,3)) AS ILOSC_CALKOWITA, "
        "       CAST(SUM(R.RESZTA * COALESCE(T.WAGA_JM, 0)) AS numeric(16,3)) AS WAGA_CALKOWITA "
        "  FROM R JOIN GRUPATOWAROW G ON G.ID = R.X_GRUPA JOIN TOWAR T ON T.ID = R.X_TOWAR "
        " WHERE R.RESZTA > 0 "
        " GROUP BY G.ID, G.NAZWA "
        " ORDER BY G.NAZWA, G.ID")
        .arg(foreign(QStringLiteral("F")), inPeriod(QStringLiteral("P.DATA")), inPeriod(QStringLiteral("W.DATA")),
             CostLayerSourceColumns(QStringLiteral("K")));
}

// Spreads each goods line over its battery types: with 2 batteries of 0.05 in a unit, 10 units
// received and 4 issued give 20 - 8 = 12 pieces and 1.0 - 0.4 = 0.6 of weight. Products are
// rounded per line, before the sum.
QString BatteriesDeclarationSql()
{
    return QStringLiteral("WITH ") + foreignLines() + QStringLiteral(
        "SELECT B.ID, R.NAZWA AS RODZAJ, B.NAZWA AS TYP, B.WAGA, "
        "       SUM(CAST(TB.ILOSC * L.ILOSC AS numeric(16,3))) AS ILOSC_CALKOWITA, "
        "       SUM(CAST(TB.ILOSC * L.ILOSC * B.WAGA AS numeric(16,3))) AS WAGA_CALKOWITA "
        "  FROM L JOIN TOWAR_X_BATERIA TB ON TB.X_TOWAR = L.X_TOWAR JOIN BATERIA B ON B.ID = TB.X_BATERIA "
        "  LEFT JOIN BATERIA_RODZAJ R ON R.ID = B.X_BATERIA_RODZAJ "
        " GROUP BY B.ID, R.NAZWA, B.NAZWA, B.WAGA "
        " ORDER BY R.NAZWA, B.NAZWA, B.ID");
}

QString PackagingDeclarationSql()
{
    // The arg() call binds to the last literal alone, so its %1 to %3 are separate from those
    // foreignLines() has already filled. The literal opens with a comma because it continues the
    // same WITH.
    return QStringLiteral("WITH ") + foreignLines() + QStringLiteral(
        ", W AS (SELECT TO2.X_OPAKOWANIE, "
        "               CAST(COALESCE(TO2.ILOSC, 0) * L.ILOSC * TO2.WAGA AS numeric(16,3)) AS WAGA "
        "          FROM L JOIN TOWAR_X_OPAKOWANIE TO2 ON TO2.X_TOWAR = L.X_TOWAR "
        "        UNION ALL "
        "        SELECT D.X_OPAKOWANIE, CAST(COALESCE(D.ILOSC, 0) * D.WAGA AS numeric(16,3)) "
        "          FROM DOKUMENT_X_OPAKOWANIE D JOIN FZ Z ON Z.ID = D.X_FZ JOIN FIRMA F ON F.ID = Z.X_FIRMA "
        "         WHERE %1 AND %2 "
        "        UNION ALL "
        "        SELECT D.X_OPAKOWANIE, CAST(-COALESCE(D.ILOSC, 0) * D.WAGA AS numeric(16,3)) "
        "          FROM DOKUMENT_X_OPAKOWANIE D JOIN FS S ON S.ID = D.X_FS JOIN FIRMA F ON F.ID = S.X_FIRMA "
        "         WHERE %1 AND %3) "
        "SELECT O.ID, O.NAZWA AS OPAKOWANIE, SUM(W.WAGA) AS WAGA_CALKOWITA "
        "  FROM W JOIN OPAKOWANIE O ON O.ID = W.X_OPAKOWANIE "
        " GROUP BY O.ID, O.NAZWA "
        " ORDER BY O.NAZWA, O.ID")
        .arg(foreign(QStringLiteral("F")), inPeriod(QStringLiteral("Z.DATA")), inPeriod(QStringLiteral("S.DATA")));
}

} // namespace kel::declarations
