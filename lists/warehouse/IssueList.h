#pragma once

// What the goods issue list does without widgets: its query, the kinds it
// shows, the checks before an issue is deleted, the delete itself, the
// change of an issue's kind, and the sets of issues that belong to a
// receipt or to a sales invoice (the list's document mode).

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace kel::db {
class Connection;
}

// One kind of issue (TYP_WYDANIA) as the list shows it.
struct TIssueKind {
    int Kind;
    QString ComboText;     // "Widok:"
    QString NewCaption;    // the "new" action and button
    QString InvoiceCaption;  // empty: no invoice action for the kind
    bool GroupedInvoices;  // the two grouped invoice actions
};
const QList<TIssueKind>& IssueKinds();
// The grouped invoice actions' captions follow the invoice caption.
QString IssueGroupedByNameCaption(const QString& InvoiceCaption);
QString IssueGroupedByFeatureCaption(const QString& InvoiceCaption);

// The list's query. Parameters: :OD, :DO (half-open), :FILTER, :MAGAZYN_ID
// (0 all), :TYP_WYDANIA, :X_UZYTKOWNIK and :X_PRAWA (the warehouses the
// user may see), :TYLKO_PRZYPISANI_KONTRAHENCI and :USER_ID (own customers),
// :ALL and :IDS (document mode: the issues as an integer array text).
// Every row has ID (0 for a number an issue gave up when its kind changed)
// and WID, the row's key: the issue's id, or minus the history row's id.
QString IssueListSql();
// The statement of the list's footer sums: the list's rows (the same
// parameters) with their WARTOSC, the value the footer sums.
QString IssueListTotalsSql();

// The issues whose lines took cost layers of the receipt.
QList<int> IssuesOfReceipt(kel::db::Connection& Connection, int ReceiptId);
// The issues linked to the sales invoice.
QList<int> IssuesOfInvoice(kel::db::Connection& Connection, int InvoiceId);
// "{1,2,3}": an integer array parameter.
QString IntArrayText(const QList<int>& Ids);

// Why the issue may not be deleted from the list ("" when it may): made by
// a move (named twice), made for a lease. The rights and the returned-goods
// check are the caller's.
QString IssueDeleteRefusal(kel::db::Connection& Connection, int WzId);

// Deletes the issue (its lines first) on Tx, an open transaction; the
// database removes its links. Throws on a failure: a row held by another
// workstation past the lock timeout, one deleted meanwhile, a refused
// statement.
void DeleteIssue(kel::db::Connection& Tx, int WzId);

// Gives the issue a new kind on Tx, an open transaction, to be numbered
// when its window saves it (the database keeps its old number in the
// history). False, and nothing changed, when it already is of that kind.
bool ChangeIssueKind(kel::db::Connection& Tx, int WzId, int NewKind);

// Locks the row Id of a warehouse document table (WZ, PZ, MM, IW; a name
// of the program's, never the user's) on Tx, an open transaction, under the
// connection's lock timeout: a window of another workstation that holds it
// is waited for only that long. Throws KelException when the row is gone
// or held ("Dokument jest edytowany na innym stanowisku.").
void LockWarehouseDocument(kel::db::Connection& Tx, const QString& Table, int Id);

// The question of the list's delete.
QString IssueDeleteQuestion();
QString IssueMoveRefusalText();
QString IssueLeaseRefusalText();
QString EditedElsewhereText();

// An invoice (or for returns to a supplier, a purchase correction) made
// from issues of one kind: the routine that makes it is installed by the
// generators; until then the list says the window is not available.
class QTableView;
class QWidget;
struct TIssueInvoiceRequest {
    QWidget* Owner = nullptr;
    QList<int> Ids;          // one or several issues
    int Kind = 0;            // TYP_WYDANIA of the focused row
    int Grouping = 0;        // 0 none, 1 by goods name, 2 by feature value
    QVariant Date;           // the issue's date when there is one issue
    QTableView* Refresh = nullptr;  // the list to refresh afterwards
};
using TIssueInvoiceMaker = std::function<void(const TIssueInvoiceRequest&)>;
void SetIssueInvoiceMaker(TIssueInvoiceMaker Maker);
const TIssueInvoiceMaker& IssueInvoiceMaker();
