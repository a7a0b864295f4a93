// Launchers of pickers: single and multi pickers that hand back what was
// chosen, and the pickers that add lines to a document window.
#include "ui/launchers/FormLauncher.h"

#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/BaseForm.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"

#include <QApplication>
#include <QDate>
#include <QTableView>

using namespace kel::launch;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Runs a launcher row as a modal list and returns the raw result; the single pickers and pickMany
// share it. Name is looked up through Row, so it has to match the Name column of a row. It makes
// no right or window check of its own before calling RunListRow, unlike pickCustomer, which must
// check before it changes its arguments.
TRunResult pick(const char* Name, QWidget* Owner, QVariantMap Values = {}, Connection* Connection = nullptr)
{
    TListRun run;
    run.Owner = Owner;
    run.Modal = true;
    run.Values = std::move(Values);
    run.Connection = Connection;
    return RunListRow(Row(Name), run);
}

// Reduces a result to an id, with 0 for a cancelled picker. A confirmed result that carries no ID
// also gives 0, because an absent key yields an invalid QVariant and its toInt() is 0. Callers
// therefore test for 0 and need no second flag.
int chosenId(const TRunResult& r)
{
    return r.Ok() ? r.Results.value(QStringLiteral("ID")).toInt() : 0;
}

// OK gives the chosen document, or -1 when the user confirmed without one.
int documentOrNone(const TRunResult& r)
{
    // Cancelling is tested first, so it stays apart from a confirmed "none": 0 means the user
    // backed out, -1 that the user agreed to go on without a document.
    if (!r.Ok())
        return 0;
    // NONE outranks ID. A result with NONE set and ID 12 gives -1, while the same result without
    // NONE gives 12.
    if (r.Results.value(QStringLiteral("NONE")).toBool())
        return -1;
    return r.Results.value(QStringLiteral("ID")).toInt();
}

// Id works in both directions: on entry it is the customer to focus, on exit the chosen one or
// NoneValue. A refused right or an unavailable window returns before Id or CustomerName is
// touched; a cancelled picker leaves Id at NoneValue and the name empty. CustomerName may be null
// when the caller wants only the id.
bool pickCustomer(const char* Name, int& Id, QString* CustomerName, QWidget* Owner, const QString& FilterText,
                 int NoneValue)
{
    const TLauncherRow& row = Row(Name);
    if (!CheckRight(row) || !Available(row, Owner))
        return false;
    // The incoming id has to be saved before the next line overwrites it. With Id 42 and NoneValue
    // 0 the window gets FocusId 42, and cancelling leaves Id at 0, not at 42.
    const int focus = Id;
    Id = NoneValue;
    if (CustomerName)
        CustomerName->clear();
    TListRun run;
    run.Owner = Owner;
    run.Modal = true;
    run.Values = {{QStringLiteral("FilterText"), FilterText}, {QStringLiteral("FocusId"), focus}};
    // The row that passed the checks above is run directly, so the name is looked up once.
    const TRunResult r = RunListRow(row, run);
    if (r.Ok()) {
        Id = r.Results.value(QStringLiteral("ID")).toInt();
        if (CustomerName)
            *CustomerName = r.Results.value(QStringLiteral("NAZWA")).toString();
    }
    // The answer is read from Id and not from r.Ok(), so a confirmed picker whose ID equals
    // NoneValue counts as no choice.
    return Id != NoneValue;
}

// Returns the modal result, not a count or an id, so callers compare it with a modal code. Ids is
// replaced as a whole on OK and keeps its old content otherwise; nothing is merged into it.
// Connection goes on to the run unchanged and may be null, as in pick.
int pickMany(const char* Name, TIntegerDynArray& Ids, QWidget* Owner, QVariantMap Values, Connection* Connection)
{
    const TRunResult r = pick(Name, Owner, std::move(Values), Connection);
    if (r.Ok())
        Ids = r.Results.value(QStringLiteral("IDS")).value<TIntegerDynArray>();
    return r.ModalResult;
}

