#pragma once

// The dot-matrix text printouts of the cash receipt (KP), cash payout (KW),
// goods issue (WZ) and goods receipt (PZ). Each is composed whole from its
// document first and then printed through one TRawTextJob, so a document
// that cannot be read never opens a job at all.
//
// The Compose functions are pure (the text lines with their control
// sequences, before the bytes); the Print functions read the document on
// the connection given and print it: true when it reached the printer,
// false after the error box otherwise.

#include "platform/base/Decimal.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
namespace kel::db {
class Connection;
}

namespace kel::rawtext {

// The head every document printout opens with: number, underline, date
// line, party headings (with their rules when given) and the two party
// texts side by side.
struct THead {
    QString Number;
    QString DateLine;  // after "DATA WYSTAWIENIA: "
    QString LeftHeading, RightHeading;
    QString LeftRule, RightRule;  // empty: no rule line
    QString LeftText, RightText;
};
QStringList ComposeHead(const THead& Head);
// The reference lines in the right column, each only when not blank.
QStringList ComposeReferenceLines(const QString& SupplierNumber, const QString& CustomerSymbol);
// A signature line of 80 columns.
QString SignatureLine(const QString& Left, const QString& Right);

struct TCashText {
    QString Number;
    QVariant Date;
    QString Seller;  // the company (KP: the receiver, KW: the payer)
    QString Party;   // the one who pays in (KP) or gets paid (KW)
    QString SupplierNumber, CustomerSymbol;  // KP only
    QString Title;
    Decimal Amount;
    QString IssuedBy;    // imienazwisko
    QString ReceivedBy;  // odebral
};
QStringList ComposeKPText(const TCashText& Doc, const QString& AmountInWords);
QStringList ComposeKWText(const TCashText& Doc, const QString& AmountInWords);

struct TGoodsText {
    QString Goods, Symbol, Unit;
    Decimal Quantity;
    QString IssueType;  // the 96-column issue table only
};
struct TWarehouseText {
    QString Number;
    QVariant Date;
    QString Seller, Buyer;
    QString SupplierNumber, CustomerSymbol;  // WZ only
    QString Warehouse;
    int IssueKind = 0;  // WZ: typ_wydania; 1 prints the 96-column table
    QString IssuedBy, ReceivedBy;
    QList<TGoodsText> Lines;
};
QStringList ComposeWZText(const TWarehouseText& Doc);
QStringList ComposePZText(const TWarehouseText& Doc);

// Reading and printing.
TCashText ReadCashText(int Kind, int DocumentId, kel::db::Connection& Connection);  // 7 KP, 8 KW
TWarehouseText ReadWZText(int WzId, kel::db::Connection& Connection);
TWarehouseText ReadPZText(int PzId, kel::db::Connection& Connection);

// Prints composed lines as one job titled Title, ending with a form feed.
bool PrintLines(const QString& Title, const QStringList& Lines, QWidget* Parent);

bool PrintKPText(int KpId, kel::db::Connection& Connection, const QString& AmountInWords, QWidget* Parent);
bool PrintKWText(int KwId, kel::db::Connection& Connection, const QString& AmountInWords, QWidget* Parent);
bool PrintWZText(int WzId, kel::db::Connection& Connection, QWidget* Parent);
bool PrintPZText(int PzId, kel::db::Connection& Connection, QWidget* Parent);

} // namespace kel::rawtext

// Hands the text printouts to the output routines of their documents (the
// program calls it once at start).
void RegisterRawTextPrintouts();
