/*
 * Prints from a row in two steps: the dialog settles the output mode, then the report runs on the
 * main connection. The two steps share the mode through the TMirtReports object looked up from
 * Owner, so the dialog has to finish first. Report errors become a message and a false result. A
 * purchase invoice's payable skips both steps and goes through its document window.
 */
#include "lists/receivables/OpenItemPrints.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "lists/receivables/OpenTargetWindow.h"
#include "platform/db/DbError.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// The print dialog for Template with the window's last output mode; on OK
// that mode becomes the dialog's. Panel, when given, is shown inside it and
// handed back hidden.
bool askForOutput(QWidget* Owner, const QString& Template, QWidget* Panel)
{
    TMirtPrintDialogForm dialog(Owner);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(Template);
    TMirtReports* out = TMirtReports::Of(Owner);
    const OutputMode mode = out->GetOutputMode();
    // A stored mode of Cancelled cannot be proposed as a choice, so the dialog then starts at
    // Print; any other mode is offered unchanged.
    dialog.SetMode(mode == OutputMode::Cancelled ? OutputMode::Print : mode);
    const int result = Panel ? dialog.ShowModalWithPanel(Panel) : dialog.ShowModal();
    if (result != mrOk)
        return false;
    out->SetOutputMode(dialog.Mode());
    return true;
}

// Runs a printout, showing its failure.
template <class Print>
bool printShowingErrors(QWidget* Owner, Print&& Run)
{
    // Only these two exception types become a message; anything else Run throws passes on to the
    // caller.
    try {
        Run();
        return true;
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Owner);
    }
    return false;
}

} // namespace

TSaldoPanel CreateSaldoPanel(QWidget* Owner, const QDate& Day)
{
    TSaldoPanel p;
    p.Panel = new QWidget(Owner);
    p.Panel->setObjectName(QStringLiteral("PrintPanel"));
    auto* layout = new QHBoxLayout(p.Panel);
    layout->addWidget(new QLabel(QStringLiteral("Saldo na dzień:"), p.Panel));
    p.Date = new QDateEdit(Day, p.Panel);
    p.Date->setObjectName(QStringLiteral("edtSaldoData"));
    p.Date->setCalendarPopup(true);
    p.Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    layout->addWidget(p.Date);
    layout->addStretch(1);
    // Without this the panel, as a child widget, would appear in Owner's window when that is
    // shown.
    p.Panel->hide();
    return p;
}

bool PrintBalanceConfirmation(QWidget* Owner, const TSaldoPanel& Panel, const QDate& Proposed, int Customer)
{
    if (Customer == 0 || !Panel.Panel || !Panel.Date)
        return false;
    // Set on every call, so a date picked for an earlier printout does not carry over to this
    // customer.
    Panel.Date->setDate(Proposed);
    if (!askForOutput(Owner, kel::reports::money::GetSaldoTemplate(), Panel.Panel))
        return false;
    const QDate day = Panel.Date->date();
    return printShowingErrors(Owner, [&] {
        kel::reports::money::PrintSaldo(*TMirtReports::Of(Owner), Customer, *DM->MirtConnection, day);
    });
}

bool PrintPayable(QWidget* Owner, int PayableId, int Kind, int DocumentId)
{
    constexpr int kPurchaseInvoice = 4;
    // This branch needs DocumentId and ignores PayableId; for other kinds it is the reverse.
    if (Kind == kPurchaseInvoice) {
        if (DocumentId <= 0)
            return false;
        kel::openitems::TOpenTarget invoice;
        invoice.Kind = kel::openitems::TOpenTarget::Document;
        invoice.WindowType = dwtFZ;
        invoice.DocumentId = DocumentId;
        return OpenTargetWindow(Owner, invoice, OutputMode::Print);
    }
    // The id is tested first, so a PayableId of 0 returns false without the dialog appearing.
    if (PayableId <= 0 || !askForOutput(Owner, kel::reports::money::GetZobowiazanieTemplate(), nullptr))
        return false;
    return printShowingErrors(Owner, [&] {
        kel::reports::money::PrintZobowiazanie(*TMirtReports::Of(Owner), PayableId, *DM->MirtConnection, true, 1);
    });
}
