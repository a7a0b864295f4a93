/*
 * Builds one SQL listing of a desk's receipts and payouts and derives the report's figures from
 * it. ReadTotals sums that very listing, and ReadCashReport adds the balance at the period's
 * start, so the closing balance follows from opening plus totals. Whoever runs the listing binds
 * the names ListingParams gives, which must match the placeholders in the text.
 */
#include "reports/cash/CashReportQueries.h"

#include "platform/db/Query.h"

namespace kel::cash {

namespace {

// The documents of one kind that count for the desk in the period.
QString kindRows(const QString& Table, int Kind, bool Receipt)
{
    // The amount goes to one column and a typed zero to the other, so both halves of the union
    // have the same shape. MAX without grouping gives one row even from an empty MIRT, so the
    // cross join drops no document; a null start date lifts the limit, and a document dated
    // exactly at the start is left out.
    return QStringLiteral("SELECT %2 AS RODZAJ, D.ID, CAST(KEL_DOC_NR(%2, 0, D.NR) AS varchar(25)) AS NUMER, "
                          "CAST(D.DATA AS date) AS DATA, D.TYTULEM, F.NAZWA, "
                          "COALESCE(NULLIF(F.NIP, ''), F.NUMERVAT) AS NUMER_NIP, "
                          "%3 AS PRZYCHOD, %4 AS ROZCHOD, D.IDX "
                          "FROM %1 D LEFT JOIN FIRMA F ON F.ID = D.X_FIRMA "
                          "CROSS JOIN (SELECT MAX(KASASTART_DATA) AS START_DATA FROM MIRT) S "
                          "WHERE D.X_KASA = :KASA_ID AND ")
               .arg(Table, QString::number(Kind),
                    Receipt ? QStringLiteral("D.KWOTA") : QStringLiteral("CAST(0 AS numeric(16,2))"),
                    Receipt ? QStringLiteral("CAST(0 AS numeric(16,2))") : QStringLiteral("D.KWOTA")) +
           PeriodCondition(QStringLiteral("D.DATA")) +
           QStringLiteral(" AND (S.START_DATA IS NULL OR D.DATA > S.START_DATA)");
}

} // namespace

QString ListingSql()
{
    // L.DATA is the bare date, so within a day IDX decides, not the hour: a KW at 9:00 with IDX 2
    // comes after a KP at 15:00 with IDX 1.
    return QStringLiteral("SELECT CAST(row_number() OVER (ORDER BY L.DATA, L.IDX, L.RODZAJ, L.ID) AS integer) AS LP, "
                          "L.* FROM (") +
           kindRows(QStringLiteral("KP"), 7, true) + QStringLiteral(" UNION ALL ") +
           kindRows(QStringLiteral("KW"), 8, false) + QStringLiteral(") L ORDER BY LP");
}

TReportPeriod CashReportPeriod(bool WholePeriod, const QDate& From, const QDate& To)
{
    return ReportPeriodOf(WholePeriod, From, To);
}

QVariantMap ListingParams(int DeskId, const TReportPeriod& Period)
{
    return {{QStringLiteral("KASA_ID"), DeskId}, {QStringLiteral("OD"), Period.From}, {QStringLiteral("DO"), Period.Until}};
}

TCashTotals ReadTotals(kel::db::Connection& C, int DeskId, const TReportPeriod& Period)
{
    // The aggregate returns one row even for an empty listing, with COALESCE turning its null sums
    // into 0.
    kel::db::Query q(C, QStringLiteral("SELECT COALESCE(SUM(PRZYCHOD), 0) AS PRZYCHOD, COALESCE(SUM(ROZCHOD), 0) AS ROZCHOD "
                                       "FROM (") +
                            ListingSql() + QStringLiteral(") T"));
    const QVariantMap params = ListingParams(DeskId, Period);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.setParam(it.key(), it.value());
    q.open();
    TCashTotals t;
    t.Przychod = q.field(QStringLiteral("PRZYCHOD")).asDecimal();
    t.Rozchod = q.field(QStringLiteral("ROZCHOD")).asDecimal();
    return t;
}

kel::Decimal DeskBalance(kel::db::Connection& C, int DeskId, const QDateTime& Before)
{
    kel::db::Query q(C, QStringLiteral("SELECT KEL_STAN_KASY(:KASA_ID, CAST(:DO AS timestamp)) AS BILANS"));
    q.setParam(QStringLiteral("KASA_ID"), DeskId);
    q.setParam(QStringLiteral("DO"), Before);
    q.open();
    return q.field(QStringLiteral("BILANS")).asDecimal();
}

TCashReportData ReadCashReport(kel::db::Connection& C, int DeskId, const TReportPeriod& Period)
{
    TCashReportData d;
    d.Totals = ReadTotals(C, DeskId, Period);
    // With an opening of 100, receipts of 250 and payouts of 80, Closing gives 270.
    d.Opening = DeskBalance(C, DeskId, Period.From);
    return d;
}

} // namespace kel::cash
