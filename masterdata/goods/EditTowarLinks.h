#pragma once

// The link tabs of the goods editor without their grids: what each tab
// shows and what its actions write. Every write runs on the editor's
// connection, at once, under a savepoint of its own: a refused statement
// shows its error and is undone alone, and the editor's other work in the
// same transaction stays for its OK (or goes with its Cancel).

#include "core/vornIntegerDynArray.h"
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace kel::goods {

// ---- "Grupy": every group with the goods' link (ID is the group's id,
// PRZYPISANIE and GLOWNA the link and its main flag). Parameter :TOWAR.
QString GroupsSql();
// Adds the link when missing (as the main group when the goods had none),
// else removes it. The new state (true: assigned), or nothing after an
// error (shown).
std::optional<bool> ToggleGroup(kel::db::Connection& Connection, int GoodsId, int GroupId);
// Makes the group the goods' only main group, assigning it when needed.
bool SetMainGroup(kel::db::Connection& Connection, int GoodsId, int GroupId);
QString GroupAuditText(const QString& Name, const QString& Symbol, const QString& Group, bool Assigned);

// ---- "Cenniki": the goods' price-list rows (ID, X_CENNIK, NAZWA, CENANETTO, CENABRUTTO).
QString PriceListsSql();
// One row for each chosen price list that does not hold the goods yet,
// prices empty. The number of rows added, or -1 after an error.
int AddToPriceLists(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& PriceListIds);
bool RemoveFromPriceLists(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds);
// Value: the server's numeric text or a null value.
bool SetPriceListPrice(kel::db::Connection& Connection, int RowId, const QString& Field, const QVariant& Value);

// ---- "Stany magazynowe": every warehouse with the goods' quantity (ID
// is the warehouse's id, ILOSC 0 without a stock row).
QString StockSql();
enum class TStockWindow { None, SerialNumbers, CostLayers };
// What a double-click on a warehouse row opens.
TStockWindow StockWindowFor(bool HasPurchaseRight, const kel::Decimal& Quantity, bool SerialNumbers);

// ---- "Symbole": the customers' symbols of the goods (SYMBOLTOWARU's
// columns and the customer's NAZWAZWYCZAJOWA).
QString SymbolsSql();
bool DeleteSymbol(kel::db::Connection& Connection, int GoodsId, int SymbolId);

// ---- "Dostawcy": ID (the link), X_FIRMA, NAZWA.
QString SuppliersSql();
bool SupplierLinked(kel::db::Connection& Connection, int GoodsId, int FirmId);
QString FirmName(kel::db::Connection& Connection, int FirmId);
QString SupplierAlreadyAddedMessage(const QString& Name);
QString DeleteSupplierQuestion(const QString& Name);
bool AddSupplier(kel::db::Connection& Connection, int GoodsId, int FirmId);
bool ChangeSupplier(kel::db::Connection& Connection, int GoodsId, int LinkId, int FirmId);
bool DeleteSupplier(kel::db::Connection& Connection, int GoodsId, int LinkId);

// ---- "Cechy": the goods' features (ID, X_CECHA_DEFINICJA, NAZWA, WARTOSC).
QString FeaturesSql();
// Gives the goods a feature row with an empty value for every definition
// it lacks; run before the tab opens.
bool SetUpFeatures(kel::db::Connection& Connection, int GoodsId);
// The values the definition has on any goods item, for the value editor's
// completion list.
QStringList FeatureValues(kel::db::Connection& Connection, int DefinitionId);
bool SetFeatureValue(kel::db::Connection& Connection, int FeatureId, const QString& Value);

// ---- "Opakowania": ID, X_OPAKOWANIE, NAZWA, WAGA, ILOSC.
QString PackagingSql();
int AddPackaging(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& PackagingIds);
bool RemovePackaging(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds);
// A weight typed into the grid: nothing when it is 0 or no number.
std::optional<kel::Decimal> ParsePackagingWeight(const QString& Text);
QString PackagingWeightMessage();
bool SetPackagingWeight(kel::db::Connection& Connection, int RowId, const kel::Decimal& Weight);
std::optional<int> ParsePieces(const QString& Text);
bool SetPackagingQuantity(kel::db::Connection& Connection, int RowId, int Quantity);

// ---- "Baterie i akumulatory": ID, X_BATERIA, RODZAJ ("-brak-" without a
// kind), TYP, WAGA, ILOSC.
QString BatteriesSql();
int AddBatteries(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& BatteryIds);
bool RemoveBatteries(kel::db::Connection& Connection, int GoodsId, const TIntegerDynArray& RowIds);
// A quantity typed into the grid: nothing when its whole part is 0 or it is no number.
std::optional<int> ParseBatteryQuantity(const QString& Text);
QString BatteryQuantityMessage();
bool SetBatteryQuantity(kel::db::Connection& Connection, int RowId, int Quantity);

} // namespace kel::goods
