// Launchers of record editors, dictionary rows, history views and the
// settings and tool dialogs.
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/CustomerCardViews.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/BaseForm.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"
#include "ui/launchers/LauncherStatements.h"

#include <QTableView>

using namespace kel::launch;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Opens the windows that edit a record, a row of a caller's query or a setting, and the history
// views of customers and goods. A launcher packs its arguments and finds its table row by name;
// that row supplies the right, the window and, for some, the statement that inserts a placeholder.
// Record editors work in a transaction opened before the window and dropped after a modal run,
// while most row dialogs return values that are then posted into the caller's query. Other windows
// go through RunEditorRow, after which a caller's view may be refreshed. The run_ functions adapt
// the launchers to the TLaunchArgs signature kept in kEditRows.
QVariant objectValue(QObject* Object)
{
    // The variant holds the pointer as QObject*, the declared type of the parameter, so whoever
    // reads it has to ask for QObject* and cast to the real class. A null pointer still gives a
    // variant that carries this type.
    return QVariant::fromValue(Object);
}

// Runs Step on Connection: under a savepoint when the connection is inside
// a transaction the caller keeps, so that a failure leaves the rest of
// that transaction usable. Throws the step's DbError.
template <class Step>
void runKeepingCallersWork(Connection& Connection, Step&& Step_)
{
    // Outside a transaction there is no earlier work of the caller to protect, so Step runs
    // directly and its exceptions pass straight through.
    if (!Connection.inTransaction()) {
        Step_();
        return;
    }
    // Receives the step's error from RunUnderSavepoint and is thrown again below. Callers thus
    // meet a DbError on both paths and need only one catch block.
    DbError error(QString{});
    if (!kel::db::RunUnderSavepoint(Connection, Step_, &error))
        throw error;
}

// ---- shape D

struct TEditorCall {
    // Parent of a modal editor and of the error messages. A non-modal editor gets it as CallerForm
    // and as its parent only when there is no main form.
    QWidget* Owner = nullptr;
    // Only a request: runRecordEditor still opens a new record modally when the table row sets
    // NewIsModal.
    bool Modal = true;
    // Registered in the form's CallerQueries together with the record's id. Null when the caller
    // has no list to keep up to date.
    QTableView* CallerQuery = nullptr;
    // Handed to the window unchanged. These values do not reach the placeholder statement, which
    // takes its own parameters below.
    QVariantMap Values;
    // The placeholder when the row has none of its own (by owner kind,
    // with or without goods), and its parameters.
    QString Placeholder;
    // Keyed by the parameter's name without the colon, for example NAZWA for :NAZWA.
    QVariantMap PlaceholderParams;
    // Statements after the placeholder, in its transaction.
    std::function<void(Connection&, int NewId)> AfterPlaceholder;
    // A confirmed run replaces an Id still 0 by the editor's record.
    bool TakeEditorId = false;
    // The caller's connection; null: the launcher's own transaction.
    Connection* CallersConnection = nullptr;
};

// Carries over what the public launch structure shares with TEditorCall. A launcher that needs a
// follow-up step or TakeEditorId sets it on the returned call before passing it on.
TEditorCall editorCall(const TRecordEditorLaunch& Launch)
{
    TEditorCall call;
    call.Owner = Launch.Owner;
    call.Modal = Launch.Modal;
    call.CallerQuery = Launch.CallerQuery;
    return call;
}

// Opens the editor of table row Name for record Id, or for a new record when Id is 0. The order is
// right check, connection, placeholder, window, so a refusal at one step means that the later ones
// never start. Id is a reference: once the placeholder is in, the caller's variable holds the
// number of the new record.
bool runRecordEditor(const char* Name, int& Id, TEditorCall Call)
{
    const TLauncherRow& row = Row(Name);
    // Taken before the placeholder is inserted, because that makes Id non-zero. From then on only
    // this flag tells a new record from an existing one.
    const bool isNew = Id == 0;
    // Checked first, so that a refused launch costs neither a connection nor a placeholder row.
    if (!CheckRight(row, isNew) || !Available(row, Call.Owner))
        return false;
    std::unique_ptr<Connection> own;
    // A connection lent by the caller is used as it is, and the form does not take it over. In
    // that case own stays null for the rest of the function.
    Connection* connection = Call.CallersConnection;
    if (!connection) {
        own = OpenOwnTransaction(Call.Owner);
        if (!own)
            return false;
        connection = own.get();
    }
    if (isNew) {
        // A statement given by the call wins over the one in the table row. With neither, sql is
        // empty, nothing is inserted and the editor opens with Id 0.
        const QString sql = Call.Placeholder.isEmpty() && row.Placeholder ? QString::fromUtf8(row.Placeholder)
                                                                           : Call.Placeholder;
        if (!sql.isEmpty()) {
            try {
                // The insert and the follow-up step run as one unit. If the link to a user or a
                // supplier fails inside a transaction, the placeholder is undone with it and no
                // half-made record remains.
                runKeepingCallersWork(*connection, [&] {
                    Id = InsertPlaceholder(*connection, sql, Call.PlaceholderParams);
                    // Called only after Id has its new value, because the step links other rows to
                    // that number.
                    if (Call.AfterPlaceholder)
                        Call.AfterPlaceholder(*connection, Id);
                });
            } catch (const DbError& e) {
                // An editor on a transaction that failed could store
                // nothing: the user is told and no editor opens.
                Id = 0;
                // Id was reset just above because AfterPlaceholder can throw after
                // InsertPlaceholder has already assigned a number. The caller then sees 0 and not
                // the number of a record that failed halfway.
                ShowError(e.message(), Call.Owner, QStringLiteral("Wywołanie ExecSQL"));
                DropConnection(own);
                return false;
            }
        }
    }
    // For ShowEditKlientForm, Id 0 with Modal false still gives a modal run, since its row sets
    // NewIsModal. Id 7 with Modal false stays non-modal.
    const bool modal = Call.Modal || (isNew && row.NewIsModal);
    TEditorInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    if (modal) {
        inputs.Owner = Call.Owner;
    } else {
        // The main window owns a non-modal editor; the caller is recorded.
        inputs.Owner = MainForm() ? MainForm() : Call.Owner;
        inputs.AppWindow = 1;
        inputs.CallerForm = Call.Owner;
    }
    inputs.Connection = connection;
    inputs.Modal = modal;
    // For a new record with a placeholder this is already the placeholder's number, so the window
    // gets a real id in both cases and learns the difference from IsNew.
    inputs.Id = Id;
    inputs.IsNew = isNew;
    inputs.Values = Call.Values;
    TWindow window = EditorFactory(WindowName(row))(inputs);
    // No window was built. Dropping the launcher's own transaction also takes back the placeholder
    // inserted in it, so the failed launch leaves no empty record there.
    if (!window.Form) {
        DropConnection(own);
        return false;
    }
    // Has to happen before the run: the window is moved away below, and a non-modal call returns
    // while the editor is still open.
    if (Call.CallerQuery)
        window.Form->CallerQueries().Add(Call.CallerQuery, Id);
    if (modal) {
        // The modal run ends before the connection is dropped, because the editor works on that
        // connection until it closes. Whatever it has not committed by then goes with the
        // connection.
        const TRunResult r = RunWindow(std::move(window), true);
        DropConnection(own);
        // Id can still be 0 here only when no placeholder was inserted. The editor then created
        // the record itself and reports its number under ID. An id that is already known is not
        // overwritten.
        if (r.Ok() && Call.TakeEditorId && Id == 0)
            Id = r.Results.value(QStringLiteral("ID")).toInt();
        return r.Ok();
    }
    // The editor keeps its transaction until it is freed.
    if (own)
        own.release()->setParent(window.Form);
    // The connection was given to the form before this call, because window is moved here and its
    // Form cannot be reached through it afterwards.
    RunWindow(std::move(window), false);
    // A fixed value from the table, since the user's answer is not known yet: true for
    // ShowEditCennikForm, false for ShowEditSzablonPocztaForm.
    return row.NotModalResult;
}

// Editors by id on their own transaction, always modal. Prepare runs on
// that transaction first and gives the record (0: the launcher ends and
// the transaction is dropped); it may add to the editor's values.
struct TTransactionEditorCall {
    QWidget* Owner = nullptr;
    // With Prepare set this is only the starting value. The right check sees it, then the id
    // returned by Prepare replaces it before the window is built.
    int Id = 0;
    // Passed to the window only; the right check goes by Id == 0 instead. The copy launchers set
    // it, because their record already has a number when the window opens and is still new to the
    // user.
    bool IsNew = false;
    QVariantMap Values;
    // Registered before the run and so regardless of its result. ShowEditWezwanieForm leaves it
    // null and does its own registration in AfterRun.
    QTableView* CallerQuery = nullptr;
    // A result of 0 ends the launch without a message from runTransactionEditor, so telling the
    // user why is up to this function.
    std::function<int(Connection&, QVariantMap& Values)> Prepare;
    // Gets the form and its modal result, for work that depends on how the run ended.
    std::function<void(TBaseForm&, int)> AfterRun;
};

// Has no placeholder and no non-modal branch, unlike runRecordEditor. The record exists already or
// is made by Prepare in the same transaction, so a copy that the editor does not commit disappears
// with it. Call is taken by value because the id and values from Prepare are written into it.
bool runTransactionEditor(const char* Name, TTransactionEditorCall Call)
{
    const TLauncherRow& row = Row(Name);
    // For a copy, Call.Id is the id of the source at this point, so the check sees an existing
    // record and not a new one. The row of ShowEditTowarFormCopy therefore names CreateGoods for
    // both cases.
    if (!CheckRight(row, Call.Id == 0) || !Available(row, Call.Owner))
        return false;
    std::unique_ptr<Connection> own = OpenOwnTransaction(Call.Owner);
    if (!own)
        return false;
    if (Call.Prepare) {
        // When record 12 is copied as record 40, Call.Id changes from 12 to 40 here. The window
        // and the caller's query are then given 40, while the source's number survives only if
        // Values carries it.
        Call.Id = Call.Prepare(*own, Call.Values);
        // Dropping the transaction also undoes what Prepare had written before it gave up.
        if (Call.Id == 0) {
            DropConnection(own);
            return false;
        }
    }
    TEditorInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Call.Owner;
    inputs.Connection = own.get();
    inputs.Modal = true;
    inputs.Id = Call.Id;
    inputs.IsNew = Call.IsNew;
    inputs.Values = std::move(Call.Values);
    TWindow window = EditorFactory(WindowName(row))(inputs);
    // Uses the id after Prepare, so a copied record is registered under its own number and not
    // under that of its source.
    if (window.Form && Call.CallerQuery)
        window.Form->CallerQueries().Add(Call.CallerQuery, Call.Id);
    const TRunResult r = RunWindow(std::move(window), true, Call.AfterRun);
    // Reached after OK and Cancel alike. This function does not commit anything itself, so the
    // changes last only if the editor committed them.
    DropConnection(own);
    return r.Ok();
}

