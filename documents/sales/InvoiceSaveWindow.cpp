// The sales invoice window's save, park and issue actions. The steps of
// the save live in TInvoiceSave; the window gives it its state, numbers
// the document between the questions and the writes, and commits once.

#include "documents/sales/DokumentFS.h"
#include "documents/sales/InvoiceHeaderPanel.h"
#include "documents/sales/InvoiceSave.h"
#include "documents/sales/SalesQueries.h"

#include "core/DrukarkiGlobals.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/generators/InvoicesFromIssues.h"
#include "platform/db/DbError.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "platform/db/Transaction.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QSpinBox>

#include <algorithm>

using kel::db::DbError;
using kel::db::Query;

namespace {

const QString SalesGroup = QStringLiteral("Dokumenty sprzedaży");

// Posts the row being edited, if there is one. A query that is missing, closed or in neither Edit
// nor Insert has nothing to post and counts as success. The post runs under a savepoint, so a
// refused row does not abort the window's transaction. The error is shown here, and the caller
// only gets false.
bool postPendingRows(kel::db::Query* Q, QWidget* Owner)
{
    if (!Q || !Q->isOpen() || (Q->state() != Query::State::Edit && Q->state() != Query::State::Insert))
        return true;
    DbError error{QString()};
    if (kel::db::RunUnderSavepoint(Q->connection(), [&] { Q->post(); }, &error))
        return true;
    ShowError(error.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
    return false;
}

// The payment days the header shows: the due date counted from the issue
// date (a missing due date pays at once).
int paymentDays(kel::db::Query& Header)
{
    const QDate due = Header.field(QStringLiteral("TERMINPLATNOSCI")).asDateTime().date();
    const QDate issued = Header.field(QStringLiteral("DATA")).asDateTime().date();
    if (!due.isValid() || !issued.isValid())
        return 0;
    // Issued on 10 March and due on 24 March gives 14. A due date before the issue date gives a
    // negative count, which is passed on as it is.
    return int(issued.daysTo(due));
}

} // namespace

// Each action is disconnected from this window before it is connected, so calling this again does
// not make one click save or issue twice. The disconnect drops every link from that signal to the
// window, not just the one made here.
void TDokumentFSForm::connectSaveActions()
{
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(false); });
    disconnect(actOdloz, &QAction::triggered, this, nullptr);
    connect(actOdloz, &QAction::triggered, this, [this] { btnOKClick(true); });
    disconnect(actWydajTowar, &QAction::triggered, this, nullptr);
    connect(actWydajTowar, &QAction::triggered, this, [this] { actWydajExecute(); });
}

// Collects the window's state into a context and lets Prepare decide whether the save may go on.
// On true, m_save stays alive for BeforeSave and StoreDocument. On false it is dropped, and
// without it those two add no locks and write nothing.
bool TDokumentFSForm::ValidateDocument()
{
    // A receipt sent to the printer is registered as the printer got it:
    // changes made meanwhile (in a window opened before) are not stored.
    if (Modified || LinesChanged) {
        if (const QString pending = pendingReceiptText(); !pending.isEmpty()) {
            ShowInfo(pending + QStringLiteral("\r\nZmiany nie zostały zapisane."), this, QStringLiteral("Kel"), 400,
                     180);
            return false;
        }
    }
    // StoreDocument picks its audit entry from these two copies and not from IsNew and Modified,
    // so they must be taken before the save goes further.
    m_saveWasNew = IsNew;
    m_saveWasModified = Modified;
    kel::sales::TInvoiceSaveContext ctx;
    ctx.FsId = DocumentId;
    ctx.WasNew = IsNew;
    ctx.WasModified = Modified;
    ctx.ViewMode = ViewMode;
    // Either source is enough: the window's own flag or the column in the header row. The same
    // holds for advances on the next line.
    ctx.IsProForma = IsProForma || QDokument->field(QStringLiteral("B_PROFORMA")).asBoolean();
    ctx.IsAdvance = IsAdvance || QDokument->field(QStringLiteral("B_ZALICZKA")).asBoolean();
    ctx.LinesChanged = LinesChanged;
    ctx.AmountsChanged = AmountsChanged;
    ctx.IssuerChanged = IssuerChanged;
    ctx.StockDocsEdited = StockDocsEdited;
    ctx.PaymentDays = paymentDays(*QDokument);
    // The header goes first, then the additional rows, then the lines. The chain stops at the
    // first post that fails, so nothing after it is posted and one error is shown.
    ctx.PostPending = [this] {
        return PostHeader() && postPendingRows(QPozycjeDodatkowe, this) && postPendingRows(QPozycje, this);
    };
    m_save = std::make_unique<kel::sales::TInvoiceSave>(*Connection(), *QDokument, this, ctx);
    if (m_save->Prepare(m_saveCheck, m_saveAsk))
        return true;
    QWidget* focus = nullptr;
    // The object that refused the save also names the field to correct, so it has to live until
    // Focus has been read. The fields looked up by name may be absent from the window, and a
    // disabled one is left alone, hence the check before setFocus.
    switch (m_save->Focus()) {
    case kel::sales::TSaveFocus::Advance:
        focus = findChild<QWidget*>(QStringLiteral("edtZaliczka"));
        break;
    case kel::sales::TSaveFocus::Rate:
        focus = Header()->edtKurs;
        break;
    case kel::sales::TSaveFocus::RateDate:
        focus = findChild<QWidget*>(QStringLiteral("edtDataKursu"));
        break;
    case kel::sales::TSaveFocus::None:
        break;
    }
    if (focus && focus->isEnabled())
        focus->setFocus();
    m_save.reset();
    return false;
}

