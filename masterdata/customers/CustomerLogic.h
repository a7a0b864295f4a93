#pragma once

// What the customer windows decide without widgets: the NIP and symbol
// checks, the web-ordering password, the audit texts of a changed card, the
// group and salesperson toggles, the bulk edit, the delete of several
// customers, the business-card ids and the group's bank account. Each takes
// the connection it must run on and returns values or errors.

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kel::customers {

QString AuditGroup();  // "Kartoteka kontrahentów"

// ---- NIP

// Every character other than 0-9 removed.
QString NipDigits(const QString& Text);
enum class TNipCheck { Empty, Valid, Wrong };
// An empty (trimmed) NIP is not checked; otherwise its digits must be ten.
TNipCheck CheckNip(const QString& Text);
// Another customer's NIP has the same digits (the own row left out).
bool NipTaken(db::Connection& C, const QString& Digits, int OwnId);
// Asked at the save of a Polish customer whose ten digits fail the check
// digit (IsValidPolishNip, core/NipCheck.h).
QString WrongNipCheckDigitQuestion();

// ---- symbol

// Another customer carries the symbol, whatever its case.
bool SymbolTaken(db::Connection& C, const QString& Symbol, int OwnId);
QString SymbolTakenMessage(const QString& Symbol);

// ---- web-ordering password

struct TPasswordOutcome {
    QString Error;                 // empty: accepted
    bool FocusConfirmation = false;
    std::optional<QString> Stored; // the new EKEL_HASLO; none: keep the stored one
};
// The boxes start empty. Two empty boxes keep a stored password; a typed
// password needs the same confirmation and is stored in the hexadecimal
// form the web system reads.
TPasswordOutcome CheckWebPassword(const QString& Password, const QString& Confirmation, bool PasswordStored);

// ---- audit

// The card's fields whose change is audited, in the order of the entries.
const QStringList& AuditedFields();

// One text per changed field of the card (values by field name, before and
// after), with the customer's short name.
QStringList ChangeAuditTexts(const QVariantMap& Before, const QVariantMap& After, const QString& ShortName);
QString CreationAuditText(const QString& ShortName);
QString GroupAuditText(const QString& ShortName, const QString& Group, bool Linked);
QString SalespersonAuditText(const QString& ShortName, const QString& User);
QString DeletionAuditText(const QString& ShortName);

// ---- links on the editor's transaction

// Links the customer to the group or removes the link; true when now linked.
bool ToggleGroup(db::Connection& C, int Customer, int Group);
// Assigns the salesperson (with every goods item) or removes him.
void ToggleSalesperson(db::Connection& C, int Customer, int User);
bool SalespersonLinked(db::Connection& C, int Customer, int User);

// ---- delete of several customers (main connection, each at once)

struct TDeleteOutcome {
    QList<int> Deleted;
    QStringList Refused;  // NAZWA of each customer the database kept, once each
};
// A customer that documents, payments, orders, special prices, its
// history or the company settings still name is kept (few of those rows have a foreign key that
// would keep it); its groups, salespeople, persons, price-list choice and
// the empty rows of its special price list go with it.
TDeleteOutcome DeleteCustomers(db::Connection& C, const QList<int>& Ids, int UserId,
                               const std::function<void()>& Step = {});
// Where a row names a customer and so keeps it: table and column.
struct TCustomerReference {
    const char* Table;
    const char* Column;
};
const QList<TCustomerReference>& CustomerReferences();
// The tables whose rows of a customer go with it.
const QStringList& CustomerOwnedTables();
// The message for the refused names, the joined names cut to 97 + "...".
QString RefusedDeleteMessage(const QStringList& Names);

// ---- bulk edit

struct TBulkEdit {
    QList<int> Groups;  // group ids to link (never unlinked); empty: none
    std::optional<int> PaymentForm;
    std::optional<int> Discount;
    std::optional<int> PriceKind;  // 0 A, 1 B, 2 C
    std::optional<bool> Hidden;
    std::optional<int> BankAccount;
    std::optional<QString> ExportRemarks;
    std::optional<bool> LastPurchasePrice;
    std::optional<bool> LastSalePrice;
    std::optional<QVariant> Profile;  // Null: "ustawienie domyślne"
    std::optional<QVariant> Gross;    // Null, true, false
};
// The SET list, in the order of the dialog's rows, with bound parameters.
QString BulkSetList(const TBulkEdit& Edit, QVariantMap* Params);
// Ids split into comma-separated lists of at most Size.
QList<QList<int>> SplitIds(const QList<int>& Ids, int Size = 30);
// Every statement on the caller's transaction: at the first failure the
// error is returned (the caller rolls back) and nothing more runs.
// OnStatement sees each statement before it runs (and may throw DbError).
std::optional<QString> RunBulkEdit(db::Connection& Tx, const QList<int>& Ids, const TBulkEdit& Edit,
                                   const std::function<void(const QString&)>& OnStatement = {});

// ---- business cards

// The ticked ids into TEMP_ID on the print's own transaction.
void InsertCardIds(db::Connection& Tx, const QList<int>& Ids);

// ---- groups

// Sets the bank account of every customer of the group; the rows changed.
int SetGroupBankAccount(db::Connection& C, int Group, int Account);

// ---- list and picker statements

// The picker's list (FILTER, GRUPA_ID, WSZYSTKIE, POKAZUKRYTYCH, WITHOUT_ID, X_UZYTKOWNIK).
QString PickerSql();
// The customer list (FILTER, GRUPA_ID, WSZYSTKIE, POKAZUKRYTYCH, X_UZYTKOWNIK).
QString CustomerListSql();
// The business-card list (GRUPA_ID, WSZYSTKIE, POKAZUKRYTYCH).
QString CardListSql();
// The payment forms as the editor and the bulk edit show them.
QString PaymentFormsSql();

} // namespace kel::customers
