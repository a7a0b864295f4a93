#pragma once

// What the sales invoice window does to its lines, without widgets: every
// call runs on the window's connection, inside its transaction, and throws
// kel::db::DbError when the server refuses a statement. The window runs
// each operation under a savepoint, so a refusal undoes only that
// operation and the document's transaction stays usable.
//
// Values are bound, id lists go as one integer array, table names come
// from fixed lists: nothing a user types or scans becomes SQL text.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QString>
#include <QVector>

#include <optional>

namespace kel::sales {

// The fiscal printer's limit of lines on one receipt.
constexpr int FiscalLineLimit = 48;

// A line the window inserts itself (barcode entry).
struct TNewInvoiceLine {
    int GoodsId = 0;
    int UnitId = 0;
    int VatId = 0;
    int WarehouseId = 0;
    Decimal Quantity;
    int Lp = 0;
    // The price of the invoice's mode: gross in gross mode, else net.
    bool Gross = false;
    Decimal Price;
    Decimal PurchasePrice;
    int CostKind = 0;
    int CostLine = 0;
    QString Barcode;
};

// What the in-grid validation of a quantity needs to know of the line and
// its document.
struct TQuantityContext {
    int LineId = 0;
    int GoodsId = 0;
    int WarehouseId = 0;
    Decimal CurrentQuantity;
    int CostKind = 0;
    int CostLine = 0;
    bool ProForma = false;
    bool Advance = false;
    // A final invoice (X_FS_ZALICZKA set).
    bool Final = false;
    // The invoice is new (never saved).
    bool NewDocument = false;
    // MIRT.ZKART and MIRT.B_BRAKIMAGAZYNOWE.
    bool DeliveryChoice = false;
    bool NegativeStock = false;
};

struct TQuantityCheck {
    // Not empty: the value is refused with this text.
    QString Error;
    // Set: the value is accepted but the stock available is this (the
    // window warns after posting).
    std::optional<Decimal> Shortage;
};
TQuantityCheck CheckLineQuantity(kel::db::Connection& Connection, const TQuantityContext& Context,
                                 const Decimal& Value);

// The warning shown after a quantity above the stock was accepted.
QString StockShortageMessage(const Decimal& Available);

class TInvoiceLines {
public:
    TInvoiceLines(kel::db::Connection& Connection, int InvoiceId);

    int InvoiceId() const { return m_invoice; }
    int LineCount();

    // Numbers the lines 1, 2, ... again: by goods symbol, or keeping their
    // order.
    void Renumber(bool BySymbol);

    // The first line of the goods (by LP), 0 when the invoice has none.
    int FirstLineOfGoods(int GoodsId);
    void IncreaseQuantity(int LineId, const Decimal& By);
    int InsertLine(const TNewInvoiceLine& Line);

    // The first of the lines that carries an advance, 0 when none does.
    int LineWithAdvance(const QVector<int>& LineIds);
    // Deletes the lines in one statement; refused (false, nothing deleted)
    // when any of them carries an advance.
    bool DeleteLines(const QVector<int>& LineIds);

    // Adds the lines of a sales order: a line of the same goods, price (of
    // the invoice's mode) and discount takes the order line's quantity,
    // the other order lines are inserted in the order's LP order. Merging
    // the same order again adds no line twice.
    void MergeSalesOrder(int OrderId, bool Gross);

    // Packaging kinds at one piece and no weight.
    void AddPackaging(const QVector<int>& PackagingIds);
    void DeletePackaging(int RowId);
    void DeleteExtraItem(int ItemId);

    // Bulk change of the selected lines: a price above 0 becomes their net
    // price, a rate other than 0 their VAT.
    void BulkUpdate(const QVector<int>& LineIds, const Decimal& NetPrice, int VatId);

    // Lines without a net price take the customer's special price and
    // discount; those still at 0 the promotional price or the price of the
    // customer's level. Lines with a price stay as they are.
    void CompletePrices(int CustomerId);

    // The goods remarks of the invoice's lines, one per line (CR LF after
    // each); empty when none has any.
    QString NotesFromGoods();

private:
    kel::db::Connection& m_c;
    int m_invoice = 0;
};

}  // namespace kel::sales
