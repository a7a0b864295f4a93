#pragma once

// Receivables (NALEZNOSC) and payables (ZOBOWIAZANIE) of documents, and the
// payment documents that settle them: cash received (KP), bank transfer in
// (BP), cash paid (KW) and bank transfer out (BW).
//
// Every routine works on the caller's connection and never commits: inside
// a transaction it runs under a savepoint of its own, so that a failure
// undoes exactly what the routine wrote, shows one error and leaves the
// caller's transaction usable. On a connection outside a transaction the
// routine runs in a transaction of its own (all or nothing).
//
// Lock order: a numbered payment document takes its numbering lock first
// (kind, 0, year of its date), then the settlement locks the receivable and
// the payable (in that order) in KOMPENSUJ_DOKUMENTY.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>

// ---- Recomputing receivables and payables

// Receivable kinds the database recomputes: 0 a free item, 3 a sales
// invoice, 5 a sales correction, 6 a purchase correction; other kinds are
// kept by their documents and nothing is done for them. Each answers false
// when the recomputation failed (the error has been shown, nothing of the
// routine stays written).
bool RefreshReceivable(int ReceivableId, int Kind, kel::db::Connection& Connection);
// The receivables of one document; a sales invoice (3) without one gets it
// created, a correction (5, 6) gets its item made on the right side.
bool RefreshReceivablesOfDocument(int DocumentId, int Kind, kel::db::Connection& Connection);
// The same inside the caller's open transaction, for logic that shows
// nothing: a failure undoes the recomputation alone and is thrown on
// (kel::db::DbError, kel::KelException).
void RecomputeReceivablesOfDocument(int DocumentId, int Kind, kel::db::Connection& Connection);
// The receivables that the payment document (of PaymentKind) settled, each
// by its own kind.
bool RefreshReceivablesSettledBy(int PaymentDocumentId, int PaymentKind, kel::db::Connection& Connection);
// The same inside the caller's open transaction, for a save that shows
// nothing: a failure undoes the recomputation alone and is thrown on.
void RecomputeReceivablesSettledBy(int PaymentDocumentId, int PaymentKind, kel::db::Connection& Connection);

// Payable kinds: 0 a free item, 4 a purchase invoice, 5 a sales correction,
// 6 a purchase correction. RefreshPayable reads the kind of the row.
bool RefreshPayable(int PayableId, kel::db::Connection& Connection);
bool RefreshPayableOfKind(int PayableId, int Kind, kel::db::Connection& Connection);
// A purchase invoice (4) without its payable gets it created.
bool RefreshPayablesOfDocument(int DocumentId, int Kind, kel::db::Connection& Connection);
// The same inside the caller's open transaction, for logic that shows
// nothing: a failure undoes the recomputation alone and is thrown on
// (kel::db::DbError, kel::KelException).
void RecomputePayablesOfDocument(int DocumentId, int Kind, kel::db::Connection& Connection);
bool RefreshPayablesSettledBy(int PaymentDocumentId, int PaymentKind, kel::db::Connection& Connection);

// ---- Payment documents

// The text a new payment document carries as its number until its window
// numbers it at the first save.
QString PaymentPlaceholderNumber();

// Each Create routine writes a payment document for one receivable (KP, BP)
// or payable (KW, BW) and settles the item against the document's own
// counter item at once, for at most Amount (the settled amount is the least
// of Amount and both open amounts; nothing is settled when that is 0).
//
// - Placeholder: the document is written with the number "- Nowy dokument"
//   and index 0, for its window to number at the first save; otherwise it is
//   numbered at once under the numbering lock of its series.
// - TransactionId: the TRANSAKCJA of the settlement rows; 0 draws a new one
//   (on the main connection, outside the caller's transaction) and the value
//   used is written back, so that further items settled with Settle… share
//   it.
// - AmountInTitle: the amount follows the item's document in the title.
//
// The currency is the item's (the home currency -1 when it has none); a KP
// or KW goes to the first cash desk of that currency by name (in the home
// currency the home desk -1 when there is none; a foreign currency without a
// desk of its own is refused with a message naming it) and is numbered in
// that desk's series with its symbol behind the number; a BP or BW goes to
// the first bank of the currency (none: no bank) and is numbered in one
// series per year. An Amount of 0 or less is refused with a message. A
// title longer than its column (1000 characters) ends with "…" there; the
// Settle routines cut the title alike.
//
// Answers the new document's id; -1 when the item does not exist (nothing
// is written, nothing shown) or when writing failed or was refused (the
// error has been shown once, nothing stays written, TransactionId keeps its
// value).

// A KP dated Date (numbered in the series of Date's year); audited.
int CreateKPForReceivable(int ReceivableId, kel::db::Connection& Connection, bool Placeholder, int& TransactionId,
                          bool AmountInTitle, const QDateTime& Date, const kel::Decimal& Amount);
// The same numbered KP, without the amount in its title, inside the
// caller's open transaction for logic that shows nothing: a failure undoes
// it alone and is thrown on (kel::db::DbError, kel::KelException); -1 when
// the item does not exist.
int WriteKPForReceivable(int ReceivableId, kel::db::Connection& Connection, int& TransactionId,
                         const QDateTime& Date, const kel::Decimal& Amount);
// A BP dated now (the server's time); audited.
int CreateBPForReceivable(int ReceivableId, kel::db::Connection& Connection, bool Placeholder, int& TransactionId,
                          bool AmountInTitle, const kel::Decimal& Amount);
// A KW dated now; not audited.
int CreateKWForPayable(int PayableId, kel::db::Connection& Connection, bool Placeholder, int& TransactionId,
                       bool AmountInTitle, const kel::Decimal& Amount);
// The same numbered KW, without the amount in its title, inside the
// caller's open transaction for logic that shows nothing: a failure undoes
// it alone and is thrown on (kel::db::DbError, kel::KelException); -1 when
// the item does not exist.
int WriteKWForPayable(int PayableId, kel::db::Connection& Connection, int& TransactionId, const kel::Decimal& Amount);
// A BW dated now; not audited.
int CreateBWForPayable(int PayableId, kel::db::Connection& Connection, bool Placeholder, int& TransactionId,
                       bool AmountInTitle, const kel::Decimal& Amount);

// Each Settle routine settles one more item against an existing payment
// document for at most Amount, under TransactionId (0: a new one for this
// settlement alone, never 0 itself), and adds the
// item's document (and the amount, with AmountInTitle) as a new line of the
// document's title. The document's own amount is not changed: a caller that
// adds an item raises it first. KP and BP are audited, KW and BW not.
// Answers the document's id; 0 when the document or the item does not exist
// (nothing written, nothing shown) or when writing failed (the error has
// been shown, nothing stays written).
int SettleReceivableWithKP(int KPId, int ReceivableId, kel::db::Connection& Connection, int TransactionId,
                           bool AmountInTitle, const kel::Decimal& Amount);
int SettleReceivableWithBP(int BPId, int ReceivableId, kel::db::Connection& Connection, int TransactionId,
                           bool AmountInTitle, const kel::Decimal& Amount);
int SettlePayableWithKW(int KWId, int PayableId, kel::db::Connection& Connection, int TransactionId,
                        bool AmountInTitle, const kel::Decimal& Amount);
int SettlePayableWithBW(int BWId, int PayableId, kel::db::Connection& Connection, int TransactionId,
                        bool AmountInTitle, const kel::Decimal& Amount);
