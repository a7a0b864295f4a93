/*
 * Ties the two printout-language windows to their launcher names, each with a function that builds
 * the window from the launcher's inputs.
 */
#include "masterdata/languages/LanguageWindows.h"

#include "masterdata/languages/ListJezyk.h"
#include "masterdata/languages/ListPoleJezyk.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterLanguageWindows()
{
    RegisterListWindow(QStringLiteral("ShowListJezykForm"), [](const TListWindowInputs& In) {
        return TWindow(new TListJezykForm(In.Owner, In.Mode, In.AppWindow, In.Connection));
    });
    RegisterListWindow(QStringLiteral("ShowListPole_JezykForm"), [](const TListWindowInputs& In) {
        // The keys must match those the launcher fills in. An absent key raises no error: it reads
        // as 0 or as an empty text.
        const QVariantMap& v = In.Values;
        return TWindow(new TListPole_JezykForm(In.Owner, v.value(QStringLiteral("LanguageId")).toInt(),
                                               v.value(QStringLiteral("LanguageName")).toString(),
                                               v.value(QStringLiteral("DocumentType")).toInt(),
                                               v.value(QStringLiteral("DocumentName")).toString()));
    });
}
