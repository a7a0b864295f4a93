#pragma once

// What the four money documents have in common and where they differ: cash
// received (KP) and paid (KW) belong to a cash desk, bank transfers in (BP)
// and out (BW) to a bank; each desk and bank keeps one currency. The
// functions here read what the document windows show and check, on the
// window's connection, and write nothing.

#include "core/Rights.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QVector>

namespace kel::cashbank {

struct TCashBankKind {
    int Kind = 0;              // the document kind and the window type
    const char* Table = "";    // "KP", "KW", "BP", "BW"
    const char* SideCaption = "";
    bool Cash = true;          // a cash desk (KASA) or a bank (BANK)
    bool Receipt = true;       // money in: its counter item is a payable
    Right CreateRight = Right::None;
    Right ModifyRight = Right::None;
    // The slip-type flag of TYP_KWITU that offers a type on this kind.
    const char* SlipTypeFlag = "";
    // The text block of the counterparty printed on the document, empty for
    // bank documents (they print the customer's address).
    const char* CustomerTextColumn = "";
    const char* CustomerTextAction = "";

    QString table() const { return QString::fromLatin1(Table); }
    // X_KASA or X_BANK.
    QString registerColumn() const;
    // "Kasa:" or "Bank:".
    QString registerLabel() const;
    QString missingRegisterMessage() const;
    // The settlement rows this document writes on the items it settles.
    QString settlementTable() const;
};

// The row of a kind (1, 2, 7, 8); nullptr for any other.
const TCashBankKind* FindCashBankKind(int Kind);

struct TRegisterRow {
    int Id = 0;
    QString Name;
};

// The desks (or banks) of a currency by name.
QVector<TRegisterRow> RegistersOfCurrency(db::Connection& Connection, const TCashBankKind& Kind, int CurrencyId);
// The first desk (bank) of a currency by name; 0 when it has none.
int FirstRegisterOfCurrency(db::Connection& Connection, const TCashBankKind& Kind, int CurrencyId);

// The slip types offered on the kind, and the current one whatever it is.
QVector<TRegisterRow> SlipTypesFor(db::Connection& Connection, const TCashBankKind& Kind, int CurrentTypeId);

// What the document has settled so far (the sum of its settlement rows).
Decimal SettledByDocument(db::Connection& Connection, const TCashBankKind& Kind, int DocumentId);

// The id of the document's counter item (the payable of a KP or BP, the
// receivable of a KW or BW); 0 when there is none.
int CounterItemOf(db::Connection& Connection, const TCashBankKind& Kind, int DocumentId);

QString AmountFloorMessage();

} // namespace kel::cashbank
