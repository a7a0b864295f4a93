#pragma once

// The dot-matrix text printout of a sales correction: its lines before and
// after the correction and the difference, the difference by rate, and
// whether the value grows or shrinks. Composed whole first, then printed
// through one TRawTextJob (see RawTextLayout.h).

#include "platform/base/Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>

class QWidget;
namespace kel::db {
class Connection;
}
namespace kel::reports {
struct TKFSTextArguments;
}

namespace kel::rawtext {

struct TCorrectionValues {
    Decimal Quantity, NetPrice, Net, Vat, Gross;
};

struct TCorrectionLine {
    int Lp = 0;
    QString Goods, Pkwiu, Symbol, Unit;
    QString Rate;  // the rate's text
    TCorrectionValues Values;
};

struct TCorrectionSums {
    Decimal Net, Vat, Gross;
};

struct TCorrectionRate {
    Decimal Net;
    QString Rate;
    Decimal Vat, Gross;
};

struct TCorrectionText {
    QString Number;  // one or two lines (the corrected document on the second)
    QVariant InvoiceDate, SaleDate, Date, DueDate;
    QString Seller, Buyer;
    QString Remarks, IssuedBy, ReceivedBy;
    QList<TCorrectionLine> Before, After, Difference;
    TCorrectionSums BeforeSums, AfterSums, DifferenceSums;
    QList<TCorrectionRate> Rates;
};

struct TCorrectionTextOptions {
    QString Currency;
    QString AmountInWords;
    Decimal Gross;  // signed
};

QStringList ComposeKFSText(const TCorrectionText& Correction, const TCorrectionTextOptions& Options);
TCorrectionText ReadKFSText(int KfsId, bool AllLines, kel::db::Connection& Connection);
bool PrintKFSText(const kel::reports::TKFSTextArguments& Arguments, kel::db::Connection& Connection, QWidget* Parent);

} // namespace kel::rawtext
