/*
 * Deletes or cancels documents together with what hangs on them: warehouse documents, settlements,
 * payments, lines and links. The functions returning TDocumentDeleteKind describe each document
 * type as data, and TDocumentDeleter applies one algorithm to that description. Run and RunCancel
 * talk to the user and open a transaction through inOwnTransaction; Delete, DeleteSide and Cancel
 * do the database work on the connection they are given and leave the commit to the caller. The
 * work starts by locking the document's row, and an exception anywhere in it rolls the whole
 * change back. Texts about documents that were kept travel back in the outcome and are shown after
 * the commit.
 */
#include "lists/documents/DocumentDelete.h"

#include "lists/documents/ConfirmUsunFSForm.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/stock/CostLots.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/BaseModalForm.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <memory>

using kel::db::Connection;
using kel::db::Query;

namespace {

// Names come from the fixed kind descriptions, never from the user; they
// are quoted all the same (the schema's names are lower case).
QString ident(const QString& Name)
{
    // A quoted identifier is case-sensitive in PostgreSQL, so WZ_X_FS has to be lowered to wz_x_fs
    // before quoting, or it would not match the table.
    return Connection::quoteIdentifier(Name.toLower());
}

// Runs one statement and returns the number of affected rows, which Delete uses to notice that the
// header is already gone. The values must follow the order in which the placeholder names first
// appear in the text.
int execOn(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    return q.exec();
}

// Reads the first two columns of each row as a number and a text. Queries that only count select
// '' as a filler for the second column; they always return one row, so their callers may take
// first() directly, while other callers must expect an empty list.
QList<QPair<int, QString>> rowsOf(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    QList<QPair<int, QString>> out;
    for (bool more = q.first(); more; more = q.next())
        out.append(qMakePair(q.field(0).asInteger(), q.field(1).asString()));
    return out;
}

// Pairs a payment table with the number that stands for it in the TYPDOKUMENTU column of the
// settlement rows.
struct TPaymentKind {
    int Kind;
    const char* Table;
};
// Bank documents first, then cash documents: receipts settle receivables,
// payouts pay payables.
const TPaymentKind kReceivablePayments[] = {{1, "BP"}, {7, "KP"}};
const TPaymentKind kPayablePayments[] = {{2, "BW"}, {8, "KW"}};

// The tables of one side of a document's settlements.
struct TSettlementSide {
    const char* Items;        // NALEZNOSC or ZOBOWIAZANIE
    const char* Settlements;  // their settlement rows
    const char* ItemColumn;   // the settlement rows' link to the item
};
const TSettlementSide kReceivableSide{"NALEZNOSC", "ROZLICZENIENALEZNOSCI", "X_NALEZNOSC"};
const TSettlementSide kPayableSide{"ZOBOWIAZANIE", "ROZLICZENIEZOBOWIAZANIA", "X_ZOBOWIAZANIE"};

// A receipt registered on a fiscal printer stays, whatever goes of its row:
// the printer's fiscal memory keeps it, and the sale it records must stay
// with it. Only sales documents carry fiscal receipts.
void refuseRegisteredReceipt(Connection& Tx, const QString& Table, int Id)
{
    if (Table.compare(QLatin1String("FS"), Qt::CaseInsensitive) != 0)
        return;
    // Both flags must be set for a refusal; COALESCE counts a null flag as not set. A row that was
    // never registered gives no result and the deletion goes on.
    Query q(Tx, QStringLiteral("SELECT NRPAR FROM FS WHERE ID = :ID AND COALESCE(B_PF, FALSE) "
                               "AND COALESCE(ZAREJ, FALSE)"));
    q.setParam(QStringLiteral("ID"), Id);
    q.open();
    if (!q.isEmpty())
        throw TDocumentDeleteRefusal(TDocumentDeleter::RegisteredReceiptMessage().arg(q.field(0).asString()));
}

} // namespace

// Describes a sales invoice, which may share its row with a fiscal receipt and is a kind that can
// also be cancelled.
TDocumentDeleteKind SalesInvoiceDeleteKind()
{
    TDocumentDeleteKind k;
    k.Kind = dkFS;
    k.Table = QStringLiteral("FS");
    // The lines have no reference to the header the server could cascade
    // on: they go explicitly, before it.
    k.LineTables = {QStringLiteral("FS_X_POZYCJA"), QStringLiteral("FS_X_POZYCJADODATKOWA")};
    // The same column name is used in the line tables and in the link table, so both must call
    // their reference to the header X_FS. Cancel empties only the first line table, which is why
    // the goods lines have to stay first in the list.
    k.LineColumn = QStringLiteral("X_FS");
    k.IssueLinkTable = QStringLiteral("WZ_X_FS");
    // Run puts the document's number in place of %1; a text without %1 is shown as it stands.
    k.ConfirmText = QStringLiteral("Czy chcesz usunąć dokument „%1”?");
    k.ConfirmDefaultYes = false;
    k.IssuesQuestion = QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\nzwiązane z tą fakturą?");
    k.SettlementsQuestion =
        QStringLiteral("Czy usunąć również wszystkie dokumenty rozliczeniowe\r\nzwiązane z tą fakturą?");
    k.ErrorText = QStringLiteral("Błąd przy usuwaniu faktury „%1”");
    k.AuditRight = Right::DeleteSalesDocuments;
    k.AuditGroup = QStringLiteral("Dokumenty sprzedaży");
    k.ReceiptSplit = true;
    // A non-empty question is also what permits cancelling: RunCancel does nothing and Cancel
    // throws when it is empty.
    k.CancelQuestion = QStringLiteral("Czy na pewno chcesz anulować wskazaną fakturę?\r\n"
                                      "Zostaną usunięte wszystkie informacje dotyczące tej faktury\r\n"
                                      "oraz dokumenty z nią powiązane.");
    k.CancelErrorText = QStringLiteral("Błąd przy anulowaniu faktury „%1”");
    return k;
}