// The packaging and battery pickers work on a transaction of their own.
int pickManyOnOwnTransaction(const char* Name, TIntegerDynArray& Ids, QWidget* Owner)
{
    const TLauncherRow& row = Row(Name);
    // Both checks come before the transaction is opened, so a refused or unavailable picker costs
    // no connection. Ids stays as it was on this path and when opening fails.
    if (!CheckRight(row) || !Available(row, Owner))
        return 0;
    std::unique_ptr<Connection> own = OpenOwnTransaction(Owner);
    if (!own)
        return 0;
    TListRun run;
    run.Owner = Owner;
    run.Modal = true;
    // The run only borrows the pointer. The connection stays owned here and has to outlive
    // RunListRow.
    run.Connection = own.get();
    const TRunResult r = RunListRow(row, run);
    // The connection is given up as soon as the window has returned. The chosen ids are already
    // held in r, so reading them afterwards needs no database.
    DropConnection(own);
    if (r.Ok())
        Ids = r.Results.value(QStringLiteral("IDS")).value<TIntegerDynArray>();
    return r.ModalResult;
}

// Builds the picker through a factory and returns the form itself, where the other pickers return
// a result. Lines is the document's own query, handed to the window so that it can add to it. The
// answer is null when the right is refused, the window is unavailable or the factory gives no
// form. ShowMode 0 shows the form modally, 1 shows it modeless, and with any other value it comes
// back unshown for the caller to deal with.
TBaseForm* linePicker(const char* Name, QWidget* DocumentWindow, Connection* Connection, Query* Lines,
                      const QVariantMap& DocumentValues, Query* VatQuery, int ShowMode)
{
    const TLauncherRow& row = Row(Name);
    if (!CheckRight(row) || !Available(row, DocumentWindow))
        return nullptr;
    TLinePickerInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = DocumentWindow;
    // A row on the main connection gets null here even if the caller passed a connection, so the
    // table decides which one the window uses.
    inputs.Connection = row.Connection == TConnectionRule::Main ? nullptr : Connection;
    inputs.Lines = Lines;
    inputs.VatQuery = VatQuery;
    inputs.ShowMode = ShowMode;
    inputs.Values = DocumentValues;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TWindow window;
    try {
        // The factory is chosen by the row's window name, not by the launcher name, while
        // inputs.Launcher still tells the window which launcher asked for it.
        window = LinePickerFactory(WindowName(row))(inputs);
    } catch (...) {
        // Override cursors are stacked in Qt, so each set needs one restore. Without this one an
        // exception from the factory would leave the whole application with the wait cursor.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (!window.Form)
        return nullptr;
    // The document window keeps the picker and frees it.
    if (ShowMode == 0)
        window.Form->ShowModal();
    else if (ShowMode == 1)
        window.Form->show();
    // After a modal show the form is closed but not deleted here. The pointer is still good, and
    // the run_ functions of the line pickers rely on that to delete it.
    return window.Form;
}

} // namespace

// ---- single pickers

bool ShowSelectKontrahentForm(int& Id, QWidget* Owner, const QString& FilterText, int NoneValue)
{
    return pickCustomer("ShowSelectKontrahentForm", Id, nullptr, Owner, FilterText, NoneValue);
}
// The run_ functions adapt a launcher to the one signature that the Run column of a row takes. The
// chosen value ends in a local and is dropped; the caller learns only whether something was
// chosen. Here a.Id serves as the customer to focus.
static bool run_ShowSelectKontrahentForm(const TLaunchArgs& a)
{
    int id = a.Id;
    return ShowSelectKontrahentForm(id, a.Owner, QString(), 0);
}

// NoneValue comes before FilterText here, the reverse of ShowSelectKontrahentForm. Mind the order
// when changing a call from one to the other.
bool ShowSelectKontrahentFormWithName(int& Id, QString& Name, QWidget* Owner, int NoneValue, const QString& FilterText)
{
    return pickCustomer("ShowSelectKontrahentFormWithName", Id, &Name, Owner, FilterText, NoneValue);
}
static bool run_ShowSelectKontrahentFormWithName(const TLaunchArgs& a)
{
    int id = a.Id;
    QString name;
    return ShowSelectKontrahentFormWithName(id, name, a.Owner, 0, QString());
}

