#include "masterdata/users/UserWindows.h"

#include "masterdata/users/Akceptacja.h"
#include "masterdata/users/EditUzytkownik.h"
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
    try {
        return make();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
    }
    return TWindow();
}

} // namespace

void RegisterUserWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowEditUzytkownikForm"), [](const TEditorInputs& In) {
        return guarded(In.Owner, [&] {
            auto* form = new TEditUzytkownikForm(In.Owner, In.Connection, In.Id, In.IsNew);
            const QVariantMap& v = In.Values;
            form->SetValues(v.value(QStringLiteral("LOGIN")).toString(), v.value(QStringLiteral("NAZWISKO")).toString(),
                            v.value(QStringLiteral("IMIE")).toString(), v.value(QStringLiteral("UWAGI")).toString(),
                            v.value(QStringLiteral("B_AKTYWNY"), true).toBool());
            return TWindow(form);
        });
    });
    RegisterListWindow(QStringLiteral("ShowSelectTowarPrzypiszForm"), [](const TListWindowInputs& In) {
        return TWindow(new TSelectTowarPrzypiszForm(In.Owner, In.Connection,
                                                    In.Values.value(QStringLiteral("UserId")).toInt(),
                                                    In.Values.value(QStringLiteral("CustomerId")).toInt()));
    });
    RegisterEditorWindow(QStringLiteral("ShowAkceptacja"), [](const TEditorInputs& In) {
        auto* form = new TAkceptacjaForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("Right")).toInt());
        form->SetMessage(In.Values.value(QStringLiteral("Message")).toString());
        return TWindow(form);
    });
}
