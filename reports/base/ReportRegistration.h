#pragma once

// How report families register their windows behind their launcher rows:
// the report window made with the main window as owner, its own taskbar
// flag and the launcher's connection (the main one when none).

#include "ui/launchers/WindowRegistry.h"

template <class Report>
void RegisterReportForm(const char* Name)
{
    RegisterReportWindow(QString::fromLatin1(Name), [](const TReportWindowInputs& In) {
        return TWindow(new Report(In.Owner, In.AppWindow, In.Connection));
    });
}
