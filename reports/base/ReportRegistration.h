#pragma once

// How report families register their windows behind their launcher rows:
// the report window made with the main window as owner, its own taskbar
// flag and the launcher's connection (the main one when none); a report's
// parameter dialog made with its owner, given the launcher's caption and
// values and handing back its results.

#include "ui/launchers/WindowRegistry.h"

template <class Report>
void RegisterReportForm(const char* Name)
{
    RegisterReportWindow(QString::fromLatin1(Name), [](const TReportWindowInputs& In) {
        return TWindow(new Report(In.Owner, In.AppWindow, In.Connection));
    });
}

template <class Dialog>
void RegisterReportParamDialog(const char* Name)
{
    RegisterParamDialog(QString::fromLatin1(Name), [](const TParamDialogInputs& In) {
        auto* dialog = new Dialog(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
}