// Starts from the invoice description, because receipts are rows of the same FS table. Tables,
// links and audit settings are therefore inherited, and a change made to them for invoices applies
// to receipts as well.
TDocumentDeleteKind ReceiptDeleteKind()
{
    TDocumentDeleteKind k = SalesInvoiceDeleteKind();
    k.ConfirmText = QStringLiteral("Czy na pewno chcesz usunąć wskazany paragon?");
    k.ConfirmDefaultYes = true;
    k.IssuesQuestion = QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\nzwiązane z tym paragonem?");
    k.SettlementsQuestion =
        QStringLiteral("Czy usunąć również wszystkie dokumenty rozliczeniowe\r\nzwiązane z tym paragonem?");
    k.ErrorText = QStringLiteral("Błąd przy usuwaniu paragomu „%1”");
    // A receipt row has no invoice side to keep, and is not cancelled.
    k.ReceiptSplit = false;
    // Emptying the question switches cancelling off for receipts.
    k.CancelQuestion.clear();
    k.CancelErrorText.clear();
    return k;
}

// Describes a sales correction. It fills both link tables but no separate receipts question, so in
// Run a single answer decides about issues and receipts together.
TDocumentDeleteKind SalesCorrectionDeleteKind()
{
    TDocumentDeleteKind k;
    k.Kind = dkKFS;
    k.Table = QStringLiteral("KFS");
    k.LineTables = {QStringLiteral("KFS_X_POZYCJA"), QStringLiteral("KFS_X_POZYCJADODATKOWA")};
    k.LineColumn = QStringLiteral("X_KFS");
    k.IssueLinkTable = QStringLiteral("WZ_X_KFS");
    // A correction that takes goods back has receipts; one question
    // covers them and the issues.
    k.ReceiptLinkTable = QStringLiteral("PZ_X_KFS");
    k.ConfirmText = QStringLiteral("Czy na pewno chcesz usunąć wskazaną korektę?");
    k.ConfirmDefaultYes = true;
    k.IssuesQuestion = QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\nzwiązane z tą korektą?");
    k.SettlementsQuestion =
        QStringLiteral("Czy usunąć również wszystkie dokumenty rozliczeniowe\r\nzwiązane z tą korektą?");
    k.ErrorText = QStringLiteral("Błąd przy usuwaniu korekty „%1”");
    k.AuditRight = Right::DeleteSalesDocuments;
    k.AuditGroup = QStringLiteral("Dokumenty sprzedaży");
    // Raising the value leaves the customer owing more, lowering it leaves
    // the company owing the customer: both sides go.
    k.Receivable = true;
    k.Payable = true;
    return k;
}

// Describes a purchase invoice. Its warehouse side is the PZ receipts, which have a question of
// their own, and the FZW invoices that depend on it are removed through the Dependents callback.
TDocumentDeleteKind PurchaseInvoiceDeleteKind()
{
    TDocumentDeleteKind k;
    k.Kind = dkFZ;
    k.Table = QStringLiteral("FZ");
    k.LineTables = {QStringLiteral("FZ_X_POZYCJA")};
    k.LineColumn = QStringLiteral("X_FZ");
    k.ReceiptLinkTable = QStringLiteral("PZ_X_FZ");
    k.ReceiptsQuestion = QStringLiteral("Czy usunąć również wszystkie dokumenty PZ związane z tą fakturą?");
    k.ConfirmText = QStringLiteral("Czy na pewno chcesz usunąć wybraną fakturę zakupu?");
    k.ConfirmDefaultYes = false;
    k.SettlementsQuestion =
        QStringLiteral("Czy usunąć również wszystkie dokumenty rozliczeniowe\r\nzwiązane z fakturą zakupu?");
    // The server's message alone.
    k.ErrorText.clear();
    k.AuditRight = Right::DeletePurchaseDocuments;
    k.AuditGroup = QStringLiteral("Dokumenty zakupu");
    k.Receivable = false;
    k.Payable = true;
    // The internal VAT invoice restates this invoice and means nothing
    // without it: it goes with its lines, recorded as its own window
    // records deleting it.
    k.Dependents = [](Connection& Tx, int Id) {
        // Runs inside Delete while the FZ row still exists: the join takes NRORG from it for the
        // audit text. Called after the header was deleted, the query would find nothing and the
        // FZW rows would stay behind.
        QStringList audits;
        const auto internal = rowsOf(Tx,
                                     QStringLiteral("SELECT W.ID, F.NRORG FROM FZW W JOIN FZ F ON F.ID = W.X_FZ "
                                                    "WHERE W.X_FZ = :ID ORDER BY W.ID"),
                                     {Id});
        for (const auto& [fzw, nrorg] : internal) {
            // Lines go before their FZW header, in the same order Delete uses for the main
            // document.
            execOn(Tx, QStringLiteral("DELETE FROM FZW_X_POZYCJA WHERE X_FZW = :ID"), {fzw});
            execOn(Tx, QStringLiteral("DELETE FROM FZW WHERE ID = :ID"), {fzw});
            audits << QStringLiteral("Usunięcie faktury wewnętrznej do faktury zakupu \"%1\"").arg(nrorg);
        }
        return audits;
    };
    return k;
}

