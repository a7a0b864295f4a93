#include "masterdata/customers/CustomerPrints.h"

#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

namespace kel::customers {

TCustomerPrints& CustomerPrints()
{
    static TCustomerPrints prints{
        [](QWidget* Owner, const QString&, QWidget*) {
            ShowInfo(WindowNotAvailableMessage(), Owner, QStringLiteral("Kel"), 400, 180);
            return false;
        },
        [](int, db::Connection&, const QDate&) {},
        [](db::Connection&, int) {}};
    return prints;
}

QString SaldoTemplate() { return QStringLiteral("Saldo.fr3"); }
QString WizytowkiTemplate() { return QStringLiteral("Wizytowki.fr3"); }

} // namespace kel::customers
