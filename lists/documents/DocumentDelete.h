#pragma once

// Deleting a sales document together with what hangs on it: its goods
// issues, the payment documents that settle it alone, its settlements and
// receivable, its lines, then the document itself, all in one transaction.
// The lists of invoices, receipts and corrections share the sequence; what
// differs between them is said by a TDocumentDeleteKind.

#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct TDocumentDeleteKind {
    int Kind = 0;                  // the document kind of NALEZNOSC.TYPDOKUMENTU
    QString Table;                 // the header table
    QStringList LineTables;        // tables of its lines, linked by LineColumn
    QString LineColumn;            // the link column of lines and of IssueLinkTable
    QString IssueLinkTable;        // the link to goods issues (X_WZ, LineColumn); empty: none
    QString ConfirmText;           // "%1" is the displayed number
    bool ConfirmDefaultYes = false;
    QString IssuesQuestion;
    QString SettlementsQuestion;
    QString ErrorText;             // "%1" is NR; the cause follows on the next line
    int AuditRight = 0;
    QString AuditGroup;
};

// The sales invoice of the invoice list.
TDocumentDeleteKind SalesInvoiceDeleteKind();

struct TDocumentDeleteRow {
    int Id = 0;
    QString Nr;      // NR, named in the error text
    QString Numer;   // the displayed number, named in the question and the audit entry
};

// What the deletion did besides the document itself.
struct TDocumentDeleteOutcome {
    QList<int> DeletedIssues;
    QList<int> DeletedPayments;     // KP and BP ids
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

    // The database side on an open transaction of Tx, never committed
    // here. Throws kel::db::DbError (or kel::KelException) on the first
    // failure; the caller rolls back. A document another workstation
    // holds is waited for at most the transaction lock timeout, then
    // refused with EditedElsewhereMessage().
    TDocumentDeleteOutcome Delete(kel::db::Connection& Tx, int Id, bool WithIssues, bool WithSettlements) const;

    // The whole action: asks, opens its own transaction connection, deletes,
    // commits, writes the audit entry on the main connection after the
    // commit and tells the notices; on a failure rolls back and shows the
    // kind's error once. True when the document was deleted. Nothing is
    // asked or opened for an empty row.
    bool Run(QWidget* Owner, const TDocumentDeleteRow& Row) const;

    static QString EditedElsewhereMessage();
    static QString SettlesOthersMessage();

private:
    TDocumentDeleteKind m_kind;
};
