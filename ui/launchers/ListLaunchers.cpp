// Launchers of list and report windows: the lists of the main menu and of
// other lists, lists of one record or document, the report windows and the
// reports that run through the document opener.
#include "ui/launchers/FormLauncher.h"

#include "core/MirtDocumentOpener.h"
#include "core/MirtRights.h"
#include "platform/db/Connection.h"
#include "ui/BaseForm.h"
#include "ui/BaseListForm.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/LauncherShapes.h"

#include <QPushButton>
#include <QTableView>

using namespace kel::launch;

namespace {

// QVariant has no constructor for kel::Decimal, so the value is wrapped as a custom type. The
// reading side has to take it out as the same type, with value<kel::Decimal>().
QVariant decimalValue(const kel::Decimal& Value)
{
    return QVariant::fromValue(Value);
}

// Common path of the lists that give nothing back: it fills a TListRun, hands it to RunListRow
// with the launcher's row and drops the result. A launcher that needs the user's choice, such as
// ShowListKontoBankoweFormSelect, builds its own TListRun instead. Name is the key of the row, so
// it has to match a Name in kListRows.
void showList(const char* Name, QWidget* Owner, bool Modal, int AppWindow, int Width, QVariantMap Values = {},
              kel::db::Connection* Connection = nullptr, int Mode = -1)
{
    TListRun run;
    run.Owner = Owner;
    run.Modal = Modal;
    run.AppWindow = AppWindow;
    run.Width = Width;
    // Values is taken by value and moved on, so the map is not copied a second time. Its keys are
    // plain text agreed with the window; the compiler does not notice a misspelt one.
    run.Values = std::move(Values);
    run.Connection = Connection;
    run.Mode = Mode;
    RunListRow(Row(Name), run);
}

// Counterpart of showList for lists that belong to one record. It runs modal in every case and
// returns the result, from which callers read FLAG or Ok(). AppWindow and Width are not set here
// and keep the defaults of TListRun.
TRunResult showRecordList(const char* Name, QWidget* Owner, QVariantMap Values,
                          kel::db::Connection* Connection = nullptr, int Mode = -1)
{
    TListRun run;
    run.Owner = Owner;
    run.Modal = true;
    run.Values = std::move(Values);
    run.Connection = Connection;
    run.Mode = Mode;
    return RunListRow(Row(Name), run);
}

// Same pattern as showList, but through RunReportRow and without a width or a list mode. The
// result is dropped, so report launchers cannot tell their caller how the window was closed.
void showReport(const char* Name, QWidget* Owner, bool Modal, int AppWindow, QVariantMap Values = {},
                kel::db::Connection* Connection = nullptr)
{
    TListRun run;
    run.Owner = Owner;
    run.Modal = Modal;
    run.AppWindow = AppWindow;
    run.Values = std::move(Values);
    run.Connection = Connection;
    RunReportRow(Row(Name), run);
}

// Shape C: the report is a window of the document opener, on a
// transaction connection it owns.
void openReportDocument(const char* Name, QWidget* Owner, const QVariantList& Params)
{
    const TLauncherRow& row = Row(Name);
    // The order of the checks matters: the right first, then whether the opener knows the window
    // type, and the connection last. A refused or unavailable report therefore never opens a
    // transaction.
    if (!CheckRight(row))
        return;
    TDocumentOpener* opener = DocumentOpener();
    // The opener may be null, so it is tested before CanOpen is called. Both cases end in the same
    // message to the user.
    if (!opener || !opener->CanOpen(row.WindowType)) {
        ShowInfo(WindowNotAvailableMessage(), Owner);
        return;
    }
    std::unique_ptr<kel::db::Connection> connection = OpenOwnTransaction(Owner);
    // Without a connection the launch ends here, before any request is built.
    if (!connection)
        return;
    TOpenDocumentRequest request;
    request.Owner = Owner;
    request.WindowType = row.WindowType;
    // Goes together with the release() below: the flag tells the receiver that the connection in
    // the request is its own to end. Setting one without the other would either leak the
    // connection or have it deleted twice.
    request.OwnsConnection = true;
    request.Modal = false;
    request.PrintAtOnce = false;
    // Parameters of the report in the order the window expects them. Most reports pass an empty
    // list; OpenRejestrVAT2011 passes the single value 2011.
    request.Params = Params;
    // A report has no stored document behind it, so it is neither a new document nor one with an
    // id.
    request.NewDocument = false;
    request.DocumentId = 0;
    // Ownership leaves the unique_ptr here. It is done as the last step before the call, so every
    // earlier return still frees the connection by itself.
    request.Connection = connection.release();
    OpenDocumentWindow(request);
}

} // namespace

// ---- shape A

