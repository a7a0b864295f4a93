#pragma once

// Settling one receivable or payable with a document that already exists
// and still has money left, and changing or removing one settlement.
//
// The receivable side (a receivable settled by a KP or BP marked for
// settlement, a sales correction, a purchase invoice or a hand-entered
// payable) and the payable side (a payable settled by a KW or BW, a
// purchase correction, a sales invoice or a hand-entered receivable) are
// mirrors; every function takes the side. Nothing here shows a window;
// what fails throws kel::db::DbError (or kel::KelException) to the caller.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kel::db {
class Query;
}

namespace kel::cashbank {

enum class TItemSide { Receivable = 0, Payable = 1 };

struct TSettlementItem {
    int Id = 0;
    int CustomerId = 0;
    QString Document;       // DOKUMENT
    QString CustomerName;   // NAZWAZWYCZAJOWA
    Decimal Open;           // KWOTA, what is still open
    Decimal Full;           // NALEZNOSC / ZOBOWIAZANIE
    QString Currency;       // the currency's symbol ("zł", "EUR")
};

// Reads the item; nullopt when it does not exist.
std::optional<TSettlementItem> ReadSettlementItem(db::Connection& Connection, TItemSide Side, int ItemId);

// The description every dialog shows: the item's document, the customer
// and "kwota: " with the full amount and currency, one per line.
QString ItemDescription(const TSettlementItem& Item);

// The documents that can settle an item of the side: the columns
// TYPDOKUMENTU, NUMER, ID, DATA, KWOTA, UWAGI, TYTULEM, IDX,
// NAZWAZWYCZAJOWA, FIRMA_ADRES, KID, NIP, POZOSTALO, the link column
// (ZOBID for receivables, NALID for payables), X_WALUTA and WALUTA.
// Parameters FILTER (text, empty for all), OD and DO_NEXT (the period,
// DO_NEXT the first moment after it), FIRMA_ID (0 for every customer).
QString SettlingDocumentsSql(TItemSide Side);
QString SettlingLinkColumn(TItemSide Side);
// Binds the parameters of SettlingDocumentsSql.
void BindSettlingDocuments(db::Query& Query, const QString& Filter, const QDate& From, const QDate& To,
                           int CustomerId);

// Whether a picker row of this kind may settle an item of the side.
bool SettlingKindAccepted(TItemSide Side, int Kind);

// What the amount dialog offers: the item's open amount, but no more than
// the document has left.
Decimal OfferedMaximum(const Decimal& ItemOpen, const Decimal& DocumentLeft);

// Settles the item with a picker row (its link item) for at most Amount
// under a new operation number, on Connection (the main connection: it is
// committed at once). Answers what the database really settled, which is
// less than Amount when either side had less left meanwhile.
Decimal SettleWithDocument(db::Connection& Connection, TItemSide Side, int ItemId, int LinkItemId,
                           const Decimal& Amount);

QString CappedSettlementMessage(const Decimal& Settled, const Decimal& Asked);

// ---- Changing one settlement

struct TSettlementFigures {
    int ItemId = 0;
    Decimal ItemOpen;        // the item's open amount
    Decimal ItemFull;        // the item's full amount
    Decimal ThisSettlement;  // the settlement being changed
    Decimal SettledByDocument;
    Decimal DocumentAmount;
    QString ItemDocument;
    QString SettlementDocument;
    QString Currency;
    Decimal Minimum;
    Decimal Maximum;
    Decimal Free() const { return DocumentAmount - SettledByDocument; }
};

// Only a settlement made by a cash or bank document (kinds 1, 2, 7, 8) has
// a document amount to bound the change by.
bool SettlementChangeAllowed(int SettlingKind);
QString SettlementChangeRefusedMessage();

// Reads the figures of the settlement row; nullopt when the row or the
// item does not exist. Minimum 0; maximum the lesser of what the document
// has free plus this settlement and this settlement plus the item's open
// amount.
std::optional<TSettlementFigures> ReadSettlementFigures(db::Connection& Connection, TItemSide Side,
                                                        int SettlementId, int SettlingDocumentId, int SettlingKind,
                                                        int ItemId);

// Sets the settlement to Amount, or deletes it for 0; the database carries
// the change over to the item and the twin row of the other side.
void ChangeSettlement(db::Connection& Connection, TItemSide Side, int SettlementId, const Decimal& Amount);

// ",#0.00" and the currency: "1 234,50 zł".
QString AmountWithCurrency(const Decimal& Amount, const QString& Currency);

} // namespace kel::cashbank
