// The purchase correction window's save. The steps live in
// TPurchaseCorrectionSave: the checks and the return issue's questions
// first, then the number (the correction's and the return issue's series
// locked at once), the saved mark, the receivable or payable and the
// return issue, and the base's one commit.

#include "documents/purchases/DokumentKFZ.h"
#include "documents/purchases/PurchaseCorrectionDialogs.h"
#include "documents/purchases/PurchaseCorrectionSave.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>

using kel::db::Query;
using kel::purchases::TCorrectionSaveFocus;

void TDokumentKFZForm::focusSaveEditor(TCorrectionSaveFocus Focus)
{
    QWidget* w = nullptr;
    switch (Focus) {
    case TCorrectionSaveFocus::Supplier:
        w = edtKontrahent;
        break;
    case TCorrectionSaveFocus::OriginalNumber:
        w = edtNrOrg;
        break;
    case TCorrectionSaveFocus::RateDate:
        w = edtDataKursu;
        break;
    case TCorrectionSaveFocus::None:
        break;
    }
    if (w && w->isEnabled() && w->isVisible())
        w->setFocus();
}

bool TDokumentKFZForm::ValidateDocument()
{
    m_saveWasNew = IsNew;
    m_saveWasModified = Modified;
    kel::purchases::TPurchaseCorrectionSaveInput in;
    in.KfzId = DocumentId;
    in.NumbersCorrection = IsNew && NumberText.contains(NewDocumentText());
    in.Given = SaveAnswers;
    m_saveDialogs = std::make_unique<kel::purchases::TPurchaseCorrectionWindowDialogs>(
        this,
        [this] {
            for (Query* q : {QDokument, QTowary})
                if (q && q->isOpen() && (q->state() == Query::State::Edit || q->state() == Query::State::Insert))
                    q->post();
        },
        [this](TCorrectionSaveFocus Focus) { focusSaveEditor(Focus); });
    m_save = std::make_unique<kel::purchases::TPurchaseCorrectionSave>(*m_saveDialogs, *Connection(), in);
    if (m_save->Prepare())
        return true;
    m_save.reset();
    m_saveDialogs.reset();
    return false;
}

bool TDokumentKFZForm::BeforeSave()
{
    // Every series the save numbers, and a number the user changed, is
    // locked at once in the global order before the first number is read.
    if (m_save)
        LockDocumentNumbering(*Connection(), m_save->NumberingScopes() + ChangedNumberScopes());
    return TBaseDokumentForm::BeforeSave();
}

void TDokumentKFZForm::StoreDocument()
{
    if (!m_save)
        return;
    TWaitCursor wait;
    if (m_saveWasNew)
        LogDocumentAudit(true, Right::CreatePurchaseDocuments, kel::purchases::PurchaseAuditGroup());
    else if (m_saveWasModified)
        LogDocumentAudit(false, Right::ModifyPurchaseDocuments, kel::purchases::PurchaseAuditGroup());
    m_save->Write(CaptionText);
    CreatedIssueId = m_save->CreatedIssueId;
}

bool TDokumentKFZForm::SavePurchaseCorrection()
{
    if (ViewMode)
        return false;
    BeginOperation();
    CreatedIssueId = 0;
    TBaseDokumentForm::SaveDocument();
    m_save.reset();
    m_saveDialogs.reset();
    EndOperation();
    if (!SaveSucceeded) {
        CreatedIssueId = 0;
        RefreshLines();
        RefreshHeader();
        return false;
    }
    Printed = true;
    RefreshHeader();
    RefreshLines();
    RefreshRelatedDocuments();
    actZalacznik->setEnabled(true);
    actZalacznik->setVisible(true);
    if (isVisible() && ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    return true;
}

void TDokumentKFZForm::SaveDocument()
{
    // Saving on close.
    BeginOperation();
    TBaseDokumentForm::SaveDocument();
    m_save.reset();
    m_saveDialogs.reset();
    EndOperation();
}
