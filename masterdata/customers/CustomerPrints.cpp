#include "masterdata/customers/CustomerPrints.h"

#include "ui/print/MirtPrintDialog.h"

#include <QVBoxLayout>

#include <memory>

namespace kel::customers {

namespace {

// The output mode the customer windows' last print dialog ended with.
OutputMode s_outputMode = OutputMode::Print;

bool showPrintDialog(QWidget* Owner, const QString& Template, QWidget* Detail)
{
    std::unique_ptr<TMirtPrintDialogForm> dialog(new TMirtPrintDialogForm(Owner));
    dialog->SetExportMenu(true);
    dialog->SetReportFileName(Template);
    dialog->SetMode(s_outputMode);
    if (Detail) {
        auto* layout = dialog->DetailPanel->layout() ? dialog->DetailPanel->layout() : new QVBoxLayout(dialog->DetailPanel);
        layout->addWidget(Detail);
        Detail->show();
        dialog->DetailPanel->show();
    }
    const bool ok = dialog->ShowModal() == mrOk;
    if (ok)
        s_outputMode = dialog->Mode();
    if (Detail) {
        // The panel goes back to its window before the dialog is freed.
        Detail->hide();
        Detail->setParent(Owner);
    }
    return ok;
}

} // namespace

TCustomerPrints& CustomerPrints()
{
    // The report outputs are the report side's; until it sets them the
    // dialog runs and nothing is printed.
    static TCustomerPrints prints{&showPrintDialog, [](int, db::Connection&, const QDate&) {},
                                  [](db::Connection&, int) {}};
    return prints;
}

OutputMode CustomerOutputMode() { return s_outputMode; }
void SetCustomerOutputMode(OutputMode Mode) { s_outputMode = Mode; }

QString SaldoTemplate() { return QStringLiteral("Saldo.fr3"); }
QString WizytowkiTemplate() { return QStringLiteral("Wizytowki.fr3"); }

} // namespace kel::customers
