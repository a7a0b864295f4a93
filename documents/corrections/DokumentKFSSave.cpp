// The sales correction window's save. The steps live in TCorrectionSave;
// the window gives it its state and dialogs, numbers the correction between
// the questions and the writes, and commits once.

#include "documents/corrections/DokumentKFS.h"
#include "documents/corrections/CorrectionQueries.h"
#include "documents/corrections/ReturnSplitForm.h"

#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "documents/base/DocumentKinds.h"
#include "documents/stock/SelectMagazyn.h"
#include "platform/db/DbError.h"
#include "ui/DecimalEdit.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

using kel::db::Query;
namespace kc = kel::corrections;

namespace {

// Posts the query only while it is open with an edit or insert pending. A null, closed or merely
// browsing query passes through untouched, so the caller can run this over its datasets without
// checking them first.
void kfsPostDirect(Query* Q)
{
    if (Q && Q->isOpen() && (Q->state() == Query::State::Edit || Q->state() == Query::State::Insert))
        Q->post();
}

// The save's dialogs over the program's message functions, the warehouse
// dialog and the split dialog "Zwrot towaru".
class TKfsWindowSaveDialogs : public kc::TCorrectionSaveDialogs {
public:
    // Owner and Connection are borrowed and have to outlive this object. Posting and focusing come
    // in as callbacks because the datasets and editors they reach are members of the window.
    TKfsWindowSaveDialogs(QWidget* Owner, kel::db::Connection& Connection, std::function<void()> Post,
                          std::function<void(kc::TCorrectionSaveFocus)> Focus)
        : m_owner(Owner)
        , m_c(Connection)
        , m_post(std::move(Post))
        , m_focus(std::move(Focus))
    {
    }
    void PostPending() override { m_post(); }
    void Refuse(const QString& Text, kc::TCorrectionSaveFocus Focus) override
    {
        ShowError(Text, m_owner, QStringLiteral("Kel"));
        m_focus(Focus);
    }
    int SelectReturnWarehouse() override
    {
        // The warehouse call needs a rate argument, but the save has no use for it, so the value
        // ends here.
        kel::Decimal rate;
        return SelectReceiptWarehouse(m_owner, QStringLiteral("Przyjmij towar na magazyn:"), rate, false);
    }
    bool SplitReturn(const kc::TReturnSplitRequest& Request) override
    {
        // Built at the first split line and kept for the later ones. Prepare then points the same
        // dialog at the requested line and rereads its rows, so a save without split lines never
        // creates it.
        if (!m_split)
            m_split = std::make_unique<TEditTowarDoZZForm>(m_owner, &m_c);
        m_split->Prepare(Request.LineId, Request.GoodsName, Request.Declared);
        // Only OK answers true. The quantities are written cell by cell while the dialog is open,
        // so its result says how it was closed and carries no amounts.
        return m_split->ShowModal() == mrOk;
    }
    bool AskReturn(const QString& Text) override { return AskQuestion(Text, m_owner, true, QStringLiteral("Kel")); }
    void InformReturn(const QString& Text) override { ShowInfo(Text, m_owner, QStringLiteral("Kel")); }

private:
    QWidget* m_owner;
    kel::db::Connection& m_c;
    std::function<void()> m_post;
    std::function<void(kc::TCorrectionSaveFocus)> m_focus;
    // One dialog for every split line of a save.
    std::unique_ptr<TEditTowarDoZZForm> m_split;
};

}  // namespace

// Puts the cursor where a refusal points. The tab page is turned before the visibility test at the
// end, because a widget on a hidden page counts as invisible and would be passed over.
void TDokumentKFSForm::focusSaveEditor(kc::TCorrectionSaveFocus Focus)
{
    QWidget* w = nullptr;
    switch (Focus) {
    case kc::TCorrectionSaveFocus::Remarks:
        pcNaglowek->setCurrentIndex(1);
        // The remarks editor shares its page with other content: the first combo entry has to be
        // chosen and showHeader run before memUwagi is taken as the target.
        cmbUwagi->setCurrentIndex(0);
        showHeader();
        w = memUwagi;
        break;
    case kc::TCorrectionSaveFocus::Advance:
        pcNaglowek->setCurrentIndex(0);
        w = edtZaliczka;
        break;
    case kc::TCorrectionSaveFocus::Customer:
        w = edtKontrahent;
        break;
    case kc::TCorrectionSaveFocus::Lines:
        w = GridPozycje;
        break;
    case kc::TCorrectionSaveFocus::RateDate:
        pcNaglowek->setCurrentIndex(0);
        w = edtDataKursu;
        break;
    case kc::TCorrectionSaveFocus::None:
        break;
    }
    // None leaves the pointer null, and a disabled or hidden editor is skipped, so in those cases
    // the focus stays where it was.
    if (w && w->isEnabled() && w->isVisible())
        w->setFocus();
}

