/*
 * Ties launcher names to factories that build the history windows, the card elements list and the
 * element editor. Two templates hold the repeated lambda: one for views that take just an id, one
 * for views that also take the card's connection. RegisterHistoryWindows then lists the names,
 * which must match those the launchers use.
 */
#include "masterdata/histories/HistoryWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/histories/KlientAnkieta.h"
#include "masterdata/histories/KlientFinanse.h"
#include "masterdata/histories/KlientObroty.h"
#include "masterdata/histories/KlientZapotrzebowanie.h"
#include "masterdata/histories/TowarHistoria.h"
#include "masterdata/histories/TowarObrotMagazynowy.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// A view of one customer or goods item: the launcher hands the id under
// IdName (and as the row's id).
template <class View>
void registerView(const char* Name, const char* IdName)
{
    // IdName is captured as a bare pointer, so it must outlive the registration, as the string
    // literals passed below do. Without a value under that name the row's Id is used, and a value
    // that is no number becomes 0.
    RegisterEditorWindow(QString::fromLatin1(Name), [IdName](const TEditorInputs& In) {
        return TWindow(new View(In.Owner, In.Values.value(QString::fromLatin1(IdName), In.Id).toInt()));
    });
}

// A view that writes the customer's rows: on the connection the card
// hands over (its transaction).
template <class View>
void registerCardView(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        return TWindow(new View(In.Owner, In.Values.value(QStringLiteral("CustomerId"), In.Id).toInt(), In.Connection));
    });
}

} // namespace

void RegisterHistoryWindows()
{
    registerView<TKlientNaleznosciForm>("ShowKlientNaleznosciForm", "CustomerId");
    registerView<TKlientZobowiazaniaForm>("ShowKlientZobowiazaniaForm", "CustomerId");
    registerView<TKlientSprzedazForm>("ShowKlientSprzedazForm", "CustomerId");
    registerView<TKlientZakupyForm>("ShowKlientZakupyForm", "CustomerId");
    registerView<TKlientWiarygodnoscForm>("ShowKlientWiarygodnoscForm", "CustomerId");
    registerCardView<TKlientZapotrzebowanieForm>("ShowKlientZapotrzebowanieForm");
    registerCardView<TKlientAnkietaForm>("ShowKlientAnkietaForm");
    registerView<TTowarSprzedazForm>("ShowTowarSprzedazForm", "GoodsId");
    registerView<TTowarZakupForm>("ShowTowarZakupForm", "GoodsId");
    registerView<TTowarObrotMagazynowyForm>("ShowTowarObrotMagazynowyForm", "GoodsId");

    RegisterMasterList<TListKartaWpisForm>("ShowListKartaWpisForm");
    // The values go in before the dialog is shown, and the second function reads them back. It
    // holds the plain dialog pointer, so it may be called only while the dialog exists.
    RegisterRowDialog(QStringLiteral("ShowEditKartaWpisForm"), [](const TRowDialogInputs& In) {
        auto* dialog = new TEditKartaWpisForm(In.Owner);
        dialog->SetValues(In.Values);
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
}
