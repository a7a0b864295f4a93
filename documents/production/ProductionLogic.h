#pragma once

// Recipes and production orders without widgets: the recipe's ingredient
// rows, the production order made from a recipe, the check of an order,
// the internal issues (WW) of its ingredients and the internal receipt (PW)
// of its product. Everything runs on the caller's connection inside its
// transaction and throws kel::db::DbError or a refusal kel::KelException
// with its text; nothing here commits or shows.

#include "documents/stock/CostLots.h"
#include "core/KelException.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kel::production {

// ---- recipes

// A new ingredient of the recipe: the goods from the warehouse, one unit
// per unit of the product. Its id.
int AddIngredient(kel::db::Connection& C, int RecipeId, int GoodsId, int WarehouseId);
// The goods, warehouse and quantity of an ingredient.
void ChangeIngredient(kel::db::Connection& C, int IngredientId, int GoodsId, int WarehouseId,
                      const kel::Decimal& Quantity);
void RemoveIngredient(kel::db::Connection& C, int IngredientId);
// The refusal of a typed ingredient quantity (empty: it may be taken).
QString IngredientQuantityRefusal(const kel::Decimal& Quantity);
// A production order of one unit of the recipe's product, dated today,
// issued by the logged-in user and not numbered yet. Its id.
int CreateOrderFromRecipe(kel::db::Connection& C, int RecipeId);

// ---- the check of an order

// What an order lacks first, in the order the check asks: the product, the
// recipe, the quantity, the price.
enum class TOrderGap { None, Product, Recipe, Quantity, Price };
TOrderGap FirstOrderGap(int ProductId, int RecipeId, const kel::Decimal& Quantity, const kel::Decimal& Price);
// "Nie wybrano towaru." and the others; empty for None.
QString OrderGapText(TOrderGap Gap);

// The refusal of an issue run or a receipt of an order that another
// workstation holds: its issues are being written there, or its receipt
// window is open.
QString OrderHeldElsewhereText();

// Whether the order has a receipt or an issue: its product, recipe and
// quantity no longer change then.
bool OrderHasDocuments(kel::db::Connection& C, int OrderId);

// ---- the internal issues of the ingredients

// What is still to issue of one goods item from one warehouse.
struct TIssueNeed {
    int GoodsId = 0;
    int WarehouseId = 0;
    kel::Decimal Remaining;  // what the order needs less what its issues took
    kel::Decimal Stock;      // the warehouse's stock before the moment of the run
    int UnitId = 0;
    int VatId = 0;
};

// The batch of one need, chosen by the caller (the cost-batch routine of
// the documents). False stops the run: the user cancelled, or was told why
// nothing can be taken.
using TLotPicker = std::function<bool(const TIssueNeed& Need, const QDateTime& At, TCostLot& Lot)>;

// One planned issue line: the need, the quantity it takes and its batch.
struct TPlannedIssueLine {
    TIssueNeed Need;
    kel::Decimal Quantity;
    TCostLot Lot;
};

// One run of "Utwórz dokument wydania": Prepare reads what is still to
// issue and has each batch chosen, asking everything before a number is
// taken; Write then writes one internal issue per warehouse in the
// caller's transaction. A failure in any warehouse throws, so that the
// caller rolls back the whole run and no number is used.
class TProductionIssues {
public:
    TProductionIssues(kel::db::Connection& C, int OrderId);

    static QString NothingToIssueText();  // "Brak towarów do wydania."
    // Write's refusals: another workstation holds the order now, or has
    // issued since Prepare some of what it planned.
    static QString HeldElsewhereText();
    static QString IssuedElsewhereText();

    // The moment of the run (the server's time, whole seconds): the stock
    // is counted before it and the issues are dated with it.
    const QDateTime& At() const { return m_at; }
    // False when Pick stopped the run. Throws kel::KelException with
    // NothingToIssueText() when no ingredient has anything left to issue
    // from stock.
    bool Prepare(const TLotPicker& Pick);
    const QList<TPlannedIssueLine>& Lines() const { return m_lines; }
    // The issues (subtype 1, WW), each numbered in its series under the
    // numbering lock, linked to the order, with lines 1..n and, when issues
    // choose their delivery (DeliveryChoice), the cost-batch row of every
    // line. Their ids, by warehouse in the order of the lines. The order is
    // held first, until the caller's transaction ends, and what is left to
    // issue is read again under the hold: when another workstation issued
    // some of what Prepare planned, nothing is written and
    // kel::KelException with IssuedElsewhereText() is thrown.
    QList<int> Write(bool DeliveryChoice);

private:
    void holdAndCheckRemainder();

    kel::db::Connection& m_c;
    int m_order = 0;
    QDateTime m_at;
    QList<TPlannedIssueLine> m_lines;
};

// ---- the internal receipt of the product

struct TReceiptBasis {
    kel::Decimal Quantity;    // the order's
    kel::Decimal Price;       // the order's net unit price
    int ProductId = 0;
    int WarehouseId = 0;      // the recipe's receiving warehouse
    kel::Decimal Producible;  // what the order's issues make
    kel::Decimal UnitCost;    // the value of the issues per unit ordered
    bool Received = false;    // the order has a receipt already
};
TReceiptBasis ReadReceiptBasis(kel::db::Connection& C, int OrderId);

enum class TReceiptRefusal { None, NoWarehouse, AlreadyReceived, NotCovered };
// What stands against a receipt of the basis, in the order it is checked.
TReceiptRefusal ReceiptRefusal(const TReceiptBasis& Basis);
// "Brak zdefiniowanego magazynu." and the others; empty for None.
QString ReceiptRefusalText(TReceiptRefusal Refusal);
// The question when the order's price differs from the unit cost.
QString ReceiptPriceQuestion();

// Writes the internal receipt (PW, not numbered: its window numbers it on
// save) of the order's quantity of the product at Price into the recipe's
// warehouse and links it to the order. The order is held until the
// caller's transaction ends and the basis is read again under the hold: a
// refusal that arose since throws kel::KelException with its text. The
// receipt's id.
int WriteProductionReceipt(kel::db::Connection& C, int OrderId, const kel::Decimal& Price);

} // namespace kel::production
