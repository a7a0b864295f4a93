#pragma once

// What the price-list windows decide without widgets: the price expression
// a list's lines are computed with, filling and recomputing the lines,
// the customers of a list, the copy of a list and the statements of the
// sales-price window. Every routine takes the connection it runs on (the
// editor's transaction, as a rule) and binds its values; ids travel as an
// integer array parameter.
//
// A routine that changes several rows runs them under one savepoint: a
// refused statement undoes only that routine's work, says why through the
// error text and leaves the caller's transaction usable.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

namespace kel::pricelists {

// The parameters a list is computed with (CENNIK.CENA, B_BRUTTO,
// B_PROCENT, RABAT_MARZA).
struct TPriceListParams {
    // 'Z' the newest purchase price, 'A', 'B', 'C' the goods card's prices.
    QChar Letter = QLatin1Char('A');
    bool Gross = false;
    bool Percent = false;
    // A discount (negative) or a markup (positive): an amount, or a
    // percentage whose fraction is cut to two places (12.5 acts as 13).
    Decimal Value;
};

// The letter as stored, upper case; anything but Z, A, B, C reads as 'A'
// (the column's default).
QChar NormalizedLetter(const QVariant& Stored);

// The parameters stored in the CENNIK row of ListId.
TPriceListParams StoredParams(db::Connection& C, int ListId);

// The row set the generators compute from, one row per goods item whose id
// is in the array parameter :GOODS_IDS (or, with ListId > 0 instead, on
// that list): ID, the card's three prices (net or gross) times the goods
// currency's current rate, X_VAT, CENAZAKUPU and DATAZAKUPU of the newest
// purchase line (basis Z only), VAT as a fraction and CENA_U, the price
// the list gives. Binds :V (the magnitude of the discount or markup).
QString PriceSourceSql(const TPriceListParams& P, bool ForListLines);

// Adds the goods to the list with prices by P; goods already on the list
// are left as they are. DATA_AKTUALIZACJI is not touched. False with the
// server's text in *Error when refused (nothing of it stays).
bool AddGoodsToPriceList(db::Connection& C, int ListId, const QList<int>& GoodsIds, const TPriceListParams& P,
                         QString* Error = nullptr);

// Recomputes every line of the list by P (prices typed by hand are
// overwritten) and sets DATA_AKTUALIZACJI. False with the server's text
// when refused: the lines and the date stay as they were.
bool UpdatePriceListPrices(db::Connection& C, int ListId, const TPriceListParams& P, QString* Error = nullptr);

// The goods lines of the grid by CENNIK_X_TOWAR.ID.
bool RemoveGoodsLines(db::Connection& C, int ListId, const QList<int>& LineIds, QString* Error = nullptr);
// A price typed into the grid: both prices of the line as given.
bool SetLinePrices(db::Connection& C, int LineId, const QVariant& Net, const QVariant& Gross,
                   QString* Error = nullptr);

// Links the customers to the list and sets their price choice to
// "Cennik" (3). A customer on any list already is left out: one list per
// customer. Gives the number of customers linked; -1 when refused.
int AddCustomersToPriceList(db::Connection& C, int ListId, const QList<int>& CustomerIds, QString* Error = nullptr);
// Deletes the links (FIRMA_X_CENNIK.ID) of the list; their customers that
// are left on no list get the price choice "Cena A" (0). -1 when refused,
// else the number of links deleted.
int RemoveCustomersFromPriceList(db::Connection& C, int ListId, const QList<int>& LinkIds, QString* Error = nullptr);
QString CustomersRemovedText();

// A new list "<name>-KOPIA" with the parameters, update date and lines of
// SourceId, without its customers. The new id; throws DbError when
// refused (the caller's transaction is then aborted and freed whole).
int CopyPriceList(db::Connection& C, int SourceId);

bool DeletePriceList(db::Connection& C, int ListId, QString* Error = nullptr);
QString DeleteQuestion(const QString& Name);  // "Czy chcesz usunąć cennik „%s”?"

// "Rabat/Marża" as the list shows it: "-10,00%" or "5,00".
QString DiscountText(const QVariant& Value, bool Percent);

// ---- the sales-price window

// What "Cenniki towarów" hands back: amounts above 0 are written, a chosen
// currency is written, and the markup always (B_NARZUT True with NARZUT
// when the switch is on and the markup above 0, else False and NULL).
struct TSalesPriceValues {
    Decimal Min, Max, Suggested, Price1, Price2, Purchase;
    QVariant CurrencyId;  // null or 0: none chosen
    bool MarkupOn = false;
    int Markup = 0;
};
// The SET list in its fixed order, with named parameters of the values.
QString SalesPriceSetList(const TSalesPriceValues& V, QVariantMap* Params);
// Sets the prices for the goods of the groups (every goods item linked to
// one of them in any way, hidden ones included) or for the goods. Exactly
// one of the two lists is used; false with the server's text when refused.
bool ApplySalesPrices(db::Connection& C, const TSalesPriceValues& V, const QList<int>& GroupIds,
                      const QList<int>& GoodsIds, QString* Error = nullptr);
QString MixedSelectionText();

// The sales-price window's rows: visible goods (ID > 0) restricted by
// :GRUPA_ID (0 all) and the filter :FILTER (ILIKE pattern), with GRUPA and
// GRUPA_ID; ordered by group name, name, symbol.
QString SalesPriceRowsSql();
// The filter text as an ILIKE pattern: "*" any run, "?" one character,
// the text contained; "%", "_" and "\" stand for themselves.
QString FilterPattern(const QString& Text);
QString UnassignedGroupName();  // "<nieprzypisany>"

// Integer ids as the text of a PostgreSQL integer array ("{1,2,3}").
QString IdArray(const QList<int>& Ids);

} // namespace kel::pricelists
