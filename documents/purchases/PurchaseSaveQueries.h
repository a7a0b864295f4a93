#pragma once

// The statements of the purchase invoice's save, on the window's
// transaction connection (and the one check that reads what other
// workstations committed, on the main connection). Each read runs under a
// savepoint of its own, so a failing statement throws kel::db::DbError and
// leaves the window's transaction usable.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kel::purchases {

// The header of a purchase invoice as the window posted it.
struct TPurchaseInvoiceHeader {
    bool Found = false;
    QDateTime EntryDate;     // DATA
    int SupplierId = 0;      // X_FIRMA, 0 when none
    int PaymentFormId = 0;   // X_FORMAPLATNOSCI, 0 when none
    bool PaymentFormSettles = false;  // the payment form's ROZLICZ
    QString OriginalNumber;  // NRORG
    kel::Decimal Rate;       // KURSWALUTY
    int CurrencyId = -1;     // X_WALUTA, -1 the base currency
    bool HasRateDate = false;  // DATAKURSU
    kel::Decimal Customs;    // CLO
    kel::Decimal Gross;      // WARTOSCBRUTTO
    // DATA later than DATAWYSTAWIENIA + 30 days, compared as date-times.
    bool EnteredLate = false;
    // DATA_ZOBOWIAZANIA is not DATAWYSTAWIENIA.
    bool PayableDateDiffers = false;
};
TPurchaseInvoiceHeader ReadPurchaseInvoiceHeader(kel::db::Connection& Connection, int FzId);

// Lines whose quantity or net price is not above 0.
int CountLinesNotAboveZero(kel::db::Connection& Connection, int FzId);
// Goods lines (not services) without a customs rate.
int CountGoodsWithoutCustomsRate(kel::db::Connection& Connection, int FzId);
// The customs rates of the invoice's lines add up to 0.
bool CustomsRatesSumToZero(kel::db::Connection& Connection, int FzId);
int CountLines(kel::db::Connection& Connection, int FzId);
int CountGoodsLines(kel::db::Connection& Connection, int FzId);

// Other invoices of the supplier with the same number, ignoring letter
// case and blanks around it; on the main connection only what is committed.
int CountOtherInvoicesWithNumber(kel::db::Connection& Main, int SupplierId, const QString& OriginalNumber,
                                 int FzId);
// The failure of a write that gave the supplier a number another invoice of
// the supplier carries (the unique index of the number).
bool IsOriginalNumberTaken(const kel::db::DbError& Error);

int CountLinkedReceipts(kel::db::Connection& Connection, int FzId);
int CountHandMadeLinkedReceipts(kel::db::Connection& Connection, int FzId);
// Cost-batch rows already drawn from the lines of the invoice's receipts.
int CountIssuedFromReceipts(kel::db::Connection& Connection, int FzId);

// The payable of the invoice: its id (0: none), remainder and amount.
struct TPayable {
    int Id = 0;
    kel::Decimal Remainder;  // KWOTA
    kel::Decimal Amount;     // ZOBOWIAZANIE
};
TPayable ReadPayable(kel::db::Connection& Connection, int FzId);

// The year of the server's clock (a cash document made now is numbered in it).
int ServerYear(kel::db::Connection& Connection);

// The writes of the save's own columns.
void SetPayableDateToIssueDate(kel::db::Connection& Connection, int FzId);
void RestoreEntryDate(kel::db::Connection& Connection, int FzId, const QDateTime& EntryDate);

// The texts of the save.
QString OriginalNumberTakenText();

} // namespace kel::purchases
