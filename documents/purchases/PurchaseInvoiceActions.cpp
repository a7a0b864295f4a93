#include "documents/purchases/PurchaseInvoiceActions.h"
#include "documents/purchases/PurchaseQueries.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/vornIntegerDynArray.h"
#include "documents/base/DocumentKinds.h"
#include "documents/receivables/OpenItems.h"
#include "documents/sales/SalesQueries.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/BaseForm.h"
#include "ui/MirtDialog.h"
#include "ui/SelectUzytkownik.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MemoLaunchers.h"
#include "ui/print/MirtPrintDialog.h"

#include <memory>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::purchases {

namespace {

const QString kCaption = QStringLiteral("Kel");

// Runs a read or a write of an action on the caller's connection: on a
// window's transaction under a savepoint (a failure undoes only this step,
// is shown once, and the transaction stays usable); on a list's connection,
// which holds no transaction, as it is.
template <class Step>
bool runStep(QWidget* Owner, Connection& C, Step&& step)
{
    DbError error{QString()};
    bool ok = false;
    try {
        ok = RunKeepingTransaction(C, std::forward<Step>(step), &error);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Owner, kCaption);
        return false;
    }
    if (!ok)
        ShowError(error.message(), Owner, kCaption);
    return ok;
}

} // namespace

// ---------------------------------------------------------------- payable print

void PrintInvoicePayable(QWidget* Owner, Connection& C, int InvoiceId, kel::documents::TDocumentPrintPanel* Panel)
{
    QList<int> payables;
    if (!runStep(Owner, C, [&] { payables = InvoicePayables(C, InvoiceId); }))
        return;
    if (payables.isEmpty()) {
        ShowInfo(QStringLiteral("Dla tego dokumentu nie istnieje zobowiązanie"), Owner, kCaption);
        return;
    }
    if (payables.size() > 1) {
        ShowInfo(QStringLiteral("Dla tego dokumentu istnieje kilka zobowiązań"), Owner, kCaption);
        return;
    }
    std::unique_ptr<kel::documents::TDocumentPrintPanel> own;
    if (!Panel) {
        own = std::make_unique<kel::documents::TDocumentPrintPanel>(Owner);
        Panel = own.get();
    }
    Panel->LoadLogo();
    TMirtPrintDialogForm dialog(Owner);
    // PDF and e-mail as for every payable printout.
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(kel::reports::money::GetZobowiazanieTemplate());
    // The panel comes back to its window, hidden, before the dialog is freed.
    if (dialog.ShowModalWithPanel(Panel) != mrOk)
        return;
    const bool logo = Panel->Logo();
    Panel->SaveLogo();
    TMirtReports* out = TMirtReports::Of(Owner);
    out->SetOutputMode(dialog.Mode());
    const int copies = Panel->Copies();
    runStep(Owner, C, [&] { kel::reports::money::PrintZobowiazanie(*out, payables.front(), C, logo, copies); });
}

// ---------------------------------------------------------------- internal VAT invoice

bool HasInternalInvoice(QWidget* Owner, Connection& C, int InvoiceId)
{
    int id = 0;
    runStep(Owner, C, [&] { id = InternalInvoiceOf(C, InvoiceId); });
    return id > 0;
}

QString InternalInvoiceNeedsSavedInvoiceQuestion()
{
    return QStringLiteral("Fakturę wewnętrzną wystawia się do zapisanej faktury zakupu.\n"
                          "Czy zapisać teraz fakturę zakupu?");
}

void OpenInternalInvoice(QWidget* Owner, Connection& C, int InvoiceId)
{
    int id = 0;
    if (!runStep(Owner, C, [&] { id = InternalInvoiceOf(C, InvoiceId); }))
        return;
    TOpenDocumentRequest request;
    request.WindowType = dwtFZW;
    if (id > 0) {
        // Refused with the refusal text: the user learns why nothing opens.
        if (!HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, true))
            return;
        request.DocumentId = id;
        request.NewDocument = false;
    } else {
        if (!HasRight(CurrentUserId, Right::CreatePurchaseDocuments, true))
            return;
        request.DocumentId = 0;
        request.NewDocument = true;
        // The new internal invoice is made from this one.
        request.Params = {InvoiceId};
    }
    // A window of its own, not one the invoice window owns.
    request.Owner = MainForm() ? MainForm() : Owner;
    request.Modal = false;
    request.OwnsConnection = true;
    try {
        request.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, kCaption);
        return;
    }
    OpenDocumentWindow(request);
}