// Adapts a copy routine that takes connection, source id and user id, such as CopyPayable, to what
// Prepare expects: a DbError is shown and becomes 0, which ends the launch. The pointer type
// spells out kel::db::Connection because the first parameter, also called Connection, hides the
// class name from there on.
int copyOrShow(Connection& Connection, QWidget* Owner, int (*Copy)(kel::db::Connection&, int, int), int SourceId)
{
    try {
        return Copy(Connection, SourceId, CurrentUserId);
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
    }
    return 0;
}

// ---- shape E

void reloadQuery(Query& Query, int LocateId)
{
    // The refresh comes first, because a row that was just added can only be located in the new
    // result. LocateId 0 means there is no row to look for, and the position is left to
    // RefreshDataSet.
    RefreshDataSet(Query, QStringLiteral("ID"), true);
    if (LocateId != 0)
        Query.locate(QStringLiteral("ID"), LocateId);
}

// Gives the number the sequence last handed out in this connection's session. It has to be asked
// on the connection that did the insert, since another session knows nothing of that number. Every
// std::exception is caught and not only DbError, so a failed lookup costs the position in the list
// and not the saved row.
int sequenceValue(Connection& Connection, const QString& Sequence)
{
    try {
        return DM->CurrValOn(Sequence, Connection);
    } catch (const std::exception&) {
        // No value in this session: the row stays where it is.
        return 0;
    }
}

// Writes the dialog's values into the caller's query and posts them.
bool writeRow(Query& Query, int Mode, const QVariantMap& Values, const QStringList& Fields, const QString& Sequence,
              QWidget* Owner)
{
    // Mode 0 adds a row and any other value edits the current one. Saving and reloading have
    // separate try blocks, so that a failed reload is not taken for a failed save.
    try {
        // Covers the change of state, the field values and the post together. When the database
        // refuses the row, the rest of the transaction the query belongs to can still be used.
        runKeepingCallersWork(Query.connection(), [&] {
            if (Mode == 0)
                Query.insert();
            else if (!EnsureEditMode(Query))
                throw DbError(QStringLiteral("Brak rekordu do edycji."));
            // Fields lists the columns that may be written. A result outside the list is ignored,
            // and a listed column that the dialog did not return is left as it is and not cleared.
            for (const QString& field : Fields)
                if (Values.contains(field))
                    Query.setValue(field, Values.value(field));
            // With an empty Fields list this is the only change made: ShowEditKontoBankoweForm
            // uses that to post a row its dialog has already filled.
            Query.post();
        });
    } catch (const DbError& e) {
        // Ends the insert or edit, so that the refused row does not stay pending in the caller's
        // query.
        Query.cancel();
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
        return false;
    }
    try {
        // Only an added row is looked up by its sequence number. After an edit, or when no
        // sequence is named, 0 is passed and nothing is located.
        reloadQuery(Query, Mode == 0 && !Sequence.isEmpty() ? sequenceValue(Query.connection(), Sequence) : 0);
    } catch (const DbError& e) {
        // The row is already posted at this point, so the error is shown but the function still
        // returns true.
        ShowError(e.message(), Owner, QStringLiteral("Kel"));
    }
    return true;
}

// Runs a dialog on one row's values and writes the confirmed ones to Query. The query is not
// touched by this function before OK, so Cancel has nothing to undo. With a null Query it is a
// plain dialog whose result only says whether the user confirmed.
bool runRowDialog(const char* Name, int Mode, QWidget* Owner, Query* Query, const QVariantMap& Initial,
                  const QStringList& Fields, const QString& Sequence = {},
                  const std::function<void(QVariantMap&)>& Adjust = {})
{
    const TLauncherRow& row = Row(Name);
    if (!CheckRight(row) || !Available(row, Owner))
        return false;
    TRowDialogInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    inputs.Mode = Mode;
    // The dialog gets the connection the query runs on, so what it reads there includes changes
    // the caller has not committed yet.
    inputs.Connection = Query ? &Query->connection() : nullptr;
    // May hold keys that are not columns, such as Caption or Id. They inform the dialog, and
    // Fields keeps them out of the query afterwards.
    inputs.Values = Initial;
    const TRunResult r = RunWindow(RowDialogFactory(WindowName(row))(inputs), true);
    if (!r.Ok())
        return false;
    // The run_ adapters of the row dialogs pass no query, so a launch from the table ends here
    // with nothing written.
    if (!Query)
        return true;
    // A copy of the results, because r is const and Adjust changes the values in place.
    QVariantMap values = r.Results;
    if (Adjust)
        Adjust(values);
    return writeRow(*Query, Mode, values, Fields, Sequence, Owner);
}

// ---- shape F

bool runMainEditor(const char* Name, int Id, QTableView* View, QWidget* Owner, const QString& Sequence,
                   QVariantMap Values = {}, Connection* Connection = nullptr)
{
    // The view is refreshed only after OK; after Cancel or a refused launch it is left as it was.
    TEditorRun run;
    run.Owner = Owner;
    run.Id = Id;
    run.Values = std::move(Values);
    run.Connection = Connection;
    const TRunResult r = RunEditorRow(Row(Name), run);
    if (!r.Ok())
        return false;
    if (View) {
        int locate = 0;
        // Only a new record has to be found. Its number is asked on the main connection, which
        // mainEditor() gives its rows by default, so a launcher that names a sequence must have
        // its editor insert there. Without a sequence or data module locate stays 0.
        if (Id == 0 && !Sequence.isEmpty() && DM)
            locate = sequenceValue(*DM->MirtConnection, Sequence);
        RefreshCallerView(View, locate);
    }
    return true;
}

// For windows whose result is read by the launcher itself or not at all: no view is refreshed, and
// the whole TRunResult with its values comes back. There is no parameter for a connection, so a
// launcher that lends one fills a TEditorRun itself, as ShowPZCostLotsOfGoods does.
TRunResult runDialog(const char* Name, QWidget* Owner, bool Modal = true, QVariantMap Values = {}, int Id = 0)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Modal = Modal;
    run.Id = Id;
    run.Values = std::move(Values);
    return RunEditorRow(Row(Name), run);
}

} // namespace

// ---- record editors on their own transaction

#define KEL_EDITOR(Name)                                                                                            \
    bool Name(int& Id, const TRecordEditorLaunch& Launch)                                                          \
    {                                                                                                              \
        return runRecordEditor(#Name, Id, editorCall(Launch));                                                     \
    }                                                                                                              \
    bool Name(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner)                                        \
    {                                                                                                              \
        return Name(Id, {.Owner = Owner, .CallerQuery = CallerQuery, .Modal = Modal});                             \
    }                                                                                                              \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        int id = a.Id;                                                                                             \
        return Name(id, {.Owner = a.Owner, .Modal = a.Modal});                                                     \
    }

// Adds the link to the user as the step after the placeholder, so customer and link are stored or
// undone together. The step runs for new records only: editing customer 7 leaves its existing
// links alone.
bool ShowEditKlientForm(int& Id, const TRecordEditorLaunch& Launch)
{
    TEditorCall call = editorCall(Launch);
    call.TakeEditorId = true;
    // A user restricted to his own customers owns the customers he adds.
    call.AfterPlaceholder = [](Connection& c, int id) {
        if (HasRight(CurrentUserId, Right::OnlyAssignedCustomers, false))
            LinkCustomerToUser(c, id, CurrentUserId);
    };
    return runRecordEditor("ShowEditKlientForm", Id, std::move(call));
}
// Forwards to the overload above, which does the work. The member names matter, because the order
// of these parameters differs from that of the structure.
bool ShowEditKlientForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner)
{
    return ShowEditKlientForm(Id, {.Owner = Owner, .CallerQuery = CallerQuery, .Modal = Modal});
}
// Adapter for the table's Run pointer. The launcher needs a variable it can write the id to, and
// TLaunchArgs is const, so a local copy serves; the number of a new record is not passed back,
// only the result.
static bool run_ShowEditKlientForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditKlientForm(id, {.Owner = a.Owner, .Modal = a.Modal});
}

// Name and Kind go two ways: to the window in Values and to the placeholder as NAZWA and B_USLUGA,
// so the inserted row already agrees with what the window is told. With Id 0 and SupplierId 5 the
// new item is also linked to supplier 5; SupplierId 0 adds no link.
bool ShowEditTowarForm(int& Id, QTableView* CallerQuery, int SupplierId, bool Modal, int Kind, const QString& Name,
                       QWidget* Owner)
{
    TEditorCall call;
    call.Owner = Owner;
    call.Modal = Modal;
    call.CallerQuery = CallerQuery;
    call.TakeEditorId = true;
    call.Values = {{QStringLiteral("Name"), Name}, {QStringLiteral("Kind"), Kind},
                   {QStringLiteral("SupplierId"), SupplierId}};
    call.PlaceholderParams = {{QStringLiteral("NAZWA"), Name}, {QStringLiteral("B_USLUGA"), Kind}};
    if (SupplierId != 0)
        call.AfterPlaceholder = [SupplierId](Connection& c, int id) { LinkGoodsToSupplier(c, id, SupplierId); };
    return runRecordEditor("ShowEditTowarForm", Id, std::move(call));
}
// The zeros and the empty name mean that a launch from the table makes no supplier link and gives
// the placeholder B_USLUGA 0.
static bool run_ShowEditTowarForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditTowarForm(id, nullptr, 0, a.Modal, 0, QString(), a.Owner);
}

// Refreshes the profile combo after a modal run whatever its result. A non-modal launch is left
// out, because that editor is still open when runRecordEditor returns. Launch.Modal is the mode
// really used here, as the row of this editor does not set NewIsModal.
bool ShowEditProfilForm(int& Id, const TRecordEditorLaunch& Launch)
{
    const bool result = runRecordEditor("ShowEditProfilForm", Id, editorCall(Launch));
    // Without a registered window of this name no editor can have run, so there is nothing to
    // refresh for.
    if (Launch.Modal && WindowRegistered(QStringLiteral("ShowEditProfilForm")))
        RefreshProfileCombo();
    return result;
}
bool ShowEditProfilForm(int& Id, QTableView* CallerQuery, bool Modal, QWidget* Owner)
{
    return ShowEditProfilForm(Id, {.Owner = Owner, .CallerQuery = CallerQuery, .Modal = Modal});
}
static bool run_ShowEditProfilForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditProfilForm(id, {.Owner = a.Owner, .Modal = a.Modal});
}

