#pragma once
// The catalogue of launcher rows: for every launcher its shape, its right,
// how it shows its window, which connection the window gets, the statement
// that makes a new record, what it returns and how it copies values back.
// The routines of FormLauncher.h read their row from here; the registry
// (WindowRegistry.h) holds the windows behind the rows.
#include "core/Rights.h"
#include "ui/launchers/WindowRegistry.h"

#include <QList>
#include <QString>

// How a row checks its right.
enum class TRightRule {
    None,          // no right
    Message,       // HasRight(Right) with the rights message
    Silent,        // HasRight(Right) without a message
    EitherSilent,  // Right or Right2 suffices, no message
    EditOrNew,     // Right for an existing record, Right2 for a new one, with message
};

// The connection the window works on.
enum class TConnectionRule {
    Main,            // the main connection
    OwnTransaction,  // a transaction connection the launcher opens
    Callers,         // the caller's connection (main when none is given)
    CallersOrOwn,    // the caller's when given, else one the launcher opens
};

// Which values a parameter or value dialog hands back.
enum class TCopyBack { None, Ok, Always };

// How a row shows its window.
enum class TShowRule {
    Argument,  // by the launcher's Modal argument
    Modal,     // always modally
    NotModal,  // always non-modally
};

struct TLauncherRow {
    const char* Name;
    TWindowKind Kind;
    char Shape;  // 'A'..'K' as the launcher tables name them
    TRightRule RightRule = TRightRule::None;
    ::Right Right = ::Right::None;
    ::Right Right2 = ::Right::None;
    TShowRule Show = TShowRule::Modal;
    bool TakesWidth = false;         // the window gets the caller's width
    TBaseListMode ListMode = lmBrowse;
    bool MultiSelect = false;
    TConnectionRule Connection = TConnectionRule::Main;
    // The statement that makes the placeholder row of a new record; its
    // ":NAME" parameters are bound (texts empty). Null: none.
    const char* Placeholder = nullptr;
    bool NewIsModal = false;         // a new record is always edited modally
    bool NotModalResult = false;     // the result of a non-modal run
    TCopyBack CopyBack = TCopyBack::None;
    int FixedAppWindow = 0;          // 1: always an own taskbar button
    bool NeedsId = false;            // does nothing for a zero id
    int WindowType = 0;              // shape C: the document opener's window type
    // The row whose registered window this row opens too (the copy
    // launchers, the filtered and select variants); null: its own.
    const char* WindowOf = nullptr;
    const char* Caption = "";
    const char* WindowClass = "";
    // Runs the launcher with the arguments of a menu item or a test.
    bool (*Run)(const TLaunchArgs&) = nullptr;
};

// The name the row's window is registered under.
QString WindowName(const TLauncherRow& Row);

// Every row, in the order of the launcher tables.
const QList<const TLauncherRow*>& LauncherRows();
// The row of a launcher, or nullptr.
const TLauncherRow* FindLauncherRow(const QString& Name);

// The rows of each family of launchers (defined beside their routines).
QList<const TLauncherRow*> ListLauncherRows();
QList<const TLauncherRow*> EditLauncherRows();
QList<const TLauncherRow*> PickerLauncherRows();
QList<const TLauncherRow*> ParamLauncherRows();
QList<const TLauncherRow*> ValueLauncherRows();
QList<const TLauncherRow*> DocumentLauncherRows();