// First half of the save: asks the questions through TCorrectionSave::Prepare, before numbering
// and writing. On success m_save and m_saveDialogs stay alive for BeforeSave and StoreDocument,
// and SaveCorrection frees them. On refusal both are dropped, so a null m_save means that nothing
// has been prepared.
bool TDokumentKFSForm::ValidateDocument()
{
    // StoreDocument chooses the audit entry from these copies, which hold the state from before
    // the save whatever happens to IsNew and Modified on the way.
    m_saveWasNew = IsNew;
    m_saveWasModified = Modified;
    kc::TCorrectionSaveInput in;
    in.KfsId = DocumentId;
    in.WasNew = IsNew;
    in.QuantityChanged = QuantityChanged;
    in.UserId = CurrentUserId;
    // The dialogs are made before the save object, which is handed a reference to them, and are
    // released after it.
    m_saveDialogs = std::make_unique<TKfsWindowSaveDialogs>(
        this, *Connection(),
        [this] {
            kfsPostDirect(QDokument);
            kfsPostDirect(QTowary);
            kfsPostDirect(QDodatkowe);
        },
        [this](kc::TCorrectionSaveFocus Focus) { focusSaveEditor(Focus); });
    m_save = std::make_unique<kc::TCorrectionSave>(*Connection(), *m_saveDialogs, in);
    bool ready = false;
    // A database error is shown and leaves ready false, so it takes the same clean-up path as a
    // refused question.
    try {
        TWaitCursor wait;
        ready = m_save->Prepare();
    } catch (const kel::db::DbError& e) {
        ShowError(DocumentErrorText(e), this, QStringLiteral("Kel"));
    }
    if (ready)
        return true;
    m_save.reset();
    m_saveDialogs.reset();
    return false;
}

bool TDokumentKFSForm::BeforeSave()
{
    if (m_save) {
        // The correction's own series, the return receipt's and a number
        // the user changed, locked at once in the global order.
        QVector<TNumberingScope> scopes = m_save->NumberingScopes() + ChangedNumberScopes();
        // A new correction also locks its own kind for the year of its DATA field: a document
        // dated 5 March 2024 adds the scope of 2024. It has to join the list before the single
        // lock call, or it would be locked outside the common order.
        if (IsNew)
            scopes.append({dkKFS, 0, QDokument->field(QStringLiteral("DATA")).asDateTime().date().year()});
        LockDocumentNumbering(*Connection(), scopes);
    }
    return TBaseDokumentForm::BeforeSave();
}

// Second half of the save: writes what ValidateDocument prepared, or nothing when there is no
// prepared save.
void TDokumentKFSForm::StoreDocument()
{
    if (!m_save)
        return;
    TWaitCursor wait;
    // New takes precedence over modified, so one save leaves at most one of these audit entries; a
    // correction that was neither leaves none here.
    if (m_saveWasNew)
        LogDocumentAudit(true, Right::CreateSalesDocuments, kc::SalesAuditGroup());
    else if (m_saveWasModified)
        LogDocumentAudit(false, Right::ModifySalesDocuments, kc::SalesAuditGroup());
    m_save->Write(CaptionText);
    // Copied to the window now because SaveCorrection destroys m_save before its callers could
    // read the receipt.
    LastReceiptId = m_save->ReceiptId;
}

// Runs the base save, which goes through the overridden steps, then frees the save state and
// refreshes the window. True also covers the cases with nothing to save, so btnOKClick carries on
// after them.
bool TDokumentKFSForm::SaveCorrection()
{
    // A saved correction opened only to be printed has nothing to save.
    if (!IsNew && !isVisible())
        return true;
    // Shown and unchanged in view mode: nothing either.
    if (!IsNew && ViewMode)
        return true;
    // Cleared first, so that a failed save cannot leave the receipt of an earlier one behind.
    LastReceiptId = -1;
    bool manualIssue = false;
    TBaseDokumentForm::SaveDocument();
    // Has to be read before the reset below. After a refused validation m_save is already null and
    // the flag stays false.
    if (m_save)
        manualIssue = m_save->ManualIssueNeeded;
    m_save.reset();
    m_saveDialogs.reset();
    if (!SaveSucceeded) {
        RefreshLines();
        return false;
    }
    // Cleared only after success: a repeated attempt after a failure still passes the changed
    // quantity to the save.
    QuantityChanged = false;
    RefreshHeader();
    RefreshLines();
    RefreshRelatedDocuments();
    if (manualIssue)
        ShowInfo(kc::TCorrectionSave::ManualIssueMessage(), this, QStringLiteral("Kel"));
    return true;
}

void TDokumentKFSForm::SaveDocument()
{
    BeginOperation();
    SaveCorrection();
    EndOperation();
}

// Saves, offers the printout of a new correction and closes the window if the setting asks for it.
// A click during a running operation is dropped, and a failed save leaves the window open.
void TDokumentKFSForm::btnOKClick()
{
    if (OperationRunning)
        return;
    BeginOperation();
    // Taken before saving, so the print question depends on how the document was opened and not on
    // its state afterwards.
    const bool wasNew = IsNew;
    const bool saved = SaveCorrection();
    EndOperation();
    if (!saved)
        return;
    if (wasNew && AskQuestion(QStringLiteral("Czy chcesz wydrukować dokument?"), this, true, QStringLiteral("Kel")))
        actDrukujExecute();
    // The window may have been hidden by now, and then there is nothing left to close.
    if (!isVisible())
        return;
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
}
