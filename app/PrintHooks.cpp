#include "app/PrintHooks.h"

#include "masterdata/customers/CustomerPrints.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"

#include <QApplication>
#include <QWidget>

namespace {

// The engine of the window the print dialog was opened from: it is the
// active window again once the dialog has closed. Without one (no window
// has the focus) a hidden window of the program's own holds the engine.
TMirtReports& outputOfActiveWindow()
{
    QWidget* owner = QApplication::activeWindow();
    if (!owner) {
        static QWidget* fallback = new QWidget;
        owner = fallback;
    }
    TMirtReports* out = TMirtReports::Of(owner);
    out->SetOutputMode(kel::customers::CustomerOutputMode());
    return *out;
}

} // namespace

void WireCustomerPrintHooks()
{
    auto& prints = kel::customers::CustomerPrints();
    prints.PrintSaldo = [](int Customer, kel::db::Connection& Main, const QDate& Date) {
        TMirtReports& out = outputOfActiveWindow();
        if (out.GetOutputMode() != OutputMode::Cancelled)
            kel::reports::money::PrintSaldo(out, Customer, Main, Date);
    };
    prints.PrintWizytowki = [](kel::db::Connection& Tx, int Copies) {
        TMirtReports& out = outputOfActiveWindow();
        if (out.GetOutputMode() != OutputMode::Cancelled)
            kel::reports::money::PrintWizytowki(out, Tx, Copies);
    };
}