bool DeleteInternalInvoice(QWidget* Owner, Connection& C, int InvoiceId, const QString& OriginalNumber)
{
    int id = 0;
    if (!runStep(Owner, C, [&] { id = InternalInvoiceOf(C, InvoiceId); }) || id <= 0)
        return false;
    if (!HasRight(CurrentUserId, Right::DeletePurchaseDocuments, true))
        return false;
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć wybraną wewnętrzną fakturę zakupu"), Owner, false, kCaption))
        return false;
    // Header and lines together, on a short transaction of their own: the
    // window's transaction may stay open for long and must not hold them.
    const bool deleted = RunOnNewTransaction(
        Owner,
        [&](Connection& t) {
            if (!kel::purchases::DeleteInternalInvoice(t, id))
                throw kel::KelException(
                    QStringLiteral("Wewnętrzna faktura zakupu została już usunięta na innym stanowisku."));
            return CommitTransaction(t);
        },
        {},
        QStringLiteral("Wewnętrzna faktura zakupu jest właśnie zmieniana na innym stanowisku. "
                       "Spróbuj ponownie później."));
    if (!deleted)
        return false;
    // What is deleted stays deleted: a failed entry is only shown.
    LogUserActionOrShowError(Right::DeletePurchaseDocuments, PurchaseAuditGroup(), CurrentUserId,
                             QStringLiteral("Usunięcie faktury wewnętrznej do faktury zakupu \"%1\"").arg(OriginalNumber),
                             *DM->MirtConnection);
    return true;
}

// ---------------------------------------------------------------- salespeople

bool LinkSalespeople(QWidget* Owner, Connection& C, int InvoiceId)
{
    QList<kel::receivables::TSalesperson> linked;
    if (!runStep(Owner, C, [&] { linked = kel::receivables::DocumentSalespeople(C, dkFZ, InvoiceId); }))
        return false;
    TSelectUzytkownikForm picker(C, Owner);
    for (const auto& p : linked)
        picker.Chosen.append({p.Name, p.Id});
    if (picker.exec() != QDialog::Accepted)
        return false;
    QList<int> ids;
    for (const auto& e : picker.Chosen)
        ids.append(e.second);
    return runStep(Owner, C, [&] { kel::receivables::SetDocumentSalespeople(C, dkFZ, InvoiceId, ids); });
}

// ---------------------------------------------------------------- packaging

bool AddPackaging(QWidget* Owner, Connection& C, int InvoiceId)
{
    TIntegerDynArray chosen;
    if (ShowListOpakowanieFormSelect(chosen, Owner) != mrOk || chosen.isEmpty())
        return false;
    return runStep(Owner, C, [&] { AddInvoicePackaging(C, InvoiceId, chosen); });
}

bool DeletePackaging(QWidget* Owner, Connection& C, int InvoiceId, int RowId, const QString& Name)
{
    if (RowId <= 0)
        return false;
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć opakownie „%1”?").arg(Name), Owner, true, kCaption))
        return false;
    bool deleted = false;
    if (!runStep(Owner, C, [&] { deleted = DeleteInvoicePackaging(C, InvoiceId, RowId); }))
        return false;
    return deleted;
}

// ---------------------------------------------------------------- related lists

void ShowAttachments(QWidget* Owner, int InvoiceId, bool IsNew)
{
    if (IsNew || InvoiceId <= 0)
        return;
    ShowListZalacznikForm(dkFZ, InvoiceId, Owner, nullptr);
}

bool ShowWarehouseDocuments(QWidget* Owner, Connection& C, int InvoiceId, bool ViewMode)
{
    // The list's value is whether it may only be viewed.
    return ShowListZyskFakturyForm(InvoiceId, kel::Decimal(ViewMode ? 1 : 0), &C, Owner);
}

// ---------------------------------------------------------------- number

std::optional<TInvoiceNumber> ChangeInvoiceNumber(QWidget* Owner, Connection& C, Query& Header, bool IsNew)
{
    // Renumbering a saved invoice is a change of the invoice.
    if (!IsNew && !HasRight(CurrentUserId, Right::ModifyPurchaseDocuments, true))
        return std::nullopt;
    if (!Header.isOpen())
        return std::nullopt;
    const QString before = Header.field(QStringLiteral("NR")).asString();
    QString number;
    int idx = 0;
    if (!ShowEditZmianaNumeruForm(before, dkFZ, number, -1, Owner, idx))
        return std::nullopt;
    if (!runStep(Owner, C, [&] { WriteInvoiceNumber(C, Header, before, number, idx, CurrentUserId); })) {
        // The savepoint took the number back: so does the header row.
        Header.cancel();
        runStep(Owner, C, [&] { Header.refresh(); });
        return std::nullopt;
    }
    return TInvoiceNumber{number, idx};
}

// ---------------------------------------------------------------- printed texts

bool EditBuyerText(QWidget* Owner, Connection& C, int InvoiceId)
{
    if (InvoiceId <= 0)
        return false;
    return EditMemoInTable(C, InvoiceId, QStringLiteral("FZ"), QStringLiteral("NABYWCA_OPIS"),
                           QStringLiteral("Dane nabywcy"), QStringLiteral("Nabywca:"), 0, 0, Owner);
}

bool EditSellerText(QWidget* Owner, Connection& C, int InvoiceId, int SupplierId)
{
    if (InvoiceId <= 0)
        return false;
    bool polish = true;
    if (SupplierId > 0 && !runStep(Owner, C, [&] { polish = kel::sales::CustomerIsPolish(C, SupplierId); }))
        return false;
    // The supplier's text in its foreign form for a supplier from abroad.
    return EditMemoInTable(C, InvoiceId, QStringLiteral("FZ"), QStringLiteral("SPRZEDAWCA_OPIS"),
                           QStringLiteral("Dane sprzedawcy"), QStringLiteral("Sprzedawca:"), SupplierId,
                           polish ? 0 : 1, Owner);
}

} // namespace kel::purchases