TDocumentDeleteKind PurchaseCorrectionDeleteKind()
{
    TDocumentDeleteKind k;
    k.Kind = dkKFZ;
    k.Table = QStringLiteral("KFZ");
    // The lines have no reference to the header: they go before it.
    k.LineTables = {QStringLiteral("KFZ_X_POZYCJA")};
    k.LineColumn = QStringLiteral("X_KFZ");
    k.IssueLinkTable = QStringLiteral("WZ_X_KFZ");
    k.ConfirmText = QStringLiteral("Czy chcesz usunąć wybraną korektę faktury zakupu?");
    k.ConfirmDefaultYes = false;
    // This question comes first, and only if the correction has linked issues. The general
    // question below follows only after a yes, so issues are deleted after two confirmations.
    k.LinkedIssuesQuestion = QStringLiteral("Czy usunąć powiązane z korektą dokumenty ZEZ?");
    k.IssuesQuestion = QStringLiteral("Czy usunąć również wszystkie dokumenty magazynowe\r\nzwiązane z tą fakturą?");
    k.ErrorText = QStringLiteral("Błąd przy usuwaniu korekty faktury zakupu „%1”");
    k.AuditRight = Right::DeletePurchaseDocuments;
    k.AuditGroup = QStringLiteral("Dokumenty zakupu");
    k.Receivable = false;
    return k;
}

// Describes a correction note. No line or link tables are named here, so the deletion centres on
// the NK row itself.
TDocumentDeleteKind CorrectionNoteDeleteKind()
{
    TDocumentDeleteKind k;
    k.Kind = dkNK;
    k.Table = QStringLiteral("NK");
    k.ConfirmText = QStringLiteral("Czy na pewno chcesz usunąć notę %1?");
    k.ConfirmDefaultYes = false;
    k.AuditRight = Right::DeletePurchaseDocuments;
    k.AuditGroup = QStringLiteral("Dokumenty zakupu");
    k.Receivable = false;
    return k;
}

// Covers the four money documents, which differ in table, question and right. Cash documents share
// one case and bank documents the other, each choosing its table by the kind.
TDocumentDeleteKind MoneyDocumentDeleteKind(int Kind)
{
    TDocumentDeleteKind k;
    k.Kind = Kind;
    k.ConfirmDefaultYes = false;
    k.AuditGroup = QStringLiteral("Dokumenty finansowe");
    k.Receivable = false;
    switch (Kind) {
    case dkKP:
    case dkKW:
        k.Table = Kind == dkKP ? QStringLiteral("KP") : QStringLiteral("KW");
        k.ConfirmText = QStringLiteral("Czy usunąć wybrany dokument?");
        k.AuditRight = Right::DeleteCashSlips;
        break;
    case dkBP:
    case dkBW:
        k.Table = Kind == dkBP ? QStringLiteral("BP") : QStringLiteral("BW");
        k.ConfirmText = QStringLiteral("Czy usunąć dokument \"%1\"?");
        k.AuditRight = Right::DeleteTransfers;
        break;
    default:
        // An unknown kind must stop here; otherwise the description would go on without a table
        // name to build the statements from.
        throw kel::KelException(QStringLiteral("Nieznany rodzaj dokumentu finansowego: %1.").arg(Kind));
    }
    return k;
}

QString TDocumentDeleter::ReceiptSerialNumbersLeftText()
{
    return QStringLiteral("Nie można usunąć dokumentu %1 ponieważ zostały z niego wydane numery seryjne.");
}

// Installs the default guards and the default receipt question. They are held in members that can
// be replaced, and the code that calls them also copes with an empty one.
TDocumentDeleter::TDocumentDeleter(TDocumentDeleteKind Kind)
    : m_kind(std::move(Kind))
{
    // A guard returns an empty text to let the document go, or the reason to keep it. The 11 is
    // the kind number that goes with WZ, the same one deleteIssues passes when it formats the
    // number.
    IssueGuard = [](Connection& C, int WzId, const QString& Number) {
        return CostLotDeleteRefusal(C, 11, true, WzId, Number, CurrentCostLotMethod().NegativeStock);
    };
    ReceiptGuard = [](Connection& C, int PzId, const QString& Number) {
        // A serial number the receipt registered that has left stock would
        // lose the record of where it came from.
        const int issued = rowsOf(C,
                                  QStringLiteral("SELECT COUNT(*), '' FROM NUMERSERYJNY N WHERE N.X_MAGAZYN IS NULL "
                                                 "AND N.ID IN (SELECT H.X_NUMERSERYJNY FROM NUMERSERYJNYHIST H "
                                                 "WHERE H.TYPDOKUMENTU = 10 AND H.X_DOKUMENT = :PZ)"),
                                  {PzId})
                               .first()
                               .first;
        // Serial numbers are checked before the cost lots, so if both stand in the way the user is
        // told about the serial numbers.
        if (issued > 0)
            return ReceiptSerialNumbersLeftText().arg(Number);
        return CostLotDeleteRefusal(C, 10, true, PzId, Number, CurrentCostLotMethod().NegativeStock);
    };
    // Translates the window's result codes. Anything other than the three delete buttons,
    // including closing the window, means cancel, so no unexpected code can delete anything.
    AskReceiptSplit = [](QWidget* Owner) {
        switch (TConfirmUsunFSForm::Ask(Owner)) {
        case mrAll:
            return TReceiptSplit::Both;
        case mrYes:
            return TReceiptSplit::ReceiptOnly;
        case mrNo:
            return TReceiptSplit::InvoiceOnly;
        default:
            return TReceiptSplit::Cancel;
        }
    };
}

