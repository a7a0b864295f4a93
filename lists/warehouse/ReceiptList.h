#pragma once

// What the goods receipt list does without widgets: its query, its kinds,
// whether a receipt still has goods to return to the supplier, the checks
// and the delete of a receipt, and the link of a customer's return to the
// issue it returns.

#include <QList>
#include <QString>

namespace kel::db {
class Connection;
}

struct TReceiptKind {
    int Kind;
    QString ComboText;   // "&Widok:"
    QString NewCaption;  // the "new" action and button
};
const QList<TReceiptKind>& ReceiptKinds();

// The list's query. Parameters: :OD, :DO (half-open), :FILTER, :MAGAZYN_ID,
// :TYP_PRZYJECIA, :X_UZYTKOWNIK, :X_PRAWA, :TYLKO_PRZYPISANI_KONTRAHENCI,
// :USER_ID. DODOK_TYP of the linked document: 4 purchase invoice, 3 sales
// invoice, 5 sales correction (NULL: none).
QString ReceiptListSql();

// Whether some line of the receipt still holds goods: its quantity less
// what cost rows took from it, directly or through chains of moves (cost
// rows of moves themselves not counted).
bool ReceiptHasGoodsLeft(kel::db::Connection& Connection, int PzId);
QString NothingLeftText();  // "%1": the receipt's number

// Why the receipt may not be deleted ("" when it may), the first of: a
// serial number it received has left the warehouse; a move made it. The
// rights and the cost-layer check are the caller's.
QString ReceiptSerialRefusal(kel::db::Connection& Connection, int PzId);
QString ReceiptMoveRefusal(kel::db::Connection& Connection, int PzId);
QString ReceiptSerialRefusalText();
QString ReceiptDeleteQuestion();

// Deletes the receipt on Tx, an open transaction. Throws on a failure.
void DeleteReceipt(kel::db::Connection& Tx, int PzId);

// The sales invoice a sales correction corrects (0 when none) and its
// shown number.
struct TCorrectedInvoice {
    int Id = 0;
    QString Number;
};
TCorrectedInvoice InvoiceOfCorrection(kel::db::Connection& Connection, int KfsId);

// Links the customer's return PzId to the issue IssueId on Tx, an open
// transaction: the receipt's X_WZ, and each receipt line to the line of
// the issue with the same goods. Refused (the text, nothing changed) when
// the issue holds one of the goods on several lines, so that the line a
// return gives back is not guessed. "" on success.
QString AttachReceiptToIssue(kel::db::Connection& Tx, int PzId, int IssueId);
