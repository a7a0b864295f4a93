#pragma once

// The statements of the customer card and its price tab: the lists of
// their combos and grids and the writes they run besides the card's row.
// Each call runs on the card's connection (its transaction) and throws
// kel::db::DbError when the server refuses it. Values are bound.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "platform/db/IdNameList.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace kel::customers {

// ---- lists for the combos

// The print profiles, by name.
kel::db::IdNameList ProfileChoices(kel::db::Connection& Connection);
// The voivodeships, by name.
kel::db::IdNameList VoivodeshipChoices(kel::db::Connection& Connection);
// The payment forms as the card shows them (PaymentFormsSql).
kel::db::IdNameList PaymentFormChoices(kel::db::Connection& Connection);
// The discounts, by rate.
kel::db::IdNameList DiscountChoices(kel::db::Connection& Connection);
// The currencies, by name.
kel::db::IdNameList CurrencyChoices(kel::db::Connection& Connection);
// The price lists, in the server's order.
kel::db::IdNameList PriceListChoices(kel::db::Connection& Connection);

// ---- look-ups of the card

// The customer's identifier as the card shows it (GET_FIRMA_ID).
QString CustomerDisplayId(kel::db::Connection& Connection, int CustomerId);
// The bank and number of a bank account; empty when there is no such account.
QString BankAccountText(kel::db::Connection& Connection, int AccountId);

// Every customer group and whether the customer belongs to it, by name.
struct TCustomerGroupRow {
    int Id = 0;
    QString Name;
    bool Linked = false;
};
QList<TCustomerGroupRow> CustomerGroupRows(kel::db::Connection& Connection, int CustomerId);

// The customer's contact persons with their full names, by first name,
// then surname.
struct TContactPersonRow {
    int Id = 0;
    QString FullName;
};
QList<TContactPersonRow> ContactPersonRows(kel::db::Connection& Connection, int CustomerId);

// Every user as a possible salesperson of the customer, by surname, then
// first name: whether linked (LinkId the link row, 0 for none), the
// commission percent of the link (none when unset), whether the user is
// active (an unset flag counts as active).
struct TSalespersonRow {
    int UserId = 0;
    QString Name;
    bool Linked = false;
    std::optional<kel::Decimal> Commission;
    bool Active = true;
    int LinkId = 0;
};
QList<TSalespersonRow> SalespersonRows(kel::db::Connection& Connection, int CustomerId);

// ---- writes

// Deletes a contact person.
void DeleteContactPerson(kel::db::Connection& Connection, int PersonId);
// Stores the commission percent of a salesperson link (none clears it).
void SetSalespersonCommission(kel::db::Connection& Connection, int LinkId, std::optional<int> Percent);
// Frees the customer row from the card's session mark.
void ReleaseCustomerSession(kel::db::Connection& Connection, int CustomerId);

} // namespace kel::customers
