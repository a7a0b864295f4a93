/*
 * Composes the SQL of the reports by origin and of their document lists, and binds the filter to
 * it. Each statement starts with a WITH part ending in F, the rows that pass the filter, and a
 * final SELECT then either sums F by month, group and origin or lists the documents F refers to.
 * Because a report and its lists share the same F, the documents are chosen by the same rules as
 * the sums. BindOriginFilter supplies the parameters, so their names must match those in the WITH
 * parts.
 */
#include "reports/origins/OriginQueries.h"

#include "reports/base/ReportGrid.h"
#include "reports/base/ReportPeriod.h"
#include "reports/base/StockValue.h"

#include <cstdlib>

namespace kel::origins {

namespace {

// 1 when the party (F, possibly none) is domestic.
QString domestic(const QString& Alias)
{
    // An empty country, or no party at all after a LEFT JOIN, counts as domestic. " Polska " is
    // trimmed and raised to POLSKA and gives 1; any other name gives 0.
    return QStringLiteral("CASE WHEN upper(trim(COALESCE(%1.KRAJ, ''))) IN ('', 'POLSKA') THEN 1 ELSE 0 END")
        .arg(Alias);
}

// The issue cost layers of the period, each with the receipt line it
// first came on (a layer brought by a move is followed back through the
// moves; one that first came on a stock-taking has no receipt), the issue,
// both parties' flags, the goods' group and weight; sales returns are no
// origin. Then F: the rows the filter keeps.
QString issueRows()
{
    // CostLayerSourceColumns has to provide ZTYP and ZID, which the join to PZ_X_TOWAR reads;
    // being an inner join, it drops layers that did not first come on a receipt. The period tests
    // the layer's date, not the receipt's. Weight is unit weight times quantity, so 4 pieces of
    // 2.5 give 10, and a missing unit weight gives 0. The closing space lets callers append their
    // SELECT directly.
    return QStringLiteral(
        "WITH K AS (SELECT K.ILOSC, K.DATA, K.X_WYD_X_TOWAR, %3 "
        "             FROM KOSZT K "
        "            WHERE K.WYD_TYP = 11 AND K.TYPDOKUMENTU IN (9, 10) "
        "              AND K.DATA >= CAST(:OD AS timestamp) AND K.DATA < CAST(:DO AS timestamp)), "
        "R AS (SELECT K.ILOSC, K.DATA, COALESCE(T.WAGA_JM, 0) * K.ILOSC AS WAGA, "
        "             KEL_GET_GRUPATOWARU_ID(T.ID) AS X_GRUPA, W.ID AS X_WZ, P.ID AS X_PZ, "
        "             %1 AS B_PRZYJECIE_KRAJ, %2 AS B_WYDANIE_KRAJ "
        "        FROM K JOIN WZ_X_TOWAR WX ON WX.ID = K.X_WYD_X_TOWAR JOIN WZ W ON W.ID = WX.X_WZ "
        "        JOIN TOWAR T ON T.ID = WX.X_TOWAR "
        "        JOIN PZ_X_TOWAR PX ON K.ZTYP = 10 AND PX.ID = K.ZID JOIN PZ P ON P.ID = PX.X_PZ "
        "        LEFT JOIN FIRMA FW ON FW.ID = W.X_FIRMA LEFT JOIN FIRMA FP ON FP.ID = P.X_FIRMA "
        "       WHERE COALESCE(P.TYP_PRZYJECIA, 0) <> 2), "
        "F AS (SELECT R.*, G.NAZWA AS GRUPA FROM R JOIN GRUPATOWAROW G ON G.ID = R.X_GRUPA "
        "       WHERE (CAST(:WSZYSTKIE_GRUPY AS boolean) OR R.X_GRUPA = CAST(:ID_GRUPA_TOWAROW AS integer)) "
        "         AND (CAST(:PRZYJECIE_ALL AS boolean) OR R.B_PRZYJECIE_KRAJ = CAST(:B_PRZYJECIE AS integer)) "
        "         AND (CAST(:WYDANIE_ALL AS boolean) OR R.B_WYDANIE_KRAJ = CAST(:B_WYDANIE AS integer))) ")
        .arg(domestic(QStringLiteral("FP")), domestic(QStringLiteral("FW")), CostLayerSourceColumns(QStringLiteral("K")));
}

// The receipt lines of the period (sales returns left out) with the
// supplier's flag, the goods' group and weight; F: what the filter keeps.
QString receiptRows()
{
    // Here the period tests the receipt's own date. There are no issue parameters, as no issue
    // takes part. A receipt without a type is kept, because COALESCE turns the null into 0.
    return QStringLiteral(
        "WITH R AS (SELECT X.ILOSC, P.DATA, COALESCE(T.WAGA_JM, 0) * X.ILOSC AS WAGA, "
        "                  KEL_GET_GRUPATOWARU_ID(T.ID) AS X_GRUPA, P.ID AS X_PZ, %1 AS B_PRZYJECIE_KRAJ "
        "             FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ JOIN TOWAR T ON T.ID = X.X_TOWAR "
        "             LEFT JOIN FIRMA FP ON FP.ID = P.X_FIRMA "
        "            WHERE COALESCE(P.TYP_PRZYJECIA, 0) <> 2 "
        "              AND P.DATA >= CAST(:OD AS timestamp) AND P.DATA < CAST(:DO AS timestamp)), "
        "F AS (SELECT R.*, G.NAZWA AS GRUPA FROM R JOIN GRUPATOWAROW G ON G.ID = R.X_GRUPA "
        "       WHERE (CAST(:WSZYSTKIE_GRUPY AS boolean) OR R.X_GRUPA = CAST(:ID_GRUPA_TOWAROW AS integer)) "
        "         AND (CAST(:PRZYJECIE_ALL AS boolean) OR R.B_PRZYJECIE_KRAJ = CAST(:B_PRZYJECIE AS integer))) ")
        .arg(domestic(QStringLiteral("FP")));
}

QString flagText(const QString& Column)
{
    return QStringLiteral("CAST(CASE WHEN %1 = 1 THEN 'kraj' ELSE 'zagranica' END AS varchar)").arg(Column);
}

// These are six columns, and they must stay first in the SELECT: the reports group by positions 1
// to 6. M keeps the month as a number for sorting, since its name would sort alphabetically. The
// trailing comma expects more columns to follow.
QString monthColumns()
{
    return QStringLiteral(
        "CAST(EXTRACT(YEAR FROM F.DATA) AS integer) AS ROK, CAST(EXTRACT(MONTH FROM F.DATA) AS integer) AS M, "
        "MiesiacToStr(CAST(EXTRACT(MONTH FROM F.DATA) AS integer)) AS MIESIAC, "
        "KwartalToStr(MiesiacToKwartal(CAST(EXTRACT(MONTH FROM F.DATA) AS integer))) AS KWARTAL, "
        "F.X_GRUPA, F.GRUPA, ");
}

// The IN test lists a document once however many rows of F point to it. The customary name is
// shown unless it is empty, then the full one. Kind fills %1 first, and the three strings then
// fill %2 to %4 in order.
QString documents(int Kind, const QString& Table, const QString& TypeColumn, const QString& Key)
{
    return QStringLiteral(
        "SELECT D.ID, KEL_DOC_NR(%1, D.%3, D.NR) AS NR, D.DATA, "
        "       COALESCE(NULLIF(FD.NAZWAZWYCZAJOWA, ''), FD.NAZWA) AS KONTRAHENT "
        "  FROM %2 D LEFT JOIN FIRMA FD ON FD.ID = D.X_FIRMA "
        " WHERE D.ID IN (SELECT F.%4 FROM F) "
        " ORDER BY D.DATA, D.ID")
        .arg(Kind)
        .arg(Table, TypeColumn, Key);
}

} // namespace

// Used for every query here, so the issue parameters are set even where the receipt SQL does not
// name them. From and Until match the >= and < tests of the period.
void BindOriginFilter(TReportGrid& Grid, const TOriginFilter& Filter)
{
    const TReportPeriod period = HalfOpenPeriod(Filter.From, Filter.To);
    Grid.SetParam(QStringLiteral("OD"), period.From);
    Grid.SetParam(QStringLiteral("DO"), period.Until);
    Grid.SetParam(QStringLiteral("WSZYSTKIE_GRUPY"), Filter.GroupId <= 0);
    Grid.SetParam(QStringLiteral("ID_GRUPA_TOWAROW"), Filter.GroupId);
    Grid.SetParam(QStringLiteral("PRZYJECIE_ALL"), Filter.Receipt == oBoth);
    // Turns an origin into the domestic flag of the rows: |0 - 1| = 1 picks domestic, |1 - 1| = 0
    // foreign. For oBoth the number does not matter, as the ALL switch already lets the row
    // through.
    Grid.SetParam(QStringLiteral("B_PRZYJECIE"), std::abs(Filter.Receipt - 1));
    Grid.SetParam(QStringLiteral("WYDANIE_ALL"), Filter.Issue == oBoth);
    Grid.SetParam(QStringLiteral("B_WYDANIE"), std::abs(Filter.Issue - 1));
}

// The way back from a row's flag to an origin; any flag other than 1 means foreign.
int OriginOfFlag(int DomesticFlag)
{
    return DomesticFlag == 1 ? oDomestic : oForeign;
}

// Both flags are grouped by as well, so a month and group can give up to four rows, one for each
// pair of origins. The two texts need no grouping of their own because they depend only on the
// flags.
QString IssueOriginSql()
{
    return issueRows() + QStringLiteral("SELECT ") + monthColumns() + QStringLiteral(
        "F.B_PRZYJECIE_KRAJ, F.B_WYDANIE_KRAJ, ") + flagText(QStringLiteral("F.B_PRZYJECIE_KRAJ")) +
        QStringLiteral(" AS PRZYJECIE, ") + flagText(QStringLiteral("F.B_WYDANIE_KRAJ")) + QStringLiteral(
        " AS WYDANIE, CAST(SUM(F.ILOSC) AS numeric(16,3)) AS ILOSC, CAST(SUM(F.WAGA) AS numeric(16,3)) AS WAGA "
        "  FROM F "
        " GROUP BY 1, 2, 3, 4, 5, 6, F.B_PRZYJECIE_KRAJ, F.B_WYDANIE_KRAJ "
        " ORDER BY ROK, M, F.X_GRUPA, F.B_PRZYJECIE_KRAJ, F.B_WYDANIE_KRAJ");
}

QString IssueOriginIssuesSql()
{
    return issueRows() + documents(11, QStringLiteral("WZ"), QStringLiteral("TYP_WYDANIA"), QStringLiteral("X_WZ"));
}

// These receipts may be older than the period, since F is limited by the date of the issue layer.
QString IssueOriginReceiptsSql()
{
    return issueRows() + documents(10, QStringLiteral("PZ"), QStringLiteral("TYP_PRZYJECIA"), QStringLiteral("X_PZ"));
}

// With one flag instead of two, a month and group give at most two rows.
QString ReceiptOriginSql()
{
    return receiptRows() + QStringLiteral("SELECT ") + monthColumns() + QStringLiteral("F.B_PRZYJECIE_KRAJ, ") +
           flagText(QStringLiteral("F.B_PRZYJECIE_KRAJ")) + QStringLiteral(
        " AS PRZYJECIE, CAST(SUM(F.ILOSC) AS numeric(16,3)) AS ILOSC, CAST(SUM(F.WAGA) AS numeric(16,3)) AS WAGA "
        "  FROM F "
        " GROUP BY 1, 2, 3, 4, 5, 6, F.B_PRZYJECIE_KRAJ "
        " ORDER BY ROK, M, F.X_GRUPA, F.B_PRZYJECIE_KRAJ");
}

QString ReceiptOriginReceiptsSql()
{
    return receiptRows() + documents(10, QStringLiteral("PZ"), QStringLiteral("TYP_PRZYJECIA"), QStringLiteral("X_PZ"));
}

// Unlike the labels of the document window, the text has no trailing comma. Any value but the two
// single origins reads as both.
QString ReceiptHeadingText(int Origin)
{
    switch (Origin) {
    case oDomestic:
        return QStringLiteral("przyjęcia z kraju");
    case oForeign:
        return QStringLiteral("przyjęcia z zagranicy");
    default:
        return QStringLiteral("przyjęcia z kraju i z zagranicy");
    }
}

QString IssueHeadingText(int Origin)
{
    switch (Origin) {
    case oDomestic:
        return QStringLiteral("wydania z kraju");
    case oForeign:
        return QStringLiteral("wydania z zagranicy");
    default:
        return QStringLiteral("wydania z kraju i z zagranicy");
    }
}

} // namespace kel::origins
