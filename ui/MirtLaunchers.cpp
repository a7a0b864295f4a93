#include "ui/MirtLaunchers.h"

#include "ui/AboutBox.h"

void RegisterBuiltInLaunchers()
{
    RegisterEditorWindow(QStringLiteral("ShowMirtAboutForm"),
                         [](const TEditorInputs& In) { return TWindow(new TMirtAboutForm(In.Owner)); });
}
