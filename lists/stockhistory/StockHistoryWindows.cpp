/*
 * Ties three launcher names to the forms they open. Each registration hands over a function that
 * runs when a window is requested: it picks its arguments by name out of the request's values,
 * converts them to the types the form's constructor takes and returns the new form wrapped in a
 * TWindow. The value names are plain strings, so they have to match what the launching side puts
 * in.
 */
#include "lists/stockhistory/StockHistoryWindows.h"

#include "lists/stockhistory/EditInwentaryzujNumerySeryjne.h"
#include "lists/stockhistory/ListKoszt.h"
#include "lists/stockhistory/ListNumerSeryjnyHist.h"

#include "platform/base/Decimal.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterStockHistoryWindows()
{
    RegisterListWindow(QStringLiteral("ShowListKosztForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListKosztForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("Title")).toString(),
                                          In.Values.value(QStringLiteral("LineId")).toInt(),
                                          In.Values.value(QStringLiteral("Kind")).toInt()));
    });
    // Unlike the other two, this form also takes the mode of the request, so the caller decides
    // how the list opens.
    RegisterListWindow(QStringLiteral("ShowListNumerSeryjnyHistForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListNumerSeryjnyHistForm(In.Owner, In.Mode, In.Connection,
                                                     In.Values.value(QStringLiteral("SerialId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditInwentaryzujNumerySeryjneForm"), [](const TEditorInputs& In) {
        // The counted quantity of a serialised item is whole pieces.
        const kel::Decimal counted = In.Values.value(QStringLiteral("Quantity")).value<kel::Decimal>();
        return TWindow(new TEditInwentaryzujNumerySeryjneForm(
            In.Owner, In.Connection, In.Values.value(QStringLiteral("GoodsId")).toInt(),
            In.Values.value(QStringLiteral("ItemId")).toInt(), In.Values.value(QStringLiteral("DocumentId")).toInt(),
            int(counted.toLongLong()), In.Values.value(QStringLiteral("ReadOnly")).toBool()));
    });
}
