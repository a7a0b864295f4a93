#pragma once
// The windows behind the launcher rows. A launcher (FormLauncher.h) checks
// its right, prepares the connection and the record, and then asks the
// registry for the window of its row: each family of windows registers a
// factory per row from a registration function of its own, which app/
// calls at start-up. A row whose window is not registered tells the user
// plainly that the window is not available in this version.
//
// There is one kind of factory per shape of window; each gets one inputs
// record from the launcher and hands back the window (and, where the row
// reads one, what the user chose). README.md beside this file lists what
// every row hands over.
#include "ui/BaseListForm.h"

#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>

class QTableView;
class TBaseForm;

namespace kel::db {
class Connection;
class Query;
}

// What a factory hands back: the window, not yet shown, and optionally
// what it chose. The launcher shows the window (modally or not, as its row
// says) and frees it.
struct TWindow {
    TWindow() = default;
    TWindow(TBaseForm* Form_)
        : Form(Form_)
    {
    }
    TWindow(TBaseForm* Form_, std::function<QVariantMap()> Results_)
        : Form(Form_)
        , Results(std::move(Results_))
    {
    }
    TBaseForm* Form = nullptr;
    // Read after a modal run, before the window is freed. The keys a row
    // reads are listed in README.md; "ID" (the chosen or edited record)
    // and "IDS" (the selected ids, a TIntegerDynArray) default to the
    // list window's current row and selection or the editor's record id.
    std::function<QVariantMap()> Results;
};

// List windows and pickers that are list windows (browse, single and
// multi pickers, lists of one record or document).
struct TListWindowInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    QWidget* Owner = nullptr;
    int AppWindow = 0;          // 1: the window gets its own taskbar button
    TBaseListMode Mode = lmBrowse;
    bool MultiSelect = false;   // multi pickers: several rows may be chosen
    // The connection every query of the window runs on; nullptr: the main one.
    kel::db::Connection* Connection = nullptr;
    // The row's other inputs by name (README.md): filter key and text,
    // ids, captions, flags.
    QVariantMap Values;
};
using TListWindowFactory = std::function<TWindow(const TListWindowInputs&)>;

// Report windows (made with the caller constructor on the main connection)
// and the report windows opened from other reports.
struct TReportWindowInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    QWidget* Owner = nullptr;
    int AppWindow = 0;
    kel::db::Connection* Connection = nullptr;  // nullptr: the main one
    QVariantMap Values;                         // the values handed to Execute
};
using TReportWindowFactory = std::function<TWindow(const TReportWindowInputs&)>;

// Record editors (on the launcher's transaction, on the main connection or
// on the owner's), history and detail views, settings and tool dialogs.
struct TEditorInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    // Modal: the caller's window. Not modal: the main window, which owns
    // the editor; the caller is CallerForm.
    QWidget* Owner = nullptr;
    int AppWindow = 0;
    QWidget* CallerForm = nullptr;
    // The editor's connection; nullptr: the main one. A connection the
    // launcher opened holds a started transaction that the editor commits
    // on OK (CommitTransaction); the launcher frees it after a modal run,
    // a non-modal editor keeps it until it is freed.
    kel::db::Connection* Connection = nullptr;
    bool Modal = true;
    int Id = 0;            // the record; for a new one the placeholder's id
    bool IsNew = false;    // the launcher was called with Id 0
    QVariantMap Values;    // initial name and kind, owner id and kind, ...
};
using TEditorFactory = std::function<TWindow(const TEditorInputs&)>;

// Dialogs of one row of the caller's query: the launcher writes the
// fields the dialog hands back (Results, by field name) into the query.
// Dialogs bound to the query itself (Query given) edit it directly.
struct TRowDialogInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    QWidget* Owner = nullptr;
    int Mode = 0;                                // 0 new row, 1 edit
    kel::db::Connection* Connection = nullptr;   // nullptr: the main one
    kel::db::Query* Query = nullptr;             // the caller's query, for dialogs bound to it
    kel::db::Query* LookupQuery = nullptr;       // the list a bound field picks from (currencies)
    QVariantMap Values;                          // initial values by field name
};
using TRowDialogFactory = std::function<TWindow(const TRowDialogInputs&)>;

// Report and tax-file parameter dialogs: the report's current values in,
// the chosen values out (Results, by the same names).
struct TParamDialogInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    QWidget* Owner = nullptr;  // the report window
    QString Caption;
    QVariantMap Values;        // "DateFrom", "DateTo", "PeriodKind" and the row's own names
};
using TParamDialogFactory = std::function<TWindow(const TParamDialogInputs&)>;