// KEL_EDITOR generates three functions for a name: the launcher taking TRecordEditorLaunch, the
// overload with separate arguments and the static run_ adapter. It fits editors that need no more
// than the table row's own placeholder; those with parameters, a follow-up step or TakeEditorId
// are written out. The name also becomes the lookup string, so kEditRows must have a row with
// exactly this spelling.
KEL_EDITOR(ShowEditCennikForm)
KEL_EDITOR(ShowEditOpakowanieForm)
KEL_EDITOR(ShowEditBateriaForm)
KEL_EDITOR(ShowEditBateriaRodzajForm)
KEL_EDITOR(ShowEditFakturaDataForm)
KEL_EDITOR(ShowEditFakturaOznaczenieForm)
KEL_EDITOR(ShowEditFakturaNaglowekForm)
KEL_EDITOR(ShowEditFakturaZaliczkowaNaglowekForm)
KEL_EDITOR(ShowEditFakturaKoncowaNaglowekForm)

bool ShowEditSzablonPocztaForm(int& Id, const TRecordEditorLaunch& Launch)
{
    TEditorCall call = editorCall(Launch);
    call.TakeEditorId = true;
    return runRecordEditor("ShowEditSzablonPocztaForm", Id, std::move(call));
}
// Owner comes before Modal here, the reverse of the generated overloads, so an argument list
// cannot be carried over from one of those calls unchanged.
bool ShowEditSzablonPocztaForm(int& Id, QTableView* CallerQuery, QWidget* Owner, bool Modal)
{
    return ShowEditSzablonPocztaForm(Id, {.Owner = Owner, .CallerQuery = CallerQuery, .Modal = Modal});
}
static bool run_ShowEditSzablonPocztaForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditSzablonPocztaForm(id, {.Owner = a.Owner, .Modal = a.Modal});
}

// Brings its own placeholder statement because the new recipe row names its product in X_TOWAR.
// With Id 0 and GoodsId 15 the row is tied to item 15 from the start, before the window opens.
bool ShowEditRecepturaForm(int& Id, int GoodsId, QTableView* CallerQuery, bool Modal, QWidget* Owner)
{
    TEditorCall call;
    call.Owner = Owner;
    call.Modal = Modal;
    call.CallerQuery = CallerQuery;
    call.Values = {{QStringLiteral("GoodsId"), GoodsId}};
    call.Placeholder = QStringLiteral("INSERT INTO RE (NAZWA, X_TOWAR) VALUES (:NAZWA, :X_TOWAR) RETURNING ID");
    // GoodsId 0 means no product, and 0 must not be stored as a reference. A null of integer type
    // is bound instead, so X_TOWAR becomes NULL.
    call.PlaceholderParams = {{QStringLiteral("X_TOWAR"), GoodsId != 0 ? QVariant(GoodsId) : QVariant(QMetaType(QMetaType::Int))}};
    return runRecordEditor("ShowEditRecepturaForm", Id, std::move(call));
}
static bool run_ShowEditRecepturaForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditRecepturaForm(id, 0, nullptr, a.Modal, a.Owner);
}

bool ShowEditZalacznikForm(int& Id, int OwnerKind, int OwnerId, Connection* Connection, bool Modal, QWidget* Owner,
                           QTableView* CallerQuery)
{
    TEditorCall call;
    call.Owner = Owner;
    call.Modal = Modal;
    call.CallerQuery = CallerQuery;
    call.TakeEditorId = true;
    // Null makes runRecordEditor open its own transaction. Otherwise the placeholder is inserted
    // under a savepoint of the caller's transaction, so a refused insert does not cost the
    // caller's earlier changes.
    call.CallersConnection = Connection;
    // Without the caller's connection the editor works on the launcher's
    // own transaction and commits it on OK.
    call.Values = {{QStringLiteral("OwnerKind"), OwnerKind}, {QStringLiteral("OwnerId"), OwnerId},
                   {QStringLiteral("OwnTransaction"), Connection == nullptr}};
    // When this gives an empty statement for a kind of owner, runRecordEditor inserts nothing,
    // since the table row has no placeholder either. The id then comes from the editor's result
    // through TakeEditorId.
    call.Placeholder = AttachmentPlaceholder(OwnerKind);
    call.PlaceholderParams = {{QStringLiteral("OWNER_ID"), OwnerId}};
    return runRecordEditor("ShowEditZalacznikForm", Id, std::move(call));
}
static bool run_ShowEditZalacznikForm(const TLaunchArgs& a)
{
    // In this adapter a.Id is the number of the owner and not of an attachment, so a launch from
    // the table always starts a new attachment.
    int id = 0;
    return ShowEditZalacznikForm(id, 24, a.Id, a.Connection, a.Modal, a.Owner, nullptr);
}

// ---- editors by id on their own transaction

bool ShowEditZobowiazanieForm(int Id, QWidget* Owner)
{
    return runTransactionEditor("ShowEditZobowiazanieForm", {.Owner = Owner, .Id = Id});
}
static bool run_ShowEditZobowiazanieForm(const TLaunchArgs& a) { return ShowEditZobowiazanieForm(a.Id, a.Owner); }

void ShowEditNaleznoscForm(QWidget* Owner, int Id)
{
    runTransactionEditor("ShowEditNaleznoscForm", {.Owner = Owner, .Id = Id});
}
// The launcher reports nothing, so true means only that the call was made, not that the user
// confirmed.
static bool run_ShowEditNaleznoscForm(const TLaunchArgs& a)
{
    ShowEditNaleznoscForm(a.Owner, a.Id);
    return true;
}

// The copy is made in the editor's own transaction and is kept only if the editor commits it. Id
// starts as the source's number and is replaced by that of the copy, which is why the source
// travels separately in Values.
bool ShowEditZobowiazanieFormCopy(QWidget* Owner, int SourceId)
{
    return runTransactionEditor(
        "ShowEditZobowiazanieFormCopy",
        {.Owner = Owner, .Id = SourceId, .IsNew = true, .Values = {{QStringLiteral("SourceId"), SourceId}},
         .Prepare = [Owner, SourceId](Connection& c, QVariantMap&) { return copyOrShow(c, Owner, &CopyPayable, SourceId); }});
}
static bool run_ShowEditZobowiazanieFormCopy(const TLaunchArgs& a) { return ShowEditZobowiazanieFormCopy(a.Owner, a.Id); }

// Takes the same course as the launcher above, with CopyReceivable, but drops the result. Its
// table row borrows the window of ShowEditNaleznoscForm through WindowOf, so original and copy are
// edited in the same form.
void ShowEditNaleznoscFormCopy(QWidget* Owner, int SourceId)
{
    runTransactionEditor(
        "ShowEditNaleznoscFormCopy",
        {.Owner = Owner, .Id = SourceId, .IsNew = true, .Values = {{QStringLiteral("SourceId"), SourceId}},
         .Prepare = [Owner, SourceId](Connection& c, QVariantMap&) { return copyOrShow(c, Owner, &CopyReceivable, SourceId); }});
}
static bool run_ShowEditNaleznoscFormCopy(const TLaunchArgs& a)
{
    ShowEditNaleznoscFormCopy(a.Owner, a.Id);
    return true;
}

// Returns the modal result itself and not a bool; 0 also stands for a launch that was refused or
// never got as far as AfterRun. The lambda may hold references to the locals, because the modal
// run is over before this function returns.
int ShowEditWezwanieForm(int Id, QTableView* CallerQuery, QWidget* Owner)
{
    int result = 0;
    runTransactionEditor("ShowEditWezwanieForm", {.Owner = Owner, .Id = Id, .AfterRun = [&](TBaseForm& form, int modalResult) {
        result = modalResult;
        // Refreshed when the editor is freed, after a confirmed run only.
        if (modalResult == 1 && CallerQuery)
            form.CallerQueries().Add(CallerQuery, Id);
    }});
    return result;
}
// Reduces the modal result to the bool the table needs. The value 1 is the confirmed run, the same
// test that decides above whether the caller's view is registered.
static bool run_ShowEditWezwanieForm(const TLaunchArgs& a) { return ShowEditWezwanieForm(a.Id, nullptr, a.Owner) == 1; }

bool ShowEditSmtpForm(QWidget* Owner)
{
    // Id stays 0 until this step looks up the row of the current user. No caller can supply it,
    // which is why the table row of this launcher sets NeedsId to false.
    return runTransactionEditor("ShowEditSmtpForm", {.Owner = Owner, .Prepare = [Owner](Connection& c, QVariantMap&) {
        int id = 0;
        try {
            id = SmtpRowOfUser(c, CurrentUserId);
        } catch (const DbError& e) {
            ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
            // Leaves before the test below, which would otherwise add a second message for the
            // same failure.
            return 0;
        }
        // A lookup that succeeds but gives 0 needs its own message, because runTransactionEditor
        // ends silently on 0.
        if (id == 0)
            ShowError(QStringLiteral("Wystąpił błąd przy próbie pobrania ustawień poczty wychodzącej."), Owner,
                      QStringLiteral("Kel"), 400, 180);
        return id;
    }});
}
static bool run_ShowEditSmtpForm(const TLaunchArgs& a) { return ShowEditSmtpForm(a.Owner); }

// Makes the copy first and then tells the window the name and symbol of the source. Copy, lookup
// and editing share one transaction, so all of it is gone if the editor does not commit.
bool ShowEditTowarFormCopy(int SourceId, QTableView* CallerQuery, QWidget* Owner)
{
    return runTransactionEditor(
        "ShowEditTowarFormCopy",
        {.Owner = Owner, .Id = SourceId, .IsNew = true, .CallerQuery = CallerQuery,
         .Prepare = [Owner, SourceId](Connection& c, QVariantMap& values) {
             // A failed copy is rolled back with the launcher's transaction.
             const int newId = CopyGoods(c, SourceId);
             if (newId == 0)
                 return 0;
             try {
                 // Reads the source row and not the copy, so the window learns what the original
                 // item is called. SourceId goes along with both texts.
                 Query q(c, QStringLiteral("SELECT NAZWA, SYMBOL FROM TOWAR WHERE ID = :ID"));
                 q.setParams({SourceId});
                 q.open();
                 values = {{QStringLiteral("Name"), q.field(0).asString()},
                           {QStringLiteral("Symbol"), q.field(1).asString()},
                           {QStringLiteral("SourceId"), SourceId}};
             } catch (const DbError& e) {
                 ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
                 // Returning 0 here also gives up the copy made above, because
                 // runTransactionEditor then drops the transaction.
                 return 0;
             }
             return newId;
         }});
}
static bool run_ShowEditTowarFormCopy(const TLaunchArgs& a) { return ShowEditTowarFormCopy(a.Id, nullptr, a.Owner); }

