#include "masterdata/users/UserWindows.h"

#include "masterdata/users/Akceptacja.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterUserWindows()
{
    RegisterEditorWindow(QStringLiteral("ShowAkceptacja"), [](const TEditorInputs& In) {
        auto* form = new TAkceptacjaForm(In.Owner, In.Connection, In.Values.value(QStringLiteral("Right")).toInt());
        form->SetMessage(In.Values.value(QStringLiteral("Message")).toString());
        return TWindow(form);
    });
}