// Pickers that add lines to a document window; the caller keeps the window.
struct TLinePickerInputs {
    // The launcher row that opens the window (variants of one window tell
    // themselves apart by it).
    QString Launcher;
    QWidget* Owner = nullptr;                   // the document window
    kel::db::Connection* Connection = nullptr;  // the document's, or nullptr: the main one
    kel::db::Query* Lines = nullptr;            // the document's lines
    kel::db::Query* VatQuery = nullptr;         // the document's VAT rates, when it passes one
    int ShowMode = 0;                           // 0 modal, 1 not modal, 2 only prepared
    QVariantMap Values;                         // the document values the picker reads
};
using TLinePickerFactory = std::function<TWindow(const TLinePickerInputs&)>;

// The shape of window a row opens, which names the factory it takes.
enum class TWindowKind { List, Report, Document, Editor, RowDialog, ParamDialog, LinePicker };
QString WindowKindName(TWindowKind Kind);

// Registers the window of a launcher row. False (and a warning in the log)
// when Name is no row of that kind: a misspelt name must not go unnoticed.
// A later registration replaces an earlier one; an empty factory removes it.
bool RegisterListWindow(const QString& Name, TListWindowFactory Factory);
bool RegisterReportWindow(const QString& Name, TReportWindowFactory Factory);
bool RegisterEditorWindow(const QString& Name, TEditorFactory Factory);
bool RegisterRowDialog(const QString& Name, TRowDialogFactory Factory);
bool RegisterParamDialog(const QString& Name, TParamDialogFactory Factory);
bool RegisterLinePicker(const QString& Name, TLinePickerFactory Factory);

// Whether a window is registered for the row.
bool WindowRegistered(const QString& Name);
void UnregisterWindow(const QString& Name);

// The registered factories (empty when none).
TListWindowFactory ListWindowFactory(const QString& Name);
TReportWindowFactory ReportWindowFactory(const QString& Name);
TEditorFactory EditorFactory(const QString& Name);
TRowDialogFactory RowDialogFactory(const QString& Name);
TParamDialogFactory ParamDialogFactory(const QString& Name);
TLinePickerFactory LinePickerFactory(const QString& Name);

// Registers a factory for the length of a scope and puts back what was
// registered before: tests stub a row with it.
class TScopedWindow {
public:
    TScopedWindow(const QString& Name, TListWindowFactory Factory);
    TScopedWindow(const QString& Name, TReportWindowFactory Factory);
    TScopedWindow(const QString& Name, TEditorFactory Factory);
    TScopedWindow(const QString& Name, TRowDialogFactory Factory);
    TScopedWindow(const QString& Name, TParamDialogFactory Factory);
    TScopedWindow(const QString& Name, TLinePickerFactory Factory);
    ~TScopedWindow();
    TScopedWindow(const TScopedWindow&) = delete;
    TScopedWindow& operator=(const TScopedWindow&) = delete;
    bool registered() const { return m_registered; }

private:
    void save();
    QString m_name;
    struct Saved;
    Saved* m_saved = nullptr;
    bool m_registered = false;
};

// The text every launcher shows when its window is not registered.
QString WindowNotAvailableMessage();

// Named launchers outside the catalogue's rows: windows with logic of their
// own that the main window opens by name (fiscal printer settings, audit
// viewer, SQL report). A row of the catalogue cannot be replaced this way.
struct TLaunchArgs {
    QWidget* Owner = nullptr;
    bool Modal = false;
    int AppWindow = 1;
    int Width = 0;
    // The record of a row that opens one (0: new or none).
    int Id = 0;
    // The caller's connection of a row that works on one.
    kel::db::Connection* Connection = nullptr;
};
using TFormLauncher = std::function<void(const TLaunchArgs&)>;

// Registers (or, with an empty launcher, removes) the launcher of a name;
// false when the name is a catalogue row.
bool RegisterFormLauncher(const QString& Name, TFormLauncher Launcher);
bool FormLauncherRegistered(const QString& Name);
// Runs the launcher of Name: a named launcher, else the catalogue row's
// routine with Args. Without either the not-available text is shown and
// false returned; otherwise the routine's result (true for routines
// without one).
bool RunFormLauncher(const QString& Name, const TLaunchArgs& Args);

// The connection of a launcher that works on its own transaction: a clone
// of the main connection with a started transaction, owned by the caller.
// Tests replace it to see that a launcher opened none. Throws DbError.
using TTransactionConnectionSource = std::function<kel::db::Connection*()>;
TTransactionConnectionSource& LauncherTransactionConnection();
