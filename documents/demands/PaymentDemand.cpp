/*
 * Collects a customer's open receivables and, with compensation on, payables in one currency, and
 * issues a demand from the ticked ones. Load fills the rows, SetChecked changes the ticks, and
 * both end in recount, which rebuilds the total and the two ID lists that Issue passes on.
 * Payables are negative from the query onwards, so plain addition nets the two sides. The SQL
 * builders and text helpers are free functions that need no loaded demand.
 */
#include "documents/demands/PaymentDemand.h"

#include "core/MirtDMRoutines.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/Query.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;

namespace kel::demands {

namespace {

// Items without a currency are in the home currency, as everywhere else.
constexpr const char* kCurrencyOf = "COALESCE(NULLIF(%1.X_WALUTA, 0), -1)";

// Both 0 and NULL become -1, while a currency 5 stays 5. Selection and filter share this
// expression, so an item without a currency is found under the same ID the currency list offers.
QString currencyOf(const char* Alias)
{
    return QString::fromLatin1(kCurrencyOf).arg(QLatin1String(Alias));
}

// One side of the items: Sign negates the payables, Full names the
// side's full-amount column.
QString itemsBranch(int Kind, const char* Table, const char* Full, const char* Sign, const char* Extra)
{
    // The sign is put before the column only in the output; the condition tests the stored amount,
    // so settled items drop out on both sides. A payable of 30 comes out as -30. An item due today
    // or without a due date is not late.
    return QStringLiteral(
               "SELECT %1 AS NALZOBTYP, I.ID, I.DATA, I.TERMINPLATNOSCI, I.DOKUMENT, %2I.KWOTA AS KWOTA, I.X_FIRMA, "
               "I.X_DOKUMENT, I.TYPDOKUMENTU, I.UWAGI, I.X_UZYTKOWNIK, %2I.%3 AS NALEZNOSC, I.X_WALUTA, "
               "F.NAZWAZWYCZAJOWA, W.SYMBOL AS WALUTA, "
               "CASE WHEN I.TERMINPLATNOSCI IS NULL OR I.TERMINPLATNOSCI >= CURRENT_DATE THEN 'nie' "
               "ELSE to_char(CURRENT_DATE - I.TERMINPLATNOSCI, '999999') || ' dni' END AS SPOZNIENIE "
               "FROM %4 I JOIN FIRMA F ON F.ID = I.X_FIRMA LEFT JOIN WALUTA W ON W.ID = %5 "
               "WHERE I.X_FIRMA = :FIRMA_ID AND I.KWOTA > 0 AND %5 = :WALUTA_ID%6")
        .arg(Kind)
        .arg(QLatin1String(Sign), QLatin1String(Full), QLatin1String(Table), currencyOf("I"), QLatin1String(Extra));
}

} // namespace

// UNION merges the sides, so a currency used by both appears once. Settled items count here too,
// and a listed currency can therefore load no rows.
QString DemandCurrenciesSql()
{
    return QStringLiteral("SELECT W.ID, W.NAZWA FROM WALUTA W WHERE W.ID IN ("
                          "SELECT %1 FROM NALEZNOSC N WHERE N.X_FIRMA = :FIRMA_ID UNION "
                          "SELECT %2 FROM ZOBOWIAZANIE Z WHERE Z.X_FIRMA = :FIRMA_ID) "
                          "ORDER BY W.NAZWA, W.ID")
        .arg(currencyOf("N"), currencyOf("Z"));
}

QVector<TDemandCurrency> DemandCurrencies(Connection& Connection, int CustomerId)
{
    Query q(Connection, DemandCurrenciesSql());
    q.setParam(QStringLiteral("FIRMA_ID"), CustomerId);
    q.open();
    QVector<TDemandCurrency> out;
    for (bool more = q.first(); more; more = q.next())
        out.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("NAZWA")).asString()});
    return out;
}

// The payables branch carries the compensation switch: when false it yields no rows, yet the
// parameter has to be bound. The final ORDER BY sorts both branches together.
QString DemandItemsSql()
{
    return itemsBranch(0, "NALEZNOSC", "NALEZNOSC", "", "") + QStringLiteral(" UNION ALL ") +
           itemsBranch(1, "ZOBOWIAZANIE", "ZOBOWIAZANIE", "-", " AND CAST(:KOMPENSATA AS boolean)") +
           QStringLiteral(" ORDER BY SPOZNIENIE, NALZOBTYP, DATA, ID");
}

