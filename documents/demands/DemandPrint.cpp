#include "documents/demands/DemandPrint.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/print/MirtPrintDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace kel::demands {

QWidget* CreateCopiesPanel(QWidget* Window, QSpinBox** Copies)
{
    auto* panel = new QWidget(Window);
    panel->setObjectName(QStringLiteral("PrintPanel"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* label = new QLabel(QStringLiteral("Liczba kopii:"), panel);
    auto* spin = new QSpinBox(panel);
    spin->setObjectName(QStringLiteral("edtKopie"));
    spin->setRange(1, 99);
    spin->setValue(1);
    label->setBuddy(spin);
    layout->addWidget(label);
    layout->addWidget(spin);
    layout->addStretch(1);
    panel->hide();
    *Copies = spin;
    return panel;
}

int PrintPaymentDemand(QWidget* Window, int DemandId, OutputMode Mode, QWidget* CopiesPanel, const QSpinBox* Copies)
{
    TMirtPrintDialogForm dialog(Window);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(kel::reports::money::GetWezwanieTemplate());
    dialog.SetMode(Mode);
    if (dialog.ShowModalWithPanel(CopiesPanel) != mrOk)
        return -1;
    TMirtReports* out = TMirtReports::Of(Window);
    out->SetOutputMode(dialog.Mode());
    try {
        return kel::reports::money::PrintWezwanie(*out, DemandId, *DM->MirtConnection, Copies->value());
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Window, QStringLiteral("Kel"));
    } catch (const kel::KelException& e) {
        ShowError(e.message(), Window, QStringLiteral("Kel"));
    }
    return orFailed;
}

} // namespace kel::demands