// Takes all numbering locks in one call. Two windows that save at the same time then ask for the
// shared series in the same order and cannot each hold what the other waits for.
bool TDokumentFSForm::BeforeSave()
{
    if (m_save) {
        // Every series the save numbers is locked at once, in the global
        // order, before the first number is read.
        QVector<TNumberingScope> scopes = m_save->NumberingScopes();
        const QString table = NumberingTable.trimmed().toUpper();
        // The document itself needs a number only when it is new and its number text still
        // contains the new document placeholder. A number typed over the placeholder is left to
        // ChangedNumberScopes, and pro formas are not added here.
        const bool numbers = IsNew && NumberText.contains(NewDocumentText()) && table != QLatin1String("PRO FORMA");
        if (numbers && !scopes.isEmpty()) {
            const int year = QDokument->field(QStringLiteral("DATA")).asDateTime().date().year();
            // Table PF is locked as kind FS with 1 in the second place, any other table as its own
            // kind with 0. A document dated in 2024 in table PF gives the FS kind, 1 and 2024.
            scopes.append({NumberingTableKind(table == QLatin1String("PF") ? QStringLiteral("FS") : table),
                           table == QLatin1String("PF") ? 1 : 0, year});
        }
        // A number the user changed is checked under its series' lock: in
        // the same ascending order as the rest.
        if (!scopes.isEmpty()) {
            // Changed numbers join only when the save has series of its own to lock. They must be
            // in the list before the call, because a second call later could break the common
            // order.
            scopes += ChangedNumberScopes();
            LockDocumentNumbering(*Connection(), scopes);
        }
    }
    return TBaseDokumentForm::BeforeSave();
}

// Writes the audit entry and then the invoice's dependent documents. Write reports failure by
// throwing, in which case the lines after it do not run and the window keeps its earlier ids.
void TDokumentFSForm::StoreDocument()
{
    if (!m_save)
        return;
    TWaitCursor wait;
    // A new document is logged as created even when it was also modified. One that is neither new
    // nor modified gets no entry, though Write still runs.
    if (m_saveWasNew)
        LogDocumentAudit(true, Right::CreateSalesDocuments, SalesGroup);
    else if (m_saveWasModified)
        LogDocumentAudit(false, Right::ModifySalesDocuments, SalesGroup);
    m_save->Write(CaptionText);
    // Ids are copied only when something was created, so a save that made no document does not
    // wipe the id of an earlier one. DeliveryProofChecked likewise is only ever raised here.
    if (m_save->CreatedKPId > 0)
        CreatedKPId = m_save->CreatedKPId;
    if (m_save->CreatedDDId > 0)
        CreatedDDId = m_save->CreatedDDId;
    if (m_save->DeliveryProofChecked)
        DeliveryProofChecked = true;
}

