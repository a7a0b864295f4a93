/*
 * Ties window names to code that builds the price-list windows. The list and its editor go through
 * templates, while the pickers and price dialogs use lambdas that take ids out of the untyped
 * inputs and hand back a TWindow. A picker gets its id before it is returned, so its first query
 * can already use it.
 */
#include "masterdata/pricelists/PriceListWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/pricelists/EditCennik.h"
#include "masterdata/pricelists/EditCeny.h"
#include "masterdata/pricelists/ListCennik.h"
#include "masterdata/pricelists/SelectCenniki.h"

void RegisterPriceListWindows()
{
    RegisterMasterList<TListCennikFloatForm>("ShowListCennikFloatForm");
    RegisterTransactionEditor<TEditCennikForm>("ShowEditCennikForm");
    // The pickers run on the caller's connection.
    RegisterListWindow(QStringLiteral("ShowSelectTowarDoCennikaForm"), [](const TListWindowInputs& In) {
        auto* f = new TSelectTowarDoCennikaForm(In.Owner, In.Connection);
        // A missing CennikID becomes 0, because toInt on an invalid QVariant gives 0; that is also
        // the picker's initial value.
        f->SetCennikID(In.Values.value(QStringLiteral("CennikID")).toInt());
        return TWindow(f);
    });
    RegisterListWindow(QStringLiteral("ShowSelectKontrahentDoCennikaForm"), [](const TListWindowInputs& In) {
        auto* f = new TSelectKontrahentDoCennikaForm(In.Owner, In.Connection);
        f->SetCennikID(In.Values.value(QStringLiteral("CennikID")).toInt());
        return TWindow(f);
    });
    RegisterListWindow(QStringLiteral("ShowSelectCennikForm"), [](const TListWindowInputs& In) {
        auto* f = new TSelectCennikForm(In.Owner, In.Connection);
        f->SetTowarID(In.Values.value(QStringLiteral("GoodsId")).toInt());
        return TWindow(f);
    });
    RegisterListWindow(QStringLiteral("ShowSelectTowarDoCennikaKontrahentaForm"), [](const TListWindowInputs& In) {
        return TWindow(new TSelectTowarDoCennikaKontrahentaForm(
            In.Owner, In.Values.value(QStringLiteral("CustomerId")).toInt(), In.Connection));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditCenyForm"), [](const TEditorInputs& In) {
        return TWindow(new TEditCenyForm(In.Owner));
    });
    RegisterEditorWindow(QStringLiteral("ShowEditCenaMinMaxForm"), [](const TEditorInputs& In) {
        auto* dialog = new TEditCenaMinMaxForm(In.Owner);
        // The second argument reads the result from the dialog itself. It holds a plain pointer,
        // so it may run only while the dialog exists.
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
}