// ---- dialogs of one row of the caller's query

bool ShowEditGrupaTowarowFormNew(const QString& Caption, Query* Query, QWidget* Owner, bool WithDescription)
{
    // WithDescription works in two places: the dialog is told about it, and it decides whether
    // UWAGI is among the columns written. When it is false, the description in the query stays
    // untouched.
    QStringList fields{QStringLiteral("NAZWA")};
    if (WithDescription)
        fields << QStringLiteral("UWAGI");
    // Mode 0 adds a row. No sequence is named, so after the reload the new row is not looked up.
    return runRowDialog("ShowEditGrupaTowarowFormNew", 0, Owner, Query,
                        {{QStringLiteral("Caption"), Caption}, {QStringLiteral("WithDescription"), WithDescription}},
                        fields);
}
static bool run_ShowEditGrupaTowarowFormNew(const TLaunchArgs& a)
{
    return ShowEditGrupaTowarowFormNew(QString(), nullptr, a.Owner, true);
}

bool ShowEditGrupaTowarowFormEdit(const QString& Caption, Query* Query, QWidget* Owner, bool WithDescription,
                                  const QString& Description, const QString& Name)
{
    // The column list follows the same rule as for a new group. UWAGI is still passed to the
    // dialog below when WithDescription is false, but it is not written back.
    QStringList fields{QStringLiteral("NAZWA")};
    if (WithDescription)
        fields << QStringLiteral("UWAGI");
    // Mode 1 edits the row the query stands on, so the caller must have moved it to the row whose
    // Name and Description are passed in.
    return runRowDialog("ShowEditGrupaTowarowFormEdit", 1, Owner, Query,
                        {{QStringLiteral("Caption"), Caption},
                         {QStringLiteral("WithDescription"), WithDescription},
                         {QStringLiteral("UWAGI"), Description},
                         {QStringLiteral("NAZWA"), Name}},
                        fields);
}
static bool run_ShowEditGrupaTowarowFormEdit(const TLaunchArgs& a)
{
    return ShowEditGrupaTowarowFormEdit(QString(), nullptr, a.Owner, true, QString(), QString());
}

// The six values shown are also the six columns written. After adding a row, its number is read
// from FORMAPLATNOSCI_ID_SEQ and the query is moved to it.
bool ShowEditFormaPlatnosciForm(int Mode, QWidget* Owner, Query* Query, const TPaymentFormValues& Values)
{
    return runRowDialog("ShowEditFormaPlatnosciForm", Mode, Owner, Query,
                        {{QStringLiteral("NAZWA"), Values.Name},
                         {QStringLiteral("UWAGI"), Values.Remarks},
                         {QStringLiteral("DNI"), Values.Days},
                         {QStringLiteral("B_DRUKUJ_DNI"), Values.PrintDays},
                         {QStringLiteral("ROZLICZ"), Values.Settle},
                         {QStringLiteral("B_ROZLICZ_ISTNIEJACYM"), Values.SettleWithExisting}},
                        {QStringLiteral("NAZWA"), QStringLiteral("UWAGI"), QStringLiteral("DNI"),
                         QStringLiteral("B_DRUKUJ_DNI"), QStringLiteral("ROZLICZ"),
                         QStringLiteral("B_ROZLICZ_ISTNIEJACYM")},
                        QStringLiteral("FORMAPLATNOSCI_ID_SEQ"));
}
// The parameters run in the reverse order of the structure, with three bools side by side that the
// compiler cannot tell apart. Naming the members here fixes which flag is which.
bool ShowEditFormaPlatnosciForm(int Mode, QWidget* Owner, Query* Query, bool SettleWithExisting, bool Settle,
                                bool PrintDays, int Days, const QString& Remarks, const QString& Name)
{
    return ShowEditFormaPlatnosciForm(Mode, Owner, Query,
                                      {.Name = Name,
                                       .Remarks = Remarks,
                                       .Days = Days,
                                       .PrintDays = PrintDays,
                                       .Settle = Settle,
                                       .SettleWithExisting = SettleWithExisting});
}
static bool run_ShowEditFormaPlatnosciForm(const TLaunchArgs& a)
{
    return ShowEditFormaPlatnosciForm(0, a.Owner, nullptr, TPaymentFormValues{});
}

bool ShowEditRabatForm(int Mode, QWidget* Owner, Query* Query, const kel::Decimal& Rate, const QString& Name)
{
    return runRowDialog("ShowEditRabatForm", Mode, Owner, Query,
                        {{QStringLiteral("NAZWA"), Name}, {QStringLiteral("RABAT"), QVariant::fromValue(Rate)}},
                        {QStringLiteral("NAZWA"), QStringLiteral("RABAT")}, QStringLiteral("RABAT_ID_SEQ"));
}
static bool run_ShowEditRabatForm(const TLaunchArgs& a)
{
    return ShowEditRabatForm(0, a.Owner, nullptr, kel::Decimal(), QString());
}

// Id is told to the dialog but is not in the column list, so it is not written. A new row is found
// again through TYP_KWITU_ID_SEQ.
bool ShowEditTypKwituForm(int Mode, QWidget* Owner, Query* Query, const TCashDocumentKindValues& Values)
{
    return runRowDialog(
        "ShowEditTypKwituForm", Mode, Owner, Query,
        {{QStringLiteral("NAZWA"), Values.Name},
         {QStringLiteral("OPIS"), Values.Description},
         {QStringLiteral("B_KP"), Values.KP},
         {QStringLiteral("B_KW"), Values.KW},
         {QStringLiteral("B_BP"), Values.BP},
         {QStringLiteral("B_BW"), Values.BW},
         {QStringLiteral("Id"), Values.Id}},
        {QStringLiteral("NAZWA"), QStringLiteral("OPIS"), QStringLiteral("B_KP"), QStringLiteral("B_KW"),
         QStringLiteral("B_BP"), QStringLiteral("B_BW")},
        QStringLiteral("TYP_KWITU_ID_SEQ"), [](QVariantMap& values) {
            // The name is trimmed before it is written, so " KP " is stored as "KP". The test
            // matters: inserting without it would add an empty NAZWA when the dialog returned
            // none, and writeRow would then store that.
            if (values.contains(QStringLiteral("NAZWA")))
                values.insert(QStringLiteral("NAZWA"), values.value(QStringLiteral("NAZWA")).toString().trimmed());
        });
}
// The flags arrive as BW, BP, KW, KP, while the structure lists KP, KW, BP, BW. A call with two of
// them swapped would still compile, so keep the named members when changing this.
bool ShowEditTypKwituForm(int Mode, QWidget* Owner, Query* Query, bool BW, bool BP, bool KW, bool KP,
                          const QString& Description, const QString& Name, int Id)
{
    return ShowEditTypKwituForm(
        Mode, Owner, Query,
        {.Name = Name, .Description = Description, .KP = KP, .KW = KW, .BP = BP, .BW = BW, .Id = Id});
}
static bool run_ShowEditTypKwituForm(const TLaunchArgs& a)
{
    return ShowEditTypKwituForm(0, a.Owner, nullptr, TCashDocumentKindValues{});
}

// The mode is fixed at 1, so a row can be changed here but not added. Only SKROT is written back;
// Description goes to the dialog under a key that is not in the column list.
bool ShowEditTypDokumentuForm(QWidget* Owner, Query* Query, const QString& ShortName, const QString& Description)
{
    return runRowDialog("ShowEditTypDokumentuForm", 1, Owner, Query,
                        {{QStringLiteral("SKROT"), ShortName}, {QStringLiteral("Description"), Description}},
                        {QStringLiteral("SKROT")});
}
static bool run_ShowEditTypDokumentuForm(const TLaunchArgs& a)
{
    return ShowEditTypDokumentuForm(a.Owner, nullptr, QString(), QString());
}

// Id is passed to the dialog and not written. As no sequence is named, a new group is not looked
// up after the reload.
bool ShowEditGrupaPrawForm(int Mode, QWidget* Owner, Query* Query, const QString& Description, const QString& Name,
                           int Id)
{
    return runRowDialog("ShowEditGrupaPrawForm", Mode, Owner, Query,
                        {{QStringLiteral("NAZWA"), Name}, {QStringLiteral("OPIS"), Description},
                         {QStringLiteral("Id"), Id}},
                        {QStringLiteral("NAZWA"), QStringLiteral("OPIS")});
}
static bool run_ShowEditGrupaPrawForm(const TLaunchArgs& a)
{
    return ShowEditGrupaPrawForm(0, a.Owner, nullptr, QString(), QString(), 0);
}

// Follows the same steps as ShowEditGrupaPrawForm with another dialog. Description comes before
// Name in the parameters, and both are strings, so swapped arguments would compile.
bool ShowEditGrupaUzytkownikowForm(int Mode, QWidget* Owner, Query* Query, const QString& Description,
                                   const QString& Name, int Id)
{
    return runRowDialog("ShowEditGrupaUzytkownikowForm", Mode, Owner, Query,
                        {{QStringLiteral("NAZWA"), Name}, {QStringLiteral("OPIS"), Description},
                         {QStringLiteral("Id"), Id}},
                        {QStringLiteral("NAZWA"), QStringLiteral("OPIS")});
}
static bool run_ShowEditGrupaUzytkownikowForm(const TLaunchArgs& a)
{
    return ShowEditGrupaUzytkownikowForm(0, a.Owner, nullptr, QString(), QString(), 0);
}

// The colour is written as a plain integer to KOLOR together with name and description. A new row
// is not looked up afterwards, because no sequence is named.
bool ShowEditKartaWpisForm(int Mode, QWidget* Owner, Query* Query, int Colour, const QString& Description,
                           const QString& Name)
{
    return runRowDialog("ShowEditKartaWpisForm", Mode, Owner, Query,
                        {{QStringLiteral("NAZWA"), Name}, {QStringLiteral("OPIS"), Description},
                         {QStringLiteral("KOLOR"), Colour}},
                        {QStringLiteral("NAZWA"), QStringLiteral("OPIS"), QStringLiteral("KOLOR")});
}
static bool run_ShowEditKartaWpisForm(const TLaunchArgs& a)
{
    return ShowEditKartaWpisForm(0, a.Owner, nullptr, 0, QString(), QString());
}

