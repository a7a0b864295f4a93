#pragma once

// A payment demand in the making: one customer's open items in one
// currency, receivables as they stand and, when offsetting is asked for,
// payables negated, each ticked or not; the total the customer owes after
// offsetting, the ids picked on each side, and the demand recorded from
// them. No widget: the demand window binds to it, the tests drive it.

#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVector>

class QWidget;
class TDM;

namespace kel::db {
class Connection;
}

namespace kel::demands {

// The currencies of the customer's receivables and payables (settled or
// not), by name; items without a currency count as the home currency.
struct TDemandCurrency {
    int Id = 0;
    QString Name;
};
QString DemandCurrenciesSql();
QVector<TDemandCurrency> DemandCurrencies(db::Connection& Connection, int CustomerId);

// The open items of the customer in one currency; parameters :WALUTA_ID,
// :FIRMA_ID and :KOMPENSATA (payables too, negated). SPOZNIENIE is "nie"
// for an item not yet due or due today, else the days past the due date
// and " dni"; rows come ordered by that text.
QString DemandItemsSql();

enum class TDemandSide { Receivable = 0, Payable = 1 };

struct TDemandItem {
    int Id = 0;
    TDemandSide Side = TDemandSide::Receivable;
    QString Document;
    QDateTime Date;
    QDate DueDate;
    kel::Decimal Amount;  // a payable's negated
    kel::Decimal Full;    // the full amount, negated alike
    QString Lateness;
    bool Checked = false;
};

// "Do zapłaty: " and the total as "%.2f %s" with the currency's name,
// the decimals after DecimalSeparator.
QString DemandTotalText(const kel::Decimal& Total, const QString& CurrencyName, QChar DecimalSeparator);
// The amount as the grid and its footer show it in the currency
// (",0.00 <name>;-,0.00 <name>").
QString DemandAmountText(const kel::Decimal& Amount, const QString& CurrencyName);

class TPaymentDemand {
public:
    explicit TPaymentDemand(db::Connection& Connection);

    void SetCustomer(int CustomerId) { m_customer = CustomerId; }
    int Customer() const { return m_customer; }
    // The customer's usual name, read again at every reload.
    QString CustomerName() const { return m_customerName; }

    // Reads the items of the currency (with payables when Compensation)
    // and forgets every pick. Throws DbError.
    void Load(int CurrencyId, bool Compensation);

    int Count() const { return int(m_items.size()); }
    const TDemandItem& Item(int Row) const { return m_items.at(Row); }
    // Ticks or clears one row and recounts the picks.
    void SetChecked(int Row, bool Checked);

    // The ticked rows' amounts, payables counting negatively.
    kel::Decimal Total() const { return m_total; }
    // Every row's amount (the grid's footer).
    kel::Decimal Sum() const;
    const QList<int>& ReceivableIds() const { return m_receivables; }
    const QList<int>& PayableIds() const { return m_payables; }
    // Something is picked: the demand can be made.
    bool CanIssue() const { return !m_receivables.isEmpty() || !m_payables.isEmpty(); }

    // Records the demand of the picks with the remarks, in one transaction
    // of its own: the new demand's id, or 0 after the error was shown and
    // everything rolled back (also when nothing is picked).
    int Issue(TDM& Dm, const QString& Remarks, QWidget* Owner) const;

private:
    void recount();

    db::Connection& m_connection;
    int m_customer = 0;
    QString m_customerName;
    QVector<TDemandItem> m_items;
    QList<int> m_receivables;
    QList<int> m_payables;
    kel::Decimal m_total;
};

} // namespace kel::demands
