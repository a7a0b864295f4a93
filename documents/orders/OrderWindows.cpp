/*
 * Registers factories for the three document windows and their goods pickers; a window or picker
 * is built only when its factory is called. RegisterOrderWindows must therefore run before any of
 * them is opened through the registry.
 */
#include "documents/orders/DokumentZMW.h"
#include "documents/orders/OrderPickers.h"

#include "documents/base/DocumentKinds.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

template <class TPicker>
void registerOrderPicker(const QString& Launcher)
{
    RegisterLinePicker(Launcher, [](const TLinePickerInputs& In) {
        // In.Values is a loose map, turned into typed picker values here.
        auto* picker = new TPicker(In.Owner, In.Connection, In.Lines, In.VatQuery, TOrderPickerValues::FromMap(In.Values));
        // Prepared only: the order window's line change reads its list.
        if (In.ShowMode == 2)
            picker->PrepareOnly();
        return TWindow(picker);
    });
}

} // namespace

void RegisterOrderWindows()
{
    RegisterDocumentWindow(dwtZMW, [](const TDocumentWindowInputs& In) { return new TDokumentZMWForm(In); });
    RegisterDocumentWindow(dwtZMO, [](const TDocumentWindowInputs& In) { return new TDokumentZMOForm(In); });
    RegisterDocumentWindow(dwtOS, [](const TDocumentWindowInputs& In) { return new TDokumentOSForm(In); });
    // The key is read from the shape, so registration and shape cannot name different launchers.
    registerOrderPicker<TSelectTowarDoZamowieniaWlasnegoForm>(kel::orders::PurchaseOrderShape().Picker.Launcher);
    registerOrderPicker<TSelectTowarDoZamowieniaObcegoForm>(kel::orders::SalesOrderPickerShape().Launcher);
    registerOrderPicker<TSelectTowarDoOSForm>(kel::orders::OfferPickerShape().Launcher);
}
