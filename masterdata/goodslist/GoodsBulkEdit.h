#pragma once

// The bulk edit of goods cards without widgets: what the switched-on
// families ask for, the SET list of the goods update, the batches of ids,
// and the run of every statement on the caller's transaction.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kel::goodslist {

struct TGoodsStockLevels {
    bool Minimum = false;
    std::optional<kel::Decimal> MinimumLevel;  // none: Null
    bool Maximum = false;
    std::optional<kel::Decimal> MaximumLevel;
};

struct TGoodsPrices {
    bool Markup = false;  // the markup switch
    int MarkupValue = 0;
    kel::Decimal Price1, Price2, Price3;  // CENA, CENA_1, CENA_2
    bool Promotion = false;
    kel::Decimal PromotionPrice;
    kel::Decimal Minimum, Maximum, Purchase;
    std::optional<int> Currency;
};

struct TGoodsPackaging {
    int Id = 0;  // OPAKOWANIE
    kel::Decimal Weight;
    int Quantity = 1;
};
struct TGoodsBattery {
    int Id = 0;  // BATERIA
    int Quantity = 1;
};
struct TGoodsFeature {
    int Definition = 0;
    QString Value;
};

struct TGoodsBulkEdit {
    std::optional<QString> Pkwiu;
    std::optional<int> Vat;
    std::optional<int> Unit;
    std::optional<kel::Decimal> Weight;
    std::optional<int> Colour;
    std::optional<kel::Decimal> Duty;
    std::optional<TGoodsStockLevels> Stock;
    std::optional<TGoodsPrices> Prices;
    std::optional<bool> Hidden;
    QList<int> AddGroups;     // group ids
    QList<int> RemoveGroups;  // group ids
    // Every definition with its value; an empty value empties the feature.
    std::optional<QList<TGoodsFeature>> Features;
    std::optional<QList<int>> Suppliers;  // replace the goods' suppliers
    std::optional<QList<TGoodsPackaging>> Packaging;
    bool ReplacePackaging = true;  // remove the goods' packaging first
    std::optional<QList<TGoodsBattery>> Batteries;
    bool ReplaceBatteries = true;
};

// The assignments of the goods update in their fixed order, joined by ","
// and a line break, every value bound (into Params when given).
QString GoodsBulkSetList(const TGoodsBulkEdit& Edit, QVariantMap* Params);
// The ids without duplicates and zeros, in their order, cut into batches:
// a batch ends after the ids at positions 30, 60, 90, ... and after the last.
QList<QList<int>> GoodsBulkBatches(const QList<int>& Ids);
QList<int> CleanGoodsIds(const QList<int>& Ids);
// Every statement on the caller's transaction Tx. At the first failure the
// server's text is returned and nothing more runs; the caller rolls back.
// OnStatement sees each statement before it runs.
std::optional<QString> RunGoodsBulkEdit(kel::db::Connection& Tx, const QList<int>& Ids, const TGoodsBulkEdit& Edit,
                                        const std::function<void(const QString&)>& OnStatement = {});

} // namespace kel::goodslist
