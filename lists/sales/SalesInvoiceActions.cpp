/*
 * Changes sales documents on behalf of the lists: gives an invoice its receipt, turns a pro forma
 * into an advance invoice and marks a receipt as registered; it also finds the latest advance of a
 * chain. The three changes share one course: a question to the user, then RunOnNewTransaction with
 * a step that writes the rows and the audit entry. For the receipt and the advance a second step
 * opens the document window on the same connection, and the window's end decides between commit
 * and rollback. Marking opens no window and commits within its own step.
 */
#include "lists/sales/SalesInvoiceActions.h"

#include "lists/documents/DocumentDelete.h"

#include "core/DrukarkiGlobals.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentKinds.h"
#include "core/MirtDocumentOpener.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/MirtDialog.h"
#include "ui/FiscalPrinterDriver.h"

#include <memory>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

const QString kSalesGroup = QStringLiteral("Dokumenty sprzedaży");

// Writes an audit entry inside the transaction of Tx; an entry that could
// not be written fails the transaction, so that nothing is stored
// unrecorded.
void auditOn(Connection& Tx, ::Right Right, const QString& Text)
{
    LogUserAction(Right, kSalesGroup, CurrentUserId, Text, Tx);
}

} // namespace

// With OwnsConnection set the window becomes responsible for Tx, so a caller must neither commit
// nor use the connection after this call.
int OpenNewDocumentOn(QWidget* Owner, int WindowType, Connection* Tx, int Id, const QVariantList& Params,
                      const QList<QTableView*>& Queries, bool Modal, bool Print)
{
    TOpenDocumentRequest r;
    r.Owner = Owner;
    r.WindowType = WindowType;
    r.Connection = Tx;
    r.OwnsConnection = true;
    r.DocumentId = Id;
    r.NewDocument = true;
    r.Params = Params;
    r.RefreshQueries = Queries;
    r.Modal = Modal;
    r.PrintAtOnce = Print;
    return OpenDocumentWindow(r);
}

// Reads the invoice in one query, without locking it, so the answer can be outdated by the time
// the receipt is issued. A missing id gives a row with Found false and the defaults. An invoice
// counts as foreign through its currency id or its rate: without a currency, a rate of 4.30 rounds
// to 4 and is foreign, while 1.20 rounds to 1 and is not.
TInvoiceReceiptRow ReadInvoiceReceiptRow(Connection& C, int Id)
{
    Query q(C, QStringLiteral(
                   "SELECT F.ID, F.NR, "
                   "CAST(KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, FALSE) THEN 2 ELSE 0 END, F.NR) "
                   "  AS VARCHAR(25)) AS NUMER, "
                   "COALESCE(F.B_PF, FALSE) AS B_PF, COALESCE(F.B_PROFORMA, FALSE) AS B_PROFORMA, "
                   "(COALESCE(F.X_WALUTA, -1) > 0 OR ROUND(COALESCE(F.KURSWALUTY, 1)) > 1) AS B_WALUTA, "
                   "W.NAZWA AS WALUTA, COALESCE(F.KURSWALUTY, 1) AS KURSWALUTY, "
                   "(SELECT COUNT(*) FROM FS_X_POZYCJA P WHERE P.X_FS = F.ID) AS POZYCJE "
                   "FROM FS F LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA WHERE F.ID = :ID"));
    q.setParam(QStringLiteral("ID"), Id);
    q.open();
    TInvoiceReceiptRow r;
    if (q.isEmpty())
        return r;
    r.Found = true;
    r.Id = q.field(QStringLiteral("ID")).asInteger();
    r.Nr = q.field(QStringLiteral("NR")).asString();
    r.Numer = q.field(QStringLiteral("NUMER")).asString();
    r.HasReceipt = q.field(QStringLiteral("B_PF")).asBoolean();
    r.ProForma = q.field(QStringLiteral("B_PROFORMA")).asBoolean();
    r.Foreign = q.field(QStringLiteral("B_WALUTA")).asBoolean();
    r.CurrencyName = q.field(QStringLiteral("WALUTA")).asString();
    r.Rate = q.field(QStringLiteral("KURSWALUTY")).asDecimal();
    r.Lines = q.field(QStringLiteral("POZYCJE")).asInteger();
    return r;
}

// The rate is named when the caller wants it and the invoice is foreign; otherwise the plain
// question is asked. The three texts go into one arg call, which fills the places in a single
// pass, so a percent sign inside a currency name is not taken for a place.
QString ReceiptForInvoiceQuestion(const TInvoiceReceiptRow& Row, bool NameTheRate)
{
    if (NameTheRate && Row.Foreign)
        return QStringLiteral("Próbujesz wystawić paragon do faktury walutowej.\r\n"
                              "Kwota na paragonie zostanie przeliczona na PLN\r\n"
                              "wg. kursu 1 %1 = %2 PLN.\r\n"
                              "Czy chcesz wystawić paragon do faktury %3?")
            .arg(Row.CurrencyName, kel::FormatNumber(Row.Rate, u",#0.0000"), Row.Numer);
    return QStringLiteral("Czy chcesz wystawić paragon do faktury %1?").arg(Row.Numer);
}

