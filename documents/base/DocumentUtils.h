#pragma once

// Small routines that document windows, pickers, lists and printouts
// share: the server session id of the edit mark, customer texts and
// prices, exchange-rate hints, a per-currency grid total and two lookups.
// None keeps state.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>

class QTableView;
class QWidget;

// The server session id of the connection (KEL_SESSION_ID), 0 when unknown.
int GetSessionId(kel::db::Connection& Connection);

// The editor's hint := Text, shown as its tooltip.
void SetControlHint(const QString& Text, QWidget* Edit);

// Name, street, city line and "NIP " + tax number of the customer, joined
// by CR LF, each without leading or trailing line breaks; empty when the
// customer does not exist.
void GetCustomerAddressText(int CustomerId, kel::db::Connection& Connection, QString& Text);

// Rows grow with their text.
void SetGridAutoRowHeight(QTableView* View);

// The price of goods for a customer, by the first rule that applies: the
// goods are on promotion -> the suggested price; the customer's markup flag
// -> BasePrice x (100 + markup) / 100; the customer's special price above
// 0; the goods' markup flag -> BasePrice x (100 + markup) / 100; else the
// suggested price (CENA_TOWAR_FIRMA), 0 when there is none. Exact; read on
// the main connection.
kel::Decimal GetCustomerSalePrice(int TowarId, int CustomerId, const kel::Decimal& BasePrice);
// CENABRUTTO_TOWAR_FIRMA of the goods for the customer, 0 when none.
kel::Decimal GetCustomerGrossPrice(int TowarId, int CustomerId);

// The hint of the exchange-rate button by the company's rate rule 0..2.
QString NbpRateHint(int Rule);
void SetNbpRateHint(int Rule, QWidget* Control);

// "razem: " and one "%8.2f %s" (sum, currency) per distinct currency text
// of the view's rows, in the order the currencies first appear, joined by
// "; ". Amounts are summed exactly from the cells' edit values.
void SumGridByCurrency(QTableView* View, int CurrencyColumn, int AmountColumn, QString& Text);

// A sales correction refers to the invoice (main connection).
bool HasKFSForFS(int FsId);

// The number of payables (ZOBOWIAZANIE) of the document; PayableId is the
// one row's id when there is exactly one, else 0.
int FindPayableOfDocument(int DocumentId, int Kind, int& PayableId, kel::db::Connection& Connection);