// Returns the goods id, or 0 when cancelled. Text is written on OK only, so after a cancel it
// still holds what the caller put there. ExcludeId and WithoutSerialNumbers travel to the window
// as WITHOUT_ID and BEZ_NUMSEROW.
int ShowSelectTowarForm(QWidget* Owner, int ExcludeId, bool WithoutSerialNumbers, QString& Text)
{
    const TRunResult r = pick("ShowSelectTowarForm", Owner,
                              {{QStringLiteral("WITHOUT_ID"), ExcludeId},
                               {QStringLiteral("BEZ_NUMSEROW"), WithoutSerialNumbers}});
    if (!r.Ok())
        return 0;
    Text = r.Results.value(QStringLiteral("TEXT")).toString();
    return r.Results.value(QStringLiteral("ID")).toInt();
}
// Uses the row of ShowSelectTowarForm and differs by the extra GOODS_IDS value, which carries the
// list of ids. The two other values are sent in their neutral form, 0 and false. The key is sent
// even when the list is empty.
int ShowSelectTowarFormOf(QWidget* Owner, const QList<int>& GoodsIds, QString& Text)
{
    const TRunResult r = pick("ShowSelectTowarForm", Owner,
                              {{QStringLiteral("WITHOUT_ID"), 0},
                               {QStringLiteral("BEZ_NUMSEROW"), false},
                               {QStringLiteral("GOODS_IDS"), QVariant::fromValue(GoodsIds)}});
    if (!r.Ok())
        return 0;
    Text = r.Results.value(QStringLiteral("TEXT")).toString();
    return r.Results.value(QStringLiteral("ID")).toInt();
}
static bool run_ShowSelectTowarForm(const TLaunchArgs& a)
{
    QString text;
    return ShowSelectTowarForm(a.Owner, 0, false, text) != 0;
}

// Gives the id of the chosen invoice, -1 when the user confirmed without one, or 0 when cancelled.
// A caller must test for -1 before using the result as an id.
int ShowSelectFakturaForm(QWidget* Owner, bool OfferUnlinked)
{
    return documentOrNone(pick("ShowSelectFakturaForm", Owner, {{QStringLiteral("OfferUnlinked"), OfferUnlinked}}));
}
int ShowSelectFakturaZakupuForm(QWidget* Owner, bool OfferUnlinked)
{
    return documentOrNone(
        pick("ShowSelectFakturaZakupuForm", Owner, {{QStringLiteral("OfferUnlinked"), OfferUnlinked}}));
}
// No OfferUnlinked value is sent for issues and receipts, yet the result is still read through
// documentOrNone, so -1 remains a possible answer.
int ShowSelectWydanieForm(QWidget* Owner) { return documentOrNone(pick("ShowSelectWydanieForm", Owner)); }
int ShowSelectPrzyjecieForm(QWidget* Owner) { return documentOrNone(pick("ShowSelectPrzyjecieForm", Owner)); }
// This picker and the three after it go through chosenId, so they know no -1: the answer is an id
// or 0.
int ShowSelectZMOForm(QWidget* SalesInvoiceWindow, int CustomerId)
{
    return chosenId(pick("ShowSelectZMOForm", SalesInvoiceWindow, {{QStringLiteral("CustomerId"), CustomerId}}));
}
int ShowSelectParagonForm(QWidget* Owner) { return chosenId(pick("ShowSelectParagonForm", Owner)); }
int ShowSelectKFSForm(QWidget* Owner) { return chosenId(pick("ShowSelectKFSForm", Owner)); }
int ShowSelectKFZForm(QWidget* Owner) { return chosenId(pick("ShowSelectKFZForm", Owner)); }
// Comparing with 0 makes -1 a success too: confirming without a document counts as a completed
// launch, and only a cancel is false.
static bool run_ShowSelectFakturaForm(const TLaunchArgs& a) { return ShowSelectFakturaForm(a.Owner, true) != 0; }
static bool run_ShowSelectFakturaZakupuForm(const TLaunchArgs& a) { return ShowSelectFakturaZakupuForm(a.Owner, true) != 0; }
static bool run_ShowSelectWydanieForm(const TLaunchArgs& a) { return ShowSelectWydanieForm(a.Owner) != 0; }
static bool run_ShowSelectPrzyjecieForm(const TLaunchArgs& a) { return ShowSelectPrzyjecieForm(a.Owner) != 0; }
// Here a.Id is the customer whose orders are offered, not an order.
static bool run_ShowSelectZMOForm(const TLaunchArgs& a) { return ShowSelectZMOForm(a.Owner, a.Id) != 0; }
static bool run_ShowSelectParagonForm(const TLaunchArgs& a) { return ShowSelectParagonForm(a.Owner) != 0; }
static bool run_ShowSelectKFSForm(const TLaunchArgs& a) { return ShowSelectKFSForm(a.Owner) != 0; }
static bool run_ShowSelectKFZForm(const TLaunchArgs& a) { return ShowSelectKFZForm(a.Owner) != 0; }