QString TDocumentDeleter::EditedElsewhereMessage()
{
    return QStringLiteral("Dokument jest edytowany na innym stanowisku.");
}

QString TDocumentDeleter::SettlesOthersMessage()
{
    return QStringLiteral("Dokument %1 rozlicza również inne dokumenty i nie został usunięty.");
}

QString TDocumentDeleter::ChangedElsewhereMessage()
{
    return QStringLiteral("Dokument został zmieniony na innym stanowisku. Odśwież listę i spróbuj ponownie.");
}

void TDocumentDeleter::lockRow(Connection& Tx, int Id) const
{
    // The document first: a window of another workstation that changed it
    // holds its row until it saves or cancels. The wait is bounded by the
    // connection's lock timeout, and nothing has been touched before it.
    try {
        // The lock lasts until the transaction ends, so between the checks and the last statement
        // no other connection can change or delete this row.
        Query lock(Tx, QStringLiteral("SELECT ID FROM %1 WHERE ID = :ID FOR UPDATE").arg(ident(m_kind.Table)));
        lock.setParam(QStringLiteral("ID"), Id);
        lock.open();
        if (lock.isEmpty())
            throw kel::KelException(QStringLiteral("Dokument został już usunięty na innym stanowisku."));
    } catch (const kel::db::DbError& e) {
        // 55P03 is PostgreSQL's lock_not_available: the wait ran out because someone else holds
        // the row. Other database errors are passed on unchanged.
        if (e.sqlState() == QLatin1String("55P03"))
            throw kel::KelException(EditedElsewhereMessage());
        throw;
    }
}

QString TDocumentDeleter::RegisteredReceiptMessage()
{
    return QStringLiteral("Paragon „%1” został zarejestrowany na drukarce fiskalnej i nie może zostać usunięty.");
}

// Removes one half of a combined row and keeps the other, returning the receipt's number for the
// audit entry. Nothing is deleted; the row is updated so that it counts as only an invoice or only
// a receipt.
QString TDocumentDeleter::DeleteSide(Connection& Tx, int Id, TReceiptSplit Side) const
{
    // Both or Cancel is not a side, and kinds without ReceiptSplit have none, so such a call is
    // refused before anything is locked.
    if (!m_kind.ReceiptSplit || (Side != TReceiptSplit::ReceiptOnly && Side != TReceiptSplit::InvoiceOnly))
        throw kel::KelException(QStringLiteral("Tego dokumentu nie można usunąć częściowo."));
    lockRow(Tx, Id);
    const QString table = ident(m_kind.Table);
    // The flags are read again under the lock, because the list the user clicked on may be out of
    // date.
    Query row(Tx, QStringLiteral("SELECT COALESCE(B_FS, FALSE), COALESCE(B_PF, FALSE), NRPAR, COALESCE(ZAREJ, FALSE) "
                                 "FROM %1 WHERE ID = :ID")
                      .arg(table));
    row.setParam(QStringLiteral("ID"), Id);
    row.open();
    // Both sides must still be there. If one was removed in the meantime, taking the other would
    // leave a row that is neither invoice nor receipt.
    if (!row.field(0).asBoolean() || !row.field(1).asBoolean())
        throw kel::KelException(ChangedElsewhereMessage());
    // Kept now, because the receipt branch sets NRPAR to null.
    const QString receiptNr = row.field(2).asString();
    // For a row with NR "F 5" and NRPAR "P 9", dropping the receipt leaves "F 5" and no receipt
    // number, while dropping the invoice leaves a receipt whose NR is now "P 9".
    if (Side == TReceiptSplit::ReceiptOnly) {
        // The printer's fiscal memory keeps a registered receipt whatever
        // the database says: dropping its side would lose the only record
        // of a sale the tax office knows about.
        if (row.field(3).asBoolean())
            throw TDocumentDeleteRefusal(RegisteredReceiptMessage().arg(receiptNr));
        execOn(Tx,
               QStringLiteral("UPDATE %1 SET B_PF = FALSE, ZAREJ = FALSE, NRPAR = NULL, IDXPAR = NULL WHERE ID = :ID")
                   .arg(table),
               {Id});
    } else {
        // The row stays as the receipt, known by the receipt's number.
        execOn(Tx, QStringLiteral("UPDATE %1 SET B_FS = FALSE, IDX = 0, NR = NRPAR WHERE ID = :ID").arg(table), {Id});
    }
    return receiptNr;
}

