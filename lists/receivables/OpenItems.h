#pragma once

// What is still open between the company and its customers and suppliers,
// as the receivables and payables lists show it: the list's query (its own
// side's open items and, on request, the other side's items that can be
// offset against them), the per-currency totals, what "open the document"
// opens for a row, and the delete of an item entered by hand. Nothing here
// shows a window; the list windows call it.

#include "platform/base/Decimal.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <optional>

namespace kel::db {
class Connection;
}

namespace kel::openitems {

// The side a list belongs to: the receivables list shows what customers
// owe, the payables list what the company owes.
enum class TSide { Receivables, Payables };

// Record kinds of the attachments: a NALEZNOSC row and a ZOBOWIAZANIE row.
constexpr int kReceivableRecord = 24;
constexpr int kPayableRecord = 25;

// The values of the list's parameters.
struct TListFilter {
    QString Text;                 // the filter box, "*" and "?" as typed
    bool OverdueOwn = false;      // own side: overdue items only
    bool OverdueOther = false;    // the other side: overdue items only
    bool Offset = false;          // "Pokaż dokumenty do kompensaty"
    int GroupId = 0;              // customer group, 0 for every one
    int RestrictedUserId = 0;     // right 516: only this user's customers (0: no restriction)
};

// The list's SQL (":NAME" parameters) and its parameters by name. Every
// overdue condition is bound to the pair of parameters of the side of the
// item it tests: SPOZNIONE_/WSZYSTKIE_NALEZNOSCI for receivables,
// SPOZNIONE_/WSZYSTKIE_ZOBOWIAZANIA for payables. The rows come in no
// particular order: ListOrder (ListOrder.h) gives the list's.
QString ListSql(TSide Side);
// The first screen of the list: the rows of ListSql (same parameters) of
// the first Customers customers in the list's order, so that, ordered by
// ListOrder, they are the top of the whole list's rows. Fewer customers
// than asked for in its answer: it is the whole list.
QString FirstScreenSql(TSide Side, int Customers);
QVariantMap ListParams(TSide Side, const TListFilter& Filter);
// The name of the full-amount field of the side ("naleznosc" or "zobowiazanie").
QString FullAmountField(TSide Side);

// The list's rows summed per currency (the other side's rows enter with
// their negated amounts): the items the list's conditions select, without
// the columns the sums do not need, answered in one row and one field, so
// that a session of its own can sum while the list reads its rows. The
// field is a JSON array of [sum as text, symbol] pairs in the label's order
// (home currency first); NULL without rows.
QString TotalsSql(TSide Side);
struct TCurrencyTotal {
    kel::Decimal Sum;
    QString Currency;  // the symbol; may be empty
    bool operator==(const TCurrencyTotal&) const = default;
};
// The totals of TotalsSql's field; nothing when the text is no such array.
std::optional<QVector<TCurrencyTotal>> ParseTotals(const QString& Field);
// TotalsSql run on Connection. Throws DbError.
QVector<TCurrencyTotal> ReadTotals(kel::db::Connection& Connection, TSide Side, const QVariantMap& Params);
// "razem " followed, per currency, by the sum with two decimals (the
// workstation's decimal separator), a blank and the symbol unless it is
// empty, and "; ".
QString TotalsText(const QVector<TCurrencyTotal>& Totals, QChar DecimalSeparator);

// What "open the generating document" of a row opens.
struct TOpenTarget {
    enum TKind {
        Nothing,
        ReceivableEditor,  // the editor of a hand-entered receivable (Id)
        PayableEditor,     // the editor of a hand-entered payable (Id)
        Document,          // a document window (WindowType, DocumentId, Params) on its own transaction
        ByType,            // the document of DocumentKind through the opener by type
        InterestNote,      // the interest note editor (DocumentId, Id, NoteDate)
    };
    TKind Kind = Nothing;
    int Id = 0;
    int WindowType = 0;
    int DocumentKind = 0;
    int DocumentId = 0;
    QVariantList Params;
    QString NoteDate;  // ISO date of the note, for the interest note editor
    bool operator==(const TOpenTarget&) const = default;
};
// Kind and DocumentId of the row's item, Open its "Do rozliczenia" (signed
// as the list shows it), ItemId the row's id. Reads the invoice's flags
// and the note's date on Connection.
TOpenTarget OriginalDocumentTarget(kel::db::Connection& Connection, TSide Side, int Kind, int DocumentId,
                                   int ItemId, const kel::Decimal& Open);

// Deletes an item entered by hand (kind 0) of the table of the row's
// nalzobtyp (0 the list's own table, 1 the other) on the main connection
// and writes its audit entry in the same transaction. False when the row
// is no hand-entered item (or is gone already); a failed statement throws
// kel::db::DbError and leaves the row and the audit as they were.
bool DeleteHandEnteredItem(TSide Side, int NalZobTyp, int Id, const QString& Document);

} // namespace kel::openitems
