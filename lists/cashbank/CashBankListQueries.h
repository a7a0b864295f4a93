#pragma once

// The statements of the cash and bank lists: one list query for each
// register (KP and KW of the cash desks, BP and BW of the bank accounts)
// and the balances of the cash desks.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

namespace kel::cashbanklists {

// The incoming and outgoing documents of one register in one answer, RODZAJ
// 1 for the incoming and 2 for the outgoing kind, newest first. Parameters:
// those of the document lists (:OD, :DO half-open, :FILTER,
// :TYLKO_PRZYPISANI_KONTRAHENCI, :USER_ID, :GRUPA_ID), the kinds listed
// (:KP, :KW or :BP, :BW) and the register (:KASA_ID or :BANK_ID, 0 for
// all). DOROZLICZENIA is what the document has not settled yet;
// KWOTADOROZLICZENIA shows it for a document to be settled later while
// anything is left.
QString CashListSql();
QString BankListSql();

// One cash desk's balance as the list shows it.
struct TDeskBalance {
    int DeskId = 0;
    QString Symbol;
    kel::Decimal Balance;
};

// The balance of every desk (or of DeskId alone, 0 for all) that holds a
// document dated after the company's cash start date, and of the home desk
// -1 while it has a start amount: the desk's balance of the cash report
// (KEL_STAN_KASY) over all its documents. By desk id. Throws DbError.
QList<TDeskBalance> ReadDeskBalances(db::Connection& C, int DeskId);

// " 1 234,50 KG " for each desk in turn; empty for none.
QString DeskBalancesText(const QList<TDeskBalance>& Balances);

} // namespace kel::cashbanklists
