#pragma once
// The form launchers: every window of the program is opened through a
// launcher found by its name, so that no window needs another window's
// class. Subsystems register their launchers when their windows exist;
// a launcher asked for before its window is registered tells the user
// plainly that the window is not available yet.
#include "core/MirtRights.h"
#include "core/MirtGlobals.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QWidget>

#include <functional>

// The common arguments of the launchers of top-level windows.
struct TLaunchArgs {
    QWidget* Owner = nullptr;
    bool Modal = false;
    int AppWindow = 1;
    int Width = 0;
};

using TFormLauncher = std::function<void(const TLaunchArgs&)>;

// Registers (or replaces) the launcher of a name.
void RegisterFormLauncher(const QString& Name, TFormLauncher Launcher);
bool FormLauncherRegistered(const QString& Name);
// Runs the launcher of Name; without one the message of
// WindowNotAvailableMessage is shown and false returned.
bool RunFormLauncher(const QString& Name, const TLaunchArgs& Args);
QString WindowNotAvailableMessage();

// Shape A: a list window in browse mode. Right 0 checks nothing; a
// silent check refuses without a message. Modal windows are freed here,
// the others free themselves when closed.
template <class TForm>
void ShowListShape(const TLaunchArgs& Args, int Right = 0, bool Silent = false)
{
    if (Right != 0 && !HasRight(CurrentUserId, Right, !Silent))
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

// Shape B: a window made with CreateWithCaller (no caller, main connection).
template <class TForm>
void ShowCallerShape(const TLaunchArgs& Args, int Right = 0)
{
    if (Right != 0 && !HasRight(CurrentUserId, Right, true))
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

// The launchers of the windows that exist in this build.
void RegisterBuiltInLaunchers();