// Runs the refusals and printer checks before the question, and the question before the
// transaction, so that no transaction stays open while the user thinks. The invoice is read on the
// shared connection and written on the new one, which is why the write tests the receipt flag
// again.
bool IssueReceiptForInvoice(QWidget* Owner, int Id, const QList<QTableView*>& Queries)
{
    TInvoiceReceiptRow row;
    bool fiscal = false;
    try {
        row = ReadInvoiceReceiptRow(*DM->MirtConnection, Id);
        if (!row.Found)
            return false;
        if (row.HasReceipt) {
            ShowInfo(QStringLiteral("Do faktury %1 został wystawiony już wystawiony paragon").arg(row.Numer), Owner);
            return false;
        }
        if (row.ProForma) {
            ShowInfo(QStringLiteral("Nie można fiskalizować faktury pro forma."), Owner);
            return false;
        }
        // Without any fiscal printer in the company and without a receipt
        // ever registered the receipt is printed on paper: nothing to test.
        fiscal = HasRegisteredReceipts() || HasFiscalPrinters();
        if (fiscal) {
            if (!LoadDFConfig(true, Owner))
                return false;
            if (!FiscalPrinterDriver().CheckConnection(DFConfig, DFTexts)) {
                ShowInfo(QStringLiteral("Brak komunikacji z drukarką"), Owner);
                return false;
            }
            // The limit applies to fiscal printing alone: 48 lines pass, 49 are refused, and a
            // receipt on paper may have more.
            if (row.Lines > MaxReceiptLines) {
                ShowError(QStringLiteral("Faktura %1 nie może zostać skiskalizowana, ponieważ zawiera zbyt dużą "
                                         "liczbę pozycji")
                              .arg(row.Nr),
                          Owner);
                return false;
            }
        }
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
        return false;
    }
    // The value of fiscal decides the wording as well: without a fiscal printer in play even a
    // foreign-currency invoice gets the plain question.
    if (!AskQuestion(ReceiptForInvoiceQuestion(row, fiscal), Owner, true))
        return false;
    return RunOnNewTransaction(
        Owner,
        [&](Connection& Tx) {
            // Another workstation may have issued the receipt since the
            // check: the flag is set only on an invoice still without one.
            Query u(Tx, QStringLiteral("UPDATE FS SET B_PF = TRUE WHERE ID = :ID AND NOT COALESCE(B_PF, FALSE)"));
            u.setParam(0, Id);
            // No changed row means that the receipt has been issued since the first check. The
            // step then answers false before the audit entry is written, and the receipt window is
            // not opened.
            if (u.exec() == 0) {
                ShowInfo(QStringLiteral("Do faktury %1 został wystawiony już wystawiony paragon").arg(row.Numer), Owner);
                return false;
            }
            auditOn(Tx, Right::CreateSalesDocuments, QStringLiteral("Fiskalizacja dokumentu \"%1\"").arg(row.Numer));
            return true;
        },
        [&](Connection* Tx) {
            // The receipt window prints at once; its end commits or rolls
            // back the flag and the audit entry with the receipt.
            OpenNewDocumentOn(Owner, dwtParagon, Tx, Id, {}, Queries, false, true);
        },
        TDocumentDeleter::EditedElsewhereMessage());
}

// The test of B_PROFORMA in the update makes a second conversion find no row and return false,
// before lines or audit are touched. LOCALTIMESTAMP stands still within a PostgreSQL transaction,
// so the three dates agree: a transaction begun at 14:05:37.8 gives DATA 14:05:37 and the same day
// in the other two.
bool ConvertProFormaToAdvanceOn(Connection& Tx, int Id, const QString& Numer)
{
    // The dates are set while the row is still a pro forma and becomes an
    // advance invoice in the same statement: an advance keeps the moment of
    // its conversion (an ordinary invoice's date would be moved to the
    // evening of its day).
    Query u(Tx, QStringLiteral("UPDATE FS SET B_PROFORMA = FALSE, B_ZALICZKA = TRUE, "
                               "DATA = date_trunc('second', LOCALTIMESTAMP), "
                               "DATASPRZEDAZY = CAST(date_trunc('second', LOCALTIMESTAMP) AS date), "
                               "TERMINPLATNOSCI = CAST(date_trunc('second', LOCALTIMESTAMP) AS date) "
                               "WHERE ID = :ID AND COALESCE(B_PROFORMA, FALSE)"));
    u.setParam(0, Id);
    if (u.exec() == 0)
        return false;
    // Each line becomes the advance line of itself.
    Query l(Tx, QStringLiteral("UPDATE FS_X_POZYCJA SET X_FS_X_POZYCJA_ZALICZKA = ID "
                               "WHERE X_FS = :ID AND X_FS_X_POZYCJA_ZALICZKA IS NULL"));
    l.setParam(0, Id);
    // A line with id 812 now refers to 812, while a line that already refers to another keeps its
    // reference. The count is not tested, so a pro forma without lines is converted too.
    l.exec();
    auditOn(Tx, Right::CreateSalesDocuments, QStringLiteral("Przekształcenie \"%1\" na fakturę zaliczkową").arg(Numer));
    return true;
}

