#pragma once

// Deleting a document together with what hangs on it: its goods issues and
// receipts, the payment documents that settle it alone, its settlements,
// receivable and payable, its lines, then the document itself, all in one
// transaction. The lists of sales invoices, receipts, sales corrections and
// purchase invoices share the sequence; what differs between them is said
// by a TDocumentDeleteKind.

#include "core/KelException.h"
#include "core/Rights.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

struct TDocumentDeleteKind {
    int Kind = 0;                  // the document kind of NALEZNOSC.TYPDOKUMENTU
    QString Table;                 // the header table
    QStringList LineTables;        // tables of its lines, linked by LineColumn
    QString LineColumn;            // the link column of lines and of IssueLinkTable
    QString IssueLinkTable;        // the link to goods issues (X_WZ, LineColumn); empty: none
    QString ReceiptLinkTable;      // the link to goods receipts (X_PZ, LineColumn); empty: none
    // The question of the receipts; empty: they go with the issues' answer.
    QString ReceiptsQuestion;
    // Which sides of settlements the document has: a receivable of Kind
    // (settled by BP and KP) and a payable of Kind (paid by BW and KW).
    bool Receivable = true;
    bool Payable = false;
    // Documents made from this one that would be left pointing at nothing,
    // deleted on the deleting transaction before the header; each returns
    // the audit entries written after the commit.
    std::function<QStringList(kel::db::Connection& Tx, int Id)> Dependents;
    QString ConfirmText;           // "%1" is the displayed number
    bool ConfirmDefaultYes = false;
    // Asked before IssuesQuestion, and only when the document has goods
    // issues linked (IssueLinkTable): No keeps them without the issues
    // question. Empty: the issues question alone, linked issues or not.
    QString LinkedIssuesQuestion;
    QString IssuesQuestion;
    // Empty: no question and no settlement step; what the document settled
    // goes with it by the schema's delete triggers.
    QString SettlementsQuestion;
    QString ErrorText;             // "%1" is NR; the cause follows on the next line
    Right AuditRight = Right::None;
    QString AuditGroup;
    // The row may carry a fiscal receipt besides the invoice (B_PF with
    // B_FS): the user then chooses which side goes.
    bool ReceiptSplit = false;
    // The question of cancelling (the document stays as a cancelled
    // number); empty: the kind cannot be cancelled.
    QString CancelQuestion;
    QString CancelErrorText;       // "%1" is NR; the cause follows on the next line
};

// The sales invoice of the invoice list.
TDocumentDeleteKind SalesInvoiceDeleteKind();
// The fiscal receipt of the receipt list (a row without an invoice side).
TDocumentDeleteKind ReceiptDeleteKind();
// The sales correction of the correction list: its issues and receipts go
// on one answer, and both its receivable and its payable with what settles
// them.
TDocumentDeleteKind SalesCorrectionDeleteKind();
// The purchase invoice of the purchase invoice list: its receipts (those
// whose serial numbers left stock stay), the payments that pay it alone,
// its payable, its internal VAT invoice and its lines.
TDocumentDeleteKind PurchaseInvoiceDeleteKind();
// The purchase correction of the purchase correction list: its goods
// issues (ZEZ) after two questions, its lines; its receivable or payable
// goes with it by the schema.
TDocumentDeleteKind PurchaseCorrectionDeleteKind();
// The correction note of the note list: the note alone.
TDocumentDeleteKind CorrectionNoteDeleteKind();
// A cash or bank document (KP 7, KW 8, BP 1, BW 2) of the cash and bank
// lists: the document alone; its settlements and the item it made go by
// its delete trigger. Throws kel::KelException for any other kind.
TDocumentDeleteKind MoneyDocumentDeleteKind(int Kind);

struct TDocumentDeleteRow {
    int Id = 0;
    QString Nr;      // NR, named in the error text
    QString Numer;   // the displayed number, named in the question and the audit entry
    bool HasReceipt = false;  // the row also carries a fiscal receipt (B_PF)
    bool Cancelled = false;   // the row is a cancelled number already (B_ANULOWANO)
};

// A refusal the user is told as it stands (not as a failed deletion).
class TDocumentDeleteRefusal : public kel::KelException {
public:
    using kel::KelException::KelException;
};

// What goes of a row that is an invoice and a receipt at once.
enum class TReceiptSplit { Both, ReceiptOnly, InvoiceOnly, Cancel };

// What Run did; the list reopens after Deleted and refreshes keeping the
// row after the others but Nothing.
enum class TDocumentDeleteResult { Nothing, Deleted, ReceiptDeleted, InvoiceDeleted, Cancelled, Failed };

// What the deletion did besides the document itself.
struct TDocumentDeleteOutcome {
    QList<int> DeletedIssues;
    QList<int> DeletedReceipts;
    QList<int> DeletedPayments;     // KP, BP, KW and BW ids
    QStringList Audits;             // entries of what else went, written after the commit
    QStringList Notices;            // told to the user after the commit
};

class TDocumentDeleter {
public:
    explicit TDocumentDeleter(TDocumentDeleteKind Kind);
    const TDocumentDeleteKind& Kind() const { return m_kind; }

