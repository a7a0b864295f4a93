#pragma once

// The statements of the line editors: the goods card's prices, the last
// purchase, the serial numbers a move line may take and the lookup lists
// of the editors' combos. Each call throws kel::db::DbError when the server
// refuses it; values are bound.

#include "documents/lines/SerialNumbers.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

#include <optional>

namespace kel::lines {

// The goods card's price (TOWAR.CENABRUTTO for gross documents, CENA
// otherwise; 0 when empty) and its currency.
struct TCardPrice {
    kel::Decimal Price;
    int CurrencyId = 0;
    QString CurrencySymbol;
};
TCardPrice GoodsCardPrice(kel::db::Connection& C, int GoodsId, bool Gross);

// The goods' net price on its newest purchase invoice with that invoice's
// currency symbol; nothing when never bought. Throws DbError.
struct TLastPurchase {
    kel::Decimal NetPrice;
    QString CurrencySymbol;
};
std::optional<TLastPurchase> LastPurchaseOfGoods(kel::db::Connection& C, int GoodsId);

// The goods card's purchase price (0 when empty or the goods are absent).
kel::Decimal GoodsCardPurchasePrice(kel::db::Connection& C, int GoodsId);

// The serial numbers a move line may take: pieces of the goods with a
// history row for the batch's source line that are still in the source
// warehouse, in natural order.
QList<TSerialRow> MoveLineSerialNumbers(kel::db::Connection& C, int GoodsId, int LotKind, int LotLineId,
                                        int SourceWarehouseId);

// A code read by a barcode reader or a data collector (V_TOWAR_KOD: the
// goods' own barcodes and their pack codes): the goods of its first row
// and the quantity the code stands for (a pack code carries its pack size,
// rounded to a whole number); Matches is the number of goods the code
// names. The code is bound, never part of the statement.
struct TScannedCode {
    int Matches = 0;
    int GoodsId = 0;
    kel::Decimal Quantity;
};
TScannedCode LookUpCode(kel::db::Connection& C, const QString& Code);

// What a line added by its code takes from the goods card; GoodsId 0 when
// the goods are absent.
struct TScannedGoodsRow {
    int GoodsId = 0;
    int UnitId = 0;
    int VatId = 0;
    kel::Decimal PurchasePrice;
};
TScannedGoodsRow ScannedGoodsRow(kel::db::Connection& C, int GoodsId);

// The lookup lists of the editors' combos (ID, NAZWA), for FillLookup: the
// units of measure, the VAT rates and the discounts, by name.
QString UnitsLookupSql();
QString VatRatesLookupSql();
QString DiscountsLookupSql();

}  // namespace kel::lines