QString DemandTotalText(const Decimal& Total, const QString& CurrencyName, QChar DecimalSeparator)
{
    QString amount = Total.toString(2);
    // The separator is exchanged before the currency name is joined on, so a point inside the name
    // is kept.
    amount.replace(QLatin1Char('.'), DecimalSeparator);
    return QStringLiteral("Do zapłaty: ") + amount + QLatin1Char(' ') + CurrencyName;
}

QString DemandAmountText(const Decimal& Amount, const QString& CurrencyName)
{
    // The name goes beside the mask, never into it: a name may hold the
    // mask's own characters.
    return kel::FormatNumber(Amount, u",0.00;-,0.00") + QLatin1Char(' ') + CurrencyName;
}

TPaymentDemand::TPaymentDemand(Connection& Connection)
    : m_connection(Connection)
{
}

// Replaces the rows for the chosen currency. Ticks from the previous load are not carried over.
void TPaymentDemand::Load(int CurrencyId, bool Compensation)
{
    m_customerName = kel::db::queryValue(m_connection, QStringLiteral("SELECT NAZWAZWYCZAJOWA FROM FIRMA WHERE ID = :ID"),
                                         {m_customer})
                         .toString();
    Query q(m_connection, DemandItemsSql());
    q.setParam(QStringLiteral("FIRMA_ID"), m_customer);
    q.setParam(QStringLiteral("WALUTA_ID"), CurrencyId);
    q.setParam(QStringLiteral("KOMPENSATA"), Compensation);
    q.open();
    QVector<TDemandItem> items;
    items.reserve(q.recordCount());
    for (bool more = q.first(); more; more = q.next()) {
        TDemandItem item;
        item.Id = q.field(QStringLiteral("ID")).asInteger();
        item.Side = q.field(QStringLiteral("NALZOBTYP")).asInteger() == 1 ? TDemandSide::Payable : TDemandSide::Receivable;
        item.Document = q.field(QStringLiteral("DOKUMENT")).asString();
        item.Date = q.field(QStringLiteral("DATA")).asDateTime();
        item.DueDate = q.field(QStringLiteral("TERMINPLATNOSCI")).asDate();
        item.Amount = q.field(QStringLiteral("KWOTA")).asDecimal();
        item.Full = q.field(QStringLiteral("NALEZNOSC")).asDecimal();
        item.Lateness = q.field(QStringLiteral("SPOZNIENIE")).asString();
        items.append(item);
    }
    // The rows are collected aside and moved in at the end, so an error while reading leaves the
    // earlier rows and totals in place.
    m_items = std::move(items);
    recount();
}

// A row outside the list or an unchanged tick is ignored without recounting.
void TPaymentDemand::SetChecked(int Row, bool Checked)
{
    if (Row < 0 || Row >= m_items.size() || m_items[Row].Checked == Checked)
        return;
    m_items[Row].Checked = Checked;
    recount();
}

// Adds all loaded rows, ticked or not, unlike m_total: 100, 50 and -30 give 120.
Decimal TPaymentDemand::Sum() const
{
    Decimal sum;
    for (const TDemandItem& item : m_items)
        sum += item.Amount;
    return sum;
}

// Starts from nothing each time, so the total and both ID lists cannot drift from the ticks. A
// ticked receivable of 100 and a ticked payable of -30 give 70, with one ID in each list.
void TPaymentDemand::recount()
{
    m_receivables.clear();
    m_payables.clear();
    m_total = Decimal();
    for (const TDemandItem& item : m_items) {
        if (!item.Checked)
            continue;
        m_total += item.Amount;
        // The sides come from different tables and may share an ID, so they need separate lists.
        QList<int>& ids = item.Side == TDemandSide::Payable ? m_payables : m_receivables;
        if (!ids.contains(item.Id))
            ids.append(item.Id);
    }
}

// Answers 0 without creating anything when CanIssue refuses. The lists are those of the last
// recount.
int TPaymentDemand::Issue(TDM& Dm, const QString& Remarks, QWidget* Owner) const
{
    if (!CanIssue())
        return 0;
    return CreatePaymentDemand(Dm, m_customer, Remarks, m_receivables, m_payables, Owner);
}

} // namespace kel::demands
