/*
 * Runs a launcher from its row: the right is checked first, then whether a window is registered,
 * and only then does a factory build the window from the row and the caller's arguments. RunWindow
 * shows it and, after a modal run, collects what was chosen. A refused right or an unregistered
 * window gives a default TRunResult with Opened false. The Run functions only pass on the caller's
 * connection; opening and dropping an own one is left to the launcher.
 */
#include "ui/launchers/LauncherShapes.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/vornIntegerDynArray.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/BaseEditForm.h"
#include "ui/BaseListForm.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QPointer>
#include <QTableView>

#include <stdexcept>

namespace kel::launch {

const TLauncherRow& Row(const char* Name)
{
    const TLauncherRow* row = FindLauncherRow(QString::fromLatin1(Name));
    // The result is a reference and cannot express "not found", so a missing row ends in an
    // exception.
    if (!row)
        throw std::logic_error(std::string("no launcher row ") + Name);
    return *row;
}

bool CheckRight(const TLauncherRow& Row, bool IsNew)
{
    switch (Row.RightRule) {
    case TRightRule::None:
        return true;
    case TRightRule::Message:
        return HasRight(CurrentUserId, Row.Right, true);
    case TRightRule::Silent:
        return HasRight(CurrentUserId, Row.Right, false);
    case TRightRule::EitherSilent:
        return HasRight(CurrentUserId, Row.Right, false) || HasRight(CurrentUserId, Row.Right2, false);
    case TRightRule::EditOrNew:
        return HasRight(CurrentUserId, IsNew ? Row.Right2 : Row.Right, true);
    }
    // Reached only by a value outside the enum, which counts as no right.
    return false;
}

bool Available(const TLauncherRow& Row, QWidget* Owner)
{
    // Looks under the shared name: a row with WindowOf set is available as soon as that other
    // row's window is registered.
    if (WindowRegistered(WindowName(Row)))
        return true;
    ShowInfo(WindowNotAvailableMessage(), Owner);
    return false;
}

bool IsModal(const TLauncherRow& Row, bool ModalArgument)
{
    switch (Row.Show) {
    case TShowRule::Argument: return ModalArgument;
    case TShowRule::Modal: return true;
    case TShowRule::NotModal: return false;
    }
    return true;
}

int AppWindowOf(const TLauncherRow& Row, int AppWindowArgument)
{
    // Only 1 forces the button; with any other value the caller's argument goes through.
    return Row.FixedAppWindow == 1 ? 1 : AppWindowArgument;
}

std::unique_ptr<kel::db::Connection> OpenOwnTransaction(QWidget* Owner)
{
    try {
        std::unique_ptr<kel::db::Connection> connection(LauncherTransactionConnection()());
        // A null connection is reported here and still returned, so callers test for nullptr alone
        // and need not show a second message.
        if (!connection)
            ShowError(QStringLiteral("Nie można otworzyć połączenia z bazą danych."), Owner);
        return connection;
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), Owner);
    }
    return nullptr;
}

void DropConnection(std::unique_ptr<kel::db::Connection>& Connection)
{
    if (!Connection)
        return;
    // The connection goes away; should the rollback fail, the server drops
    // the transaction with it.
    kel::db::RollbackQuietly(*Connection);
    // Leaves the caller's pointer null, so a repeated call returns at the check above.
    Connection.reset();
}

QVariantMap ResultsOf(const TWindow& Window)
{
    // The window's own values come first; the form's are added below only for keys still absent.
    QVariantMap results = Window.Results ? Window.Results() : QVariantMap();
    if (auto* list = qobject_cast<TBaseListForm*>(Window.Form)) {
        if (!results.contains(QStringLiteral("ID")))
            results.insert(QStringLiteral("ID"), list->CurrentId());
        if (!results.contains(QStringLiteral("IDS"))) {
            TIntegerDynArray ids;
            list->GetSelectedIds(ids);
            results.insert(QStringLiteral("IDS"), QVariant::fromValue(ids));
        }
    } else if (auto* editor = qobject_cast<TBaseEditForm*>(Window.Form)) {
        if (!results.contains(QStringLiteral("ID")))
            results.insert(QStringLiteral("ID"), editor->RecordId());
    }
    return results;
}

