/*
 * Connects launcher names to factories for the warehouse, cash-desk and bank windows. Lists and
 * record editors go through templates, while the two selection dialogs need their own factories
 * because they take extra inputs. A factory finishes setting up its form before handing it over as
 * a TWindow.
 */
#include "masterdata/warehouses/WarehouseWindows.h"

#include "masterdata/common/MasterWindowRegistration.h"
#include "masterdata/warehouses/SelectAktualnyMagazyn.h"
#include "masterdata/warehouses/SelectMagazynPrzypisz.h"
#include "masterdata/warehouses/WarehouseEditors.h"
#include "masterdata/warehouses/WarehouseLists.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// The editor type is a template parameter, so the factory needs no capture; Editor must have a
// constructor taking the owner and a SetRecordId.
template <class Editor>
void registerEditor(const char* Name)
{
    RegisterEditorWindow(QString::fromLatin1(Name), [](const TEditorInputs& In) {
        auto* editor = new Editor(In.Owner);
        editor->SetRecordId(In.Id);
        return TWindow(editor);
    });
}

} // namespace

void RegisterWarehouseWindows()
{
    RegisterMasterList<TListMagazynForm>("ShowListMagazynForm");
    RegisterMasterList<TListKasaForm>("ShowListKasaForm");
    RegisterMasterList<TListBankForm>("ShowListBankForm");
    registerEditor<TEditMagazynForm>("ShowEditMagazynForm");
    registerEditor<TEditKasaForm>("ShowEditKasaForm");
    registerEditor<TEditBankForm>("ShowEditBankForm");
    RegisterEditorWindow(QStringLiteral("ShowSelectAktualnyMagazynForm"), [](const TEditorInputs& In) {
        auto* dialog = new TSelectAktualnyMagazynForm(In.Owner);
        // A missing value converts to 0, the same as the dialog's own default.
        dialog->SetCurrentWarehouse(In.Values.value(QStringLiteral("ID")).toInt());
        return TWindow(dialog, [dialog] { return dialog->Values(); });
    });
    // The list kind of inputs carries a connection, which the form needs so that its ticks run
    // inside the caller's transaction.
    RegisterListWindow(QStringLiteral("ShowSelectMagazynPrzypiszForm"), [](const TListWindowInputs& In) {
        auto* dialog = new TSelectMagazynPrzypiszForm(In.Owner, In.Connection);
        // An owner id that was not passed becomes 0, which means "not this kind of owner" to the
        // rights functions.
        dialog->Setup(In.Values.value(QStringLiteral("RightId")).toInt(), In.Values.value(QStringLiteral("UserId")).toInt(),
                      In.Values.value(QStringLiteral("UserGroupId")).toInt(),
                      In.Values.value(QStringLiteral("RightsGroupId")).toInt());
        return TWindow(dialog);
    });
}
