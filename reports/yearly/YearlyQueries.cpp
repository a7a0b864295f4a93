/*
 * Builds the SQL text and the named parameter maps of three reports. The customer and group
 * statements are put together from fragments: yearCondition limits the rows, monthSums and
 * monthCounts make the aggregate columns of the inner queries, and pairedFields picks those
 * columns by name for the outer SELECT. MonthField supplies the names on both sides, so a change
 * there keeps them matched. Each parameter map must hold the names its statement uses, so the two
 * change together.
 */
#include "reports/yearly/YearlyQueries.h"

#include <QStringList>

namespace kel::yearly {

namespace {

// The year's rows by date: from 1 January of :ROK (inclusive) to 1 January
// of the next year (exclusive).
QString yearCondition(const QString& Column)
{
    // The half-open range keeps a time of day on the last day: for 2024 it runs from 2024-01-01 up
    // to, but without, 2025-01-01, so 31 December 15:00 counts.
    return QStringLiteral("%1 >= make_date(CAST(:ROK AS integer), 1, 1) "
                          "AND %1 < make_date(CAST(:ROK AS integer) + 1, 1, 1)")
        .arg(Column);
}

// "SUM(<Value>) FILTER (WHERE <Month> = m) AS <prefix>mm" for every month,
// then the year's "SUM(<Value>) AS <prefix>SUMA".
QStringList monthSums(QChar Prefix, const QString& Value, const QString& Month)
{
    // The filter splits one group's rows over the months, as in "SUM(V.NETTO) FILTER (WHERE V.M =
    // 3) AS N03". SUM over no rows is Null, which leaves the cell empty.
    QStringList sums;
    for (int m = 1; m <= 12; ++m)
        sums << QStringLiteral("SUM(%1) FILTER (WHERE %2 = %3) AS %4").arg(Value, Month).arg(m).arg(MonthField(Prefix, m));
    sums << QStringLiteral("SUM(%1) AS %2").arg(Value, MonthField(Prefix, 0));
    return sums;
}

// The same for a count; a month without documents stays empty.
QStringList monthCounts(QChar Prefix, const QString& Month)
{
    // COUNT gives 0 where SUM gives Null, hence the NULLIF. The year's count needs none: a group
    // exists only if it has a row.
    QStringList counts;
    for (int m = 1; m <= 12; ++m)
        counts << QStringLiteral("NULLIF(COUNT(*) FILTER (WHERE %1 = %2), 0) AS %3").arg(Month).arg(m).arg(MonthField(Prefix, m));
    counts << QStringLiteral("COUNT(*) AS %1").arg(MonthField(Prefix, 0));
    return counts;
}

// The month fields in the grid's order: for each month the pair (each of
// its own source), the year last.
QString pairedFields(const QString& FirstSource, QChar First, const QString& SecondSource, QChar Second)
{
    QStringList fields;
    // Month 0 comes last to put the year after December: "S.N01, D.D01, S.N02, ... S.NSUMA,
    // D.DSUMA".
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0})
        fields << FirstSource + QLatin1Char('.') + MonthField(First, m)
               << SecondSource + QLatin1Char('.') + MonthField(Second, m);
    return fields.join(QStringLiteral(", "));
}

} // namespace

QString MonthField(QChar Prefix, int Month)
{
    return Month == 0 ? QString(Prefix) + QStringLiteral("SUMA")
                      : QString(Prefix) + QStringLiteral("%1").arg(Month, 2, 10, QLatin1Char('0'));
}

QString MonthBand(int Month)
{
    static const char* const names[] = {"Suma", "I", "II", "III", "IV", "V", "VI",
                                        "VII", "VIII", "IX", "X", "XI", "XII"};
    // A month outside 0..12 gives a null string instead of reading past the array.
    return Month >= 0 && Month <= 12 ? QString::fromLatin1(names[Month]) : QString();
}

QString CustomerYearSql()
{
    // Sales rows and documents are each reduced to one row per customer before the joins; joined
    // raw, 3 rows and 2 documents would multiply to 6. The year's condition stays inside the
    // subqueries so that customers without sales keep their row. Values are rounded before
    // summing: two rows of 1.004 give 2.00, not 2.01.
    return QStringLiteral(
               "SELECT K.ID, COALESCE(NULLIF(K.NAZWAZWYCZAJOWA, ''), K.NAZWA) AS NAZWA, %1 "
               "FROM FIRMA K "
               "LEFT JOIN (SELECT V.X_FIRMA, %2 "
               "             FROM (SELECT V.X_FIRMA, CAST(EXTRACT(MONTH FROM V.DATA) AS integer) AS M, "
               "                          CAST(V.WARTOSCNETTO AS numeric(16,2)) AS NETTO "
               "                     FROM V_FS_POZYCJA V WHERE %3) V "
               "            GROUP BY V.X_FIRMA) S ON S.X_FIRMA = K.ID "
               "LEFT JOIN (SELECT F.X_FIRMA, %4 "
               "             FROM (SELECT F.X_FIRMA, CAST(EXTRACT(MONTH FROM F.DATA) AS integer) AS M "
               "                     FROM FS F WHERE %5) F "
               "            GROUP BY F.X_FIRMA) D ON D.X_FIRMA = K.ID "
               "WHERE K.ID > 0 "
               "AND (CAST(:WSZYSTKIE AS boolean) OR KEL_IN_GRUPAFIRM(K.ID, CAST(:GRUPA_ID AS integer))) "
               "ORDER BY 2, K.ID")
        .arg(pairedFields(QStringLiteral("S"), QLatin1Char('N'), QStringLiteral("D"), QLatin1Char('D')),
             monthSums(QLatin1Char('N'), QStringLiteral("V.NETTO"), QStringLiteral("V.M")).join(QStringLiteral(", ")),
             yearCondition(QStringLiteral("V.DATA")), monthCounts(QLatin1Char('D'), QStringLiteral("F.M")).join(QStringLiteral(", ")),
             yearCondition(QStringLiteral("F.DATA")));
}

