/*
 * Takes a payment demand from the print dialog to the output. The caller first makes the copies
 * panel, then passes it with its spin box to the print function, which lends it to the dialog.
 */
#include "documents/demands/DemandPrint.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "documents/base/DocumentPrintPanel.h"
#include "platform/db/DbError.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QSpinBox>

namespace kel::demands {

QWidget* CreateCopiesPanel(QWidget* Window, QSpinBox** Copies)
{
    kel::documents::TPrintPanelShape shape;
    shape.Arrange = kel::documents::TPrintPanelShape::Arrangement::Row;
    shape.Logo = false;
    shape.Margin = 4;
    // Window is the parent and frees the panel, so the returned pointers are valid no longer than
    // the window.
    auto* panel = new kel::documents::TDocumentPrintPanel(Window, shape);
    *Copies = panel->edtKopie;
    return panel;
}

int PrintPaymentDemand(QWidget* Window, int DemandId, OutputMode Mode, QWidget* CopiesPanel, const QSpinBox* Copies)
{
    TMirtPrintDialogForm dialog(Window);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(kel::reports::money::GetWezwanieTemplate());
    dialog.SetMode(Mode);
    // Cancelling leaves before the output mode is touched.
    if (dialog.ShowModalWithPanel(CopiesPanel) != mrOk)
        return -1;
    TMirtReports* out = TMirtReports::Of(Window);
    out->SetOutputMode(dialog.Mode());
    try {
        // The copies are read after the dialog has closed, so they are the user's final number.
        return kel::reports::money::PrintWezwanie(*out, DemandId, *DM->MirtConnection, Copies->value());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Window, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Window, QStringLiteral("Kel"));
    }
    // Reached only after one of the errors above was shown.
    return orFailed;
}

} // namespace kel::demands
