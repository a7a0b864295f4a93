/*
 * Holds the SQL texts of a purchase correction's window queries and runs two look-ups of its own.
 * The text functions only return a SELECT with named parameters, which the caller has to bind and
 * open. The two look-ups bind their values themselves, run on the connection they are given and
 * return a plain number.
 */
#include "documents/purchases/PurchaseCorrectionQueries.h"

#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::purchases {

QString PurchaseCorrectionHeaderSql()
{
    // The outer joins keep the header row while the correction has no invoice or supplier yet.
    // B_BIEZACY_MIESIAC is true only when DATA lies in the server's current month of the same
    // year.
    return QStringLiteral(
        "SELECT (date_trunc('month', KFZ.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC, KFZ.*, "
        "       KEL_DOC_NR(6, 0, KFZ.NR) AS NUMERFZ, FZ.NRORG AS NRORG_1, K.NAZWAZWYCZAJOWA "
        "  FROM KFZ LEFT OUTER JOIN FZ ON KFZ.X_FZ = FZ.ID LEFT OUTER JOIN FIRMA K ON K.ID = KFZ.X_FIRMA "
        " WHERE KFZ.ID = :ID");
}

QString PurchaseCorrectionLinesSql()
{
    // Goods and old rate are joined through WHERE, so a line lacking either drops out of the
    // result, while a missing unit or new rate only leaves nulls. ID settles the order of lines
    // with equal LP.
    return QStringLiteral(
        "SELECT CASE WHEN T.B_USLUGA = 2 THEN X.TRESC ELSE T.NAZWA END AS NAZWA, T.SYMBOL, X.*, J.NAZWA AS JM, "
        "       CAST(V.VAT || '%' AS VARCHAR(50)) AS VATOLDC, CAST(VN.VAT || '%' AS VARCHAR(50)) AS VATC, "
        "       KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, T.B_USLUGA, "
        "       CAST(CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS VARCHAR(50)) AS NUMERY "
        "  FROM KFZ_X_POZYCJA X LEFT OUTER JOIN JEDNOSTKAMIARY J ON X.X_JEDNOSTKAMIARY = J.ID "
        "  LEFT OUTER JOIN VAT VN ON VN.ID = X.X_VAT, TOWAR T, VAT V "
        " WHERE X.X_KFZ = :KFZ_ID AND X.X_TOWAR = T.ID AND X.X_VAT_OLD = V.ID ORDER BY X.LP, X.ID");
}

QString PurchaseCorrectionVatRatesSql()
{
    // UNION removes duplicates, so a rate that is both valid and used by a line is listed once,
    // provided both halves return the same row.
    return QStringLiteral(
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC "
        "  FROM GET_VAT(CAST(:DATA AS timestamp), CAST(:ALL AS boolean)) V "
        "UNION "
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC FROM VAT V "
        " WHERE V.ID IN (SELECT P.X_VAT FROM KFZ_X_POZYCJA P WHERE P.X_KFZ = :RECORDID) "
        " ORDER BY VAT DESC, NAZWA");
}

QString PurchaseCorrectionRelatedDocumentsSql()
{
    // Ids come from two tables and may coincide; TYPDOKUMENTU tells the rows apart, 11 for WZ and
    // 10 for PZ.
    return QStringLiteral(
        "SELECT V.ID AS X_DOC, V.TYPDOKUMENTU, CAST(V.NUMER AS VARCHAR(50)) AS NR_DOC "
        "  FROM (SELECT W.ID, 11 AS TYPDOKUMENTU, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS NUMER "
        "          FROM WZ_X_KFZ X, WZ W WHERE W.ID = X.X_WZ AND X.X_KFZ = :DOC_ID "
        "        UNION ALL "
        "        SELECT P.ID, 10 AS TYPDOKUMENTU, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER "
        "          FROM PZ_X_KFZ X, PZ P WHERE P.ID = X.X_PZ AND X.X_KFZ = :DOC_ID) V "
        " ORDER BY NUMER");
}

// Batches are summed per receipt line before the lines are added up, so a line's quantity is not
// counted once per batch. A line of 10 with batches of 3 and 2 leaves 5, a second line of 4 with
// none leaves 4, and the result is 9.
kel::Decimal ReturnableQuantity(Connection& C, int GoodsId, int FzId)
{
    // An invoice may have several receipts: each receipt line counts with
    // what was taken of it.
    Query q(C, QStringLiteral(
                   "SELECT CAST(COALESCE(SUM(R.DOZEZ), 0) AS numeric(15,3)) "
                   "  FROM (SELECT X.ILOSC - COALESCE(SUM(K.ILOSC), 0.00) AS DOZEZ "
                   "          FROM PZ_X_TOWAR X "
                   "          LEFT OUTER JOIN KOSZT K ON ((X.ID = K.X_DOKUMENT_X_TOWAR AND K.TYPDOKUMENTU = 10) "
                   "                OR (X.ID = KEL_ZRODLOWYDANIA_MM(K.X_DOKUMENT_X_TOWAR) AND K.TYPDOKUMENTU = 9)) "
                   "               AND K.WYD_TYP <> 9 "
                   "         WHERE X.X_TOWAR = :T "
                   "           AND (X.X_PZ IN (SELECT X_PZ FROM PZ_X_FZ WHERE X_FZ = :F) OR CAST(:F AS integer) = 0) "
                   "         GROUP BY X.ID, X.ILOSC) R"));
    q.setParams({GoodsId, FzId});
    q.open();
    return q.isEmpty() ? kel::Decimal() : q.field(0).asDecimal();
}

int ReturnIssuesOfCorrection(Connection& C, int KfzId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_KFZ WHERE X_KFZ = :K"), {KfzId}).toInt();
}

} // namespace kel::purchases
