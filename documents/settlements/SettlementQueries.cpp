/*
 * Lists the open items of one customer from the payables and receivables tables in a single
 * statement. The side being settled keeps its sign and the other side is negated, so adding up the
 * amounts gives the net balance. One helper writes the SELECT of each table, and the loader unions
 * the two, adds lateness and order, and copies each record into a row by column name. The
 * customer's name is a separate lookup.
 */
#include "documents/settlements/SettlementQueries.h"

#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace {

// One branch of the union: a table of items with its full-amount column;
// Sign negates the items of the counter side.
QString branch(const char* Table, const char* Full, bool Main, const char* Param)
{
    const QString sign = Main ? QString() : QStringLiteral("-");
    // The filter tests the stored KWOTA, before the sign is applied, so both sides obey the same
    // rule: 0.004 rounds to 0.00 and drops out. An item with no row in the view stays, because the
    // missing flag counts as true. A currency of 0 or NULL becomes -1.
    return QStringLiteral(
               "SELECT I.ID, I.NR, I.X_FIRMA, I.TERMINPLATNOSCI, I.DOKUMENT, %1I.KWOTA AS KWOTA, %1I.%2 AS PELNA, "
               "I.DATA, I.X_DOKUMENT, I.TYPDOKUMENTU, %3 AS B_GLOWNA, COALESCE(NULLIF(I.X_WALUTA, 0), -1) AS X_WALUTA "
               "FROM %4 I LEFT JOIN V_DOKUMENT_TYP_KWITU V ON V.X_DOKUMENT = I.X_DOKUMENT "
               "AND V.TYPDOKUMENTU = I.TYPDOKUMENTU "
               "WHERE I.X_FIRMA = :%5 AND round(I.KWOTA, 2) > 0 "
               "AND (NOT COALESCE(I.B_ROZLICZ_ISTNIEJACYM, false) OR I.KWOTA <> I.%2) "
               "AND COALESCE(V.B_DO_ROZLICZENIA, true)")
        .arg(sign, QLatin1String(Full), Main ? QStringLiteral("true") : QStringLiteral("false"), QLatin1String(Table),
             QLatin1String(Param));
}

} // namespace

QList<TSettlementRow> LoadSettlementRows(Connection& C, TSettlementSide Side, int CustomerId)
{
    const bool payables = Side == TSettlementSide::Payables;
    // PostgreSQL puts NULLs first in a descending sort, so items without a due date head the list.
    const QString items = branch("ZOBOWIAZANIE", "ZOBOWIAZANIE", payables, "FIRMA_ID") + QStringLiteral(" UNION ALL ") +
                          branch("NALEZNOSC", "NALEZNOSC", !payables, "FIRMA_ID2");
    // Lateness in days, as a text; "-" for an item not yet due.
    Query q(C, QStringLiteral("SELECT U.*, F.NAZWAZWYCZAJOWA, "
                              "CASE WHEN U.TERMINPLATNOSCI IS NULL THEN '' "
                              "WHEN current_date - U.TERMINPLATNOSCI < 0 THEN '-' "
                              "ELSE ltrim(to_char(current_date - U.TERMINPLATNOSCI, '999999')) || ' dni' END "
                              "AS SPOZNIENIE FROM (%1) U LEFT JOIN FIRMA F ON F.ID = U.X_FIRMA "
                              "ORDER BY U.TERMINPLATNOSCI DESC, U.B_GLOWNA DESC, U.ID")
                   .arg(items));
    // The same customer is bound twice, once for each branch's own parameter name.
    q.setParams({CustomerId, CustomerId});
    q.open();
    QList<TSettlementRow> rows;
    for (bool more = q.first(); more; more = q.next()) {
        TSettlementRow row;
        row.Id = q.field(QStringLiteral("ID")).asInteger();
        row.DueDate = q.field(QStringLiteral("TERMINPLATNOSCI")).asDate();
        row.Document = q.field(QStringLiteral("DOKUMENT")).asString();
        row.Amount = q.field(QStringLiteral("KWOTA")).asDecimal();
        row.Lateness = q.field(QStringLiteral("SPOZNIENIE")).asString();
        row.Date = q.field(QStringLiteral("DATA")).asDateTime();
        row.Kind = q.field(QStringLiteral("TYPDOKUMENTU")).asInteger();
        row.MainSide = q.field(QStringLiteral("B_GLOWNA")).asBoolean();
        row.Number = q.field(QStringLiteral("NR")).asString();
        row.Currency = q.field(QStringLiteral("X_WALUTA")).asInteger();
        rows.append(row);
    }
    return rows;
}

QString SettlementCustomerName(Connection& C, int CustomerId)
{
    Query q(C, QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"));
    q.setParam(0, CustomerId);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}
