/*
 * Binds three launcher names to factories that build the goods windows. Each factory takes its
 * values out of In, creates the window under In.Owner and hands it back wrapped in a TWindow.
 * Where the caller expects an answer, a callback goes with it and reads the result from the window
 * when it is called, so the window must still exist then.
 */
#include "masterdata/goods/GoodsWindows.h"

#include "masterdata/goods/EditSymbolTowaru.h"
#include "masterdata/goods/EditTowar.h"
#include "masterdata/goods/SelectTowar.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterGoodsWindows()
{
    // The goods card; the copy opens it too, on the copy made by its launcher.
    RegisterEditorWindow(QStringLiteral("ShowEditTowarForm"), [](const TEditorInputs& In) {
        auto* form = new TEditTowarForm(In.Owner, In.AppWindow, In.CallerForm, In.Connection);
        form->SetInputs(In.Id, In.IsNew, In.Values.value(QStringLiteral("Name")).toString(),
                        In.Values.value(QStringLiteral("Symbol")).toString(), In.Modal);
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("ID"), form->GoodsId()}}; });
    });
    RegisterRowDialog(QStringLiteral("ShowEditSymbolTowaruForm"), [](const TRowDialogInputs& In) {
        auto* dialog = new TEditSymbolTowaruForm(In.Owner, In.Connection, In.Query,
                                                 In.Values.value(QStringLiteral("GoodsName")).toString(),
                                                 In.Values.value(QStringLiteral("SymbolField")).toString());
        return TWindow(dialog);
    });
    RegisterListWindow(QStringLiteral("ShowSelectTowarForm"), [](const TListWindowInputs& In) {
        auto* picker = new TSelectTowarForm(In.Owner, In.Connection);
        // A missing key gives an invalid QVariant, read as 0 or false: no goods item is left out
        // and serial numbers do not matter.
        picker->SetInputs(In.Values.value(QStringLiteral("WITHOUT_ID")).toInt(),
                          In.Values.value(QStringLiteral("BEZ_NUMSEROW")).toBool());
        // The presence of the key decides, not its content: an empty list also switches the picker
        // to the matched goods.
        if (In.Values.contains(QStringLiteral("GOODS_IDS")))
            picker->SetMatchedGoods(In.Values.value(QStringLiteral("GOODS_IDS")).value<QList<int>>());
        return TWindow(picker, [picker] {
            return QVariantMap{{QStringLiteral("ID"), picker->ChosenId()},
                               {QStringLiteral("TEXT"), picker->ChosenText()},
                               {QStringLiteral("CENA"), picker->ChosenPrice()}};
        });
    });
}
