/*
 * Ties window names to functions that build the forms of user and rights administration. Each
 * function gets an inputs structure, creates the form with its owner, copies the caller's values
 * into it and wraps it in a TWindow. Where the caller needs data back, the TWindow also carries a
 * function that reads it from the form. Editors that may fail on the database go through guarded,
 * and the two group editors share groupEditor.
 */
#include "masterdata/users/UserWindows.h"

#include "masterdata/users/Akceptacja.h"
#include "masterdata/users/EditGrupaPraw.h"
#include "masterdata/users/EditGrupaUzytkownikow.h"
#include "masterdata/users/EditPrawa.h"
#include "masterdata/users/EditUzytkownik.h"
#include "masterdata/users/ListGrupaPraw.h"
#include "masterdata/users/ListGrupaUzytkownikow.h"
#include "masterdata/users/ListPrawa.h"
#include "masterdata/users/ListUzytkownik.h"
#include "masterdata/users/SelectTowarPrzypisz.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/WindowRegistry.h"

namespace {

// Editors that open a transaction of their own: a connection that cannot
// be opened is told and no window appears.
template <class Make>
TWindow guarded(QWidget* Owner, Make&& make)
{
    // make runs inside the try, so a DbError thrown by a form's constructor or by one of its
    // setters ends up here. Exceptions of other types pass through to the caller.
    try {
        return make();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
    }
    return TWindow();
}

// Serves both group editors, which differ only in form type and in the name of the setter that
// takes the id; the member pointer bridges that difference. A value absent from the map turns into
// an empty text or 0.
template <class Form>
TWindow groupEditor(const TRowDialogInputs& In, void (Form::*SetId)(int))
{
    return guarded(In.Owner, [&] {
        auto* form = new Form(In.Owner);
        form->SetNameAndDescription(In.Values.value(QStringLiteral("NAZWA")).toString(),
                                    In.Values.value(QStringLiteral("OPIS")).toString());
        (form->*SetId)(In.Values.value(QStringLiteral("Id")).toInt());
        // The lambda keeps only the form's pointer and reads the values when it is called, so it
        // must run while the form still exists.
        return TWindow(form, [form] { return form->Values(); });
    });
}

} // namespace

void RegisterUserWindows()
{
    RegisterListWindow(QStringLiteral("ShowListUzytkownikForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListUzytkownikForm(In.Owner, In.Mode, In.AppWindow));
    });
    RegisterListWindow(QStringLiteral("ShowListGrupaPrawForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListGrupaPrawForm(In.Owner, In.Mode, In.AppWindow));
    });
    RegisterListWindow(QStringLiteral("ShowListGrupaUzytkownikowForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListGrupaUzytkownikowForm(In.Owner, In.Mode, In.AppWindow));
    });
    RegisterListWindow(QStringLiteral("ShowListPrawaForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListPrawaForm(In.Owner, In.Mode, In.AppWindow));
    });

    RegisterEditorWindow(QStringLiteral("ShowEditUzytkownikForm"), [](const TEditorInputs& In) {
        return guarded(In.Owner, [&] {
            auto* form = new TEditUzytkownikForm(In.Owner, In.Connection, In.Id, In.IsNew);
            const QVariantMap& v = In.Values;
            // Texts absent from the map arrive empty, but an absent B_AKTYWNY is passed as true.
            form->SetValues(v.value(QStringLiteral("LOGIN")).toString(), v.value(QStringLiteral("NAZWISKO")).toString(),
                            v.value(QStringLiteral("IMIE")).toString(), v.value(QStringLiteral("UWAGI")).toString(),
                            v.value(QStringLiteral("B_AKTYWNY"), true).toBool());
            return TWindow(form);
        });
    });
    RegisterRowDialog(QStringLiteral("ShowEditGrupaPrawForm"), [](const TRowDialogInputs& In) {
        return groupEditor<TEditGrupaPrawForm>(In, &TEditGrupaPrawForm::SetGrupaPrawId);
    });
    RegisterRowDialog(QStringLiteral("ShowEditGrupaUzytkownikowForm"), [](const TRowDialogInputs& In) {
        return groupEditor<TEditGrupaUzytkownikowForm>(In, &TEditGrupaUzytkownikowForm::SetGrupaUzytkownikowId);
    });
    RegisterEditorWindow(QStringLiteral("ShowEditPrawaForm"), [](const TEditorInputs& In) {
        return guarded(In.Owner, [&] {
            auto* form = new TEditPrawaForm(In.Owner);
            form->SetPrawoId(In.Id);
            return TWindow(form);
        });
    });

    // The pair is handed over in the named values, not in the list inputs' own members. The key
    // names must match exactly, as an absent one is read as 0.
    RegisterListWindow(QStringLiteral("ShowSelectTowarPrzypiszForm"), [](const TListWindowInputs& In) {
        return TWindow(new TSelectTowarPrzypiszForm(In.Owner, In.Connection,
                                                    In.Values.value(QStringLiteral("UserId")).toInt(),
                                                    In.Values.value(QStringLiteral("CustomerId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowAkceptacja"), [](const TEditorInputs& In) {
        // The right travels through the values as an int, so the caller has to put in the number
        // of an existing Right.
        auto* form = new TAkceptacjaForm(In.Owner, In.Connection,
                                         static_cast<Right>(In.Values.value(QStringLiteral("Right")).toInt()));
        form->SetMessage(In.Values.value(QStringLiteral("Message")).toString());
        // The accepting user's id is fetched when the lambda is called, not when the window is
        // built, since it is known only after the dialog has been used.
        return TWindow(form, [form] { return QVariantMap{{QStringLiteral("USER_ID"), form->AcceptedUserId()}}; });
    });
}
