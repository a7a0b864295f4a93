#pragma once

// The statements of the payment demand list and of the payable picker.

#include <QString>

namespace kel::db {
class Connection;
}

namespace kel::demands {

// The demands with the customer's usual name; with OneCustomer only those
// of :X_FIRMA.
QString DemandListSql(bool OneCustomer);
// The documents of the demand :X_WEZWANIE: its payables (amounts negated)
// and its receivables, each with the currency's symbol and the delay text
// SPOZNIENIE ("nie" until the due date has passed, else the days and
// " dni"), in the order of the delay.
QString DemandDocumentsSql();
// Deletes a demand; its documents' links go with it. False when no such
// demand was left. Throws DbError.
bool DeleteDemand(db::Connection& Connection, int DemandId);

// The payables with their suppliers dated in the half-open period
// [:OD, :DO), narrowed by :FILTER (number, usual name, the digits of the
// tax number, address), newest first. DATAWYSTAWIENIA is the issue date
// of the payable's document: the supplier's date of a purchase invoice,
// the payable's own date otherwise.
QString PayablePickerSql();

} // namespace kel::demands
