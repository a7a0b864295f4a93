#pragma once
// Everything a caller needs to open windows: the launcher routines, the
// named launchers of the main window and the registry of the windows
// behind them (ui/launchers/README.md).
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

// Registers the windows of the window framework itself (the about box and
// the number-change dialog).
void RegisterBuiltInLaunchers();

// For named launchers (RegisterFormLauncher) of windows outside the
// catalogue's rows.

// A list window in browse mode. Right::None checks nothing; a silent check
// refuses without a message. Modal windows are freed here, the others
// free themselves when closed.
template <class TForm> void ShowListShape(const TLaunchArgs& Args, ::Right Right = ::Right::None, bool Silent = false)
{
    if (Right != ::Right::None && !HasRight(CurrentUserId, Right, !Silent))
        return;
    auto* form = new TForm(Args.Owner, Args.AppWindow, 0);
    if (Args.Width > 0)
        form->resize(Args.Width, form->height());
    if (Args.Modal) {
        form->ShowModal();
        delete form;
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}

// A window made with CreateWithCaller (no caller, main connection).
template <class TForm> void ShowCallerShape(const TLaunchArgs& Args, ::Right Right = ::Right::None)
{
    if (Right != ::Right::None && !HasRight(CurrentUserId, Right, true))
        return;
    auto* form = new TForm(Args.Owner, Args.AppWindow, nullptr, nullptr);
    if (Args.Width > 0)
        form->resize(Args.Width, form->height());
    if (Args.Modal) {
        form->ShowModal();
        delete form;
    } else {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
    }
}