// Three outcomes: 0 when cancelled, with both outputs untouched; -1 when confirmed with COUNT
// below 1, with both outputs cleared; otherwise the id of the payable, with both outputs filled.
int ShowSelectZobowiazanieForm(QWidget* Owner, QString& Description, int& SupplierId)
{
    const TRunResult r = pick("ShowSelectZobowiazanieForm", Owner);
    if (!r.Ok())
        return 0;
    if (r.Results.value(QStringLiteral("COUNT")).toInt() < 1) {
        Description.clear();
        SupplierId = 0;
        return -1;
    }
    // DATA may arrive as a date or as text. A valid date is written year first, with month and day
    // padded to two digits; a value that does not read as a date falls back to its own text, which
    // is empty for a missing key.
    const QVariant date = r.Results.value(QStringLiteral("DATA"));
    const QString dateText = date.canConvert<QDate>() && date.toDate().isValid()
                                 ? date.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                 : date.toString();
    // A payable has no sale date: the third line keeps its label alone.
    Description = QStringLiteral("Numer: ") + r.Results.value(QStringLiteral("NR")).toString()
                  + QStringLiteral("\r\nData wystawienia: ") + dateText + QStringLiteral("\r\nData sprzedaży:");
    // The supplier id comes back under the general key VALUE, not under a name of its own.
    SupplierId = r.Results.value(QStringLiteral("VALUE")).toInt();
    return r.Results.value(QStringLiteral("ID")).toInt();
}
static bool run_ShowSelectZobowiazanieForm(const TLaunchArgs& a)
{
    QString description;
    int supplier = 0;
    return ShowSelectZobowiazanieForm(a.Owner, description, supplier) != 0;
}

// Returns the modal result, not a template id; the choice itself comes back in Subject and Body.
// Both are cleared once the right is granted, so a cancel leaves them empty, while a refused right
// leaves the caller's text alone.
int ShowListSzablonPocztaFormSelect(QWidget* EmailDialog, QString& Subject, QString& Body)
{
    const TLauncherRow& row = Row("ShowListSzablonPocztaFormSelect");
    if (!CheckRight(row))
        return 0;
    Subject.clear();
    Body.clear();
    TListRun run;
    run.Owner = EmailDialog;
    run.Modal = true;
    const TRunResult r = RunListRow(row, run);
    if (r.Ok()) {
        Subject = r.Results.value(QStringLiteral("TYTUL")).toString();
        Body = r.Results.value(QStringLiteral("TRESC")).toString();
    }
    return r.ModalResult;
}
static bool run_ShowListSzablonPocztaFormSelect(const TLaunchArgs& a)
{
    QString subject, body;
    // Success is the modal result 1, the value that the multi pickers' run_ functions compare with
    // as well.
    return ShowListSzablonPocztaFormSelect(a.Owner, subject, body) == 1;
}

// Picks a goods item and adds one row for it to the demand query, with the customer, quantity and
// days given by the caller. The result is 0 on every path and carries no outcome; errors are shown
// to the user here and do not reach the caller. DemandView may be null, in which case messages
// have no parent and no view is refreshed.
int ShowSelectTowarFormZapotrzebowanie(int CustomerId, Query* Query, QTableView* DemandView, int Days,
                                       const kel::Decimal& Quantity)
{
    const TRunResult r = pick("ShowSelectTowarFormZapotrzebowanie", DemandView ? DemandView->window() : nullptr,
                              {{QStringLiteral("CustomerId"), CustomerId}});
    // With no query the picker still opens but its choice is dropped. A launch by name takes this
    // path.
    if (!r.Ok() || !Query)
        return 0;
    try {
        auto append = [&] {
            Query->insert();
            Query->setValue(QStringLiteral("X_FIRMA"), CustomerId);
            Query->setValue(QStringLiteral("X_TOWAR"), r.Results.value(QStringLiteral("ID")).toInt());
            Query->setValue(QStringLiteral("ILOSC"), QVariant::fromValue(Quantity));
            Query->setValue(QStringLiteral("DNI"), Days);
            Query->post();
        };
        // Inside a caller's transaction the insert runs under a savepoint, so a failure undoes
        // this row alone and keeps the earlier work. The false result is thrown as an error to
        // reach the same handler as the direct call. Outside a transaction there is nothing to set
        // a savepoint in, so the insert runs as it is.
        if (Query->connection().inTransaction()) {
            DbError error{QString()};
            if (!kel::db::RunUnderSavepoint(Query->connection(), append, &error))
                throw error;
        } else {
            append();
        }
    } catch (const DbError& e) {
        // The failed row may still be pending in the query, so it is cancelled before the message
        // is shown.
        Query->cancel();
        ShowError(e.message(), DemandView ? DemandView->window() : nullptr);
        return 0;
    }
    // A separate block, because the row has been posted by now. An error while refreshing is
    // reported but must not cancel the insert.
    try {
        RefreshDataSet(*Query, QStringLiteral("ID"), true);
        if (DemandView)
            RefreshCallerView(DemandView, 0);
    } catch (const DbError& e) {
        ShowError(e.message(), DemandView ? DemandView->window() : nullptr);
    }
    return 0;
}
static bool run_ShowSelectTowarFormZapotrzebowanie(const TLaunchArgs& a)
{
    ShowSelectTowarFormZapotrzebowanie(a.Id, nullptr, nullptr, 0, kel::Decimal());
    return true;
}

