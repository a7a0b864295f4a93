/*
 * Supplies the SQL text and matching parameter maps for a summary of issues with TYP_WYDANIA = 1
 * and for the issue lines behind one of its goods. ReportSql goes with ReportParams and DetailSql
 * with DetailParams; the parameter names differ between the pairs, so maps cannot be swapped. Both
 * pairs take the same filter, and their conditions must change together or the details no longer
 * add up to the summary.
 */
#include "reports/internal_issues/InternalIssuesQueries.h"

namespace kel::internal_issues {

namespace {

// NULLIF turns an empty short name into NULL, so COALESCE falls back to the full name. The
// statement must call FIRMA by the alias F.
const QString kShortName = QStringLiteral("COALESCE(NULLIF(F.NAZWAZWYCZAJOWA, ''), F.NAZWA)");

} // namespace

// The price comes from the goods record, not from the issue. The quantity is summed and rounded
// before pricing: 1.333 at 2.50 gives 3.3325, shown as 3.33. A 0 in :TYP or :FIRMA_ID switches
// that condition off.
QString ReportSql()
{
    // Customer and issue type as outer joins: an issue without a customer
    // and a line without a type still count.
    return QStringLiteral(
               "SELECT T.ID AS X_TOWAR, T.NAZWA AS TOWAR, T.SYMBOL, R.NAZWA AS TYP_ROZCHODU, R.ID AS X_TYPROZCHODU, "
               "       %1 AS KONTRAHENT, F.ID AS X_FIRMA, CAST(SUM(X.ILOSC) AS numeric(15,3)) AS ILOSC, "
               "       COALESCE(T.CENA_ZAKUPU, 0) AS CENA, "
               "       CAST(CAST(SUM(X.ILOSC) AS numeric(15,3)) * COALESCE(T.CENA_ZAKUPU, 0) AS numeric(16,2)) AS WARTOSC "
               "FROM WZ W "
               "JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID "
               "JOIN TOWAR T ON T.ID = X.X_TOWAR "
               "LEFT JOIN TYPROZCHODU R ON R.ID = X.X_TYPROZCHODU "
               "LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA "
               "WHERE W.TYP_WYDANIA = 1 AND %2 "
               "AND (CAST(:TYP AS integer) = 0 OR X.X_TYPROZCHODU = CAST(:TYP AS integer)) "
               "AND (CAST(:FIRMA_ID AS integer) = 0 OR W.X_FIRMA = CAST(:FIRMA_ID AS integer)) "
               "GROUP BY T.ID, T.NAZWA, T.SYMBOL, T.CENA_ZAKUPU, R.NAZWA, R.ID, F.ID, F.NAZWAZWYCZAJOWA, F.NAZWA "
               "ORDER BY T.NAZWA, T.SYMBOL, T.ID, R.NAZWA, KONTRAHENT")
        .arg(kShortName, PeriodCondition(QStringLiteral("W.DATA")));
}

QVariantMap ReportParams(const TInternalIssuesFilter& Filter)
{
    return {{QStringLiteral("OD"), Filter.Period.From},
            {QStringLiteral("DO"), Filter.Period.Until},
            {QStringLiteral("TYP"), Filter.IssueTypeId},
            {QStringLiteral("FIRMA_ID"), Filter.CustomerId}};
}

// Lists single lines without summing, so an issue with the same goods on two lines appears twice,
// in the order of LP.
QString DetailSql()
{
    return QStringLiteral(
               "SELECT W.ID, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS DOKUMENT, W.DATA, X.ILOSC, %1 AS KONTRAHENT "
               "FROM WZ W "
               "JOIN WZ_X_TOWAR X ON X.X_WZ = W.ID "
               "LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA "
               "WHERE W.TYP_WYDANIA = 1 AND X.X_TOWAR = CAST(:TOWAR_ID AS integer) AND %2 "
               "AND (CAST(:TYP_R AS integer) = 0 OR X.X_TYPROZCHODU = CAST(:TYP_R AS integer)) "
               "AND (CAST(:FIRMA_ID AS integer) = 0 OR W.X_FIRMA = CAST(:FIRMA_ID AS integer)) "
               "ORDER BY W.IDX, W.ID, X.LP, X.ID")
        .arg(kShortName, PeriodCondition(QStringLiteral("W.DATA"), QStringLiteral("DATAOD"), QStringLiteral("DATADO")));
}

QVariantMap DetailParams(int GoodsId, const TInternalIssuesFilter& Filter)
{
    return {{QStringLiteral("TOWAR_ID"), GoodsId},
            {QStringLiteral("DATAOD"), Filter.Period.From},
            {QStringLiteral("DATADO"), Filter.Period.Until},
            {QStringLiteral("TYP_R"), Filter.IssueTypeId},
            {QStringLiteral("FIRMA_ID"), Filter.CustomerId}};
}

QString IssueTypeNameSql()
{
    return QStringLiteral("SELECT NAZWA FROM TYPROZCHODU WHERE ID = :ID");
}

} // namespace kel::internal_issues
