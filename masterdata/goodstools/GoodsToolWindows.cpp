#include "masterdata/goodstools/GoodsToolWindows.h"

#include "masterdata/goodstools/ImportKodTowaru.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterGoodsToolWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowImportKodTowaruForm"), [](const TEditorInputs& In) {
        return TWindow(new TImportKodTowaruForm(In.Owner));
    });
}