// Opens modally through linePicker with no connection, no document values and no VAT query. The
// returned form is ignored on purpose here, since the document window keeps it.
void ShowSelectPozycjaDodatkowaForm(QWidget* SalesInvoiceWindow, Query* LinesQuery)
{
    linePicker("ShowSelectPozycjaDodatkowaForm", SalesInvoiceWindow, nullptr, LinesQuery, {}, nullptr, 0);
}
static bool run_ShowSelectPozycjaDodatkowaForm(const TLaunchArgs& a)
{
    ShowSelectPozycjaDodatkowaForm(a.Owner, nullptr);
    return true;
}

// The result is dropped: whatever the window changes, it does on the caller's connection, and the
// caller gets no word of it.
void ShowSelectTowarPrzypiszForm(QWidget* Owner, Connection* Connection, int UserId, int CustomerId)
{
    pick("ShowSelectTowarPrzypiszForm", Owner, {{QStringLiteral("UserId"), UserId}, {QStringLiteral("CustomerId"), CustomerId}},
         Connection);
}
static bool run_ShowSelectTowarPrzypiszForm(const TLaunchArgs& a)
{
    ShowSelectTowarPrzypiszForm(a.Owner, a.Connection, a.Id, 0);
    return true;
}

void ShowSelectMagazynPrzypiszForm(QWidget* Owner, Connection* Connection, int RightId, int RightsGroupId,
                                   int UserGroupId, int UserId)
{
    pick("ShowSelectMagazynPrzypiszForm", Owner,
         {{QStringLiteral("RightId"), RightId},
          {QStringLiteral("RightsGroupId"), RightsGroupId},
          {QStringLiteral("UserGroupId"), UserGroupId},
          {QStringLiteral("UserId"), UserId}},
         Connection);
}
static bool run_ShowSelectMagazynPrzypiszForm(const TLaunchArgs& a)
{
    // By name, a.Id is taken as the user id, the last of the four, and the other three are 0.
    ShowSelectMagazynPrzypiszForm(a.Owner, a.Connection, 0, 0, 0, a.Id);
    return true;
}

bool ShowEditPozycjaSprzedazyForm(QWidget* IssueWindow, int IssueId, const QString& DocumentText,
                                  Connection* Connection, int GoodsId, const QString& LineText, int LineId)
{
    const TRunResult r = pick("ShowEditPozycjaSprzedazyForm", IssueWindow,
                              {{QStringLiteral("IssueId"), IssueId},
                               {QStringLiteral("DocumentText"), DocumentText},
                               {QStringLiteral("GoodsId"), GoodsId},
                               {QStringLiteral("LineText"), LineText},
                               {QStringLiteral("LineId"), LineId}},
                              Connection);
    // The answer is the window's own flag and not the OK state. A result without FLAG reads as
    // false.
    return r.Results.value(QStringLiteral("FLAG")).toBool();
}
static bool run_ShowEditPozycjaSprzedazyForm(const TLaunchArgs& a)
{
    return ShowEditPozycjaSprzedazyForm(a.Owner, a.Id, QString(), a.Connection, 0, QString(), 0);
}

// ---- multi pickers

