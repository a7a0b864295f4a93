#pragma once

// The printouts the customer windows start: the balance confirmation of one
// customer and the business cards of the customers listed in TEMP_ID. The
// print dialog and the report output belong to the printing windows; the
// customer windows reach them only through these hooks, which the printing
// side (or a test's recording stand-in) sets.

#include "core/OutputMode.h"
#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

#include <functional>

class QWidget;

namespace kel::customers {

struct TCustomerPrints {
    // The print dialog with the template and the window's own panel shown
    // inside its detail panel; true when it ended with OK.
    std::function<bool(QWidget* Owner, const QString& Template, QWidget* Detail)> Dialog;
    // The balance confirmation of Customer on Date, through the main connection.
    std::function<void(int Customer, db::Connection& Main, const QDate& Date)> PrintSaldo;
    // The business cards of the TEMP_ID rows of Tx, Copies of each.
    std::function<void(db::Connection& Tx, int Copies)> PrintWizytowki;
};

// The hooks in use: the program's print dialog (the chosen output mode is
// kept for the next one); the outputs print nothing until the report side
// sets them.
TCustomerPrints& CustomerPrints();

// The output mode the last customer print dialog ended with; the outputs
// print in it.
OutputMode CustomerOutputMode();
void SetCustomerOutputMode(OutputMode Mode);

QString SaldoTemplate();      // "Saldo.fr3"
QString WizytowkiTemplate();  // "Wizytowki.fr3"

} // namespace kel::customers