// The base SaveDocument takes no arguments, so both flags travel to ValidateDocument in members
// and the outcome comes back in SaveSucceeded. m_save is released on either outcome. LinesChanged
// is cleared only after success, so a failed save still counts the lines as changed at the next
// attempt.
bool TDokumentFSForm::SaveInvoice(bool CheckFlag, bool AskFlag)
{
    m_saveCheck = CheckFlag;
    m_saveAsk = AskFlag;
    TBaseDokumentForm::SaveDocument();
    m_save.reset();
    if (!SaveSucceeded) {
        // The window shows what the user had before Save.
        RefreshLines(CurrentLineId());
        return false;
    }
    LinesChanged = false;
    RefreshHeader();
    RefreshLines(CurrentLineId());
    RefreshIssueState();
    SetProFormaConversionEnabled(QDokument->field(QStringLiteral("B_PROFORMA")).asBoolean() &&
                                 btnModyfikuj->isVisible());
    return true;
}

// Saves with the checks but without the optional questions. A receipt's window cannot be closed
// until the save has ended.
void TDokumentFSForm::SaveDocument()
{
    BeginOperation();
    CloseBlocked = IsReceipt;
    SaveInvoice(true, false);
    CloseBlocked = false;
    EndOperation();
}

// One handler for both actions: saving passes true for both the check and the ask flag, parking
// passes false for both. A click that arrives while an operation runs is ignored.
void TDokumentFSForm::btnOKClick(bool Park)
{
    if (OperationRunning)
        return;
    BeginOperation();
    CloseBlocked = IsReceipt;
    // Read before the save, because afterwards the document is no longer a new one and the
    // printing questions would be lost.
    const bool wasNew = IsNew;
    const bool saved = SaveInvoice(!Park, !Park);
    CloseBlocked = false;
    EndOperation();
    if (!saved)
        return;
    // The printing questions come after the commit: nothing of the save
    // waits on an answer while it holds its numbers.
    if (wasNew) {
        WindowReady = false;
        afterFirstSave();
        WindowReady = true;
    }
    // afterFirstSave may have closed this window in favour of an invoice made for the receipt.
    // There is then nothing left to close or refresh.
    if (!isVisible())
        return;
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    else
        RefreshRelatedDocuments();
}

void TDokumentFSForm::afterFirstSave()
{
    if (!IsReceipt) {
        // Answer 6 prints, 2 writes the PDF, and any other answer ends without output.
        const int answer = AskThreeWay(QStringLiteral("Czy chcesz wydrukować fakturę?"), this,
                                       QStringLiteral("Zapisz do PDF"));
        if (answer == 6)
            actDrukujExecute(0);
        else if (answer == 2)
            RunPrintInMode(OutputMode::Pdf);
        return;
    }
    kel::db::Connection& c = *Connection();
    bool printIssues = false;
    // The printer's configuration is loaded only where fiscal printing is in use. If loading
    // fails, the receipt is treated as non-fiscal, so the user is asked before it is printed.
    const bool fiscal =
        kel::sales::FiscalPrintingInUse(c) && LoadDFConfig(true, this);
    if (fiscal) {
        actDrukujExecute(0);
        // The warehouse document is offered only after a fiscal print and only when the receipt
        // has goods lines. On the other path printIssues stays false.
        const bool goods = kel::sales::InvoiceHasGoodsLines(c, DocumentId);
        if (goods)
            printIssues = AskQuestion(QStringLiteral("Czy chcesz wydrukować dokument magazynowy?"), this);
    } else if (AskQuestion(QStringLiteral("Czy chcesz wydrukować paragon?"), this)) {
        actDrukujExecute(0);
    }
    if (printIssues)
        printIssuesOfReceipt();
    printCashReceiptsOfReceipt();
    // An invoice may be made for the receipt; the receipt window then
    // gives way to it.
    if (CreateFSForReceipt(DocumentId, this, false)) {
        CloseMode = 0;
        close();
    }
}

void TDokumentFSForm::actWydajExecute()
{
    if (DocumentId <= 0 || IsNew)
        return;
    // The questions first, then the issue and its audit entry, which throw;
    // the error is shown once. What the window shows is read again unless
    // the transaction could not start or commit.
    bool refresh = false;
    // Returning false from the step means there is nothing to keep. refresh is still true then, so
    // a refusal or an error after the start also reloads the window, while a failed commit leaves
    // it untouched.
    RunOnNewTransaction(this, [&](kel::db::Connection& t) {
        refresh = true;
        const TIssueAnswers answers = AskIssueGoodsForFS(this, DocumentId, t);
        if (!answers.IssueGoods.value_or(false))
            return false;
        if (IssueGoodsForFS(this, DocumentId, t, answers) <= 0)
            return false;
        // Logged on the same transaction as the issue, before the commit, so the entry and the
        // issue are kept or lost together.
        LogUserAction(Right::CreateWarehouseDocuments, QStringLiteral("Dokumenty magazynowe"), CurrentUserId,
                      QStringLiteral("Wydanie towaru do faktury \"") + CaptionText + QLatin1Char('"'), t);
        refresh = CommitTransaction(t);
        return refresh;
    });
    if (!refresh)
        return;
    RefreshHeader();
    RefreshLines(CurrentLineId());
    RefreshIssueState();
    RefreshRelatedDocuments();
}

