/*
 * Ties window names to functions that build the stock windows from a general set of inputs. Each
 * function reads its ids and amounts from In.Values by key, and a missing key turns into 0 or an
 * empty value instead of an error. RegisterStockWindows has to run before a window is asked for by
 * one of these names.
 */
#include "documents/stock/StockWindows.h"

#include "documents/stock/CostLots.h"
#include "documents/stock/EditMagazynDlaPozycji.h"
#include "documents/stock/SelectKoszt.h"

#include "core/MirtDM.h"
#include "ui/launchers/WindowRegistry.h"

using kel::Decimal;

namespace {

// Uses the caller's connection when given, so the window sees that transaction's uncommitted rows;
// otherwise the application's main connection.
kel::db::Connection& connectionOf(const TEditorInputs& In)
{
    return In.Connection ? *In.Connection : *DM->MirtConnection;
}

// A missing or unreadable "At" means now, so the batches are those of the present moment.
QDateTime momentOf(const TEditorInputs& In)
{
    const QDateTime at = In.Values.value(QStringLiteral("At")).toDateTime();
    return at.isValid() ? at : QDateTime::currentDateTime();
}

} // namespace

void RegisterStockWindows()
{
    // The goods card: the PZ batches of one warehouse, on the card's transaction.
    RegisterEditorWindow(QStringLiteral("ShowPZCostLotsOfGoods"), [](const TEditorInputs& In) {
        return TWindow(NewCostLotsWindow(In.Owner, connectionOf(In), In.Values.value(QStringLiteral("GoodsId")).toInt(),
                                         In.Values.value(QStringLiteral("WarehouseId")).toInt(), momentOf(In),
                                         In.Values.value(QStringLiteral("Quantity")).value<Decimal>(), true,
                                         In.Values.value(QStringLiteral("SalesInvoiceId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowCostLotsOfGoods"), [](const TEditorInputs& In) {
        // Same builder as the PZ view above, but with the flag off and -1 in place of a sales
        // invoice id.
        return TWindow(NewCostLotsWindow(In.Owner, connectionOf(In), In.Values.value(QStringLiteral("GoodsId")).toInt(),
                                         In.Values.value(QStringLiteral("WarehouseId")).toInt(), momentOf(In),
                                         In.Values.value(QStringLiteral("Quantity")).value<Decimal>(), false, -1));
    });
    RegisterEditorWindow(QStringLiteral("ShowCostLotsForWarehouses"), [](const TEditorInputs& In) {
        // A missing "WarehouseIds" gives an empty list.
        return TWindow(NewCostLotsWindowForWarehouses(In.Owner, connectionOf(In),
                                                      In.Values.value(QStringLiteral("GoodsId")).toInt(),
                                                      In.Values.value(QStringLiteral("WarehouseIds")).value<QList<int>>(),
                                                      momentOf(In)));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditMagazynDlaPozycjiFormFS"), [](const TEditorInputs& In) {
        // The connection goes on as given, null included, without the fallback of connectionOf.
        // The Document value is what sets this window apart from the next one.
        return TWindow(new TEditMagazynDlaPozycjiForm(In.Owner, In.Connection,
                                                      TEditMagazynDlaPozycjiLogic::Document::Invoice, In.Id));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditMagazynDlaPozycjiFormKFZ"), [](const TEditorInputs& In) {
        return TWindow(new TEditMagazynDlaPozycjiForm(In.Owner, In.Connection,
                                                      TEditMagazynDlaPozycjiLogic::Document::PurchaseCorrection, In.Id));
    });
}