QVariantMap CustomerYearParams(int Year, int CustomerGroupId)
{
    // Group 0 stands for every customer: :WSZYSTKIE is then true and the group test no longer
    // matters.
    return {{QStringLiteral("ROK"), Year},
            {QStringLiteral("GRUPA_ID"), CustomerGroupId},
            {QStringLiteral("WSZYSTKIE"), CustomerGroupId == 0}};
}

QString GroupYearSql()
{
    // P holds the year's sales, G finds the group once per distinct goods item, and S sums by
    // group. Goods without a group get -1, which the outer COALESCE matches to the Null ID of
    // "Brak grupy"; no real group may therefore use -1. Groups without sales stay, with empty
    // cells.
    QStringList sums = monthSums(QLatin1Char('I'), QStringLiteral("P.ILOSC"), QStringLiteral("P.M"));
    sums << monthSums(QLatin1Char('N'), QStringLiteral("P.NETTO"), QStringLiteral("P.M"));
    // A group that is gone while its links stay counts as no group: no
    // sale drops out of the report.
    return QStringLiteral(
               "WITH P AS (SELECT V.X_TOWAR, CAST(EXTRACT(MONTH FROM V.DATA) AS integer) AS M, "
               "                  CAST(V.ILOSC AS numeric(15,3)) AS ILOSC, "
               "                  CAST(V.WARTOSCNETTO AS numeric(16,2)) AS NETTO "
               "             FROM V_FS_POZYCJA V WHERE %1), "
               "G AS (SELECT T.X_TOWAR, COALESCE(N.ID, -1) AS X_GRUPA "
               "        FROM (SELECT DISTINCT P.X_TOWAR FROM P) T "
               "        LEFT JOIN GRUPATOWAROW N ON N.ID = KEL_GET_GRUPATOWARU_ID(T.X_TOWAR)), "
               "S AS (SELECT G.X_GRUPA, %2 FROM P JOIN G ON G.X_TOWAR = P.X_TOWAR GROUP BY G.X_GRUPA) "
               "SELECT R.ID, R.NAZWA, %3 "
               "FROM (SELECT N.ID, N.NAZWA FROM GRUPATOWAROW N "
               "      UNION ALL SELECT CAST(NULL AS integer), CAST('Brak grupy' AS varchar)) R "
               "LEFT JOIN S ON S.X_GRUPA = COALESCE(R.ID, -1) "
               "ORDER BY R.NAZWA, R.ID")
        .arg(yearCondition(QStringLiteral("V.DATA")), sums.join(QStringLiteral(", ")),
             pairedFields(QStringLiteral("S"), QLatin1Char('I'), QStringLiteral("S"), QLatin1Char('N')));
}

QVariantMap GroupYearParams(int Year)
{
    return {{QStringLiteral("ROK"), Year}};
}

QString DemandSql()
{
    // For 30 days, a row of 14 per 7 days gives 30 * 14 / 7 = 60. Goods in two groups yield two
    // lines with the same demand and stock, so a plain total would count them twice. The stock is
    // a subquery, not a join, so warehouses add no lines; goods without stock rows show 0.
    return QStringLiteral(
        "SELECT G.NAZWA AS GRUPA, T.NAZWA AS TOWAR, T.SYMBOL, "
        "       CAST(CAST(:ILOSC AS integer) * Z.ILOSC / NULLIF(Z.DNI, 0) AS numeric(15,3)) AS ZAPOTRZEBOWANIE, "
        "       CAST(COALESCE((SELECT SUM(M.ILOSC) FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = Z.X_TOWAR), 0) "
        "            AS numeric(15,3)) AS STAN "
        "FROM ZAPOTRZEBOWANIE Z "
        "JOIN TOWAR T ON T.ID = Z.X_TOWAR "
        "LEFT JOIN TOWAR_X_GRUPATOWAROW X ON X.X_TOWAR = T.ID "
        "LEFT JOIN GRUPATOWAROW G ON G.ID = X.X_GRUPATOWAROW "
        "ORDER BY G.NAZWA, T.NAZWA, Z.ID");
}

QVariantMap DemandParams(int Days)
{
    // The parameter :ILOSC carries the days, unlike the column Z.ILOSC, which is a quantity.
    return {{QStringLiteral("ILOSC"), Days}};
}

} // namespace kel::yearly
