#pragma once

// Receivables and payables entered by hand (a debt taken over, a cost, an
// opening balance) and the settlement detail of one item: what the editors
// and the detail window do to the database, without a window. The two
// sides are mirrors; every function takes the side. What fails throws
// kel::db::DbError to the caller.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kel::receivables {

enum class TOpenItemSide { Receivable = 0, Payable = 1 };

// The names and texts of one side.
struct TOpenItemKind {
    TOpenItemSide Side;
    const char* Table;          // NALEZNOSC / ZOBOWIAZANIE
    const char* Sequence;       // NALEZNOSC_ID_SEQ / ZOBOWIAZANIE_ID_SEQ
    const char* FullColumn;     // the full amount: NALEZNOSC / ZOBOWIAZANIE
    const char* TurnedColumn;   // B_ZOBOWIAZANIE / B_NALEZNOSC: came from the other side
    const char* SettlementTable;   // ROZLICZENIENALEZNOSCI / ROZLICZENIEZOBOWIAZANIA
    const char* SettlementItemColumn;  // X_NALEZNOSC / X_ZOBOWIAZANIE
    int AttachmentOwnerKind;    // 24 / 25
    const TOpenItemKind& other() const;
};
const TOpenItemKind& OpenItemKind(TOpenItemSide Side);

// A new hand-entered item on Connection: by UserId, dated Now and due then,
// full amount 0, in Currency, kind 0 (the database links it to itself).
int InsertNewItem(db::Connection& Connection, TOpenItemSide Side, int UserId, const QDateTime& Now, int Currency);

// Another item of the same table and customer carries Number, letter case
// aside.
bool NumberTaken(db::Connection& Connection, TOpenItemSide Side, int ItemId, const QVariant& CustomerId,
                 const QString& Number);
QString DuplicateNumberQuestion(TOpenItemSide Side, const QString& Number, const QString& CustomerName);

bool HasSettlements(db::Connection& Connection, TOpenItemSide Side, int ItemId);
QString SignChangeRefusedMessage(TOpenItemSide Side);

// Moves an item with a negative amount to the other table as a positive
// one marked as turned (the same customer, dates, texts, user and
// currency), and deletes it here. Answers the new item's id.
int TurnToOtherSide(db::Connection& Connection, TOpenItemSide Side, int ItemId);

// Whole days from Date to Due.
int DaysBetween(const QDate& Date, const QDate& Due);

// The salespeople a hand-entered payable is pinned to.
struct TSalesperson {
    int Id = 0;
    QString Name;
};
QList<TSalesperson> PayableSalespeople(db::Connection& Connection, int PayableId);
// Replaces every link of the payable by one per user.
void SetPayableSalespeople(db::Connection& Connection, int PayableId, const QList<int>& UserIds);
// The same links for the costs of a document of a kind (ZOBOWIAZANIE_X_UZYTKOWNIK
// by TYPDOKUMENTU and X_DOKUMENT; a hand-entered payable is kind 0, a
// purchase invoice 4), by name.
QList<TSalesperson> DocumentSalespeople(db::Connection& Connection, int DocumentKind, int DocumentId);
void SetDocumentSalespeople(db::Connection& Connection, int DocumentKind, int DocumentId, const QList<int>& UserIds);

// ---- The settlement detail of one item

// The header: NAZWAZWYCZAJOWA, DOKUMENT, X_DOKUMENT, TYPDOKUMENTU, KWOTA,
// the full amount as PELNA, TERMINPLATNOSCI; parameter ITEM_ID.
QString SettlementHeaderSql(TOpenItemSide Side);
// One row per settling document with the sum it settled: KWOTA, DOKUMENT,
// DATAOPERACJI, TYPDOKUMENTU, X_DOKUMENT, TERMINPLATNOSCI, NAL (true for
// rows of the receivable side), KLUCZ (the row's key "kind:document").
// Rows of the item's own side come from this item and from every row of
// the operation (TRANSAKCJA) of its first settlement; the other side's
// rows of that operation are negated, the item's own generating document
// left out. Parameter ITEM_ID.
QString SettlementDetailSql(TOpenItemSide Side);
// The first settlement row of the item made by the document; 0 when none.
int SettlementRowOf(db::Connection& Connection, TOpenItemSide Side, int ItemId, int Kind, int DocumentId);
// Deletes every settlement row of the item made by the document; the
// database gives the amount back to both items.
void RemoveFromSettlement(db::Connection& Connection, TOpenItemSide Side, int ItemId, int Kind, int DocumentId);
// Only cash and bank documents (BP 1, BW 2, KP 7, KW 8) carry an amount
// that bounds a change of what they settled.
bool SettledAmountEditable(int Kind);

// What a cash or bank document settled, seen from the item it settled:
// for the row of document (Kind, DocumentId) under ItemId, the counter item
// of a cash or bank document, the row under the settled item (of the other
// side) that names the cash or bank document. Its amount is what the
// payment document paid of that item, changed in the settled item's terms.
struct TPaymentSettlement {
    int SettlementId = 0;   // the row under the settled item
    int SettledItemId = 0;  // the settled item (of the other side)
    int PaymentKind = 0;    // the cash or bank document: its kind and id
    int PaymentId = 0;
};
// Nothing when ItemId is no counter item of a cash or bank document or the
// document settled nothing of (Kind, DocumentId) under it.
std::optional<TPaymentSettlement> PaymentSettlementOf(db::Connection& Connection, TOpenItemSide Side, int ItemId,
                                                      int Kind, int DocumentId);

} // namespace kel::receivables