TRunResult RunWindow(TWindow Window, bool Modal,
                     const std::function<void(TBaseForm& Form, int ModalResult)>& AfterModalRun)
{
    TRunResult result;
    if (!Window.Form)
        return result;
    result.Opened = true;
    if (!Modal) {
        // Nothing here keeps the form, so it must delete itself on close. The call returns at once
        // with ModalResult 0 and empty Results: Opened is true, yet Ok() is false.
        Window.Form->setAttribute(Qt::WA_DeleteOnClose);
        // The dialog bases are window-modal for ShowModal; shown beside its
        // owner, the window must leave the owner usable.
        Window.Form->setWindowModality(Qt::NonModal);
        Window.Form->show();
        return result;
    }
    // Freed also when the window raises.
    std::unique_ptr<TBaseForm> form(Window.Form);
    result.ModalResult = form->ShowModal();
    // Read while the form is still alive, and before AfterModalRun, so what that callback changes
    // in the form does not reach Results.
    result.Results = ResultsOf(Window);
    if (AfterModalRun)
        AfterModalRun(*form, result.ModalResult);
    return result;
}

namespace {
void applyWidth(TBaseForm* Form, int Width)
{
    // The factory may have made no form, and a width of 0 keeps the window's own size.
    if (Form && Width > 0)
        Form->resize(Width, Form->height());
}
} // namespace

TRunResult RunListRow(const TLauncherRow& Row, const TListRun& Run)
{
    if (!CheckRight(Row) || !Available(Row, Run.Owner))
        return {};
    TListWindowInputs inputs;
    inputs.Launcher = QString::fromLatin1(Row.Name);
    inputs.Owner = Run.Owner;
    inputs.AppWindow = AppWindowOf(Row, Run.AppWindow);
    // Any mode from 0 up overrides the row; -1 falls back to Row.ListMode.
    inputs.Mode = Run.Mode >= 0 ? TBaseListMode(Run.Mode) : Row.ListMode;
    inputs.MultiSelect = Row.MultiSelect;
    inputs.Connection = Run.Connection;
    inputs.Values = Run.Values;
    // The factory is found by the shared window name, while inputs.Launcher carries the row's own
    // name, so one factory can tell its launchers apart.
    TWindow window = ListWindowFactory(WindowName(Row))(inputs);
    applyWidth(window.Form, Run.Width);
    return RunWindow(std::move(window), IsModal(Row, Run.Modal));
}

TRunResult RunReportRow(const TLauncherRow& Row, const TListRun& Run)
{
    if (!CheckRight(Row) || !Available(Row, Run.Owner))
        return {};
    TReportWindowInputs inputs;
    inputs.Launcher = QString::fromLatin1(Row.Name);
    inputs.Owner = Run.Owner;
    inputs.AppWindow = AppWindowOf(Row, Run.AppWindow);
    inputs.Connection = Run.Connection;
    inputs.Values = Run.Values;
    TWindow window = ReportWindowFactory(WindowName(Row))(inputs);
    applyWidth(window.Form, Run.Width);
    return RunWindow(std::move(window), IsModal(Row, Run.Modal));
}

TRunResult RunEditorRow(const TLauncherRow& Row, const TEditorRun& Run)
{
    // RightChecked skips the check, and with it a second rights message. Otherwise Id 0 means a
    // new record: under EditOrNew, Id 0 tests Right2 and Id 7 tests Right.
    if ((!Run.RightChecked && !CheckRight(Row, Run.Id == 0)) || !Available(Row, Run.Owner))
        return {};
    // Worked out once, so the editor is told the same mode that RunWindow then uses.
    const bool modal = IsModal(Row, Run.Modal);
    TEditorInputs inputs;
    inputs.Launcher = QString::fromLatin1(Row.Name);
    inputs.Owner = Run.Owner;
    inputs.AppWindow = AppWindowOf(Row, 0);
    inputs.Connection = Run.Connection;
    inputs.Modal = modal;
    inputs.Id = Run.Id;
    inputs.IsNew = Run.Id == 0;
    inputs.Values = Run.Values;
    return RunWindow(EditorFactory(WindowName(Row))(inputs), modal);
}

void RefreshCallerView(QTableView* View, int Id)
{
    if (!View)
        return;
    try {
        // Only database errors are caught and shown over the grid's window; other exceptions pass
        // to the caller.
        RefreshDataSet(View, QStringLiteral("ID"), true, Id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), View->window());
    }
}

} // namespace kel::launch