#define KEL_LIST_WIDTH(Name)                                                                                        \
    void Name(QWidget* Owner, bool Modal, int AppWindow, int Width) { showList(#Name, Owner, Modal, AppWindow, Width); } \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Owner, a.Modal, a.AppWindow, a.Width);                                                              \
        return true;                                                                                               \
    }
// Like KEL_LIST_WIDTH, but the launcher has no width argument and passes 0. One use defines the
// public launcher and its static wrapper: KEL_LIST(ShowListVATForm) gives ShowListVATForm,
// run_ShowListVATForm and the row key "ShowListVATForm". As all three come from one word, they
// cannot drift apart. The wrapper's true says that the launcher was called, not that a window was
// opened or accepted.
#define KEL_LIST(Name)                                                                                              \
    void Name(QWidget* Owner, bool Modal, int AppWindow) { showList(#Name, Owner, Modal, AppWindow, 0); }          \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Owner, a.Modal, a.AppWindow);                                                                       \
        return true;                                                                                               \
    }
// The same pair of functions for a report window, going through showReport. The wrapper passes no
// values and no connection, so a report that needs either is written out by hand further down.
#define KEL_REPORT(Name)                                                                                            \
    void Name(QWidget* Owner, bool Modal, int AppWindow) { showReport(#Name, Owner, Modal, AppWindow); }           \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Owner, a.Modal, a.AppWindow);                                                                       \
        return true;                                                                                               \
    }

// A new list needs a line here and a row in kListRows. The row takes the address of run_<Name>, so
// a row without its line does not compile, but a line without its row does. The lists of this
// group have rows with TakesWidth set, those of the KEL_LIST group below have it off; a launcher
// moved between the groups needs its row changed too.
KEL_LIST_WIDTH(ShowListTowaryFloatForm)
KEL_LIST_WIDTH(ShowListFakturyFloatForm)
KEL_LIST_WIDTH(ShowListParagonyFloatForm)
KEL_LIST_WIDTH(ShowListKorektyFloatForm)
KEL_LIST_WIDTH(ShowListFakturyZakupuFloatForm)
KEL_LIST_WIDTH(ShowListKFZFloatForm)
KEL_LIST_WIDTH(ShowListNKFloatForm)
KEL_LIST_WIDTH(ShowListKontrahenciFloatForm)
KEL_LIST_WIDTH(ShowListWydaniaZewnetrzneFloatForm)
KEL_LIST_WIDTH(ShowListPrzyjeciaZewnetrzneFloatForm)
KEL_LIST_WIDTH(ShowListPrzesunieciaFloatForm)
KEL_LIST_WIDTH(ShowListInwentaryzacjeFloatForm)
KEL_LIST_WIDTH(ShowListZamowieniaFloatForm)
KEL_LIST_WIDTH(ShowListZamowieniaWlasneFloatForm)
KEL_LIST_WIDTH(ShowListZamowieniaObceFloatForm)
KEL_LIST_WIDTH(ShowListOSFloatForm)
KEL_LIST_WIDTH(ShowListKPKWFloatForm)
KEL_LIST_WIDTH(ShowListBPBWFloatForm)
KEL_LIST_WIDTH(ShowListNaleznosciFloatForm)
KEL_LIST_WIDTH(ShowListZobowiazaniaFloatForm)
KEL_LIST_WIDTH(ShowListRozliczeniaNaleznosciFloatForm)
KEL_LIST_WIDTH(ShowListRozliczeniaZobowiazaniaFloatForm)
KEL_LIST_WIDTH(ShowListRecepturaForm)
KEL_LIST_WIDTH(ShowListZPForm)
KEL_LIST_WIDTH(ShowListCennikFloatForm)

KEL_LIST(ShowListWalutaForm)
KEL_LIST(ShowListVATForm)
KEL_LIST(ShowListJednostkaMiaryForm)
KEL_LIST(ShowListFormaPlatnosciForm)
KEL_LIST(ShowListRabatyForm)
KEL_LIST(ShowListKontoBankoweForm)
KEL_LIST(ShowListTypDokumentuForm)
KEL_LIST(ShowListFakturaDataForm)
KEL_LIST(ShowListFakturaOznaczenieForm)
KEL_LIST(ShowListSzablonPocztaForm)
KEL_LIST(ShowListMagazynForm)
KEL_LIST(ShowListOpakowanieForm)
KEL_LIST(ShowListKasaForm)
KEL_LIST(ShowListBankForm)
KEL_LIST(ShowListUzytkownikForm)
KEL_LIST(ShowListGrupaPrawForm)
KEL_LIST(ShowListGrupaUzytkownikowForm)
KEL_LIST(ShowListPrawaForm)
KEL_LIST(ShowListGrupaTowarowForm)
KEL_LIST(ShowListCechaDefinicjaFloatForm)
KEL_LIST(ShowListGrupaFirmForm)
KEL_LIST(ShowListTypKwituForm)
KEL_LIST(ShowListTypRozchoduForm)
KEL_LIST(ShowListJezykForm)
KEL_LIST(ShowListProfilFloatForm)
KEL_LIST(ShowListBateriaForm)
KEL_LIST(ShowListBateriaRodzajForm)

// ---- variants of shape A

void ShowListFakturyFloatFormFiltered(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText, int Width,
                                      int AppWindow, bool Modal)
{
    // Uses the row of its own name, whose WindowOf points to ShowListFakturyFloatForm. The variant
    // thus shares the window of the plain list and differs by the two filter values it hands over.
    showList("ShowListFakturyFloatFormFiltered", Owner, Modal, AppWindow, Width,
             {{QStringLiteral("FilterKey"), FilterKey}, {QStringLiteral("FilterText"), FilterText}});
}
// Wrapper for starting the launcher from the table. TLaunchArgs carries no filter here, so the key
// is an invalid QVariant and the text is empty.
static bool run_ShowListFakturyFloatFormFiltered(const TLaunchArgs& a)
{
    ShowListFakturyFloatFormFiltered(a.Owner, QVariant(), QString(), a.Width, a.AppWindow, a.Modal);
    return true;
}

void ShowListWydaniaZewnetrzneFloatFormFiltered(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText,
                                                int Width, int AppWindow, int Mode, bool Modal, int Kind)
{
    // Unlike the invoice variant, this one also passes a Kind and an explicit list mode. The
    // nullptr is there to reach the Mode parameter behind the connection; no connection is given.
    showList("ShowListWydaniaZewnetrzneFloatFormFiltered", Owner, Modal, AppWindow, Width,
             {{QStringLiteral("FilterKey"), FilterKey}, {QStringLiteral("FilterText"), FilterText},
              {QStringLiteral("Kind"), Kind}},
             nullptr, Mode);
}
static bool run_ShowListWydaniaZewnetrzneFloatFormFiltered(const TLaunchArgs& a)
{
    // Started from the table, the list is for browsing, with no filter and Kind 0. Width comes
    // before AppWindow in this signature, the reverse of the plain lists; both are int, so a swap
    // would compile unnoticed.
    ShowListWydaniaZewnetrzneFloatFormFiltered(a.Owner, QVariant(), QString(), a.Width, a.AppWindow, lmBrowse, a.Modal, 0);
    return true;
}

void ShowListWydaniaZewnetrzneFloatFormSelect(QWidget* Owner, const QVariant& FilterKey, const QString& FilterText,
                                              int Width, int AppWindow, int Mode, bool Modal, int Kind,
                                              TIntegerDynArray& Ids)
{
    // Cleared before anything else, so a window that is not modal, is cancelled or never opens
    // leaves an empty array and not the ids of an earlier call.
    Ids.clear();
    TListRun run;
    run.Owner = Owner;
    run.Modal = Modal;
    run.AppWindow = AppWindow;
    run.Width = Width;
    run.Mode = Mode;
    run.Values = {{QStringLiteral("FilterKey"), FilterKey}, {QStringLiteral("FilterText"), FilterText},
                  {QStringLiteral("Kind"), Kind}};
    // Calls RunListRow directly, because the chosen ids are in the result, which showList would
    // drop.
    const TRunResult r = RunListRow(Row("ShowListWydaniaZewnetrzneFloatFormSelect"), run);
    // A choice is read only from a modal run that ended with Ok. If IDS is missing or holds
    // another type, value<>() yields an empty array, so the caller sees the same as with no
    // choice.
    if (Modal && r.Ok())
        Ids = r.Results.value(QStringLiteral("IDS")).value<TIntegerDynArray>();
}
static bool run_ShowListWydaniaZewnetrzneFloatFormSelect(const TLaunchArgs& a)
{
    // The ids live only for this call. What the wrapper passes on is whether at least one was
    // chosen, so with a.Modal false it returns false even though the list was launched.
    TIntegerDynArray ids;
    ShowListWydaniaZewnetrzneFloatFormSelect(a.Owner, QVariant(), QString(), a.Width, a.AppWindow, lmSelect, a.Modal, 0,
                                             ids);
    return !ids.isEmpty();
}

void ShowListRozliczeniaNaleznosciFloatFormFiltered(QWidget* Owner, int CustomerId, bool Modal, int Width, int AppWindow)
{
    // Opens the settlements list under the variant's own row, with the customer as its only value.
    // No check for 0 is made here; the id goes to the window as it is.
    showList("ShowListRozliczeniaNaleznosciFloatFormFiltered", Owner, Modal, AppWindow, Width,
             {{QStringLiteral("CustomerId"), CustomerId}});
}
static bool run_ShowListRozliczeniaNaleznosciFloatFormFiltered(const TLaunchArgs& a)
{
    // The general Id of the launch arguments is a customer id for this launcher, not the id of a
    // settlement.
    ShowListRozliczeniaNaleznosciFloatFormFiltered(a.Owner, a.Id, a.Modal, a.Width, a.AppWindow);
    return true;
}

void ShowListRozliczeniaZobowiazaniaFloatFormFiltered(QWidget* Owner, int CustomerId, bool Modal, int Width,
                                                      int AppWindow)
{
    // Twin of the receivables variant, with the same CustomerId key. Only the row differs, and
    // through it the right (ViewPayableSettlements) and the window.
    showList("ShowListRozliczeniaZobowiazaniaFloatFormFiltered", Owner, Modal, AppWindow, Width,
             {{QStringLiteral("CustomerId"), CustomerId}});
}
static bool run_ShowListRozliczeniaZobowiazaniaFloatFormFiltered(const TLaunchArgs& a)
{
    ShowListRozliczeniaZobowiazaniaFloatFormFiltered(a.Owner, a.Id, a.Modal, a.Width, a.AppWindow);
    return true;
}

void ShowListRozliczeniaDZForm(int LeaseId, QWidget* Owner, bool Modal, int AppWindow)
{
    // The width is fixed to 0, in line with its row, which is made with L and so does not take a
    // width.
    showList("ShowListRozliczeniaDZForm", Owner, Modal, AppWindow, 0, {{QStringLiteral("LeaseId"), LeaseId}});
}
static bool run_ShowListRozliczeniaDZForm(const TLaunchArgs& a)
{
    // Here Id means the lease. The launcher takes it before the owner, unlike the customer
    // variants above.
    ShowListRozliczeniaDZForm(a.Id, a.Owner, a.Modal, a.AppWindow);
    return true;
}

void ShowListNumerSeryjnyForm(QWidget* Owner, bool Modal)
{
    // The AppWindow is fixed to 1, as in the row's FixedAppWindow, so the value in the launch
    // arguments is not used. Change both places together.
    showList("ShowListNumerSeryjnyForm", Owner, Modal, 1, 0);
}
static bool run_ShowListNumerSeryjnyForm(const TLaunchArgs& a)
{
    ShowListNumerSeryjnyForm(a.Owner, a.Modal);
    return true;
}

// Returns the chosen account id, or 0 for no choice. KeepAccountId and OnlyActive are passed to
// the window as values and are not applied here.
int ShowListKontoBankoweFormSelect(QWidget* Owner, int Mode, int KeepAccountId, int AppWindow, bool Modal,
                                   bool OnlyActive)
{
    TListRun run;
    run.Owner = Owner;
    run.Modal = Modal;
    run.AppWindow = AppWindow;
    run.Mode = Mode;
    run.Values = {{QStringLiteral("KeepAccountId"), KeepAccountId}, {QStringLiteral("OnlyActive"), OnlyActive}};
    const TRunResult r = RunListRow(Row("ShowListKontoBankoweFormSelect"), run);
    // Three conditions must hold for an id: the window was modal, it ended with Ok, and it was
    // opened for selecting. A list opened in another mode gives 0 even when it was closed with Ok.
    if (!Modal || !r.Ok() || Mode != lmSelect)
        return 0;
    // A missing or non-numeric ID turns into 0 in toInt(), the same answer as no choice.
    return r.Results.value(QStringLiteral("ID")).toInt();
}
static bool run_ShowListKontoBankoweFormSelect(const TLaunchArgs& a)
{
    // Id is used as the account to keep, and inactive accounts are asked to be left out. True
    // means that an account was chosen, not merely that the list was launched.
    return ShowListKontoBankoweFormSelect(a.Owner, lmSelect, a.Id, a.AppWindow, a.Modal, true) != 0;
}

void ShowListTypRozchoduFormModal(QWidget* Owner)
{
    // Builds the window by hand instead of calling RunListRow, since the form must be changed
    // between its creation and its run. That makes this function responsible for the steps before
    // it: the right, the availability and the inputs.
    const TLauncherRow& row = Row("ShowListTypRozchoduFormModal");
    // Both checks come before the factory is called. With || the availability is not tested once
    // the right has been refused.
    if (!CheckRight(row) || !Available(row, Owner))
        return;
    TListWindowInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    // The mode comes from the row, which has lmSelect. That is why the OK button has to be dealt
    // with separately below.
    inputs.Mode = row.ListMode;
    // WindowName(row) gives the name the factory is looked up by; the returned factory is called
    // at once with the inputs. The cast below yields null for a null form or for one that is no
    // TBaseListForm, and the button is then left alone.
    TWindow window = ListWindowFactory(WindowName(row))(inputs);
    // The list is only looked at here: nothing is chosen.
    if (auto* list = qobject_cast<TBaseListForm*>(window.Form); list && list->btnOK)
        list->btnOK->hide();
    // The window is moved into the run, so neither it nor the list pointer may be used after this
    // line.
    RunWindow(std::move(window), true);
}
static bool run_ShowListTypRozchoduFormModal(const TLaunchArgs& a)
{
    ShowListTypRozchoduFormModal(a.Owner);
    return true;
}

void ShowListPozycjeFiltrForm(QWidget* Owner)
{
    // The two values work as a pair: AllDocumentTypes is true and DocumentType is a mere 0.
    // ShowListPozycjeFiltrFormForTowar opens the same window with the flag false and a real type.
    showList("ShowListPozycjeFiltrForm", Owner, false, 1, 0,
             {{QStringLiteral("AllDocumentTypes"), true}, {QStringLiteral("DocumentType"), 0}});
}
static bool run_ShowListPozycjeFiltrForm(const TLaunchArgs& a)
{
    ShowListPozycjeFiltrForm(a.Owner);
    return true;
}

void ShowListPozycjeFiltrFormForTowar(int DocumentType, QWidget* Owner)
{
    // The flag is false, so that DocumentType counts. Both launchers set both keys, which means
    // the window never has to cope with a missing one.
    showList("ShowListPozycjeFiltrFormForTowar", Owner, false, 1, 0,
             {{QStringLiteral("AllDocumentTypes"), false}, {QStringLiteral("DocumentType"), DocumentType}});
}
static bool run_ShowListPozycjeFiltrFormForTowar(const TLaunchArgs& a)
{
    // The general Id carries a document type here, not the id of a record.
    ShowListPozycjeFiltrFormForTowar(a.Id, a.Owner);
    return true;
}

void ShowDokumentLukiForm(QWidget* Owner)
{
    // Written out instead of made with KEL_REPORT, because the launcher takes only an owner. Modal
    // is fixed to false and AppWindow to 1, matching NotModal and FixedAppWindow 1 in its row.
    showReport("ShowDokumentLukiForm", Owner, false, 1);
}
static bool run_ShowDokumentLukiForm(const TLaunchArgs& a)
{
    ShowDokumentLukiForm(a.Owner);
    return true;
}

// ---- lists of one record or one document

void ShowListRozliczeniaNaleznosciForm(QWidget* Owner, int ReceivableId, kel::db::Connection* Connection)
{
    // The result is not used, although showRecordList returns it: the caller gets no word of
    // changes made in the list.
    showRecordList("ShowListRozliczeniaNaleznosciForm", Owner, {{QStringLiteral("ReceivableId"), ReceivableId}},
                   Connection);
}
static bool run_ShowListRozliczeniaNaleznosciForm(const TLaunchArgs& a)
{
    // Id is the receivable. The connection of the launch arguments is not passed on, which fits
    // the row: it keeps the default rule Main of recordList.
    ShowListRozliczeniaNaleznosciForm(a.Owner, a.Id);
    return true;
}

void ShowListRozliczeniaZobowiazaniaForm(QWidget* Owner, int PayableId, kel::db::Connection* Connection)
{
    // Same as for a receivable, with the id under the key PayableId. The two windows read
    // different keys, so the launchers are not interchangeable.
    showRecordList("ShowListRozliczeniaZobowiazaniaForm", Owner, {{QStringLiteral("PayableId"), PayableId}},
                   Connection);
}
static bool run_ShowListRozliczeniaZobowiazaniaForm(const TLaunchArgs& a)
{
    ShowListRozliczeniaZobowiazaniaForm(a.Owner, a.Id);
    return true;
}

bool ShowListKosztyFakturyForm(int InvoiceId, bool Flag, kel::db::Connection* Connection, QWidget* Owner)
{
    // 0 stands for an invoice without an id. The function answers false before a window is
    // created, so false can mean "not shown" as well as "nothing reported".
    if (InvoiceId == 0)
        return false;
    const TRunResult r = showRecordList("ShowListKosztyFakturyForm", Owner,
                                        {{QStringLiteral("InvoiceId"), InvoiceId}, {QStringLiteral("Flag"), Flag}},
                                        Connection);
    // FLAG is what the window reports back, as opposed to the "Flag" it was given. It is read
    // without looking at Ok(), so a FLAG set by a cancelled window still counts; a missing one
    // gives false.
    return r.Results.value(QStringLiteral("FLAG")).toBool();
}
static bool run_ShowListKosztyFakturyForm(const TLaunchArgs& a)
{
    // The row has the rule Callers and NeedsId, so both the id and the connection come from the
    // launch arguments. The incoming flag starts as false.
    return ShowListKosztyFakturyForm(a.Id, false, a.Connection, a.Owner);
}

bool ShowListZyskFakturyForm(int InvoiceId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner)
{
    // Same early answer as in ShowListKosztyFakturyForm: no id, no window, false.
    if (InvoiceId == 0)
        return false;
    // Value travels through decimalValue and stays a kel::Decimal, so no digits are lost on a way
    // through double. As above, FLAG is returned and Ok() is not consulted.
    return showRecordList("ShowListZyskFakturyForm", Owner,
                          {{QStringLiteral("InvoiceId"), InvoiceId}, {QStringLiteral("Value"), decimalValue(Value)}},
                          Connection)
        .Results.value(QStringLiteral("FLAG"))
        .toBool();
}
static bool run_ShowListZyskFakturyForm(const TLaunchArgs& a)
{
    // The launch arguments hold no amount for this list, so a default-constructed Decimal is
    // passed.
    return ShowListZyskFakturyForm(a.Id, kel::Decimal(), a.Connection, a.Owner);
}

// The warehouse documents of a correction, on the correction window's
// connection; true when a link changed.
#define KEL_CORRECTION_LIST(Name)                                                                                   \
    bool Name(int CorrectionId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner)         \
    {                                                                                                              \
        if (CorrectionId == 0)                                                                                     \
            return false;                                                                                          \
        return showRecordList(#Name, Owner,                                                                        \
                              {{QStringLiteral("CorrectionId"), CorrectionId},                                     \
                               {QStringLiteral("Value"), decimalValue(Value)}},                                    \
                              Connection)                                                                          \
            .Results.value(QStringLiteral("FLAG"))                                                                 \
            .toBool();                                                                                             \
    }                                                                                                              \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        return Name(a.Id, kel::Decimal(), a.Connection, a.Owner);                                                  \
    }
// Each use defines a launcher that returns FLAG and its wrapper. ShowListWZxKFZForm(0, ...)
// returns false without a window; with CorrectionId 15 the window gets 15 and Value and runs on
// the caller's connection. By their rows, the first is for purchase corrections and the second for
// sales corrections.
KEL_CORRECTION_LIST(ShowListWZxKFZForm)
KEL_CORRECTION_LIST(ShowListPZxKFSForm)

bool ShowListWZXDocsForm(int WzId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner,
                         bool ReadOnly)
{
    // 0 is turned away first, so the list is not opened for a document that has no id yet.
    if (WzId == 0)
        return false;
    // The answer here is Ok(), not FLAG as in the invoice and correction lists: true means that
    // the window was accepted. Its row is in lmSelect, while those lists use the default lmBrowse.
    return showRecordList("ShowListWZXDocsForm", Owner,
                          {{QStringLiteral("WzId"), WzId}, {QStringLiteral("Value"), decimalValue(Value)},
                           {QStringLiteral("ReadOnly"), ReadOnly}},
                          Connection)
        .Ok();
}
static bool run_ShowListWZXDocsForm(const TLaunchArgs& a)
{
    // ReadOnly is left out, so the default in the declaration decides. The amount is a
    // default-constructed Decimal.
    return ShowListWZXDocsForm(a.Id, kel::Decimal(), a.Connection, a.Owner);
}

bool ShowListPZXDocsForm(int PzId, const kel::Decimal& Value, kel::db::Connection* Connection, QWidget* Owner,
                         bool ReadOnly)
{
    // The same guard for a PZ document. Apart from the key PzId and the row, this launcher behaves
    // like ShowListWZXDocsForm; a change in one usually belongs in the other as well.
    if (PzId == 0)
        return false;
    // ReadOnly is only handed to the window as a value; nothing here enforces it.
    return showRecordList("ShowListPZXDocsForm", Owner,
                          {{QStringLiteral("PzId"), PzId}, {QStringLiteral("Value"), decimalValue(Value)},
                           {QStringLiteral("ReadOnly"), ReadOnly}},
                          Connection)
        .Ok();
}
static bool run_ShowListPZXDocsForm(const TLaunchArgs& a)
{
    return ShowListPZXDocsForm(a.Id, kel::Decimal(), a.Connection, a.Owner);
}

void ShowListWZ_KartonForm(QWidget* Owner, int WzId, kel::db::Connection* Connection, bool ReadOnly,
                           const QString& Number)
{
    // A number of spaces counts as none: "  " gives "Kartony", while "12/A" gives "Kartony
    // [12/A]". Only the test trims; the number is put into the caption as it came.
    const QString caption =
        Number.trimmed().isEmpty() ? QStringLiteral("Kartony") : QStringLiteral("Kartony [%1]").arg(Number);
    const TLauncherRow& row = Row("ShowListWZ_KartonForm");
    // The window is built by hand here, as in ShowListTypRozchoduFormModal, because its title
    // depends on the document. The right and the availability must therefore be checked in this
    // function.
    if (!CheckRight(row) || !Available(row, Owner))
        return;
    TListWindowInputs inputs;
    inputs.Launcher = QString::fromLatin1(row.Name);
    inputs.Owner = Owner;
    inputs.Mode = row.ListMode;
    // The caller's connection goes straight into the inputs, so the list can see what the caller's
    // open transaction has written. It is a plain pointer, and the caller has to keep the
    // connection alive while the window runs.
    inputs.Connection = Connection;
    // The caption is also among the values, so the window can use it while it is being built.
    inputs.Values = {{QStringLiteral("WzId"), WzId},
                     {QStringLiteral("ReadOnly"), ReadOnly},
                     {QStringLiteral("Caption"), caption}};
    // The title is set after the factory has returned, so it replaces whatever title the form was
    // created with. A null form is skipped.
    TWindow window = ListWindowFactory(WindowName(row))(inputs);
    if (window.Form)
        window.Form->setWindowTitle(caption);
    // The window is given away here; anything to be changed on the form must be done before this
    // line.
    RunWindow(std::move(window), true);
}
static bool run_ShowListWZ_KartonForm(const TLaunchArgs& a)
{
    // Started from the table, the list may be edited (ReadOnly is false) and shows the plain
    // caption, since no document number is known.
    ShowListWZ_KartonForm(a.Owner, a.Id, a.Connection, false, QString());
    return true;
}

void ShowListKosztForm(QWidget* Owner, const QString& Title, int LineId, int Kind)
{
    // Title comes from the caller, because the row's caption is the same for every line. No
    // connection is passed, in keeping with the rule Main in the row.
    showRecordList("ShowListKosztForm", Owner,
                   {{QStringLiteral("Title"), Title}, {QStringLiteral("LineId"), LineId}, {QStringLiteral("Kind"), Kind}});
}
static bool run_ShowListKosztForm(const TLaunchArgs& a)
{
    // Id is the LineId. The title is empty and Kind is 0, as the launch arguments supply neither.
    ShowListKosztForm(a.Owner, QString(), a.Id, 0);
    return true;
}

void ShowListNumerSeryjnyHistForm(QWidget* Owner, int Mode, kel::db::Connection* Connection, int SerialId)
{
    // The caller chooses the mode, and it is passed to showRecordList explicitly. The connection
    // comes before it in the call, as the two are neighbouring default arguments.
    showRecordList("ShowListNumerSeryjnyHistForm", Owner, {{QStringLiteral("SerialId"), SerialId}}, Connection, Mode);
}
static bool run_ShowListNumerSeryjnyHistForm(const TLaunchArgs& a)
{
    ShowListNumerSeryjnyHistForm(a.Owner, lmBrowse, a.Connection, a.Id);
    return true;
}

void ShowListWezwanieForm(int CustomerId, QWidget* Owner)
{
    // The row has an empty caption, so this launcher supplies the customer and nothing to be shown
    // as a title.
    showRecordList("ShowListWezwanieForm", Owner, {{QStringLiteral("CustomerId"), CustomerId}});
}
static bool run_ShowListWezwanieForm(const TLaunchArgs& a)
{
    ShowListWezwanieForm(a.Id, a.Owner);
    return true;
}

void ShowListZalacznikForm(int OwnerKind, int OwnerId, QWidget* Owner, kel::db::Connection* Connection)
{
    // The owner is named by two numbers, since an id alone is not unique across kinds: receivable
    // 7 and payable 7 are different owners. The kinds are those of AttachmentPlaceholder, so a
    // kind it does not know gets no new row there.
    showRecordList("ShowListZalacznikForm", Owner,
                   {{QStringLiteral("OwnerKind"), OwnerKind}, {QStringLiteral("OwnerId"), OwnerId}}, Connection);
}
static bool run_ShowListZalacznikForm(const TLaunchArgs& a)
{
    // The launch arguments have one id and no kind. Kind 4, a purchase invoice, is assumed, so Id
    // is read as the id of such an invoice.
    ShowListZalacznikForm(4, a.Id, a.Owner, a.Connection);
    return true;
}

void ShowListKartaWpisForm(QWidget* Owner)
{
    // The list depends on no record, so the map is empty. It goes through showRecordList because
    // it has to be modal.
    showRecordList("ShowListKartaWpisForm", Owner, {});
}
static bool run_ShowListKartaWpisForm(const TLaunchArgs& a)
{
    ShowListKartaWpisForm(a.Owner);
    return true;
}

void ShowListPole_JezykForm(QWidget* Owner, int LanguageId, const QString& LanguageName, int DocumentType,
                            const QString& DocumentName, bool Modal)
{
    // Uses showList and not showRecordList, since the caller decides whether it is modal.
    // AppWindow and Width are fixed to 0. The names travel along with the ids, so the window has
    // both without a lookup of its own.
    showList("ShowListPole_JezykForm", Owner, Modal, 0, 0,
             {{QStringLiteral("LanguageId"), LanguageId},
              {QStringLiteral("LanguageName"), LanguageName},
              {QStringLiteral("DocumentType"), DocumentType},
              {QStringLiteral("DocumentName"), DocumentName}});
}
static bool run_ShowListPole_JezykForm(const TLaunchArgs& a)
{
    // Id is the language. The document type is 0 and both names are empty, because the launch
    // arguments do not have them.
    ShowListPole_JezykForm(a.Owner, a.Id, QString(), 0, QString(), a.Modal);
    return true;
}

// ---- report windows

KEL_REPORT(ShowRaportObrotOkresowoForm)
KEL_REPORT(ShowRaportObrotKontrahentForm)
KEL_REPORT(ShowRaportObrotTowarForm)
KEL_REPORT(ShowRaportWTForm)
KEL_REPORT(ShowRaportNaleznosciForm)
KEL_REPORT(ShowRaportNaleznosciWForm)
KEL_REPORT(ShowRaportZobowiazaniaForm)
KEL_REPORT(ShowRaportMagazynyForm)
KEL_REPORT(ShowRaportDataWaznosciForm)
KEL_REPORT(ShowRaportTowaryZaleganieForm)
KEL_REPORT(ShowRaportProwizjaForm)
KEL_REPORT(ShowRaportProwizjaZyskForm)
KEL_REPORT(ShowRaportTowarWydaniaPrzyjeciaForm)
KEL_REPORT(ShowRaportTowarPrzyjeciaForm)
KEL_REPORT(ShowRaportBilansMagazynForm)
KEL_REPORT(ShowRaportUslugiForm)
KEL_REPORT(ShowRaportSprzedazTowarowForm)
KEL_REPORT(ShowRaportDokumentyMagazynoweSumaForm)
KEL_REPORT(ShowRaportTowarDeklaracjaKwartalnaForm)
KEL_REPORT(ShowRaportOpakowaniaForm)
KEL_REPORT(ShowRaportBaterieForm)
KEL_REPORT(ShowRaportJPKVat3Form)
KEL_REPORT(ShowRaportJPKFaForm)
KEL_REPORT(ShowRaportJPKMagForm)
KEL_REPORT(ShowRaportJPKVatForm)

void ShowRaportObrotTowarDetailForm(QWidget* Owner, bool Modal, const QVariantMap& ExecuteArgs)
{
    // The caller's map becomes the values of the run unchanged, so its keys have to be the ones
    // the window reads. AppWindow is fixed to 1, as in the row.
    showReport("ShowRaportObrotTowarDetailForm", Owner, Modal, 1, ExecuteArgs);
}
static bool run_ShowRaportObrotTowarDetailForm(const TLaunchArgs& a)
{
    // From the table the report starts with an empty map, without any arguments for its execution.
    ShowRaportObrotTowarDetailForm(a.Owner, a.Modal, {});
    return true;
}

void ShowRaportTowarWydaniaPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection, bool AllReceipts,
                                                    const QString& GroupName, int GroupId, bool AllGroups,
                                                    bool AllIssues, int ReceiptOrigin, int IssueOrigin,
                                                    const QDateTime& DateFrom, const QDateTime& DateTo)
{
    // Hands the filters of a summary to the window that lists its documents. It is modal and uses
    // the caller's connection, in line with Modal and Callers in its row. Several neighbouring
    // parameters have the same type, bool or int, so a swapped pair compiles; the named keys are
    // what keeps them apart from here on.
    showReport("ShowRaportTowarWydaniaPrzyjecia_DokumentyForm", Owner, true, 0,
               {{QStringLiteral("AllReceipts"), AllReceipts},
                {QStringLiteral("GroupName"), GroupName},
                {QStringLiteral("GroupId"), GroupId},
                {QStringLiteral("AllGroups"), AllGroups},
                {QStringLiteral("AllIssues"), AllIssues},
                {QStringLiteral("ReceiptOrigin"), ReceiptOrigin},
                {QStringLiteral("IssueOrigin"), IssueOrigin},
                {QStringLiteral("DateFrom"), DateFrom},
                {QStringLiteral("DateTo"), DateTo}},
               Connection);
}
static bool run_ShowRaportTowarWydaniaPrzyjecia_DokumentyForm(const TLaunchArgs& a)
{
    // Start without filters from the caller: all receipts, all groups and all issues, so the group
    // name is empty and the group id 0. Both QDateTime values are default-constructed and
    // therefore invalid, which the window can test with isValid().
    ShowRaportTowarWydaniaPrzyjecia_DokumentyForm(a.Owner, a.Connection, true, QString(), 0, true, true, 2, 2,
                                                   QDateTime(), QDateTime());
    return true;
}

void ShowRaportTowarPrzyjecia_DokumentyForm(QWidget* Owner, kel::db::Connection* Connection, bool AllOrigins,
                                            const QString& GroupName, int GroupId, bool AllGroups, int Origin,
                                            const QDateTime& DateFrom, const QDateTime& DateTo)
{
    // Counterpart of the report above for receipts alone: one AllOrigins flag and one Origin take
    // the place of the separate pairs for receipts and issues. Its keys differ accordingly, so the
    // maps cannot be shared.
    showReport("ShowRaportTowarPrzyjecia_DokumentyForm", Owner, true, 0,
               {{QStringLiteral("AllOrigins"), AllOrigins},
                {QStringLiteral("GroupName"), GroupName},
                {QStringLiteral("GroupId"), GroupId},
                {QStringLiteral("AllGroups"), AllGroups},
                {QStringLiteral("Origin"), Origin},
                {QStringLiteral("DateFrom"), DateFrom},
                {QStringLiteral("DateTo"), DateTo}},
               Connection);
}
static bool run_ShowRaportTowarPrzyjecia_DokumentyForm(const TLaunchArgs& a)
{
    // The arguments after the connection are AllOrigins true, an empty group name, group id 0,
    // AllGroups true, Origin 2 and two invalid dates.
    ShowRaportTowarPrzyjecia_DokumentyForm(a.Owner, a.Connection, true, QString(), 0, true, 2, QDateTime(), QDateTime());
    return true;
}

// ---- shape C

void OpenRejestrKasowy(QWidget* Owner) { openReportDocument("OpenRejestrKasowy", Owner, {}); }
// The newer form of the VAT register.
void OpenRejestrVAT2011(QWidget* Owner) { openReportDocument("OpenRejestrVAT2011", Owner, {2011}); }
// The report gets no parameters. Which window opens is decided by the WindowType in the row, so
// the name passed here has to match that row exactly.
void OpenRaportFirmyRocznie(QWidget* Owner) { openReportDocument("OpenRaportFirmyRocznie", Owner, {}); }
void OpenRaportTowaryRocznie(QWidget* Owner) { openReportDocument("OpenRaportTowaryRocznie", Owner, {}); }
void OpenRaportDzierzawy(QWidget* Owner) { openReportDocument("OpenRaportDzierzawy", Owner, {}); }
void OpenRaportProwizje(QWidget* Owner) { openReportDocument("OpenRaportProwizje", Owner, {}); }
// Makes the table wrapper for launchers that take only an owner. Modal, AppWindow and the
// connection of the launch arguments are dropped, as openReportDocument fixes the first and opens
// its own connection.
#define KEL_RUN_OWNER(Name)                                                                                         \
    static bool run_##Name(const TLaunchArgs& a)                                                                    \
    {                                                                                                              \
        Name(a.Owner);                                                                                             \
        return true;                                                                                               \
    }
// These lines must follow the launchers they call and precede kListRows, which takes the addresses
// of the wrappers.
KEL_RUN_OWNER(OpenRejestrKasowy)
KEL_RUN_OWNER(OpenRejestrVAT2011)
KEL_RUN_OWNER(OpenRaportFirmyRocznie)
KEL_RUN_OWNER(OpenRaportTowaryRocznie)
KEL_RUN_OWNER(OpenRaportDzierzawy)
KEL_RUN_OWNER(OpenRaportProwizje)

// ---- the rows

namespace {
using K = TWindowKind;
using R = TRightRule;
using S = TShowRule;

// Builds the row of a list with a right. Where Right is None, the rule is forced to None as well,
// whatever Rule says: ShowListJezykForm passes Message by way of L and still ends with no check.
// The type is written ::Right because the parameter Right hides it inside the function. The
// designated initialisers must keep the order in which TLauncherRow declares its members.
constexpr TLauncherRow listRow(const char* Name, ::Right Right, const char* Caption, const char* Class,
                               bool (*Run)(const TLaunchArgs&), R Rule = R::Message,
                               ::Right Right2 = ::Right::None, bool Width = true)
{
    return TLauncherRow{.Name = Name, .Kind = K::List, .Shape = 'A',
                        .RightRule = Right != ::Right::None ? Rule : R::None,
                        .Right = Right, .Right2 = Right2, .Show = S::Argument, .TakesWidth = Width,
                        .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Row of a list that goes with one record. It sets no right, so such a list has whatever right
// rule a TLauncherRow has by default. Show is Modal, matching showRecordList. NeedsId marks the
// lists whose launchers return false for id 0.
constexpr TLauncherRow recordList(const char* Name, const char* Caption, const char* Class,
                                  bool (*Run)(const TLaunchArgs&), TConnectionRule Connection = TConnectionRule::Main,
                                  bool NeedsId = false, TBaseListMode Mode = lmBrowse)
{
    return TLauncherRow{.Name = Name, .Kind = K::List, .Shape = 'A', .Show = S::Modal, .ListMode = Mode,
                        .Connection = Connection, .NeedsId = NeedsId, .Caption = Caption, .WindowClass = Class,
                        .Run = Run};
}

// Row of a report window, again without a right of its own. FixedAppWindow stays 0 unless given;
// several reports below set it to 1.
constexpr TLauncherRow reportRow(const char* Name, const char* Caption, const char* Class,
                                 bool (*Run)(const TLaunchArgs&), int FixedAppWindow = 0)
{
    return TLauncherRow{.Name = Name, .Kind = K::Report, .Shape = 'B', .Show = S::Argument,
                        .FixedAppWindow = FixedAppWindow, .Caption = Caption, .WindowClass = Class, .Run = Run};
}

// Row of a report that runs through the document opener. NotModal and OwnTransaction describe what
// openReportDocument does, so they have to change together with it. WindowType is the number given
// to CanOpen and to the request; there is no WindowClass, as the opener creates the window.
constexpr TLauncherRow documentRow(const char* Name, ::Right Right, int WindowType, const char* Caption,
                                   bool (*Run)(const TLaunchArgs&))
{
    return TLauncherRow{.Name = Name, .Kind = K::Document, .Shape = 'C', .RightRule = R::Message, .Right = Right,
                        .Show = S::NotModal, .Connection = TConnectionRule::OwnTransaction,
                        .WindowType = WindowType, .Caption = Caption, .Run = Run};
}

// Derives the row's key and the wrapper's address from the launcher's name, so a misspelt name
// fails to compile. It relies on the defaults of listRow: a right checked with a message, and a
// width taken.
#define LW(Name, Rt, Caption, Class) listRow(#Name, Rt, Caption, Class, &run_##Name)
// The same without a width. Width is the last default argument, so the rule and the second right
// have to be spelled out to reach it.
#define L(Name, Rt, Caption, Class) listRow(#Name, Rt, Caption, Class, &run_##Name, R::Message, ::Right::None, false)

// One row for each launcher above, holding what the generic code needs to check, open and name its
// window. Name is the lookup key and must be unique. Rows with other rules are written with
// listRow directly: ShowListZamowieniaFloatForm uses EitherSilent and names two rights,
// ViewSalesDocuments and ViewWarehouseDocuments. The variants set WindowOf to the launcher whose
// window they share, and repeat its window class.
const TLauncherRow kListRows[] = {
    LW(ShowListTowaryFloatForm, Right::ViewGoods, "Towary i usługi - MAGAZYN", "TListTowaryFloatForm"),
    LW(ShowListFakturyFloatForm, Right::ViewSalesDocuments, "Faktury - SPRZEDAŻ", "TListFakturyFloatForm"),
    LW(ShowListParagonyFloatForm, Right::ViewSalesDocuments, "Paragony  - SPRZEDAŻ", "TListParagonyFloatForm"),
    LW(ShowListKorektyFloatForm, Right::ViewSalesDocuments, "Faktury korygujące - SPRZEDAŻ", "TListKorektyFloatForm"),
    LW(ShowListFakturyZakupuFloatForm, Right::ViewPurchaseDocuments, "Faktury - ZAKUPY", "TListFakturyZakupuFloatForm"),
    LW(ShowListKFZFloatForm, Right::ViewPurchaseDocuments, "Faktura korygująca - ZAKUPY", "TListKFZFloatForm"),
    LW(ShowListNKFloatForm, Right::ViewPurchaseDocuments, "Noty korygujące", "TListNKFloatForm"),
    LW(ShowListKontrahenciFloatForm, Right::ViewCustomers, "Kontrahenci - KONTRAHENCI", "TListKontrahenciFloatForm"),
    LW(ShowListWydaniaZewnetrzneFloatForm, Right::ViewWarehouseDocuments, "Wydania towaru - MAGAZYN", "TListWydaniaZewnetrzneFloatForm"),
    LW(ShowListPrzyjeciaZewnetrzneFloatForm, Right::ViewWarehouseDocuments, "Przyjęcia towaru - MAGAZYN", "TListPrzyjeciaZewnetrzneFloatForm"),
    LW(ShowListPrzesunieciaFloatForm, Right::ViewWarehouseDocuments, "Przesunięcia magazynowe - MAGAZYN", "TListPrzesunieciaFloatForm"),
    LW(ShowListInwentaryzacjeFloatForm, Right::ViewWarehouseDocuments, "Inwentaryzacje - MAGAZYN", "TListInwentaryzacjeFloatForm"),
    listRow("ShowListZamowieniaFloatForm", Right::ViewSalesDocuments, "Zamówienia wewnętrzne - MAGAZYN", "TListZamowieniaFloatForm",
            &run_ShowListZamowieniaFloatForm, R::EitherSilent, Right::ViewWarehouseDocuments),
    listRow("ShowListZamowieniaWlasneFloatForm", Right::ViewPurchaseOrders, "Zamówienia zakupu", "TListZamowieniaWlasneFloatForm",
            &run_ShowListZamowieniaWlasneFloatForm, R::Silent),
    listRow("ShowListZamowieniaObceFloatForm", Right::ViewSalesOrders, "Zamówienia sprzedaży", "TListZamowieniaObceFloatForm",
            &run_ShowListZamowieniaObceFloatForm, R::Silent),
    listRow("ShowListOSFloatForm", Right::ViewSalesOffers, "Oferty sprzedaży", "TListOSFloatForm", &run_ShowListOSFloatForm, R::Silent),
    LW(ShowListKPKWFloatForm, Right::ViewCashSlips, "Kasa - FINANSE", "TListKPKWFloatForm"),
    LW(ShowListBPBWFloatForm, Right::ViewTransfers, "Bank - FINANSE", "TListBPBWFloatForm"),
    LW(ShowListNaleznosciFloatForm, Right::ViewReceivables, "Należności - FINANSE", "TListNaleznosciFloatForm"),
    LW(ShowListZobowiazaniaFloatForm, Right::ViewPayables, "Zobowiązania - FINANSE", "TListZobowiazaniaFloatForm"),
    LW(ShowListRozliczeniaNaleznosciFloatForm, Right::ViewReceivableSettlements, "Rozliczenia należności - FINANSE",
      "TListRozliczeniaNaleznosciFloatForm"),
    LW(ShowListRozliczeniaZobowiazaniaFloatForm, Right::ViewPayableSettlements, "Rozliczenia zobowiązań - FINANSE",
      "TListRozliczeniaZobowiazaniaFloatForm"),
    LW(ShowListRecepturaForm, Right::ViewGoods, "Receptury", "TListRecepturaForm"),
    LW(ShowListZPForm, Right::ViewGoods, "Zlecenie produkcyjne", "TListZPForm"),
    LW(ShowListCennikFloatForm, Right::ViewGoods, "Cenniki", "TListCennikFloatForm"),
    L(ShowListWalutaForm, Right::EditAuxiliaryData, "Waluty i kursy walut", "TListWalutaForm"),
    L(ShowListVATForm, Right::EditAuxiliaryData, "Stawki podatku VAT", "TListVATForm"),
    L(ShowListJednostkaMiaryForm, Right::EditAuxiliaryData, "Jednostki miary", "TListJednostkaMiaryForm"),
    L(ShowListFormaPlatnosciForm, Right::EditAuxiliaryData, "Formy płatności", "TListFormaPlatnosciForm"),
    L(ShowListRabatyForm, Right::EditAuxiliaryData, "Rabaty", "TListRabatyForm"),
    L(ShowListKontoBankoweForm, Right::EditAuxiliaryData, "Konta bankowe", "TListKontoBankoweForm"),
    L(ShowListTypDokumentuForm, Right::EditAuxiliaryData, "Typy dokumentów", "TListTypDokumentuForm"),
    L(ShowListFakturaDataForm, Right::EditAuxiliaryData, "Oznaczenia dla dodatkowej daty na fakturze", "TListFakturaDataForm"),
    L(ShowListFakturaOznaczenieForm, Right::EditAuxiliaryData, "Dodatkowe oznaczenia dla faktur ", "TListFakturaOznaczenieForm"),
    L(ShowListSzablonPocztaForm, Right::EditAuxiliaryData, "Szablony wiadomości pocztowych", "TListSzablonPocztaForm"),
    L(ShowListMagazynForm, Right::ViewWarehouses, "Kartoteka magazynów - MAGAZYN", "TListMagazynForm"),
    L(ShowListOpakowanieForm, Right::ViewWarehouses, "Opakowania", "TListOpakowanieForm"),
    L(ShowListKasaForm, Right::ModifyCashSlips, "Kartoteka kas dla dokumentów kasowych", "TListKasaForm"),
    L(ShowListBankForm, Right::ModifyTransfers, "Kartoteka banków dla przelewów", "TListBankForm"),
    L(ShowListUzytkownikForm, Right::ManageUsers, "Użytkownicy i uprawnienia", "TListUzytkownikForm"),
    L(ShowListGrupaPrawForm, Right::ManageUsers, "Grupy praw", "TListGrupaPrawForm"),
    L(ShowListGrupaUzytkownikowForm, Right::ManageUsers, "Grupy użytkowników", "TListGrupaUzytkownikowForm"),
    L(ShowListPrawaForm, Right::ManageUsers, "Uprawnienia", "TListPrawaForm"),
    L(ShowListGrupaTowarowForm, Right::ViewGoods, "Grupy towarów", "TListGrupaTowarowForm"),
    L(ShowListCechaDefinicjaFloatForm, Right::ViewGoods, "Definicja cech", "TListCechaDefinicjaFloatForm"),
    L(ShowListGrupaFirmForm, Right::ViewCustomers, "Grupy kontrahentów", "TListGrupaFirmForm"),
    L(ShowListTypKwituForm, Right::None, "Typy dokumentów kasowych", "TListTypKwituForm"),
    L(ShowListTypRozchoduForm, Right::None, "Typy rozchodu", "TListTypRozchoduForm"),
    L(ShowListJezykForm, Right::None, "Wersje językowe raportów", "TListJezykForm"),
    L(ShowListProfilFloatForm, Right::None, "Profile", "TListProfilFloatForm"),
    L(ShowListBateriaForm, Right::None, "Typy baterii, akumulatorów", "TListBateriaForm"),
    L(ShowListBateriaRodzajForm, Right::None, "Rodzaje baterii", "TListBateriaRodzajForm"),

    // variants
    TLauncherRow{.Name = "ShowListFakturyFloatFormFiltered", .Kind = K::List, .Shape = 'A', .RightRule = R::Message,
                 .Right = Right::ViewSalesDocuments, .Show = S::Argument, .TakesWidth = true, .WindowOf = "ShowListFakturyFloatForm",
                 .Caption = "Faktury - SPRZEDAŻ", .WindowClass = "TListFakturyFloatForm",
                 .Run = &run_ShowListFakturyFloatFormFiltered},
    TLauncherRow{.Name = "ShowListWydaniaZewnetrzneFloatFormFiltered", .Kind = K::List, .Shape = 'A',
                 .RightRule = R::Message, .Right = Right::ViewWarehouseDocuments, .Show = S::Argument, .TakesWidth = true,
                 .WindowOf = "ShowListWydaniaZewnetrzneFloatForm", .Caption = "Wydania towaru - MAGAZYN",
                 .WindowClass = "TListWydaniaZewnetrzneFloatForm",
                 .Run = &run_ShowListWydaniaZewnetrzneFloatFormFiltered},
    TLauncherRow{.Name = "ShowListWydaniaZewnetrzneFloatFormSelect", .Kind = K::List, .Shape = 'A',
                 .RightRule = R::Message, .Right = Right::ViewWarehouseDocuments, .Show = S::Argument, .TakesWidth = true, .ListMode = lmSelect,
                 .WindowOf = "ShowListWydaniaZewnetrzneFloatForm", .Caption = "Wydania towaru - MAGAZYN",
                 .WindowClass = "TListWydaniaZewnetrzneFloatForm",
                 .Run = &run_ShowListWydaniaZewnetrzneFloatFormSelect},
    TLauncherRow{.Name = "ShowListRozliczeniaNaleznosciFloatFormFiltered", .Kind = K::List, .Shape = 'A',
                 .RightRule = R::Message, .Right = Right::ViewReceivableSettlements, .Show = S::Argument, .TakesWidth = true,
                 .WindowOf = "ShowListRozliczeniaNaleznosciFloatForm", .Caption = "Rozliczenia należności - FINANSE",
                 .WindowClass = "TListRozliczeniaNaleznosciFloatForm",
                 .Run = &run_ShowListRozliczeniaNaleznosciFloatFormFiltered},
    TLauncherRow{.Name = "ShowListRozliczeniaZobowiazaniaFloatFormFiltered", .Kind = K::List, .Shape = 'A',
                 .RightRule = R::Message, .Right = Right::ViewPayableSettlements, .Show = S::Argument, .TakesWidth = true,
                 .WindowOf = "ShowListRozliczeniaZobowiazaniaFloatForm", .Caption = "Rozliczenia zobowiązań - FINANSE",
                 .WindowClass = "TListRozliczeniaZobowiazaniaFloatForm",
                 .Run = &run_ShowListRozliczeniaZobowiazaniaFloatFormFiltered},
    L(ShowListRozliczeniaDZForm, Right::ViewSalesDocuments, "Rozliczenia dzierżawy", "TListRozliczeniaDZForm"),
    TLauncherRow{.Name = "ShowListNumerSeryjnyForm", .Kind = K::List, .Shape = 'A', .Show = S::Argument,
                 .FixedAppWindow = 1, .Caption = "Numery seryjne", .WindowClass = "TListNumerSeryjnyForm",
                 .Run = &run_ShowListNumerSeryjnyForm},
    TLauncherRow{.Name = "ShowListKontoBankoweFormSelect", .Kind = K::List, .Shape = 'A', .Show = S::Argument,
                 .ListMode = lmSelect, .WindowOf = "ShowListKontoBankoweForm", .Caption = "Konta bankowe",
                 .WindowClass = "TListKontoBankoweForm", .Run = &run_ShowListKontoBankoweFormSelect},
    TLauncherRow{.Name = "ShowListTypRozchoduFormModal", .Kind = K::List, .Shape = 'A', .Show = S::Modal,
                 .ListMode = lmSelect, .WindowOf = "ShowListTypRozchoduForm", .Caption = "Typy rozchodu",
                 .WindowClass = "TListTypRozchoduForm", .Run = &run_ShowListTypRozchoduFormModal},
    TLauncherRow{.Name = "ShowListPozycjeFiltrForm", .Kind = K::List, .Shape = 'A', .Show = S::NotModal,
                 .FixedAppWindow = 1, .Caption = "Wyszukaj pozycję dokumentów",
                 .WindowClass = "TListPozycjeFiltrForm", .Run = &run_ShowListPozycjeFiltrForm},
    TLauncherRow{.Name = "ShowListPozycjeFiltrFormForTowar", .Kind = K::List, .Shape = 'A', .Show = S::NotModal,
                 .FixedAppWindow = 1, .WindowOf = "ShowListPozycjeFiltrForm",
                 .Caption = "Wyszukaj pozycję dokumentów", .WindowClass = "TListPozycjeFiltrForm",
                 .Run = &run_ShowListPozycjeFiltrFormForTowar},
    TLauncherRow{.Name = "ShowDokumentLukiForm", .Kind = K::Report, .Shape = 'B', .Show = S::NotModal,
                 .FixedAppWindow = 1, .Caption = "Luki w numeracji dokumentów", .WindowClass = "TDokumentLukiForm",
                 .Run = &run_ShowDokumentLukiForm},

    // lists of one record or document
    recordList("ShowListRozliczeniaNaleznosciForm", "Rozliczenia należności", "TListRozliczeniaNaleznosciForm",
               &run_ShowListRozliczeniaNaleznosciForm),
    recordList("ShowListRozliczeniaZobowiazaniaForm", "Rozliczenia zobowiązania", "TListRozliczeniaZobowiazaniaForm",
               &run_ShowListRozliczeniaZobowiazaniaForm),
    recordList("ShowListKosztyFakturyForm", "Dokumenty magazynowe do faktury", "TListKosztyFakturyForm",
               &run_ShowListKosztyFakturyForm, TConnectionRule::Callers, true),
    recordList("ShowListZyskFakturyForm", "Dokumenty magazynowe do faktury", "TListZyskFakturyForm",
               &run_ShowListZyskFakturyForm, TConnectionRule::Callers, true),
    recordList("ShowListWZxKFZForm", "Dokumenty magazynowe do korekty zakupu", "TListWZxKFZForm",
               &run_ShowListWZxKFZForm, TConnectionRule::Callers, true),
    recordList("ShowListPZxKFSForm", "Dokumenty magazynowe do korekty sprzedaży", "TListPZxKFSForm",
               &run_ShowListPZxKFSForm, TConnectionRule::Callers, true),
    recordList("ShowListWZXDocsForm", "Dokumenty podpięte do dokumentu WZ", "TListWZXDocsForm",
               &run_ShowListWZXDocsForm, TConnectionRule::Callers, true, lmSelect),
    recordList("ShowListPZXDocsForm", "Dokumenty podpięte do dokumentu PZ", "TListPZXDocsForm",
               &run_ShowListPZXDocsForm, TConnectionRule::Callers, true, lmSelect),
    recordList("ShowListWZ_KartonForm", "Kartony", "TListWZ_KartonForm", &run_ShowListWZ_KartonForm,
               TConnectionRule::Callers),
    recordList("ShowListKosztForm", "Historia obrotu magazynowego pozycji dostawy", "TListKosztForm",
               &run_ShowListKosztForm),
    recordList("ShowListNumerSeryjnyHistForm", "Numer seryjny i jego historia", "TListNumerSeryjnyHistForm",
               &run_ShowListNumerSeryjnyHistForm, TConnectionRule::Callers),
    recordList("ShowListWezwanieForm", "", "TListWezwanieForm", &run_ShowListWezwanieForm),
    recordList("ShowListZalacznikForm", "Załączniki", "TListZalacznikForm", &run_ShowListZalacznikForm,
               TConnectionRule::Callers),
    recordList("ShowListKartaWpisForm", "Elementy karty kontrahenta", "TListKartaWpisForm",
               &run_ShowListKartaWpisForm),
    TLauncherRow{.Name = "ShowListPole_JezykForm", .Kind = K::List, .Shape = 'A', .Show = S::Argument,
                 .WindowClass = "TListPole_JezykForm", .Run = &run_ShowListPole_JezykForm},

    // report windows
    reportRow("ShowRaportObrotOkresowoForm", "Rentowność sprzedaży - ZESTAWIENIA", "TRaportObrotOkresowoForm",
              &run_ShowRaportObrotOkresowoForm),
    reportRow("ShowRaportObrotKontrahentForm", "Rentowność wg kontrahentów - ZESTAWIENIA",
              "TRaportObrotKontrahentForm", &run_ShowRaportObrotKontrahentForm),
    reportRow("ShowRaportObrotTowarForm", "Raport obrotów - ZESTAWIENIA", "TRaportObrotTowarForm",
              &run_ShowRaportObrotTowarForm),
    reportRow("ShowRaportWTForm", "Rozchód wewnętrzny towarów - ZESTAWIENIA", "TRaportWTForm", &run_ShowRaportWTForm),
    reportRow("ShowRaportNaleznosciForm", "Należności kontrahentów na dzień - ZESTAWIENIA", "TRaportNaleznosciForm",
              &run_ShowRaportNaleznosciForm),
    reportRow("ShowRaportNaleznosciWForm", "Wiekowanie należności kontrahentów na dzień - ZESTAWIENIE",
              "TRaportNaleznosciWForm", &run_ShowRaportNaleznosciWForm),
    reportRow("ShowRaportZobowiazaniaForm", "Zobowiązania wobec kontrahentów na dzień - ZESTAWIENIA",
              "TRaportZobowiazaniaForm", &run_ShowRaportZobowiazaniaForm),
    reportRow("ShowRaportMagazynyForm", "Stan magazynowy na koniec dnia", "TRaportMagazynyForm",
              &run_ShowRaportMagazynyForm),
    reportRow("ShowRaportDataWaznosciForm", "Data ważności towarów na magazynie", "TRaportDataWaznosciForm",
              &run_ShowRaportDataWaznosciForm),
    reportRow("ShowRaportTowaryZaleganieForm", "Zaleganie towarów - ZESTAWIENIA", "TRaportTowaryZaleganieForm",
              &run_ShowRaportTowaryZaleganieForm),
    reportRow("ShowRaportProwizjaForm", "Prowizje", "TRaportProwizjaForm", &run_ShowRaportProwizjaForm),
    reportRow("ShowRaportProwizjaZyskForm", "Prowizja marża", "TRaportProwizjaZyskForm",
              &run_ShowRaportProwizjaZyskForm, 1),
    reportRow("ShowRaportTowarWydaniaPrzyjeciaForm", "Raport ilości i wagi wydanego towaru - ZESTAWIENIA",
              "TRaportTowarWydaniaPrzyjeciaForm", &run_ShowRaportTowarWydaniaPrzyjeciaForm, 1),
    reportRow("ShowRaportTowarPrzyjeciaForm", "Raport ilości i wagi przyjętego towaru - ZESTAWIENIA",
              "TRaportTowarPrzyjeciaForm", &run_ShowRaportTowarPrzyjeciaForm, 1),
    reportRow("ShowRaportBilansMagazynForm", "Wartościowy raport okresowy - ZESTAWIENIA", "TRaportBilansMagazynForm",
              &run_ShowRaportBilansMagazynForm, 1),
    reportRow("ShowRaportUslugiForm",
              "Raport zakupionych usług i usług związanych z zakupem towarów - ZESTAWIENIA", "TRaportUslugiForm",
              &run_ShowRaportUslugiForm, 1),
    reportRow("ShowRaportSprzedazTowarowForm", "Raport sprzedanych towarów dla wydań z magazynu  - ZESTAWIENIA",
              "TRaportSprzedazTowarowForm", &run_ShowRaportSprzedazTowarowForm, 1),
    reportRow("ShowRaportDokumentyMagazynoweSumaForm", "Wartość dokumentów magazynowych wg typów - ZESTAWIENIA",
              "TRaportDokumentyMagazynoweSumaForm", &run_ShowRaportDokumentyMagazynoweSumaForm, 1),
    reportRow("ShowRaportTowarDeklaracjaKwartalnaForm",
              "Deklaracja okresowa ilości i wagi przyjętego towaru - ZESTAWIENIA",
              "TRaportTowarDeklaracjaKwartalnaForm", &run_ShowRaportTowarDeklaracjaKwartalnaForm, 1),
    reportRow("ShowRaportOpakowaniaForm", "Deklaracja okresowa ilości i wagi przyjętych opakowań",
              "TRaportOpakowaniaForm", &run_ShowRaportOpakowaniaForm, 1),
    reportRow("ShowRaportBaterieForm", "Deklaracja okresowa wagi i ilości przyjętych baterii i akumulatorów",
              "TRaportBaterieForm", &run_ShowRaportBaterieForm, 1),
    reportRow("ShowRaportJPKVat3Form", "JPK VAT", "TRaportJPKVat3Form", &run_ShowRaportJPKVat3Form, 1),
    reportRow("ShowRaportJPKFaForm", "JPK FA", "TRaportJPKFaForm", &run_ShowRaportJPKFaForm, 1),
    reportRow("ShowRaportJPKMagForm", "JPK MAG", "TRaportJPKMagForm", &run_ShowRaportJPKMagForm, 1),
    reportRow("ShowRaportJPKVatForm", "JPK-Vat", "TRaportJPKVatForm", &run_ShowRaportJPKVatForm, 1),
    reportRow("ShowRaportObrotTowarDetailForm", "", "TRaportObrotTowarDetailForm",
              &run_ShowRaportObrotTowarDetailForm, 1),
    TLauncherRow{.Name = "ShowRaportTowarWydaniaPrzyjecia_DokumentyForm", .Kind = K::Report, .Shape = 'B',
                 .Show = S::Modal, .Connection = TConnectionRule::Callers, .Caption = "Dokumenty WZ i PZ dla zestawienia",
                 .WindowClass = "TRaportTowarWydaniaPrzyjecia_DokumentyForm",
                 .Run = &run_ShowRaportTowarWydaniaPrzyjecia_DokumentyForm},
    TLauncherRow{.Name = "ShowRaportTowarPrzyjecia_DokumentyForm", .Kind = K::Report, .Shape = 'B', .Show = S::Modal,
                 .Connection = TConnectionRule::Callers, .Caption = "Dokumenty PZ dla zestawienia",
                 .WindowClass = "TRaportTowarPrzyjecia_DokumentyForm",
                 .Run = &run_ShowRaportTowarPrzyjecia_DokumentyForm},

    // reports through the document opener
    documentRow("OpenRejestrKasowy", Right::AccountingRegisters, 28, "Raport kasowy", &run_OpenRejestrKasowy),
    documentRow("OpenRejestrVAT2011", Right::AccountingRegisters, 31, "Rejestr VAT", &run_OpenRejestrVAT2011),
    documentRow("OpenRaportFirmyRocznie", Right::TurnoverSummaryReports, 29, "Roczna sprzedaż dla kontrahentów", &run_OpenRaportFirmyRocznie),
    documentRow("OpenRaportTowaryRocznie", Right::TurnoverSummaryReports, 30, "Roczna sprzedaż wg grup towarów", &run_OpenRaportTowaryRocznie),
    documentRow("OpenRaportDzierzawy", Right::ViewSummaries, 35, "Towary/opakowania wydane w dzierżawę", &run_OpenRaportDzierzawy),
    documentRow("OpenRaportProwizje", Right::Commissions, 27, "Prowizje handlowców", &run_OpenRaportProwizje),
};
#undef L
#undef LW
} // namespace

// Gives out the table as pointers to its rows. They point into kListRows, which lasts as long as
// the program, so callers may keep them but must not delete them. A new list is built on each
// call, in table order.
QList<const TLauncherRow*> ListLauncherRows()
{
    QList<const TLauncherRow*> rows;
    // The loop variable has to be a reference: with a copy, &row would be the address of a local
    // that is gone after each pass.
    for (const TLauncherRow& row : kListRows)
        rows.append(&row);
    return rows;
}
