#pragma once

// The dot-matrix text printout of a sales invoice: an ordinary invoice
// (kind 0), an advance invoice (1) and a final invoice after advances (2).
// Composed whole from the invoice first, then printed through one
// TRawTextJob (see RawTextLayout.h).

#include "platform/base/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;
namespace kel::db {
class Connection;
}
namespace kel::reports {
struct TFSTextArguments;
}

namespace kel::rawtext {

struct TInvoiceItem {
    int Lp = 0;
    QString Goods, Pkwiu;
    Decimal Quantity;
    QString Unit;
    Decimal InitialPrice;  // before the discounts
    Decimal Discount;      // line and invoice discount together, per cent
    Decimal Price;         // after the discounts
    Decimal Net;
    Decimal Rate;          // per cent
    Decimal Vat, Gross;
};

// One VAT rate's sums.
struct TRateSums {
    Decimal Net;
    QString Rate;  // the rate's text
    Decimal Vat, Gross;
};

struct TAdvanceDocument {
    QString Number;
    QVariant Date;
    Decimal Gross;
};

struct TExtraItem {
    QString Text;
    Decimal Value;  // after the invoice's discount
};

struct TInvoiceText {
    QString Number;
    QVariant Date, SaleDate, DueDate;
    QString Seller, Buyer, DeliveryAddress;
    QString SupplierNumber, CustomerSymbol, OrderNumber;
    QString PaymentForm, Remarks;
    QString IssuedBy, ReceivedBy;
    QList<TInvoiceItem> Items;
    QList<TRateSums> Rates;       // kind 0: the rate summary
    TRateSums Total;              // Rate unused
    QList<TExtraItem> Extras;
    QList<TRateSums> Advance;     // kind 1: what the advance collects per rate
    QList<TAdvanceDocument> EarlierAdvances;  // kind 2
    QList<TRateSums> AfterAdvances;           // kind 2: per rate after the advances
};

struct TInvoiceTextOptions {
    int Kind = 0;
    QString Amount;  // to pay, ",#0.00"
    QString Currency;
    QString Declaration;
    QString AmountInWords;
};

QStringList ComposeFSText(const TInvoiceText& Invoice, const TInvoiceTextOptions& Options);
TInvoiceText ReadFSText(int FsId, int Kind, kel::db::Connection& Connection);
bool PrintFSText(const kel::reports::TFSTextArguments& Arguments, kel::db::Connection& Connection, QWidget* Parent);

} // namespace kel::rawtext