    // Whether a goods issue may go (its number for the refusal); empty when
    // it may, else the refusal told to the user. By default the cost-batch
    // guard of goods issues, read on the deleting connection.
    std::function<QString(kel::db::Connection&, int WzId, const QString& Number)> IssueGuard;
    // The same for a goods receipt: by default a receipt whose serial
    // numbers left stock stays (ReceiptSerialNumbersLeftText), then the
    // cost-batch guard of receipts.
    std::function<QString(kel::db::Connection&, int PzId, const QString& Number)> ReceiptGuard;
    static QString ReceiptSerialNumbersLeftText();

    // The database side on an open transaction of Tx, never committed
    // here. Throws kel::db::DbError (or kel::KelException) on the first
    // failure; the caller rolls back. A document another workstation
    // holds is waited for at most the transaction lock timeout, then
    // refused with EditedElsewhereMessage(). A row whose receipt is
    // registered on a fiscal printer is refused (TDocumentDeleteRefusal).
    // WithReceipts: the receipts of ReceiptLinkTable go too (by default
    // with the issues).
    TDocumentDeleteOutcome Delete(kel::db::Connection& Tx, int Id, bool WithIssues, bool WithSettlements) const;
    TDocumentDeleteOutcome Delete(kel::db::Connection& Tx, int Id, bool WithIssues, bool WithReceipts,
                                  bool WithSettlements) const;

    // Cancels the document on an open transaction of Tx, never committed
    // here: its issues (as the guard allows), the payment documents that
    // settle it alone, its settlements and receivable, its goods lines go,
    // and the row stays as a cancelled number without values or customer.
    // Nothing (std::nullopt) for a row cancelled already. Throws like Delete,
    // and refuses a row with a registered receipt as Delete does.
    std::optional<TDocumentDeleteOutcome> Cancel(kel::db::Connection& Tx, int Id) const;

    // Removes one side of a row that is an invoice and a receipt, on an
    // open transaction of Tx, never committed here: ReceiptOnly leaves the
    // invoice, InvoiceOnly leaves a receipt whose number becomes the row's
    // NR. Everything else of the row (lines, issues, receivable) stays.
    // Refuses, changing nothing, when the row is no longer both (another
    // workstation removed a side meanwhile), since removing the other side
    // too would leave a row that is neither, and refuses (throwing
    // TDocumentDeleteRefusal) to remove a receipt registered on a fiscal
    // printer. Returns the receipt's number as the row had it.
    QString DeleteSide(kel::db::Connection& Tx, int Id, TReceiptSplit Side) const;

    // Which side of a row with a receipt goes; by default the question
    // window "Usuń fakturę/paragon".
    std::function<TReceiptSplit(QWidget* Owner)> AskReceiptSplit;

    // The whole action: asks, opens its own transaction connection, deletes,
    // commits, writes the audit entry on the main connection after the
    // commit and tells the notices; on a failure rolls back and shows the
    // kind's error once. A row with a receipt of a kind with ReceiptSplit
    // asks which side goes after the confirmation; one side goes on its own
    // transaction connection too, with its audit entry in that transaction.
    // Nothing is asked or opened for an empty row.
    TDocumentDeleteResult Run(QWidget* Owner, const TDocumentDeleteRow& Row) const;

    // The cancelling: asks the kind's question, cancels on a transaction
    // connection of its own and commits; the audit entry "Anulowanie
    // dokumentu" follows the commit. Nothing for an empty or cancelled row.
    TDocumentDeleteResult RunCancel(QWidget* Owner, const TDocumentDeleteRow& Row) const;

    static QString EditedElsewhereMessage();
    static QString RegisteredReceiptMessage();
    static QString SettlesOthersMessage();
    static QString ChangedElsewhereMessage();

private:
    // Takes the document's row for this transaction (bounded wait).
    void lockRow(kel::db::Connection& Tx, int Id) const;
    // Runs Body on a transaction connection of its own and commits; on a
    // failure rolls back, shows the kind's error once and returns false.
    bool inOwnTransaction(QWidget* Owner, const TDocumentDeleteRow& Row,
                          const std::function<void(kel::db::Connection&)>& Body,
                          const QString& ErrorText = QString()) const;
    // The kind's audit entry on C; inside a transaction a failed entry
    // fails the transaction.
    void audit(const QString& Text, kel::db::Connection& C) const;
    bool hasLinkedIssues(kel::db::Connection& Tx, int Id) const;
    void deleteIssues(kel::db::Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const;
    void deleteReceipts(kel::db::Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const;
    void deleteSettlements(kel::db::Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const;
    // The payments of one side that go: the single payment of each kind
    // that settles only this document (as table and id).
    void collectPayments(kel::db::Connection& Tx, int Id, bool PayableSide, QList<QPair<QString, int>>& Doomed,
                         TDocumentDeleteOutcome& Out) const;
    // The settlements and the items of one side.
    void deleteItems(kel::db::Connection& Tx, int Id, bool PayableSide) const;

    TDocumentDeleteKind m_kind;
};
