#pragma once

#include "fiscal/fiskgate/PrinterRoutines.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kel::fiscal {

struct TSectionContext;

// One POZYCJA of a receipt, as checked.
struct TReceiptItem {
    QString Name;   // trimmed, 1 to 32 characters
    QString Rate;   // "01" to "09"
    QString Unit;   // at most 4 characters, may be empty
    Decimal Price;
    Decimal Quantity;
    std::optional<Decimal> Deposit;  // the returnable package's amount per unit
    int Action = 0;                  // 0 none; 1 item discount, 2 subtotal discount, 3 and 4 surcharges
    Decimal Percent;                 // the action's percent, two decimals
};

// A PARAGON section that passed its checks.
struct TReceipt {
    QString Port;
    QDate Date;
    Decimal Amount;                  // KWOTA, the declared total with deposits
    QString SystemNo;                // NR_SYSTEMOWY as written
    std::optional<Decimal> Payment;  // WPLATA
    QList<TReceiptItem> Items;
    Decimal SaleValue;               // the items with their actions, without deposits
    Decimal DepositTotal;
};

struct TReceiptCheck {
    TReceipt Receipt;
    QStringList Messages;  // in the order the checks ran; empty: valid
};

// Every check of a receipt, before the printer is touched.
TReceiptCheck ValidateReceipt(const QString& text, const QDate& today);

// Sells a checked receipt on a printer that is ready; the messages of every
// printer error are added. True when the receipt was paid.
bool SellReceipt(TPrinter& printer, const TReceipt& receipt, QStringList& messages);

void RunParagon(TSectionContext& context);

} // namespace kel::fiscal