namespace {

// A missing field or a value below 1 gives one copy: 0 becomes 1, and 3 stays 3.
int copiesOf(QWidget* Window, const char* Name)
{
    if (auto* edit = Window->findChild<QSpinBox*>(QLatin1String(Name)))
        return std::max(1, edit->value());
    return 1;
}

// A disabled box counts as not ticked, even when it shows a tick.
bool checked(QWidget* Window, const char* Name)
{
    auto* box = Window->findChild<QCheckBox*>(QLatin1String(Name));
    return box && box->isEnabled() && box->isChecked();
}

// An error is shown and the list stays empty, so the callers print nothing and the rest of the
// work after the save goes on.
QList<int> ids(kel::db::Connection& C, QList<int> (*Read)(kel::db::Connection&, int), int Id)
{
    QList<int> result;
    try {
        kel::db::RunUnderSavepoint(C, [&] { result = Read(C, Id); });
    } catch (const DbError& e) {
        ShowError(e.message(), nullptr, QStringLiteral("Wywołanie ExecSQL"));
    }
    return result;
}

} // namespace

void TDokumentFSForm::printIssuesOfReceipt()
{
    const QList<int> issues =
        ids(*Connection(), &kel::sales::InvoiceIssueIds, DocumentId);
    const bool exportDocument = QDokument->field(QStringLiteral("B_FE")).asBoolean();
    const bool logo = ReadSettingBool(QStringLiteral("LOGO"), false);
    for (int wz : issues) {
        // Each issue is printed on a transaction of its own, committed before the next one starts.
        // If one cannot be opened the loop ends, and issues printed before it keep their printed
        // flag.
        std::unique_ptr<kel::db::Connection> t;
        try {
            t.reset(OpenTransactionConnection(nullptr, true));
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Kel"));
            return;
        }
        TMirtReports* reports = TMirtReports::Of(this);
        reports->SetOutputMode(OutputMode::Print);
        reports->SetMailCustomer(QDokument->field(QStringLiteral("X_FIRMA")).asInteger());
        const int copies = copiesOf(this, "edtLWZ");
        const bool barcode = checked(this, "chkKodKreskowy");
        int result = 0;
        if (exportDocument) {
            result = kel::reports::PrintWZ(*reports, wz, *t, ProfileId, barcode, -1, false, 4, copies);
            if (checked(this, "chkTransportowy"))
                result = kel::reports::PrintWZ(*reports, wz, *t, ProfileId, barcode, -1, false, 6, copies);
        } else {
            result = kel::reports::PrintWZ(*reports, wz, *t, ProfileId, barcode, -1, logo, 2, copies);
        }
        CommitTransaction(*t);
        // The report object is switched to Print for this issue only and put back to Preview
        // before the next step. Only a result of 0 marks the issue as printed.
        reports->SetOutputMode(OutputMode::Preview);
        if (result == 0)
            SetDocumentFlag(QStringLiteral("WZ"), QStringLiteral("B_PRINTED"), wz);
    }
}

void TDokumentFSForm::printCashReceiptsOfReceipt()
{
    const QList<int> receipts =
        ids(*Connection(), &kel::sales::InvoiceCashReceiptIds, DocumentId);
    // With no cash receipts the question is not asked at all. They are printed on the window's own
    // connection, unlike the issues.
    if (receipts.isEmpty() || !AskQuestion(QStringLiteral("Czy wydrukować kwit kasowy do paragonu?"), this))
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    for (int kp : receipts) {
        const int result = kel::reports::money::PrintKP(*reports, kp, *Connection(), ProfileId,
                                                 ReadSettingBool(QStringLiteral("KP2NA1"), false),
                                                 ReadSettingBool(QStringLiteral("LOGO"), false), copiesOf(this, "edtLKP"));
        if (result == 0)
            SetDocumentFlag(QStringLiteral("KP"), QStringLiteral("B_PRINTED"), kp);
    }
}
