// The invoices made afterwards for issues, receipts and moves as the
// windows and lists run them: each write (InvoicesFromIssues.cpp) under a
// savepoint of its own, a failure shown once and answered 0 (or false); a
// receipt made an invoice and a pro forma made a VAT invoice asked and
// opened in the invoice window on a transaction connection of their own.

#include "documents/generators/InvoicesFromIssues.h"

#include "documents/generators/GeneratorRun.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::generators::RunUnderGeneratorSavepoint;
namespace kg = kel::generators;

namespace {

// A routine that returns an id and writes under its own savepoint.
template <class Step>
int idUnderGeneratorSavepoint(QWidget* Owner, Connection& C, Step&& step)
{
    int id = 0;
    // The id counts only when the whole run succeeded. If step() has set id to 57 and the run
    // still reports failure, the caller gets 0 and not the id of a header that was rolled back.
    const bool ok = RunUnderGeneratorSavepoint(Owner, C, [&] { id = step(); });
    return ok ? id : 0;
}

// Opens the invoice in its window as a new document on a connection the
// window owns.
int openGeneratedInvoice(QWidget* Owner, Connection* C, int FsId, bool Modal, const QList<QTableView*>& RefreshQueries)
{
    TOpenDocumentRequest r;
    r.Owner = Owner;
    r.WindowType = dwtFS;
    r.Connection = C;
    r.DocumentId = FsId;
    // The row already exists in the database at this point, yet the window has to treat it as new,
    // because its number is given by the first save.
    r.NewDocument = true;
    r.Modal = Modal;
    // Ownership of C passes to the window here, so the callers below do not touch the connection
    // after this call.
    r.OwnsConnection = true;
    r.RefreshQueries = RefreshQueries;
    return OpenDocumentWindow(r);
}

} // namespace

// ---------------------------------------------------------------- issues

int CreateFSHeaderFromWZ(Connection& C, const QList<int>& WzIds, bool Export, int PaymentForm, int Currency, int User,
                         int BankAccount, QWidget* Owner)
{
    return idUnderGeneratorSavepoint(Owner, C, [&] {
        return kg::WriteFSHeaderFromWZ(C, WzIds, Export, PaymentForm, Currency, User, BankAccount);
    });
}

bool AddWZLinesToFS(Connection& C, const QList<int>& WzIds, int IssueSubtype, int Currency, int FsId, QWidget* Owner)
{
    // FsId must come from a header written on this same connection: until the caller commits, the
    // row cannot be seen from another one.
    return RunUnderGeneratorSavepoint(Owner, C, [&] { kg::WriteWZLinesToFS(C, WzIds, IssueSubtype, Currency, FsId); });
}

bool SetWZDatesToFS(const QList<int>& WzIds, int FsId, Connection& C, QWidget* Owner)
{
    // This savepoint covers the dates alone. When the steps are called one by one, a failure here
    // leaves the header and lines of the earlier calls in place, and the caller decides what
    // becomes of them.
    return RunUnderGeneratorSavepoint(Owner, C, [&] { kg::WriteWZDatesToFS(C, WzIds, FsId); });
}

bool LinkWZToFS(const QList<int>& WzIds, int FsId, Connection& C, QWidget* Owner)
{
    return RunUnderGeneratorSavepoint(Owner, C, [&] { kg::WriteWZLinksToFS(C, WzIds, FsId); });
}

int CreateFSFromWZ(const QList<int>& WzIds, int IssueSubtype, Connection& C, int Grouping, bool SetWZDate,
                   QWidget* Owner)
{
    // Runs the throwing write under one savepoint instead of chaining the wrappers above, so a
    // failure in a late step, such as the links, also takes back the header and lines, and the
    // user sees one error.
    return idUnderGeneratorSavepoint(Owner, C, [&] {
        // The export flag follows from the subtype: 5 (WZE) gives true, while 3 (WZW) gives false
        // and still reaches the write, where it selects the issue's own prices.
        return kg::WriteFSFromWZ(C, WzIds, IssueSubtype, IssueSubtype == IssueSubtypeExport, Grouping, SetWZDate);
    });
}