// The dialog works directly on the pending row of DataSource and does not return values, so
// runRowDialog does not fit. The row has to be in insert or edit state before the window opens,
// and once the dialog has closed it must be either posted or cancelled.
bool ShowEditKontoBankoweForm(int Mode, QWidget* Owner, Query* DataSource, Query* CurrencySource)
{
    const TLauncherRow& row = Row("ShowEditKontoBankoweForm");
    if (!CheckRight(row) || !Available(row, Owner))
        return false;
    if (DataSource) {
        try {
            if (Mode == 0)
                DataSource->insert();
            else
                EnsureEditMode(*DataSource);
        } catch (const DbError& e) {
            ShowError(e.message(), Owner);
            return false;
        }
    }
    TRowDialogInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    inputs.Mode = Mode;
    inputs.Connection = DataSource ? &DataSource->connection() : nullptr;
    inputs.Query = DataSource;
    // A second query handed to the dialog as a lookup. This function neither changes nor reloads
    // it.
    inputs.LookupQuery = CurrencySource;
    const TRunResult r = RunWindow(RowDialogFactory(WindowName(row))(inputs), true);
    // Without a data source no row is pending, so the answer is simply that of the dialog.
    if (!DataSource)
        return r.Ok();
    if (!r.Ok()) {
        // Gives up the inserted or changed row; otherwise a cancelled new account would stay
        // pending in the caller's query.
        DataSource->cancel();
        return false;
    }
    // The dialog filled the pending row itself: it is posted as it stands.
    if (!writeRow(*DataSource, 1, {}, {}, {}, Owner))
        return false;
    // writeRow was called with mode 1, so that it would not insert a second row, and therefore it
    // located nothing. A new account is found here by its sequence number, and 0 leaves the
    // position as it is.
    if (Mode == 0)
        if (const int id = sequenceValue(DataSource->connection(), QStringLiteral("KONTOBANKOWE_ID_SEQ")))
            DataSource->locate(QStringLiteral("ID"), id);
    return true;
}
static bool run_ShowEditKontoBankoweForm(const TLaunchArgs& a)
{
    return ShowEditKontoBankoweForm(0, a.Owner, nullptr, nullptr);
}

// Mode and not Id decides whether an account is added. The caller's Id is assigned only after a
// confirmed run, so it keeps its old value after Cancel or an error.
bool ShowEditUzytkownikForm(int Mode, int& Id, QWidget* Owner, bool Active, const QString& Remarks,
                            const QString& FirstName, const QString& Surname, const QString& Login, Query* Query)
{
    const TLauncherRow& row = Row("ShowEditUzytkownikForm");
    const bool isNew = Mode == 0;
    if (!CheckRight(row, isNew) || !Available(row, Owner))
        return false;
    std::unique_ptr<Connection> own = OpenOwnTransaction(Owner);
    if (!own)
        return false;
    // The number is kept locally until OK, because the placeholder's number means nothing to the
    // caller once its transaction has been dropped.
    int id = Id;
    if (isNew) {
        // The new account exists only inside the editor's transaction: it
        // cannot log in (inactive, no password) and goes with a Cancel.
        try {
            id = InsertPlaceholder(*own, QString::fromUtf8(row.Placeholder));
        } catch (const DbError& e) {
            ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
            DropConnection(own);
            return false;
        }
    }
    TEditorInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    inputs.Connection = own.get();
    inputs.Modal = true;
    inputs.Id = id;
    inputs.IsNew = isNew;
    inputs.Values = {{QStringLiteral("LOGIN"), Login},
                     {QStringLiteral("NAZWISKO"), Surname},
                     {QStringLiteral("IMIE"), FirstName},
                     {QStringLiteral("UWAGI"), Remarks},
                     {QStringLiteral("B_AKTYWNY"), Active}};
    const TRunResult r = RunWindow(EditorFactory(WindowName(row))(inputs), true);
    // The editor committed on OK; anything left open is rolled back.
    DropConnection(own);
    if (!r.Ok())
        return false;
    Id = id;
    if (Query) {
        try {
            // Comes after the editor's connection is gone: the caller's query runs on another
            // connection, which can see the account only once it is committed. A failed reload is
            // shown, but the result stays true because the account is stored.
            reloadQuery(*Query, Id);
        } catch (const DbError& e) {
            ShowError(e.message(), Owner);
        }
    }
    return true;
}
// Derives the mode from the id: 0 gives mode 0, a new account, while 7 gives mode 1, editing
// account 7.
static bool run_ShowEditUzytkownikForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowEditUzytkownikForm(id == 0 ? 0 : 1, id, a.Owner, true, QString(), QString(), QString(), QString(),
                                  nullptr);
}

// Adds or edits one row of SymbolSource and posts it in the caller's transaction without
// committing, so the outer editor still decides whether it lasts. Mode 0 adds a symbol to item
// GoodsId; any other mode edits the current row. Without SymbolSource only the dialog runs.
void ShowEditSymbolTowaruForm(Connection* Connection, int Mode, int GoodsId, const QString& GoodsNameField,
                              const QString& SymbolField, int SupplierId, Query* GoodsSource, QWidget* Owner,
                              Query* SymbolSource, Query* Query)
{
    const TLauncherRow& row = Row("ShowEditSymbolTowaruForm");
    if (!CheckRight(row) || !Available(row, Owner))
        return;
    QString goodsName;
    // The name only informs the dialog, so a closed source, no current record (recNo below 0) or a
    // missing field leaves it empty and does not stop the launch.
    if (GoodsSource && GoodsSource->isOpen() && GoodsSource->recNo() >= 0 && GoodsSource->hasField(GoodsNameField))
        goodsName = GoodsSource->field(GoodsNameField).asString();
    if (SymbolSource) {
        try {
            if (Mode == 0) {
                SymbolSource->insert();
                // Ties the new row to its goods item before the dialog opens. An edited row keeps
                // the X_TOWAR it already has.
                SymbolSource->setValue(QStringLiteral("X_TOWAR"), GoodsId);
            } else {
                EnsureEditMode(*SymbolSource);
            }
        } catch (const DbError& e) {
            ShowError(e.message(), Owner, QStringLiteral("Kel"), 400, 180);
            return;
        }
    }
    TRowDialogInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    inputs.Mode = Mode;
    inputs.Connection = Connection;
    inputs.Query = SymbolSource;
    inputs.Values = {{QStringLiteral("GoodsId"), GoodsId},
                     {QStringLiteral("GoodsName"), goodsName},
                     {QStringLiteral("SymbolField"), SymbolField}};
    // For a new symbol the key is left out and not set to 0, so the window can tell that no
    // supplier was given.
    if (Mode != 0)
        inputs.Values.insert(QStringLiteral("DOSTAWCA_ID"), SupplierId);
    const TRunResult r = RunWindow(RowDialogFactory(WindowName(row))(inputs), true);
    if (!SymbolSource)
        return;
    using State = kel::db::Query::State;
    // Read after the dialog has closed, because the dialog works on the same query and may have
    // ended the edit itself. Only a row that is still pending is cancelled or posted below. The
    // full name of the enum is needed because the parameter Query hides the class.
    const bool pending = SymbolSource->state() == State::Edit || SymbolSource->state() == State::Insert;
    if (!r.Ok()) {
        if (pending)
            SymbolSource->cancel();
        return;
    }
    if (!pending)
        return;
    // The savepoint must be on the connection that the post goes through, or it would not cover
    // the post. The type is written out in full because the parameter Connection hides the class
    // name.
    kel::db::Connection& target = Connection ? *Connection : SymbolSource->connection();
    try {
        runKeepingCallersWork(target, [&] { SymbolSource->post(); });
    } catch (const DbError& e) {
        // The refused symbol alone is undone; the editor's other changes
        // on its transaction stay for its OK.
        SymbolSource->cancel();
        ShowError(SymbolPostErrorText(e), Owner, QStringLiteral("Kel"), 400, 180);
        return;
    }
    try {
        // Has its own try block: the symbol is already posted, so a failed refresh is reported and
        // does not undo it.
        if (Query)
            RefreshDataSet(*Query, QStringLiteral("ID"), true);
    } catch (const DbError& e) {
        ShowError(e.message(), Owner);
    }
}
static bool run_ShowEditSymbolTowaruForm(const TLaunchArgs& a)
{
    // Without a symbol source the launcher returns right after the dialog, so a launch from the
    // table posts nothing.
    ShowEditSymbolTowaruForm(a.Connection, 0, a.Id, QString(), QStringLiteral("SYMBOL"), 0, nullptr, a.Owner, nullptr,
                             nullptr);
    return true;
}

// ---- modal editors by id on the main connection