// Tells whether link rows tie any issue to the document. The kind must name an IssueLinkTable,
// since the statement is built from it.
bool TDocumentDeleter::hasLinkedIssues(Connection& Tx, int Id) const
{
    return rowsOf(Tx,
                  QStringLiteral("SELECT COUNT(*), '' FROM %1 L WHERE L.%2 = :ID")
                      .arg(ident(m_kind.IssueLinkTable), ident(m_kind.LineColumn)),
                  {Id})
               .first()
               .first
           > 0;
}

// Deletes the linked issues one by one, each after its guard has agreed. A refused issue is no
// error: it stays, its reason goes into Notices and the loop continues with the next one.
void TDocumentDeleter::deleteIssues(Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const
{
    if (m_kind.IssueLinkTable.isEmpty())
        return;
    // The list is read completely before the first delete, so the loop does not depend on link
    // rows that may change on the way. KEL_DOC_NR supplies the printable number for the guard's
    // message.
    const auto issues = rowsOf(Tx,
                               QStringLiteral("SELECT W.ID, KEL_DOC_NR(11, COALESCE(W.TYP_WYDANIA, 0), W.NR) "
                                              "FROM WZ W WHERE W.ID IN (SELECT L.X_WZ FROM %1 L WHERE L.%2 = :ID) "
                                              "ORDER BY W.ID")
                                   .arg(ident(m_kind.IssueLinkTable), ident(m_kind.LineColumn)),
                               {Id});
    for (const auto& [wz, number] : issues) {
        const QString refusal = IssueGuard ? IssueGuard(Tx, wz, number) : QString();
        if (!refusal.isEmpty()) {
            Out.Notices << refusal;
            continue;
        }
        execOn(Tx, QStringLiteral("DELETE FROM WZ WHERE ID = :ID"), {wz});
        Out.DeletedIssues << wz;
    }
}

// Does for PZ receipts what deleteIssues does for WZ, with ReceiptGuard deciding. Refused receipts
// are kept, and Delete removes their link to the document afterwards.
void TDocumentDeleter::deleteReceipts(Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const
{
    if (m_kind.ReceiptLinkTable.isEmpty())
        return;
    const auto receipts = rowsOf(Tx,
                                 QStringLiteral("SELECT P.ID, KEL_DOC_NR(10, COALESCE(P.TYP_PRZYJECIA, 0), P.NR) "
                                                "FROM PZ P WHERE P.ID IN (SELECT L.X_PZ FROM %1 L WHERE L.%2 = :ID) "
                                                "ORDER BY P.ID")
                                     .arg(ident(m_kind.ReceiptLinkTable), ident(m_kind.LineColumn)),
                                 {Id});
    for (const auto& [pz, number] : receipts) {
        const QString refusal = ReceiptGuard ? ReceiptGuard(Tx, pz, number) : QString();
        if (!refusal.isEmpty()) {
            Out.Notices << refusal;
            continue;
        }
        execOn(Tx, QStringLiteral("DELETE FROM PZ WHERE ID = :ID"), {pz});
        Out.DeletedReceipts << pz;
    }
}

// Decides which payments may go along with the document and adds them to Doomed; it deletes
// nothing itself. A payment qualifies if it is the only one of its table settling this document
// and settles no other. If KP 7 alone settles invoice 40, it is added; if it also settles invoice
// 41, it stays and a notice names it.
void TDocumentDeleter::collectPayments(Connection& Tx, int Id, bool PayableSide, QList<QPair<QString, int>>& Doomed,
                                       TDocumentDeleteOutcome& Out) const
{
    const TSettlementSide& side = PayableSide ? kPayableSide : kReceivableSide;
    const QString items = ident(QString::fromLatin1(side.Items));
    const QString settlements = ident(QString::fromLatin1(side.Settlements));
    const QString itemColumn = ident(QString::fromLatin1(side.ItemColumn));
    // This subselect is inserted into both queries below and brings :K and :ID with it. That is
    // why their parameter lists end with the document's kind and id, after the values for the
    // placeholders in front of it.
    const QString ofDocument = QStringLiteral("SELECT N.ID FROM %1 N WHERE N.TYPDOKUMENTU = :K AND N.X_DOKUMENT = :ID")
                                   .arg(items);
    const auto& payments = PayableSide ? kPayablePayments : kReceivablePayments;
    // The count applies to each table separately: one BP and one KP are both candidates, while two
    // KP rule each other out.
    for (const TPaymentKind& p : payments) {
        const QString table = ident(QString::fromLatin1(p.Table));
        const auto found = rowsOf(Tx,
                                  QStringLiteral("SELECT P.ID, P.NR FROM %1 P WHERE P.ID IN ("
                                                 "SELECT R.X_DOKUMENT FROM %2 R WHERE R.TYPDOKUMENTU = :P "
                                                 "AND R.%3 IN (%4)) ORDER BY P.ID")
                                      .arg(table, settlements, itemColumn, ofDocument),
                                  {p.Kind, m_kind.Kind, Id});
        // Two or more payments: none of them goes, only the settlements.
        if (found.size() != 1)
            continue;
        const auto& [payment, nr] = found.first();
        // The payment's delete trigger removes every settlement of it;
        // when it settles other documents too, they would reopen.
        const int others = rowsOf(Tx,
                                  QStringLiteral("SELECT COUNT(*), '' FROM %1 R WHERE R.TYPDOKUMENTU = :P "
                                                 "AND R.X_DOKUMENT = :D AND R.%2 NOT IN (%3)")
                                      .arg(settlements, itemColumn, ofDocument),
                                  {p.Kind, payment, m_kind.Kind, Id})
                               .first()
                               .first;
        if (others > 0) {
            Out.Notices << SettlesOthersMessage().arg(nr);
            continue;
        }
        // The table name is stored already quoted, so deleteSettlements must not pass it through
        // ident again.
        Doomed.append(qMakePair(table, payment));
    }
}

// Removes the document's items on one side together with whatever settlements they still have. The
// settlements go first, because the subselect finds them through the items; in the reverse order
// it would return nothing and leave them behind.
void TDocumentDeleter::deleteItems(Connection& Tx, int Id, bool PayableSide) const
{
    const TSettlementSide& side = PayableSide ? kPayableSide : kReceivableSide;
    const QString items = ident(QString::fromLatin1(side.Items));
    const QString ofDocument = QStringLiteral("SELECT N.ID FROM %1 N WHERE N.TYPDOKUMENTU = :K AND N.X_DOKUMENT = :ID")
                                   .arg(items);
    execOn(Tx,
           QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
               .arg(ident(QString::fromLatin1(side.Settlements)), ident(QString::fromLatin1(side.ItemColumn)), ofDocument),
           {m_kind.Kind, Id});
    execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE TYPDOKUMENTU = :K AND X_DOKUMENT = :ID").arg(items),
           {m_kind.Kind, Id});
}

// Removes payments and items of the sides the kind uses. Settlements of payments that were kept
// are not left over: deleteItems takes the rows that refer to this document's items.
void TDocumentDeleter::deleteSettlements(Connection& Tx, int Id, TDocumentDeleteOutcome& Out) const
{
    // Which payments go is decided on both sides first: the items' own
    // triggers may take settlements of the other side with them, which
    // would hide a payment that settles only this document.
    QList<QPair<QString, int>> doomed;
    if (m_kind.Receivable)
        collectPayments(Tx, Id, false, doomed, Out);
    if (m_kind.Payable)
        collectPayments(Tx, Id, true, doomed, Out);
    // The two sides collect from different tables, BP and KP against BW and KW, so no payment can
    // be in the list twice.
    for (const auto& [table, payment] : doomed) {
        execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table), {payment});
        Out.DeletedPayments << payment;
    }
    if (m_kind.Receivable)
        deleteItems(Tx, Id, false);
    if (m_kind.Payable)
        deleteItems(Tx, Id, true);
}