int CreateExportFSFromWZE(const QList<int>& WzIds, Connection& C, QWidget* Owner, int Grouping, bool SetWZDate)
{
    // Leads to the same write as CreateFSFromWZ called with subtype 5. Mind the parameter order,
    // which differs between the two: here Owner stands before Grouping.
    return idUnderGeneratorSavepoint(
        Owner, C, [&] { return kg::WriteFSFromWZ(C, WzIds, IssueSubtypeExport, true, Grouping, SetWZDate); });
}

// ---------------------------------------------------------------- receipts and moves

int CreateFSHeaderFromPZ(Connection& C, int PzId, int BankAccount, int MmId, int PaymentForm, int User, QWidget* Owner)
{
    return idUnderGeneratorSavepoint(
        Owner, C, [&] { return kg::WriteFSHeaderFromPZ(C, PzId, BankAccount, MmId, PaymentForm, User); });
}

bool CopyPZLinesToFS(Connection& C, int PzId, int FsId, bool UseSpecialPrice, QWidget* Owner)
{
    // The header was written under another savepoint, so false here means that an invoice without
    // these lines is still pending in the caller's transaction.
    return RunUnderGeneratorSavepoint(Owner, C, [&] { kg::WritePZLinesToFS(C, PzId, FsId, UseSpecialPrice); });
}

int CreateFSHeaderFromMM(Connection& C, int MmId, int BankAccount, int User, QWidget* Owner)
{
    return idUnderGeneratorSavepoint(Owner, C, [&] { return kg::WriteFSHeaderFromMM(C, MmId, BankAccount, User); });
}

bool CopyMMLinesToFS(Connection& C, int MmId, int FsId, QWidget* Owner)
{
    return RunUnderGeneratorSavepoint(Owner, C, [&] { kg::WriteMMLinesToFS(C, MmId, FsId); });
}

int CreateFSForMove(Connection& C, int MmId, QWidget* Owner)
{
    return idUnderGeneratorSavepoint(Owner, C, [&] { return kg::WriteFSForMove(C, MmId); });
}

// ---------------------------------------------------------------- receipt and pro forma

bool CreateFSForReceipt(int ReceiptId, QWidget* Owner, bool Modal)
{
    const QString alreadyText = QStringLiteral("Do tego paragonu faktura została już wystawiona.");
    bool invoiced = false;
    try {
        // A first look on the shared connection, so that the user is not asked about a receipt
        // that is an invoice already. It reserves nothing; the answer may be out of date by the
        // time the question is closed.
        invoiced = kg::ReceiptInvoiced(*DM->MirtConnection, ReceiptId);
    } catch (const kg::ERefused& e) {
        ShowError(e.message(), Owner);
        return false;
    } catch (const DbError& e) {
        // This read does not go through the savepoint helper, which elsewhere shows the error, so
        // both kinds of failure are caught and shown here.
        ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
        return false;
    }
    if (invoiced) {
        ShowInfo(alreadyText, Owner, QStringLiteral("Kel"));
        return false;
    }
    if (!AskQuestion(QStringLiteral("Czy chcesz wystawić fakturę do paragonu?"), Owner, true, QStringLiteral("Kel")))
        return false;
    // The first step writes, the second opens the window on the same connection. No new document
    // is made: the receipt's own id is opened as the invoice.
    return RunOnNewTransaction(
        Owner,
        [&](Connection& c) {
            // This settles a race. If two workstations both read "not invoiced" above and both
            // users answer yes, the one that marks second gets false here, is told so, and opens
            // no window.
            if (!kg::MarkReceiptInvoiced(c, ReceiptId)) {
                ShowInfo(alreadyText, Owner, QStringLiteral("Kel"));
                return false;
            }
            return true;
        },
        [&](Connection* c) { openGeneratedInvoice(Owner, c, ReceiptId, Modal, {}); });
}

int ConvertProFormaToFS(QWidget* Owner, int FsId, const QString& DocumentText,
                        const QList<QTableView*>& RefreshQueries)
{
    // Stays 0 unless the opening step runs, which is how a conversion that was not opened is
    // reported.
    int result = 0;
    // The returned bool is not needed, as result already tells the outcome. The window is opened
    // modally, so the opener's answer is stored in result before this function returns it.
    RunOnNewTransaction(
        Owner,
        [&](Connection& c) {
            kg::WriteProFormaConversion(c, FsId, DocumentText);
            return true;
        },
        [&](Connection* c) { result = openGeneratedInvoice(Owner, c, FsId, true, RefreshQueries); });
    return result;
}
