/*
 * Registers two factories under string keys, one for a list window and one for a report window;
 * each builds its form from the inputs passed at call time and hands it back wrapped in a TWindow.
 */
#include "lists/search/SearchWindows.h"

#include "lists/search/DokumentLuki.h"
#include "lists/search/ListPozycjeFiltr.h"
#include "ui/launchers/WindowRegistry.h"

void RegisterSearchWindows()
{
    RegisterListWindow(QStringLiteral("ShowListPozycjeFiltrForm"), [](const TListWindowInputs& In) {
        auto* form = new TListPozycjeFiltrForm(In.Owner, In.AppWindow, In.Connection);
        form->SetDocumentType(In.Values.value(QStringLiteral("DocumentType")).toInt());
        form->SetAllDocumentTypes(In.Values.value(QStringLiteral("AllDocumentTypes")).toBool());
        return TWindow(form);
    });
    RegisterReportWindow(QStringLiteral("ShowDokumentLukiForm"), [](const TReportWindowInputs& In) {
        return TWindow(new TDokumentLukiForm(In.Owner, In.AppWindow, nullptr, In.Connection));
    });
}