bool ShowEditMagazynForm(int Id, QTableView* Query, QWidget* Owner)
{
    // After a new record is confirmed, the view is moved to the number last taken from
    // MAGAZYN_ID_SEQ on the main connection. The next two launchers do the same with their own
    // sequences, while the later ones in this group pass neither a view nor a sequence.
    return runMainEditor("ShowEditMagazynForm", Id, Query, Owner, QStringLiteral("MAGAZYN_ID_SEQ"));
}
bool ShowEditKasaForm(int Id, QTableView* Query, QWidget* Owner)
{
    return runMainEditor("ShowEditKasaForm", Id, Query, Owner, QStringLiteral("KASA_ID_SEQ"));
}
bool ShowEditBankForm(int Id, QTableView* Query, QWidget* Owner)
{
    return runMainEditor("ShowEditBankForm", Id, Query, Owner, QStringLiteral("BANK_ID_SEQ"));
}
// Passes no view, so nothing is refreshed here: a caller that shows these records has to reload
// its list itself when the result is true.
bool ShowEditWalutaForm(int Id, QWidget* Owner)
{
    return runMainEditor("ShowEditWalutaForm", Id, nullptr, Owner, {});
}
// Borrows the connection of the form that opens it, so the person can belong to a customer that
// exists only in that form's uncommitted transaction. If Owner is null or not a TBaseForm, the
// cast gives null and no connection is lent.
bool ShowEditOsobaForm(int PersonId, int CustomerId, QWidget* Owner)
{
    auto* form = qobject_cast<TBaseForm*>(Owner);
    return runMainEditor("ShowEditOsobaForm", PersonId, nullptr, Owner, {}, {{QStringLiteral("CustomerId"), CustomerId}},
                         form ? form->Connection() : nullptr);
}
// The view goes to the editor as a value and not to runMainEditor, so this launcher does not
// refresh it, even after OK.
void ShowEditPrawaForm(QWidget* Owner, QTableView* Query, int Id)
{
    runMainEditor("ShowEditPrawaForm", Id, nullptr, Owner, {}, {{QStringLiteral("Query"), objectValue(Query)}});
}
// Here and in the two launchers that follow, the result is dropped, so the caller cannot tell OK
// from Cancel.
void ShowEditGrupaTowarowFloatForm(QWidget* Owner, int Id) { runMainEditor("ShowEditGrupaTowarowFloatForm", Id, nullptr, Owner, {}); }
void ShowEditGrupaKontrahentowFloatForm(QWidget* Owner, int Id)
{
    runMainEditor("ShowEditGrupaKontrahentowFloatForm", Id, nullptr, Owner, {});
}
void ShowEditCechaDefinicjaFloatForm(QWidget* Owner, int Id)
{
    runMainEditor("ShowEditCechaDefinicjaFloatForm", Id, nullptr, Owner, {});
}
// CanEdit only reaches the window as a value; the launcher does not act on it. A launch from the
// table passes true.
bool ShowEditUwagiNaleznoscForm(QWidget* Owner, int Id, bool CanEdit)
{
    return runMainEditor("ShowEditUwagiNaleznoscForm", Id, nullptr, Owner, {}, {{QStringLiteral("CanEdit"), CanEdit}});
}
bool ShowEditUwagiZobowiazanieForm(QWidget* Owner, int Id)
{
    return runMainEditor("ShowEditUwagiZobowiazanieForm", Id, nullptr, Owner, {});
}
static bool run_ShowEditMagazynForm(const TLaunchArgs& a) { return ShowEditMagazynForm(a.Id, nullptr, a.Owner); }
static bool run_ShowEditKasaForm(const TLaunchArgs& a) { return ShowEditKasaForm(a.Id, nullptr, a.Owner); }
static bool run_ShowEditBankForm(const TLaunchArgs& a) { return ShowEditBankForm(a.Id, nullptr, a.Owner); }
static bool run_ShowEditWalutaForm(const TLaunchArgs& a) { return ShowEditWalutaForm(a.Id, a.Owner); }
static bool run_ShowEditOsobaForm(const TLaunchArgs& a) { return ShowEditOsobaForm(a.Id, 0, a.Owner); }
static bool run_ShowEditPrawaForm(const TLaunchArgs& a)
{
    ShowEditPrawaForm(a.Owner, nullptr, a.Id);
    return true;
}
static bool run_ShowEditGrupaTowarowFloatForm(const TLaunchArgs& a)
{
    ShowEditGrupaTowarowFloatForm(a.Owner, a.Id);
    return true;
}
static bool run_ShowEditGrupaKontrahentowFloatForm(const TLaunchArgs& a)
{
    ShowEditGrupaKontrahentowFloatForm(a.Owner, a.Id);
    return true;
}
static bool run_ShowEditCechaDefinicjaFloatForm(const TLaunchArgs& a)
{
    ShowEditCechaDefinicjaFloatForm(a.Owner, a.Id);
    return true;
}
static bool run_ShowEditUwagiNaleznoscForm(const TLaunchArgs& a) { return ShowEditUwagiNaleznoscForm(a.Owner, a.Id, true); }
static bool run_ShowEditUwagiZobowiazanieForm(const TLaunchArgs& a) { return ShowEditUwagiZobowiazanieForm(a.Owner, a.Id); }

// ---- history views