// Short form for callers with one answer for the whole warehouse side: WithIssues decides about
// receipts too.
TDocumentDeleteOutcome TDocumentDeleter::Delete(Connection& Tx, int Id, bool WithIssues, bool WithSettlements) const
{
    return Delete(Tx, Id, WithIssues, WithIssues, WithSettlements);
}

// Deletes the document and the chosen companions on the given transaction, without asking and
// without committing. The order matters: lock and refusal first, then the documents found through
// links and items, then dependents, lines and links, and the header last.
TDocumentDeleteOutcome TDocumentDeleter::Delete(Connection& Tx, int Id, bool WithIssues, bool WithReceipts,
                                                bool WithSettlements) const
{
    TDocumentDeleteOutcome out;
    const QString table = ident(m_kind.Table);
    const QString link = ident(m_kind.LineColumn);

    // Must precede the other steps: a document that is being edited or is already gone then stops
    // the deletion before anything has changed.
    lockRow(Tx, Id);
    refuseRegisteredReceipt(Tx, m_kind.Table, Id);
    // Needs the link rows to find the issues, so it has to run before the links are removed below.
    if (WithIssues)
        deleteIssues(Tx, Id, out);
    if (WithReceipts)
        deleteReceipts(Tx, Id, out);
    if (WithSettlements)
        deleteSettlements(Tx, Id, out);
    // Dependents still read the header, and the audit texts they return are written by Run only
    // after the commit.
    if (m_kind.Dependents)
        out.Audits << m_kind.Dependents(Tx, Id);

    for (const QString& lines : m_kind.LineTables)
        execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(ident(lines), link), {Id});
    // The links have no reference the server could cascade on: a link
    // left behind would tie a kept issue or receipt to a document that is
    // gone.
    for (const QString& links : {m_kind.IssueLinkTable, m_kind.ReceiptLinkTable})
        if (!links.isEmpty())
            execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(ident(links), link), {Id});
    // Exactly one header row must go. Any other count throws, and the caller's rollback then
    // restores the companions deleted above.
    if (execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table), {Id}) != 1)
        throw kel::KelException(QStringLiteral("Dokument został już usunięty na innym stanowisku."));
    return out;
}

