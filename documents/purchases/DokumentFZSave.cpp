// The purchase invoice window's save and park. The steps of the save live
// in TPurchaseInvoiceSave; the window gives it its state and dialogs,
// numbers the invoice between the questions and the writes, and commits
// once. The printing questions come after the commit.

#include "documents/purchases/DokumentFZ.h"
#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseSaveDialogs.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "platform/db/DbError.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLineEdit>

using kel::db::DbError;
using kel::db::Query;
using kel::purchases::TPurchaseSaveFocus;

namespace {

const QString PurchaseGroup = QStringLiteral("Dokumenty zakupu");

// Posts a pending edit of Q as it stands; the server's refusal goes to the
// save, which shows it once.
void postDirect(Query* Q)
{
    if (Q && Q->isOpen() && (Q->state() == Query::State::Edit || Q->state() == Query::State::Insert))
        Q->post();
}

} // namespace

void TDokumentFZForm::connectSaveActions()
{
    disconnect(btnZapisz, &QAction::triggered, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(false); });
}

void TDokumentFZForm::OnHeaderActionPark()
{
    if (ViewMode || LinesLocked)
        return;
    btnOKClick(true);
}

void TDokumentFZForm::focusSaveEditor(TPurchaseSaveFocus Focus)
{
    QWidget* w = nullptr;
    switch (Focus) {
    case TPurchaseSaveFocus::Supplier:
        w = edtKontrahent;
        break;
    case TPurchaseSaveFocus::PaymentForm:
        w = cmbFormaPlatnosci;
        break;
    case TPurchaseSaveFocus::OriginalNumber:
        w = edtNrOrg;
        break;
    case TPurchaseSaveFocus::Rate:
        w = edtKurs;
        break;
    case TPurchaseSaveFocus::RateDate:
        w = edtDataKursu;
        break;
    case TPurchaseSaveFocus::None:
        break;
    }
    if (w && w->isEnabled() && w->isVisible())
        w->setFocus();
}

bool TDokumentFZForm::ValidateDocument()
{
    m_saveWasNew = IsNew;
    m_saveWasModified = Modified;
    kel::purchases::TPurchaseInvoiceSaveInput in;
    in.FzId = DocumentId;
    in.Complete = !m_savePark;
    in.NumbersInvoice = IsNew && NumberText.contains(NewDocumentText());
    in.HeaderEditable = !ViewMode;
    in.LinesChanged = LinesChanged;
    in.CustomsChanged = CustomsChanged;
    in.QuantityChanged = QuantityChanged;
    in.PriceChanged = PriceChanged;
    // The save posts what the window holds itself and shows a refusal once
    // (a supplier's number taken in its own words).
    m_saveDialogs = std::make_unique<kel::purchases::TPurchaseInvoiceWindowDialogs>(
        this,
        [this] {
            postDirect(QDokument);
            postDirect(QTowary);
            postDirect(QDokumentXOpakowanie);
        },
        [this](TPurchaseSaveFocus Focus) { focusSaveEditor(Focus); });
    m_save = std::make_unique<kel::purchases::TPurchaseInvoiceSave>(*Connection(), *DM->MirtConnection,
                                                                    *m_saveDialogs, in);
    bool ready = false;
    {
        TWaitCursor wait;
        ready = m_save->Prepare();
    }
    if (ready)
        return true;
    // What the user typed stays in the editors to be mended.
    m_save.reset();
    m_saveDialogs.reset();
    return false;
}

bool TDokumentFZForm::BeforeSave()
{
    if (m_save) {
        // Every series the save numbers, and a number the user changed, is
        // locked at once in the global order before the first number is
        // read.
        LockDocumentNumbering(*Connection(), m_save->NumberingScopes() + ChangedNumberScopes());
    }
    return TBaseDokumentForm::BeforeSave();
}

void TDokumentFZForm::StoreDocument()
{
    if (!m_save)
        return;
    TWaitCursor wait;
    if (m_saveWasNew)
        LogDocumentAudit(true, Right::CreatePurchaseDocuments, PurchaseGroup);
    else if (m_saveWasModified)
        LogDocumentAudit(false, Right::ModifyPurchaseDocuments, PurchaseGroup);
    m_save->Write(CaptionText);
    CreatedReceiptId = m_save->CreatedReceiptId;
}

bool TDokumentFZForm::SaveInvoice(bool Park)
{
    m_savePark = Park;
    CreatedReceiptId = 0;
    TBaseDokumentForm::SaveDocument();
    m_save.reset();
    m_saveDialogs.reset();
    m_savePark = false;
    if (!SaveSucceeded) {
        // A transaction the server gave up cannot be read from either: the
        // grid keeps what it shows.
        if (IsTransactionUsable(*Connection()))
            RefreshLines();
        return false;
    }
    LinesChanged = CustomsChanged = QuantityChanged = PriceChanged = false;
    Printed = true;
    RefreshHeader();
    RefreshLines();
    RefreshRelatedDocuments();
    actDrukujZob->setEnabled(true);
    return true;
}

void TDokumentFZForm::SaveDocument()
{
    // Saving on close completes the invoice and asks nothing about printing.
    BeginOperation();
    SaveInvoice(false);
    EndOperation();
}

void TDokumentFZForm::btnOKClick(bool Park)
{
    if (OperationRunning)
        return;
    BeginOperation();
    const bool wasNew = IsNew;
    const bool saved = SaveInvoice(Park);
    EndOperation();
    if (!saved)
        return;
    const int receipt = CreatedReceiptId;
    // The printing questions come after the commit: nothing of the save
    // waits on an answer while it holds its numbers.
    if (wasNew) {
        bool settles = false;
        RunShowingErrorUnderSavepoint(
            [&] { settles = kel::purchases::ReadPurchaseInvoiceHeader(*Connection(), DocumentId).PaymentFormSettles; });
        if (!settles && kel::purchases::AskPrintPayable(this))
            OnHeaderActionPrintPayable();
    }
    QString number;
    if (receipt > 0) {
        RunShowingErrorUnderSavepoint([&] { number = kel::purchases::ReceiptNumberText(*Connection(), receipt); });
    }
    // The receipt goes straight to the printer from a window of its own.
    if (receipt > 0 && kel::purchases::AskPrintReceipt(this, number))
        OpenRelatedDocument(dkPZ, receipt, OutputMode::Print);
    if (!isVisible())
        return;
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
}