int ShowSelectKontrahentDoCennikaForm(TIntegerDynArray& Ids, int PriceListId, Connection* Connection, QWidget* Owner)
{
    // The price list id goes under the key CennikID, the same key as in the goods picker below.
    // The return value is the modal result and the chosen ids are in Ids.
    return pickMany("ShowSelectKontrahentDoCennikaForm", Ids, Owner, {{QStringLiteral("CennikID"), PriceListId}},
                    Connection);
}
int ShowSelectTowarDoCennikaForm(TIntegerDynArray& Ids, int PriceListId, Connection* Connection, QWidget* Owner)
{
    return pickMany("ShowSelectTowarDoCennikaForm", Ids, Owner, {{QStringLiteral("CennikID"), PriceListId}},
                    Connection);
}
int ShowSelectCennikForm(TIntegerDynArray& Ids, int GoodsId, Connection* Connection, QWidget* Owner)
{
    return pickMany("ShowSelectCennikForm", Ids, Owner, {{QStringLiteral("GoodsId"), GoodsId}}, Connection);
}
// With no return value the choice shows only in Ids. A cancel leaves its old content there, so a
// caller that needs to notice one has to pass in an empty array.
void ShowSelectTowarDoCennikaKontrahentaForm(QWidget* CustomerEditor, Connection* Connection, int CustomerId,
                                             TIntegerDynArray& Ids)
{
    pickMany("ShowSelectTowarDoCennikaKontrahentaForm", Ids, CustomerEditor, {{QStringLiteral("CustomerId"), CustomerId}},
             Connection);
}
// Takes no connection, as the picker opens and drops its own. A 0 can mean that the window never
// opened.
int ShowListOpakowanieFormSelect(TIntegerDynArray& Ids, QWidget* Owner)
{
    return pickManyOnOwnTransaction("ShowListOpakowanieFormSelect", Ids, Owner);
}
int ShowListBateriaFormSelect(TIntegerDynArray& Ids, QWidget* Owner)
{
    return pickManyOnOwnTransaction("ShowListBateriaFormSelect", Ids, Owner);
}
static bool run_ShowSelectKontrahentDoCennikaForm(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    return ShowSelectKontrahentDoCennikaForm(ids, a.Id, a.Connection, a.Owner) == 1;
}
static bool run_ShowSelectTowarDoCennikaForm(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    return ShowSelectTowarDoCennikaForm(ids, a.Id, a.Connection, a.Owner) == 1;
}
static bool run_ShowSelectCennikForm(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    return ShowSelectCennikForm(ids, a.Id, a.Connection, a.Owner) == 1;
}
static bool run_ShowSelectTowarDoCennikaKontrahentaForm(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    ShowSelectTowarDoCennikaKontrahentaForm(a.Owner, a.Connection, a.Id, ids);
    // The launcher returns nothing, so the array that started empty is the only evidence.
    // Confirming with no item chosen is therefore false as well.
    return !ids.isEmpty();
}
static bool run_ShowListOpakowanieFormSelect(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    return ShowListOpakowanieFormSelect(ids, a.Owner) == 1;
}
static bool run_ShowListBateriaFormSelect(const TLaunchArgs& a)
{
    TIntegerDynArray ids;
    return ShowListBateriaFormSelect(ids, a.Owner) == 1;
}

// ---- document-line pickers

#define KEL_LINE_PICKER(Name)                                                                                       \
    TBaseForm* Name(QWidget* DocumentWindow, Connection* Connection, Query* Lines, const QVariantMap& DocumentValues, \
                    Query* VatQuery, int ShowMode)                                                                  \
    {                                                                                                              \
        return linePicker(#Name, DocumentWindow, Connection, Lines, DocumentValues, VatQuery, ShowMode);           \
    }                                                                                                              \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        TBaseForm* form = Name(a.Owner, a.Connection, nullptr, {}, nullptr, a.Modal ? 0 : 1);                      \
        const bool shown = form != nullptr;                                                                        \
        if (form && a.Modal)                                                                                       \
            delete form;                                                                                           \
        return shown;                                                                                              \
    }
// Each use makes a public launcher and its run_ function. The launcher's name, turned into text,
// is the key for Row, so it must be spelled as in the table below. Run by name, a modal picker is
// shown with ShowMode 0 and its form deleted afterwards; a modeless one uses ShowMode 1 and must
// stay alive, so it is left to its window.
KEL_LINE_PICKER(ShowSelectTowarDoFakturyForm)
KEL_LINE_PICKER(ShowSelectTowarDoFakturyZakupuForm)
KEL_LINE_PICKER(ShowSelectTowarDoPrzyjeciaForm)
KEL_LINE_PICKER(ShowSelectTowarDoWydaniaForm)
KEL_LINE_PICKER(ShowSelectTowarDoZamowieniaWlasnegoForm)
KEL_LINE_PICKER(ShowSelectTowarDoZamowieniaObcegoForm)
KEL_LINE_PICKER(ShowSelectTowarDoOSForm)
KEL_LINE_PICKER(ShowSelectTowarDoPrzesunieciaForm)

// ---- the rows