// Turns the document into an empty cancelled row instead of deleting it. An empty result means it
// was cancelled already and nothing was changed; otherwise the outcome lists what went with it.
std::optional<TDocumentDeleteOutcome> TDocumentDeleter::Cancel(Connection& Tx, int Id) const
{
    if (m_kind.CancelQuestion.isEmpty())
        throw kel::KelException(QStringLiteral("Tego dokumentu nie można anulować."));
    lockRow(Tx, Id);
    const QString table = ident(m_kind.Table);
    // Read after the lock, so that of two workstations cancelling at once the second sees the flag
    // the first one stored.
    Query row(Tx, QStringLiteral("SELECT COALESCE(B_ANULOWANO, FALSE) FROM %1 WHERE ID = :ID").arg(table));
    row.setParam(QStringLiteral("ID"), Id);
    row.open();
    // Cancelled meanwhile on another workstation: nothing left to do.
    if (row.field(0).asBoolean())
        return std::nullopt;
    refuseRegisteredReceipt(Tx, m_kind.Table, Id);
    TDocumentDeleteOutcome out;
    // Unlike Delete, cancelling takes issues and settlements without options; the guards may still
    // keep single issues.
    deleteIssues(Tx, Id, out);
    deleteSettlements(Tx, Id, out);
    // Only the goods lines go; the number stays taken by the cancelled row.
    execOn(Tx, QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(ident(m_kind.LineTables.value(0)),
                                                                   ident(m_kind.LineColumn)),
           {Id});
    // Clearing the totals and the customer leaves the row with its number but no value and no
    // buyer.
    execOn(Tx,
           QStringLiteral("UPDATE %1 SET B_ANULOWANO = TRUE, WARTOSCNETTO = NULL, WARTOSCBRUTTO = NULL, "
                          "WARTOSCVAT = NULL, X_FIRMA = NULL WHERE ID = :ID")
               .arg(table),
           {Id});
    return out;
}