// Returns 0 when the user declines or when the window was not reached, and otherwise what the
// opener answered.
int ConvertProFormaToAdvance(QWidget* Owner, int Id, const QString& Numer, const QList<QTableView*>& Queries)
{
    if (!AskQuestion(QStringLiteral("Czy zamienić dokument pro forma %1 na fakturę zaliczkową?").arg(Numer), Owner,
                     true))
        return 0;
    int result = 0;
    RunOnNewTransaction(
        Owner,
        [&](Connection& Tx) {
            // The row can stop being a pro forma while the question is on the screen. The
            // exception ends the step with a message, where a plain false would carry no reason.
            if (!ConvertProFormaToAdvanceOn(Tx, Id, Numer))
                throw kel::KelException(QStringLiteral("Dokument nie jest fakturą pro forma."));
            return true;
        },
        [&](Connection* Tx) {
            // result is a local captured by reference, so this step has to run before
            // RunOnNewTransaction returns. The modal window makes the opener's answer available at
            // that point.
            result = OpenNewDocumentOn(Owner, dwtFS, Tx, Id, {37}, Queries, true);
        },
        TDocumentDeleter::EditedElsewhereMessage());
    return result;
}

// A row without a chain head is answered without a query, as both head and latest. Otherwise the
// advances that share the head are sorted by date, with the higher id winning on equal dates: if
// 70 and 82 both refer to 50 and 82 is later, the result is head 50, latest 82. When none is found
// the row itself stands as the latest.
TAdvanceChain ReadAdvanceChain(Connection& C, int RowId, const QString& RowNr, int ChainHead)
{
    TAdvanceChain chain;
    if (ChainHead < 1) {
        chain.Head = RowId;
        chain.Latest = RowId;
        chain.LatestNr = RowNr;
        return chain;
    }
    chain.Head = ChainHead;
    Query q(C, QStringLiteral("SELECT ID, NR FROM FS WHERE X_FS_ZALICZKA_DODATKOWA = :H "
                              "AND COALESCE(B_ZALICZKA, FALSE) ORDER BY DATA DESC, ID DESC LIMIT 1"));
    q.setParam(0, ChainHead);
    q.open();
    if (q.isEmpty()) {
        chain.Latest = RowId;
        chain.LatestNr = RowNr;
    } else {
        chain.Latest = q.field(0).asInteger();
        chain.LatestNr = q.field(1).asString();
    }
    return chain;
}

// Tests the right before asking, so a user without it does not see the question. The caller
// reloads its list when the answer is true.
bool MarkReceiptRegistered(QWidget* Owner, int Id, const QString& NrPar)
{
    if (!HasRight(CurrentUserId, Right::ModifySalesDocuments, true))
        return false;
    if (!AskQuestion(QStringLiteral("Czy paragon został zarejestrowany na drukarce fiskalnej?"), Owner, true))
        return false;
    return RunOnNewTransaction(
        Owner,
        [&](Connection& Tx) {
            // ZAREJ is the column from which the receipt list derives its unregistered mark, so
            // setting it takes the mark off the row.
            Query u(Tx, QStringLiteral("UPDATE FS SET ZAREJ = TRUE, B_PARAGON_PRINTED = TRUE WHERE ID = :ID"));
            u.setParam(0, Id);
            u.exec();
            // Who declared a receipt registered by hand is on record: the
            // program did not see the printer register it.
            auditOn(Tx, Right::ModifySalesDocuments,
                    QStringLiteral("Oznaczenie paragonu \"%1\" jako zarejestrowanego na drukarce fiskalnej").arg(NrPar));
            // The commit happens here because the second step is empty and no window takes the
            // connection over. Its result becomes the result of the step, so a failed commit is
            // not reported as stored.
            return CommitTransactionWithoutStock(Tx);
        },
        {}, TDocumentDeleter::EditedElsewhereMessage());
}