namespace {
using K = TWindowKind;
using R = TRightRule;
using S = TShowRule;
using C = TConnectionRule;

// Builds a picker row. The right rule follows from the right: with Right::None no check is set,
// with any other the rule is Message. The defaults give a single-select modal list on the main
// connection, with shape 'G'.
constexpr TLauncherRow pickerRow(const char* Name, const char* Caption, const char* Class,
                                 bool (*Run)(const TLaunchArgs&), ::Right Right = ::Right::None,
                                 const char* WindowOf = nullptr, C Connection = C::Main, TBaseListMode Mode = lmSelect, bool Multi = false,
                                 char Shape = 'G')
{
    return TLauncherRow{.Name = Name, .Kind = K::List, .Shape = Shape,
                        .RightRule = Right != ::Right::None ? R::Message : R::None,
                        .Right = Right, .Show = S::Modal, .ListMode = Mode, .MultiSelect = Multi,
                        .Connection = Connection, .WindowOf = WindowOf, .Caption = Caption, .WindowClass = Class,
                        .Run = Run};
}

// The same row with multi-selection on, shape 'H' and the caller's connection as the default,
// since most multi pickers add to work the caller has in progress.
constexpr TLauncherRow multiRow(const char* Name, const char* Caption, const char* Class,
                                bool (*Run)(const TLaunchArgs&), ::Right Right = ::Right::None,
                                const char* WindowOf = nullptr, C Connection = C::Callers)
{
    return pickerRow(Name, Caption, Class, Run, Right, WindowOf, Connection, lmSelect, true, 'H');
}

// Sets no right, so RightRule keeps its default. The Connection given here matters: linePicker
// reads it to decide whether the caller's connection is passed on. S::Argument goes with the
// ShowMode parameter of the launchers.
constexpr TLauncherRow linePickerRow(const char* Name, const char* Caption, const char* Class,
                                     bool (*Run)(const TLaunchArgs&), C Connection = C::Callers,
                                     S Show = S::Argument)
{
    return TLauncherRow{.Name = Name, .Kind = K::LinePicker, .Shape = 'I', .Show = Show, .Connection = Connection,
                        .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Makes the row name and the run_ function from one token, so the two cannot drift apart. It fits
// rows that need no right and use the main connection.
#define P(Name, Caption, Class) pickerRow(#Name, Caption, Class, &run_##Name)

// WindowOf lets a launcher borrow another row's window: ShowSelectKontrahentFormWithName, for one,
// opens the window of ShowSelectKontrahentForm. The Connection column has to agree with the
// launcher's code; the two OwnTransaction rows are the ones run by pickManyOnOwnTransaction.
const TLauncherRow kPickerRows[] = {
    pickerRow("ShowSelectKontrahentForm", "Znajdź kontrahenta", "TSelectKontrahentForm", &run_ShowSelectKontrahentForm,
              Right::ViewCustomers),
    pickerRow("ShowSelectKontrahentFormWithName", "Znajdź kontrahenta", "TSelectKontrahentForm",
              &run_ShowSelectKontrahentFormWithName, Right::ViewCustomers, "ShowSelectKontrahentForm"),
    P(ShowSelectTowarForm, "Znajdź towar", "TSelectTowarForm"),
    P(ShowSelectFakturaForm, "Znajdź fakturę sprzedaży", "TSelectFakturaForm"),
    P(ShowSelectFakturaZakupuForm, "Znajdź fakturę zakupu", "TSelectFakturaZakupuForm"),
    P(ShowSelectWydanieForm, "Znajdź wydanie towaru", "TSelectWydanieForm"),
    P(ShowSelectPrzyjecieForm, "Znajdź przyjęcie towaru", "TSelectPrzyjecieForm"),
    P(ShowSelectZMOForm, "Zamówienia sprzedaży", "TSelectZMOForm"),
    P(ShowSelectParagonForm, "Znajdź paragon fiskalny", "TSelectParagonForm"),
    P(ShowSelectKFSForm, "Znajdź korektę faktury sprzedaży", "TSelectKFSForm"),
    P(ShowSelectKFZForm, "Znajdź korektę faktury zakupu", "TSelectKFZForm"),
    P(ShowSelectZobowiazanieForm, "Znajdź zobowiązanie", "TSelectZobowiazanieForm"),
    pickerRow("ShowListSzablonPocztaFormSelect", "Szablony wiadomości pocztowych", "TListSzablonPocztaForm",
              &run_ShowListSzablonPocztaFormSelect, Right::EditAuxiliaryData, "ShowListSzablonPocztaForm"),
    pickerRow("ShowSelectTowarFormZapotrzebowanie", "Znajdź towar", "TSelectTowarForm",
              &run_ShowSelectTowarFormZapotrzebowanie, Right::None, "ShowSelectTowarForm"),
    linePickerRow("ShowSelectPozycjaDodatkowaForm", "Znajdź pozycję dodatkową", "TSelectPozycjaDodatkowaForm",
                  &run_ShowSelectPozycjaDodatkowaForm, C::Main, S::Modal),
    pickerRow("ShowSelectTowarPrzypiszForm", "Wybierz towary przypisane pracownikowi dla wybranego kontrahenta",
              "TSelectTowarPrzypiszForm", &run_ShowSelectTowarPrzypiszForm, Right::None, nullptr, C::Callers),
    pickerRow("ShowSelectMagazynPrzypiszForm", "Uprawienia do magazynu", "TSelectMagazynPrzypiszForm",
              &run_ShowSelectMagazynPrzypiszForm, Right::None, nullptr, C::Callers),
    pickerRow("ShowEditPozycjaSprzedazyForm", "Wybierz pozycję dokumentu sprzedaży dla pozycji wydania",
              "TEditPozycjaSprzedazyForm", &run_ShowEditPozycjaSprzedazyForm, Right::None, nullptr, C::Callers),

    multiRow("ShowSelectKontrahentDoCennikaForm", "", "TSelectKontrahentDoCennikaForm",
             &run_ShowSelectKontrahentDoCennikaForm, Right::ViewCustomers),
    multiRow("ShowSelectTowarDoCennikaForm", "", "TSelectTowarDoCennikaForm", &run_ShowSelectTowarDoCennikaForm, Right::ViewGoods),
    multiRow("ShowSelectCennikForm", "Znajdź cennik", "TSelectCennikForm", &run_ShowSelectCennikForm, Right::ViewGoods),
    multiRow("ShowSelectTowarDoCennikaKontrahentaForm", "Znajdź towary lub usługę do cennika kontrahenta",
             "TSelectTowarDoCennikaKontrahentaForm", &run_ShowSelectTowarDoCennikaKontrahentaForm),
    multiRow("ShowListOpakowanieFormSelect", "Opakowania", "TListOpakowanieForm", &run_ShowListOpakowanieFormSelect, Right::None,
             "ShowListOpakowanieForm", C::OwnTransaction),
    multiRow("ShowListBateriaFormSelect", "Typy baterii, akumulatorów", "TListBateriaForm",
             &run_ShowListBateriaFormSelect, Right::None, "ShowListBateriaForm", C::OwnTransaction),

    linePickerRow("ShowSelectTowarDoFakturyForm", "Znajdź towar lub usługę", "TSelectTowarDoFakturyForm",
                  &run_ShowSelectTowarDoFakturyForm),
    linePickerRow("ShowSelectTowarDoFakturyZakupuForm", "", "TSelectTowarDoFakturyZakupuForm",
                  &run_ShowSelectTowarDoFakturyZakupuForm, C::Main),
    linePickerRow("ShowSelectTowarDoPrzyjeciaForm", "Znajdź towar", "TSelectTowarDoPrzyjeciaForm",
                  &run_ShowSelectTowarDoPrzyjeciaForm),
    linePickerRow("ShowSelectTowarDoWydaniaForm", "Znajdź towar", "TSelectTowarDoWydaniaForm",
                  &run_ShowSelectTowarDoWydaniaForm),
    linePickerRow("ShowSelectTowarDoZamowieniaWlasnegoForm", "Wybierz towar", "TSelectTowarDoZamowieniaWlasnegoForm",
                  &run_ShowSelectTowarDoZamowieniaWlasnegoForm),
    linePickerRow("ShowSelectTowarDoZamowieniaObcegoForm", "Wybierz towar", "TSelectTowarDoZamowieniaObcegoForm",
                  &run_ShowSelectTowarDoZamowieniaObcegoForm),
    linePickerRow("ShowSelectTowarDoOSForm", "Wybierz towar", "TSelectTowarDoOSForm", &run_ShowSelectTowarDoOSForm),
    linePickerRow("ShowSelectTowarDoPrzesunieciaForm", "Znajdź towar", "TSelectTowarDoPrzesunieciaForm",
                  &run_ShowSelectTowarDoPrzesunieciaForm),
};
#undef P
} // namespace

// Hands out pointers into the static table, not copies. The table lives as long as the program, so
// the receiver may keep them and must not delete them.
QList<const TLauncherRow*> PickerLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // The loop variable has to stay a reference: with a copy, each stored address would be that of
    // a local that is gone after its turn.
    for (const TLauncherRow& row : kPickerRows)
        rows.append(&row);
    return rows;
}
