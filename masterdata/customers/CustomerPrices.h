#pragma once

// What the price tab of the customer card ("Cennik i rabat") decides
// without widgets: who may change the customer's prices, the special price
// list and its statements, the cell rules, the goods minimum price and the
// audit texts. Every change runs on the card's transaction under a
// savepoint of its own: a refused statement undoes only that step, throws
// DbError with the server's text, and the card's other work stays.

#include "core/Rights.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace kel::customers {

// Goods ids go to the server in statements of at most this many.
constexpr int SpecialPriceBatch = 100;

// The customer's prices may be changed by a holder of right 108, or else by
// a salesperson of the customer while sales are not counted by the issuing
// user (MIRT.WGWYSTAWIAJACYCH off).
bool MayEditPrices(db::Connection& C, int Customer, int User);

// The special price list of a customer (:FIRMA_ID) within the main group
// of its goods (:GRUPA_ID, 0 for all), ordered by goods name and symbol.
QString SpecialPriceListSql();

int SpecialPriceCount(db::Connection& C, int Customer);
// SYNHRONIZUJCENNIKFIRMY: an empty row for every goods item the customer
// lacks; the number of rows added.
int SyncSpecialPrices(db::Connection& Tx, int Customer);

// The ids each once, in their first order, zeros left out, cut into runs
// of at most Size.
QList<QList<int>> GoodsBatches(const QList<int>& Ids, int Size = SpecialPriceBatch);

// Sees each statement's ids before it runs (tests count the statements).
using TBatchSeen = std::function<void(const QList<int>& Ids)>;

// What the statements that add rows say when another workstation added
// the same goods item to this customer's list at the same time (one goods
// item, one special price), or holds its new rows past the wait.
QString SpecialPriceTakenMessage();
QString SpecialPriceBusyMessage();

// Rows for the goods the customer has no row for yet; the rows added.
int AddSpecialPriceGoods(db::Connection& Tx, int Customer, const QList<int>& GoodsIds, const TBatchSeen& Seen = {});
// The customer's rows of the goods; the rows deleted.
int DeleteSpecialPriceGoods(db::Connection& Tx, int Customer, const QList<int>& GoodsIds, const TBatchSeen& Seen = {});
int DeleteAllSpecialPrices(db::Connection& Tx, int Customer);
// Replaces every row of the customer by the rows of Source (the gross
// price is not copied). Copying a customer onto itself changes nothing.
int CopySpecialPrices(db::Connection& Tx, int Customer, int Source);

// What "Cena specjalna" gives for the selected goods; Null where the
// dialog leaves a value out.
struct TSpecialTerms {
    QVariant Price;     // kel::Decimal
    QVariant Discount;  // RABAT id
    bool IsMarkup = false;
    QVariant Markup;    // whole percent
    QVariant Currency;  // WALUTA id
};
// One goods row the terms changed, for the audit.
struct TTermsChange {
    QString Goods;
    QString Symbol;
    bool Price = false;
    bool Markup = false;
    bool Discount = false;
};
// Sets the terms on the customer's rows of the goods; what each row had
// changed, in the order of goods names.
QList<TTermsChange> SetSpecialTerms(db::Connection& Tx, int Customer, const QList<int>& GoodsIds,
                                    const TSpecialTerms& Terms, const TBatchSeen& Seen = {});

// ---- grid cells

// The columns of FIRMA_X_CENA a cell of the grid writes.
bool IsSpecialPriceField(const QString& Field);
// The refusal of a value typed into "Cena spec." (CENASPECJALNA) or
// "Narzut %" (NARZUT) of a row with "Narzut?" as given; empty: accepted.
QString CellRuleError(const QString& Field, const QVariant& Value, bool RowIsMarkup);
// The value a cell's text or choice stores: amounts as decimals of two
// places, the markup a whole number, flags, ids; an empty text is Null.
// Nothing when the text is no number.
std::optional<QVariant> CellValue(const QString& Field, const QVariant& Typed);
// Writes one column of one row (by the row's id).
void WriteSpecialPriceCell(db::Connection& Tx, int RowId, const QString& Field, const QVariant& Value);

// ---- minimum price

// How a special price is given: the net price, the gross price (its net
// by the goods' VAT rate), or a markup percent over the goods' purchase
// price (TOWAR.CENA_ZAKUPU, left out of the check while it is unknown).
enum class TSpecialPriceBasis { Net, Gross, Markup };
// The highest goods minimum price (TOWAR.CENA_MIN) above the net price the
// value gives for each goods item; nothing when none is above.
std::optional<Decimal> MinimumAbove(db::Connection& C, const QList<int>& GoodsIds, TSpecialPriceBasis Basis,
                                    const Decimal& Value);
// The same for a net price.
std::optional<Decimal> MinimumAbove(db::Connection& C, const QList<int>& GoodsIds, const Decimal& Price);
// The minimum the way the notice shows it: two decimals, decimal comma.
QString MinimumText(const Decimal& Minimum);
QString BelowMinimumMessage(const Decimal& Minimum);
QString AcceptanceMessage();  // what the acceptance at OK says
QString AcceptanceRefusedMessage();

// ---- audit

QString SpecialPriceAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol);
QString MarkupAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol);
QString DiscountAuditText(const QString& ShortName, const QString& Goods, const QString& Symbol);
// The entries of the changes, in their order.
QStringList TermsAuditTexts(const QString& ShortName, const QList<TTermsChange>& Changes);
// Writes the entries into the audit log in one statement (nothing while
// the log is off).
void LogUserActions(::Right Right, const QString& Group, int User, const QStringList& Texts, db::Connection& C);

// ---- price-list choice

// The customer's price list (FIRMA_X_CENNIK), 0 for none.
int CustomerPriceList(db::Connection& C, int Customer);
// INSERT_OR_UPDATE_FIRMA_X_CENNIK; a list of 0 leaves the stored choice.
void StoreCustomerPriceList(db::Connection& Tx, int Customer, int PriceList);

} // namespace kel::customers
