#pragma once
// The steps every launcher shares: the row's right, the not-available
// answer, the launcher's own transaction, and showing and freeing a window
// with what it chose. Used by the routines of FormLauncher.h only.
#include "ui/launchers/LauncherCatalogue.h"

#include <QVariantMap>

#include <functional>
#include <memory>

class QTableView;
class TBaseForm;

namespace kel::launch {

// The row of a routine; a routine without a row is an error of the program.
const TLauncherRow& Row(const char* Name);

// The row's right check; IsNew picks the right of a new record (EditOrNew).
bool CheckRight(const TLauncherRow& Row, bool IsNew = false);
// Whether a window is registered for the row; when none, the user is told
// and false returned.
bool Available(const TLauncherRow& Row, QWidget* Owner);
// Modal by the row's rule and the launcher's argument.
bool IsModal(const TLauncherRow& Row, bool ModalArgument);
// AppWindow by the row's rule and the launcher's argument.
int AppWindowOf(const TLauncherRow& Row, int AppWindowArgument);

// A transaction connection for the launcher; on failure the error is
// shown and nullptr returned.
std::unique_ptr<kel::db::Connection> OpenOwnTransaction(QWidget* Owner);
// Ends an uncommitted transaction of a connection the launcher frees.
void DropConnection(std::unique_ptr<kel::db::Connection>& Connection);

// What a run gave: the modal result and the window's chosen values.
struct TRunResult {
    bool Opened = false;  // a window was created and shown
    int ModalResult = 0;
    QVariantMap Results;
    bool Ok() const { return ModalResult == 1; }
};

// Shows the window: modally, then its results are read and it is freed;
// not modal, it frees itself when closed. A factory that made no window
// counts as not opened.
// AfterModalRun runs after a modal run, before the window is freed.
TRunResult RunWindow(TWindow Window, bool Modal,
                     const std::function<void(TBaseForm& Form, int ModalResult)>& AfterModalRun = {});
// The chosen values of a window: its own Results, with "ID" and "IDS"
// taken from a list's current row and selection or an editor's record.
QVariantMap ResultsOf(const TWindow& Window);

// Shapes A and B and the lists of one record: the row's right, the window,
// the width, shown modally or not.
struct TListRun {
    QWidget* Owner = nullptr;
    bool Modal = false;
    int AppWindow = 0;
    int Width = 0;
    kel::db::Connection* Connection = nullptr;
    QVariantMap Values;
    // -1: the row's list mode.
    int Mode = -1;
};
TRunResult RunListRow(const TLauncherRow& Row, const TListRun& Run);
TRunResult RunReportRow(const TLauncherRow& Row, const TListRun& Run);

// Modal editors and dialogs on the main connection or a given one (shapes
// F and K, settings and tool dialogs).
struct TEditorRun {
    QWidget* Owner = nullptr;
    bool Modal = true;
    int Id = 0;
    kel::db::Connection* Connection = nullptr;
    QVariantMap Values;
    bool RightChecked = false;  // the routine checked the right itself
};
TRunResult RunEditorRow(const TLauncherRow& Row, const TEditorRun& Run);

// Reloads the caller's grid, putting it on Id (0 keeps the row).
void RefreshCallerView(QTableView* View, int Id);

} // namespace kel::launch