#define KEL_VIEW(Name, IdName)                                                                                      \
    void Name(int IdName, QWidget* Owner) { runDialog(#Name, Owner, true, {{QStringLiteral(#IdName), IdName}}, IdName); } \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Id, a.Owner);                                                                                       \
        return true;                                                                                               \
    }
// KEL_VIEW generates a modal launcher without a result and its adapter. IdName is used twice, as
// the parameter's name and as the key under which the window receives the number: CustomerId here,
// GoodsId for the goods views. KEL_CARD_VIEW below adds a connection, so the view can read what
// its caller has not committed yet, and an overload that passes null for it.
KEL_VIEW(ShowKlientNaleznosciForm, CustomerId)
KEL_VIEW(ShowKlientSprzedazForm, CustomerId)
KEL_VIEW(ShowKlientWydaniaForm, CustomerId)
KEL_VIEW(ShowKlientZobowiazaniaForm, CustomerId)
KEL_VIEW(ShowKlientZakupyForm, CustomerId)
KEL_VIEW(ShowKlientPrzyjeciaForm, CustomerId)
KEL_VIEW(ShowKlientWiarygodnoscForm, CustomerId)
#define KEL_CARD_VIEW(Name)                                                                                         \
    void Name(int CustomerId, QWidget* Owner, Connection* Connection)                                              \
    {                                                                                                              \
        TEditorRun run;                                                                                            \
        run.Owner = Owner;                                                                                         \
        run.Id = CustomerId;                                                                                       \
        run.Connection = Connection;                                                                               \
        run.Values = {{QStringLiteral("CustomerId"), CustomerId}};                                                 \
        RunEditorRow(Row(#Name), run);                                                                             \
    }                                                                                                              \
    void Name(int CustomerId, QWidget* Owner) { Name(CustomerId, Owner, nullptr); }                                \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Id, a.Owner, nullptr);                                                                              \
        return true;                                                                                               \
    }
KEL_CARD_VIEW(ShowKlientZapotrzebowanieForm)
KEL_CARD_VIEW(ShowKlientAnkietaForm)
KEL_VIEW(ShowTowarSprzedazForm, GoodsId)
KEL_VIEW(ShowTowarZakupForm, GoodsId)
KEL_VIEW(ShowTowarObrotMagazynowyForm, GoodsId)

void ShowTowarNumerySeryjneForm(int GoodsId, const QString& Name, int WarehouseId, QWidget* Owner,
                                const QString& Symbol)
{
    // GoodsId is given both as the Id of the run and under its own key, just as the generated
    // views do.
    runDialog("ShowTowarNumerySeryjneForm", Owner, true,
              {{QStringLiteral("GoodsId"), GoodsId},
               {QStringLiteral("Name"), Name},
               {QStringLiteral("WarehouseId"), WarehouseId},
               {QStringLiteral("Symbol"), Symbol}},
              GoodsId);
}
static bool run_ShowTowarNumerySeryjneForm(const TLaunchArgs& a)
{
    ShowTowarNumerySeryjneForm(a.Id, QString(), 0, a.Owner, QString());
    return true;
}

// Variant for several warehouses: the window gets the whole array under WarehouseIds, but no
// WarehouseId, Name or Symbol. Its table row borrows the window of ShowTowarNumerySeryjneForm, so
// that window has to cope with either set of keys.
void ShowTowarNumerySeryjneFormForIds(int GoodsId, const TIntegerDynArray& WarehouseIds, QWidget* GoodsList)
{
    runDialog("ShowTowarNumerySeryjneFormForIds", GoodsList, true,
              {{QStringLiteral("GoodsId"), GoodsId}, {QStringLiteral("WarehouseIds"), QVariant::fromValue(WarehouseIds)}},
              GoodsId);
}
static bool run_ShowTowarNumerySeryjneFormForIds(const TLaunchArgs& a)
{
    ShowTowarNumerySeryjneFormForIds(a.Id, {}, a.Owner);
    return true;
}

// Fills the run itself in order to pass the caller's connection, which runDialog has no parameter
// for. The result is dropped, so nothing comes back to the caller this way.
void ShowPZCostLotsOfGoods(QWidget* Owner, int GoodsId, int WarehouseId, int SalesInvoiceId, Connection* Connection,
                           const QDateTime& At, const kel::Decimal& Quantity)
{
    TEditorRun run;
    run.Owner = Owner;
    run.Id = GoodsId;
    run.Connection = Connection;
    run.Values = {{QStringLiteral("GoodsId"), GoodsId},
                  {QStringLiteral("WarehouseId"), WarehouseId},
                  {QStringLiteral("SalesInvoiceId"), SalesInvoiceId},
                  {QStringLiteral("At"), At},
                  {QStringLiteral("Quantity"), QVariant::fromValue(Quantity)}};
    RunEditorRow(Row("ShowPZCostLotsOfGoods"), run);
}
static bool run_ShowPZCostLotsOfGoods(const TLaunchArgs& a)
{
    // Only the goods item and the connection come from the table launch. The window gets 0 for
    // warehouse and invoice, an invalid QDateTime and a default quantity.
    ShowPZCostLotsOfGoods(a.Owner, a.Id, 0, 0, a.Connection, QDateTime(), kel::Decimal());
    return true;
}

// ---- settings and tool dialogs

#define KEL_DIALOG(Name)                                                                                            \
    void Name(QWidget* Owner) { runDialog(#Name, Owner); }                                                         \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Owner);                                                                                             \
        return true;                                                                                               \
    }
// KEL_DIALOG generates a launcher that takes only an owner, runs modally and reports nothing, and
// an adapter that returns true even after Cancel. Dialogs with a result, a mode or input values
// are written out below.
KEL_DIALOG(ShowEditUstawieniaForm)
KEL_DIALOG(ShowEditUstawieniaLokalneForm)
KEL_DIALOG(ShowMirtAboutForm)
KEL_DIALOG(ShowOpcjeWydrukuDokumentu)
KEL_DIALOG(ShowEditCopyDBParamsForm)

bool ShowEditBackupParamsForm(QWidget* Owner)
{
    // Needs both a confirmed window and a true DONE. If the window set no such value, the lookup
    // gives an invalid variant, whose toBool() is false, so the call counts as not done.
    const TRunResult r = runDialog("ShowEditBackupParamsForm", Owner);
    return r.Ok() && r.Results.value(QStringLiteral("DONE")).toBool();
}
static bool run_ShowEditBackupParamsForm(const TLaunchArgs& a) { return ShowEditBackupParamsForm(a.Owner); }

// The caller may choose the mode here because the table row has the show rule S::Argument, as has
// the row of ShowEditKodKreskowyForm. The result is dropped in both.
void ShowEditCenyForm(QWidget* Owner, bool Modal) { runDialog("ShowEditCenyForm", Owner, Modal); }
static bool run_ShowEditCenyForm(const TLaunchArgs& a)
{
    ShowEditCenyForm(a.Owner, a.Modal);
    return true;
}

void ShowEditKodKreskowyForm(QWidget* Owner, bool Modal, const QString& Barcode, int BarcodeDefinitionId)
{
    runDialog("ShowEditKodKreskowyForm", Owner, Modal,
              {{QStringLiteral("Barcode"), Barcode}, {QStringLiteral("BarcodeDefinitionId"), BarcodeDefinitionId}});
}
static bool run_ShowEditKodKreskowyForm(const TLaunchArgs& a)
{
    // Relies on the default values that the declaration gives to Barcode and BarcodeDefinitionId.
    ShowEditKodKreskowyForm(a.Owner, a.Modal);
    return true;
}

// Returns the raw modal result, which the adapter below compares with 1. The view is wrapped by
// objectValue and may be null, as it is when launched from the table.
int ShowImportKodTowaruForm(QWidget* GoodsList, QTableView* GoodsQuery)
{
    return runDialog("ShowImportKodTowaruForm", GoodsList, true, {{QStringLiteral("GoodsQuery"), objectValue(GoodsQuery)}})
        .ModalResult;
}
static bool run_ShowImportKodTowaruForm(const TLaunchArgs& a) { return ShowImportKodTowaruForm(a.Owner, nullptr) == 1; }

// Lets the user change the current warehouse, which is kept in the globals AktMag and
// CurrentWarehouseName. The dialog starts from the present AktMag. Both globals change together at
// the end, or neither of them does.
bool ShowSelectAktualnyMagazynForm(QWidget* Owner)
{
    const TRunResult r = runDialog("ShowSelectAktualnyMagazynForm", Owner, true, {{QStringLiteral("ID"), AktMag}});
    // An OK without an ID means nothing was chosen. Reading the missing value would give 0, and
    // the current warehouse would be set to that.
    if (!r.Ok() || !r.Results.contains(QStringLiteral("ID")))
        return false;
    const int id = r.Results.value(QStringLiteral("ID")).toInt();
    QString name;
    try {
        // Looked up before either global is touched, so a failed read cannot leave the new number
        // beside the old name.
        name = WarehouseName(*DM->MirtConnection, id);
    } catch (const DbError& e) {
        ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"));
        return false;
    }
    AktMag = id;
    CurrentWarehouseName = name;
    return true;
}
static bool run_ShowSelectAktualnyMagazynForm(const TLaunchArgs& a) { return ShowSelectAktualnyMagazynForm(a.Owner); }

// ---- the rows

namespace {
using K = TWindowKind;
using R = TRightRule;
using S = TShowRule;
using C = TConnectionRule;

// Builds the rows used by runRecordEditor. Placeholder may be null when the launcher supplies the
// statement. The two neighbouring bools are easy to swap: true, false as for customers means that
// a new record is always modal and a non-modal launch reports false.
constexpr TLauncherRow editorRow(const char* Name, const char* Placeholder, bool NewIsModal, bool NotModalResult,
                                 const char* Caption, const char* Class, bool (*Run)(const TLaunchArgs&),
                                 R Rule = R::None, ::Right EditRight = ::Right::None,
                                 ::Right NewRight = ::Right::None)
{
    // Designated initializers have to follow the order in which TLauncherRow declares its members.
    // Those left out, such as WindowOf, take their defaults.
    return TLauncherRow{.Name = Name, .Kind = K::Editor, .Shape = 'D', .RightRule = Rule, .Right = EditRight,
                        .Right2 = NewRight, .Show = S::Argument, .Connection = C::OwnTransaction,
                        .Placeholder = Placeholder, .NewIsModal = NewIsModal, .NotModalResult = NotModalResult,
                        .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Builds the rows used by runTransactionEditor, which is always modal, on its own transaction and
// without a placeholder. One right fills both Right and Right2, so it does not matter that a copy
// is checked with the id of its source.
constexpr TLauncherRow byIdRow(const char* Name, const char* Caption, const char* Class,
                               bool (*Run)(const TLaunchArgs&), const char* WindowOf = nullptr, R Rule = R::None,
                               ::Right Right = ::Right::None, bool NeedsId = true)
{
    return TLauncherRow{.Name = Name, .Kind = K::Editor, .Shape = 'D', .RightRule = Rule, .Right = Right,
                        .Right2 = Right, .Show = S::Modal, .Connection = C::OwnTransaction, .NeedsId = NeedsId,
                        .WindowOf = WindowOf, .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Builds the rows of the dialogs that work on a row of the caller's query, hence the caller's
// connection by default. No right is set here.
constexpr TLauncherRow rowDialog(const char* Name, const char* Caption, const char* Class,
                                 bool (*Run)(const TLaunchArgs&), const char* WindowOf = nullptr,
                                 C Connection = C::Callers)
{
    return TLauncherRow{.Name = Name, .Kind = K::RowDialog, .Shape = 'E', .Show = S::Modal, .Connection = Connection,
                        .WindowOf = WindowOf, .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// The default C::Main matters to runMainEditor, which reads the number of a new record on the main
// connection. C::Callers is given to the two rows whose launchers can lend a connection and name
// no sequence.
constexpr TLauncherRow mainEditor(const char* Name, const char* Caption, const char* Class,
                                  bool (*Run)(const TLaunchArgs&), C Connection = C::Main)
{
    return TLauncherRow{.Name = Name, .Kind = K::Editor, .Shape = 'F', .Show = S::Modal, .Connection = Connection,
                        .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Builds modal rows that carry no right and no placeholder. WindowOf lets a second launcher show
// the same window with other values, as the row for several warehouses does.
constexpr TLauncherRow viewRow(const char* Name, const char* Caption, const char* Class,
                               bool (*Run)(const TLaunchArgs&), const char* WindowOf = nullptr)
{
    return TLauncherRow{.Name = Name, .Kind = K::Editor, .Shape = 'K', .Show = S::Modal, .WindowOf = WindowOf,
                        .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Naming a right is enough to switch the rule from None to Message, so a row cannot carry a right
// without its rule. Right2 gets the same value.
constexpr TLauncherRow dialogRow(const char* Name, const char* Caption, const char* Class,
                                 bool (*Run)(const TLaunchArgs&), ::Right Right = ::Right::None,
                                 S Show = S::Modal)
{
    return TLauncherRow{.Name = Name, .Kind = K::Editor, .Shape = 'F', .RightRule = Right != ::Right::None ? R::Message : R::None,
                        .Right = Right, .Right2 = Right, .Show = Show, .Caption = Caption, .WindowClass = Class,
                        .Run = Run};
}

// Makes the name string and the adapter's address from one token, so the two cannot drift apart.
// It leaves the rights at their defaults; rows with rights call editorRow directly. The macro is
// removed after the table, because so short a name could clash with later code.
#define D(Name, Placeholder, NewIsModal, NotModalResult, Caption, Class)                                           \
    editorRow(#Name, Placeholder, NewIsModal, NotModalResult, Caption, Class, &run_##Name)

// Name is the key: it must equal the string the launcher passes to Row(), and Run must point to
// the adapter of the same launcher. A row with WindowOf borrows the window of another row and
// names the same class, as ShowEditTowarFormCopy does with ShowEditTowarForm. Parameter names in a
// placeholder must match the keys its launcher fills, such as :B_USLUGA for goods. A new launcher
// needs its functions above and a row here.
const TLauncherRow kEditRows[] = {
    editorRow("ShowEditKlientForm", "INSERT INTO FIRMA (NAZWA) VALUES (:NAZWA) RETURNING ID", true, false, "Kontrahent",
              "TEditKlientForm", &run_ShowEditKlientForm, R::EditOrNew, Right::ModifyCustomers, Right::CreateCustomers),
    editorRow("ShowEditTowarForm", "INSERT INTO TOWAR (NAZWA, B_USLUGA) VALUES (:NAZWA, :B_USLUGA) RETURNING ID", true,
              false, "Towar", "TEditTowarForm", &run_ShowEditTowarForm, R::EditOrNew, Right::ModifyGoods, Right::CreateGoods),
    D(ShowEditProfilForm, "INSERT INTO PROFIL (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true, "Profil",
      "TEditProfilForm"),
    D(ShowEditCennikForm, "INSERT INTO CENNIK (NAZWA, UWAGI) VALUES (:NAZWA, :UWAGI) RETURNING ID", false, true,
      "Cennik", "TEditCennikForm"),
    D(ShowEditOpakowanieForm, "INSERT INTO OPAKOWANIE (NAZWA, OPIS) VALUES (:NAZWA, :OPIS) RETURNING ID", false, true,
      "Opakowanie", "TEditOpakowanieForm"),
    D(ShowEditBateriaForm, "INSERT INTO BATERIA (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Typ baterii, akumulatora", "TEditBateriaForm"),
    D(ShowEditBateriaRodzajForm, "INSERT INTO BATERIA_RODZAJ (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Rodzaj baterii", "TEditBateriaRodzajForm"),
    D(ShowEditFakturaDataForm, "INSERT INTO FS_DATA (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Oznaczenie dodatkowej daty na fakurze", "TEditFakturaDataForm"),
    D(ShowEditFakturaOznaczenieForm, "INSERT INTO FS_OZNACZENIE (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Dodatkowe oznaczenie dla faktur", "TEditFakturaOznaczenieForm"),
    D(ShowEditFakturaNaglowekForm, "INSERT INTO FS_NAGLOWEK (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Nagłówek dla faktury", "TEditFakturaNaglowekForm"),
    D(ShowEditFakturaZaliczkowaNaglowekForm,
      "INSERT INTO FS_ZALICZKOWA_NAGLOWEK (NAZWA) VALUES (:NAZWA) RETURNING ID", false, true,
      "Nagłówek dla faktury zaliczkowej", "TEditFakturaZaliczkowaNaglowekForm"),
    D(ShowEditFakturaKoncowaNaglowekForm, "INSERT INTO FS_KONCOWA_NAGLOWEK (NAZWA) VALUES (:NAZWA) RETURNING ID", false,
      true, "Nagłówek dla faktury końcowej", "TEditFakturaKoncowaNaglowekForm"),
    D(ShowEditSzablonPocztaForm, "INSERT INTO SZABLON_POCZTA (TYTUL, TRESC) VALUES (:TYTUL, :TRESC) RETURNING ID",
      false, false, "Szablon wiadomości pocztowej", "TEditSzablonPocztaForm"),
    // The account of a new user, inactive and without a password until the
    // editor stores it; always modal.
    TLauncherRow{.Name = "ShowEditUzytkownikForm", .Kind = K::Editor, .Shape = 'D', .Show = S::Modal,
                 .Connection = C::OwnTransaction,
                 .Placeholder = "INSERT INTO UZYTKOWNIK (LOGIN, B_AKTYWNY) VALUES ('Nowy', false) RETURNING ID",
                 .NewIsModal = true, .Caption = "Nowy pracownik", .WindowClass = "TEditUzytkownikForm",
                 .Run = &run_ShowEditUzytkownikForm},
    // The statement depends on the goods item: the routine gives it.
    // A recipe is part of its product's data.
    editorRow("ShowEditRecepturaForm", nullptr, false, true, "Receptura", "TEditRecepturaForm",
              &run_ShowEditRecepturaForm, R::Message, Right::ModifyGoods),
    // The statement depends on the owner's kind: the routine gives it.
    TLauncherRow{.Name = "ShowEditZalacznikForm", .Kind = K::Editor, .Shape = 'D', .Show = S::Argument,
                 .Connection = C::CallersOrOwn, .NewIsModal = true, .NotModalResult = false, .Caption = "Załącznik",
                 .WindowClass = "TEditZalacznikForm", .Run = &run_ShowEditZalacznikForm},

    byIdRow("ShowEditZobowiazanieForm", "Zobowiązanie", "TEditZobowiazanieForm", &run_ShowEditZobowiazanieForm),
    byIdRow("ShowEditNaleznoscForm", "Należność", "TEditNaleznoscForm", &run_ShowEditNaleznoscForm),
    byIdRow("ShowEditZobowiazanieFormCopy", "Zobowiązanie", "TEditZobowiazanieForm",
            &run_ShowEditZobowiazanieFormCopy, "ShowEditZobowiazanieForm"),
    byIdRow("ShowEditNaleznoscFormCopy", "Należność", "TEditNaleznoscForm", &run_ShowEditNaleznoscFormCopy,
            "ShowEditNaleznoscForm"),
    byIdRow("ShowEditWezwanieForm", "Wezwanie do zapłaty", "TEditWezwanieForm", &run_ShowEditWezwanieForm),
    byIdRow("ShowEditSmtpForm", "Ustawienia poczty wychodzącej", "TEditSmtpForm", &run_ShowEditSmtpForm, nullptr,
            R::None, Right::None, false),
    byIdRow("ShowEditTowarFormCopy", "Towar", "TEditTowarForm", &run_ShowEditTowarFormCopy, "ShowEditTowarForm",
            R::Message, Right::CreateGoods),

    rowDialog("ShowEditGrupaTowarowFormNew", "", "TEditGrupaTowarowForm", &run_ShowEditGrupaTowarowFormNew),
    rowDialog("ShowEditGrupaTowarowFormEdit", "", "TEditGrupaTowarowForm", &run_ShowEditGrupaTowarowFormEdit,
              "ShowEditGrupaTowarowFormNew"),
    rowDialog("ShowEditFormaPlatnosciForm", "Forma płatności", "TEditFormaPlatnosciForm",
              &run_ShowEditFormaPlatnosciForm),
    rowDialog("ShowEditRabatForm", "Rabat", "TEditRabatForm", &run_ShowEditRabatForm),
    rowDialog("ShowEditTypKwituForm", "Typ dokumentu kasowego", "TEditTypKwituForm", &run_ShowEditTypKwituForm),
    rowDialog("ShowEditTypDokumentuForm", "Typ dokumentu", "TEditTypDokumentuForm", &run_ShowEditTypDokumentuForm),
    rowDialog("ShowEditGrupaPrawForm", "Grupa praw", "TEditGrupaPrawForm", &run_ShowEditGrupaPrawForm),
    rowDialog("ShowEditGrupaUzytkownikowForm", "Grupa użytkowników", "TEditGrupaUzytkownikowForm",
              &run_ShowEditGrupaUzytkownikowForm),
    rowDialog("ShowEditKartaWpisForm", "Element karty kontrahenta", "TEditKartaWpisForm", &run_ShowEditKartaWpisForm),
    rowDialog("ShowEditKontoBankoweForm", "Konto bankowe", "TEditKontoBankoweForm", &run_ShowEditKontoBankoweForm),

    rowDialog("ShowEditSymbolTowaruForm", "Symbol towaru", "TEditSymbolTowaruForm", &run_ShowEditSymbolTowaruForm),

    mainEditor("ShowEditMagazynForm", "Magazyn", "TEditMagazynForm", &run_ShowEditMagazynForm),
    mainEditor("ShowEditKasaForm", "Kasa", "TEditKasaForm", &run_ShowEditKasaForm),
    mainEditor("ShowEditBankForm", "Bank", "TEditBankForm", &run_ShowEditBankForm),
    mainEditor("ShowEditWalutaForm", "Waluta", "TEditWalutaForm", &run_ShowEditWalutaForm),
    mainEditor("ShowEditOsobaForm", "Osoba", "TEditOsobaForm", &run_ShowEditOsobaForm, C::Callers),
    mainEditor("ShowEditPrawaForm", "Uprawnienie", "TEditPrawaForm", &run_ShowEditPrawaForm),
    mainEditor("ShowEditGrupaTowarowFloatForm", "Grupa towarów", "TEditGrupaTowarowFloatForm",
               &run_ShowEditGrupaTowarowFloatForm),
    mainEditor("ShowEditGrupaKontrahentowFloatForm", "Grupa kontrahentów", "TEditGrupaKontrahentowFloatForm",
               &run_ShowEditGrupaKontrahentowFloatForm),
    mainEditor("ShowEditCechaDefinicjaFloatForm", "Definicja cech", "TEditCechaDefinicjaFloatForm",
               &run_ShowEditCechaDefinicjaFloatForm),
    mainEditor("ShowEditUwagiNaleznoscForm", "Uwagi do należności", "TEditUwagiNaleznoscForm",
               &run_ShowEditUwagiNaleznoscForm),
    mainEditor("ShowEditUwagiZobowiazanieForm", "Uwagi do zobowiązania", "TEditUwagiZobowiazanieForm",
               &run_ShowEditUwagiZobowiazanieForm),

    viewRow("ShowKlientNaleznosciForm", "Należności: ", "TKlientNaleznosciForm", &run_ShowKlientNaleznosciForm),
    viewRow("ShowKlientSprzedazForm", "Sprzedaż: ", "TKlientSprzedazForm", &run_ShowKlientSprzedazForm),
    viewRow("ShowKlientWydaniaForm", "Wydania towaru: ", "TKlientWydaniaForm", &run_ShowKlientWydaniaForm),
    viewRow("ShowKlientZobowiazaniaForm", "Zobowiązania: ", "TKlientZobowiazaniaForm", &run_ShowKlientZobowiazaniaForm),
    viewRow("ShowKlientZakupyForm", "Zakupy: ", "TKlientZakupyForm", &run_ShowKlientZakupyForm),
    viewRow("ShowKlientPrzyjeciaForm", "Przyjęcia towaru: ", "TKlientPrzyjeciaForm", &run_ShowKlientPrzyjeciaForm),
    viewRow("ShowKlientWiarygodnoscForm", "Wiarygodność płatnicza: ", "TKlientWiarygodnoscForm",
            &run_ShowKlientWiarygodnoscForm),
    viewRow("ShowKlientZapotrzebowanieForm", "Zapotrzebowanie: ", "TKlientZapotrzebowanieForm",
            &run_ShowKlientZapotrzebowanieForm),
    viewRow("ShowKlientAnkietaForm", "Karta klienta: ", "TKlientAnkietaForm", &run_ShowKlientAnkietaForm),
    viewRow("ShowTowarSprzedazForm", "Historia sprzedaży", "TTowarSprzedazForm", &run_ShowTowarSprzedazForm),
    viewRow("ShowTowarZakupForm", "Historia zakupu", "TTowarZakupForm", &run_ShowTowarZakupForm),
    viewRow("ShowTowarObrotMagazynowyForm", "Obrót magazynowy", "TTowarObrotMagazynowyForm",
            &run_ShowTowarObrotMagazynowyForm),
    viewRow("ShowTowarNumerySeryjneForm", "", "TTowarNumerySeryjneForm", &run_ShowTowarNumerySeryjneForm),
    viewRow("ShowTowarNumerySeryjneFormForIds", "", "TTowarNumerySeryjneForm", &run_ShowTowarNumerySeryjneFormForIds,
            "ShowTowarNumerySeryjneForm"),
    mainEditor("ShowPZCostLotsOfGoods", "Ceny zakupów z dokumentu przyjęcia", "TSelectKosztForm",
               &run_ShowPZCostLotsOfGoods, C::Callers),

    // The company settings and print options guard themselves: they are
    // reached from more places than the menu that carries their right.
    dialogRow("ShowEditUstawieniaForm", "Ustawienia administracyjne", "TEditUstawieniaForm",
              &run_ShowEditUstawieniaForm, Right::WorkSettings),
    dialogRow("ShowEditUstawieniaLokalneForm", "Opcje", "TEditUstawieniaLokalneForm",
              &run_ShowEditUstawieniaLokalneForm),
    dialogRow("ShowMirtAboutForm", "O programie", "TMirtAboutForm", &run_ShowMirtAboutForm),
    dialogRow("ShowOpcjeWydrukuDokumentu", "Opcje wydruku dokumentów", "TOpcjeWydrukuDokumentu",
              &run_ShowOpcjeWydrukuDokumentu, Right::WorkSettings),
    dialogRow("ShowEditBackupParamsForm", "Archiwizacja danych", "TEditBackupParamsForm",
              &run_ShowEditBackupParamsForm, Right::ArchiveData),
    dialogRow("ShowEditCopyDBParamsForm", "Kopiowanie bazy danych na komputer lokalny", "TEditCopyDBParamsForm",
              &run_ShowEditCopyDBParamsForm, Right::ArchiveData),
    dialogRow("ShowEditCenyForm", "Ceny sprzedaży", "TEditCenyForm", &run_ShowEditCenyForm, Right::EditPriceLists, S::Argument),
    dialogRow("ShowEditKodKreskowyForm", "Definicja parametrów kodów kreskowych", "TEditKodKreskowyForm",
              &run_ShowEditKodKreskowyForm, Right::None, S::Argument),
    dialogRow("ShowImportKodTowaruForm", "Import kodów towarów", "TImportKodTowaruForm", &run_ShowImportKodTowaruForm),
    dialogRow("ShowSelectAktualnyMagazynForm", "Aktualny magazyn", "TSelectAktualnyMagazynForm",
              &run_ShowSelectAktualnyMagazynForm),
};
#undef D
} // namespace

// Hands out the rows by address. The table has static storage, so the pointers stay valid while
// the program runs; the list does not own them, and they must not be deleted.
QList<const TLauncherRow*> EditLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // The loop variable has to be a reference: with a copy, the address stored below would be that
    // of a local that ends with each pass.
    for (const TLauncherRow& row : kEditRows)
        rows.append(&row);
    return rows;
}