// Runs Body in a new transaction and returns true only if it was committed. Exceptions are turned
// into a message here, so callers need no handling of their own and just look at the result.
// ErrorText replaces the kind's own heading when it is given.
bool TDocumentDeleter::inOwnTransaction(QWidget* Owner, const TDocumentDeleteRow& Row,
                                        const std::function<void(Connection&)>& Body, const QString& ErrorText) const
{
    // Stays null if opening the connection fails, which is why the rollback below is conditional.
    std::unique_ptr<Connection> tx;
    QString failure;
    QString refusal;
    try {
        tx.reset(OpenTransactionConnection(nullptr, true));
        Body(*tx);
        // A commit can also fail by returning false instead of throwing; it then takes the same
        // path as an error.
        if (!CommitTransaction(*tx))
            failure = QStringLiteral("Transakcja została wycofana.");
    } catch (const TDocumentDeleteRefusal& e) {
        // A refusal is kept apart from a failure because it is already a complete message for the
        // user and is shown without the error heading.
        refusal = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (failure.isEmpty() && refusal.isEmpty())
        return true;
    // Rolled back before any message appears; otherwise the row locks would be held for as long as
    // the user leaves the message open.
    if (tx)
        RollbackTransaction(*tx);
    // Three outcomes follow: a refusal is shown alone, a failure without a heading as a plain
    // error, and one with a heading as that text with Row.Nr filled in and the cause on the next
    // line.
    const QString errorText = ErrorText.isEmpty() ? m_kind.ErrorText : ErrorText;
    if (!refusal.isEmpty())
        ShowInfo(refusal, Owner, QStringLiteral("Kel"));
    else if (errorText.isEmpty())
        ShowError(failure, Owner);
    else
        ShowInfo(errorText.arg(Row.Nr) + QStringLiteral("\r\n") + failure, Owner, QStringLiteral("Kel"));
    return false;
}

// Writes one entry to the user action log. What a failure means depends on the connection: inside
// a transaction it throws, so the change is rolled back with it; outside one the change is already
// stored, and the error is only shown.
void TDocumentDeleter::audit(const QString& Text, Connection& C) const
{
    try {
        LogUserAction(m_kind.AuditRight, m_kind.AuditGroup, CurrentUserId, Text, C);
    } catch (const kel::db::DbError& e) {
        // An audit entry that could not be written fails the whole change:
        // on a transaction it would otherwise be committed unrecorded.
        if (C.inTransaction())
            throw kel::KelException(QStringLiteral("Nie można zapisać wpisu w dzienniku zdarzeń."));
        DM->ShowExecError(e);
    }
}

// Leads the user through deleting one row: confirmation, the choice of side for a combined invoice
// and receipt, the questions about related documents, the deletion, and then audit entries and
// notices. Nothing means that the user backed out or no row was given, Failed that the reason has
// already been shown.
TDocumentDeleteResult TDocumentDeleter::Run(QWidget* Owner, const TDocumentDeleteRow& Row) const
{
    if (Row.Id == 0)
        return TDocumentDeleteResult::Nothing;
    // The test for %1 is needed because some kinds have a fixed question, and arg() on a text
    // without a placeholder makes Qt print a warning.
    const QString confirm =
        m_kind.ConfirmText.contains(QLatin1String("%1")) ? m_kind.ConfirmText.arg(Row.Numer) : m_kind.ConfirmText;
    if (!AskQuestion(confirm, Owner, m_kind.ConfirmDefaultYes))
        return TDocumentDeleteResult::Nothing;
    if (m_kind.ReceiptSplit && Row.HasReceipt) {
        // With no question installed the answer counts as Cancel, so a combined row is never
        // deleted unasked.
        const TReceiptSplit side = AskReceiptSplit ? AskReceiptSplit(Owner) : TReceiptSplit::Cancel;
        if (side == TReceiptSplit::Cancel)
            return TDocumentDeleteResult::Nothing;
        // Both falls through to the full deletion below, with its usual questions.
        if (side != TReceiptSplit::Both) {
            // One side goes and the row stays: the change and its audit
            // entry are one transaction.
            const bool stored = inOwnTransaction(Owner, Row, [&](Connection& Tx) {
                // The receipt's number comes from the locked row, not from the list, and goes into
                // the audit text in either case.
                const QString receipt = DeleteSide(Tx, Row.Id, side);
                audit(side == TReceiptSplit::ReceiptOnly
                          ? QStringLiteral("Usunięcie paragonu \"%1\" do faktury \"%2\"").arg(receipt, Row.Numer)
                          : QStringLiteral("Usunięcie faktury \"%1\" do paragonu \"%2\"").arg(Row.Numer, receipt),
                      Tx);
            });
            if (!stored)
                return TDocumentDeleteResult::Failed;
            return side == TReceiptSplit::ReceiptOnly ? TDocumentDeleteResult::ReceiptDeleted
                                                      : TDocumentDeleteResult::InvoiceDeleted;
        }
    }

    // Declared outside the lambda, because the audit texts and notices in it are needed after the
    // transaction has ended.
    TDocumentDeleteOutcome outcome;
    const bool stored = inOwnTransaction(Owner, Row, [&](Connection& Tx) {
        // Refused before its questions; Delete checks again under the lock.
        refuseRegisteredReceipt(Tx, m_kind.Table, Row.Id);
        // A separate receipts question takes receipts out of the warehouse question. A purchase
        // invoice is thus asked about PZ only, while a sales correction gets one question whose
        // answer covers issues and receipts.
        const bool separateReceipts = !m_kind.ReceiptsQuestion.isEmpty();
        const bool hasWarehouse =
            !m_kind.IssueLinkTable.isEmpty() || (!m_kind.ReceiptLinkTable.isEmpty() && !separateReceipts);
        bool issues = false;
        // The query comes first, so without linked issues no question appears and issues stays
        // false. All questions are asked before Delete takes the row lock, so a user who hesitates
        // does not block other workstations.
        if (hasWarehouse && !m_kind.LinkedIssuesQuestion.isEmpty())
            issues = hasLinkedIssues(Tx, Row.Id) && AskQuestion(m_kind.LinkedIssuesQuestion, Owner, true)
                     && AskQuestion(m_kind.IssuesQuestion, Owner, true);
        else if (hasWarehouse)
            issues = AskQuestion(m_kind.IssuesQuestion, Owner, true);
        const bool receipts = separateReceipts ? !m_kind.ReceiptLinkTable.isEmpty()
                                                     && AskQuestion(m_kind.ReceiptsQuestion, Owner, true)
                                               : issues;
        const bool settlements =
            !m_kind.SettlementsQuestion.isEmpty() && AskQuestion(m_kind.SettlementsQuestion, Owner, true);
        // Created only after the last question, so the wait cursor covers just the deletion and
        // vanishes with the lambda.
        TWaitCursor wait;
        outcome = Delete(Tx, Row.Id, issues, receipts, settlements);
    });
    if (!stored)
        return TDocumentDeleteResult::Failed;
    // The audit entry tells what was stored: only after the commit.
    audit(QStringLiteral("Usunięcie dokumentu \"%1\"").arg(Row.Numer), *DM->MirtConnection);
    for (const QString& entry : outcome.Audits)
        audit(entry, *DM->MirtConnection);
    // Tells the user which issues, receipts or payments were kept; with the deletion committed,
    // these messages hold nothing up.
    for (const QString& notice : outcome.Notices)
        ShowInfo(notice, Owner, QStringLiteral("Kel"));
    return TDocumentDeleteResult::Deleted;
}

// Counterpart of Run for cancelling: one question, then Cancel in its own transaction. Rows
// already marked as cancelled and kinds without a cancel question end at once with Nothing.
TDocumentDeleteResult TDocumentDeleter::RunCancel(QWidget* Owner, const TDocumentDeleteRow& Row) const
{
    if (Row.Id == 0 || Row.Cancelled || m_kind.CancelQuestion.isEmpty())
        return TDocumentDeleteResult::Nothing;
    if (!AskQuestion(m_kind.CancelQuestion, Owner, true))
        return TDocumentDeleteResult::Nothing;
    // Remains empty if Cancel finds the document already cancelled, which sets that case apart
    // from a cancellation carried out here.
    std::optional<TDocumentDeleteOutcome> outcome;
    const bool stored = inOwnTransaction(Owner, Row, [&](Connection& Tx) {
        TWaitCursor wait;
        outcome = Cancel(Tx, Row.Id);
    }, m_kind.CancelErrorText);
    if (!stored)
        return TDocumentDeleteResult::Failed;
    // The transaction was committed but changed nothing, so no audit entry is written for someone
    // else's cancellation.
    if (!outcome)
        return TDocumentDeleteResult::Nothing;
    audit(QStringLiteral("Anulowanie dokumentu \"%1\"").arg(Row.Numer), *DM->MirtConnection);
    for (const QString& notice : outcome->Notices)
        ShowInfo(notice, Owner, QStringLiteral("Kel"));
    return TDocumentDeleteResult::Cancelled;
}
