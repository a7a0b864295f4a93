/*
 * Runs the settlement lists of receivables and of payables from one form class, told apart by
 * TSide. Two views share one panel, the detailed one over the base's query and a summary over a
 * query of its own; m_summary says which is shown, and the row actions reach the current row
 * through ActiveQuery, ActiveView and ActiveValue, so one handler serves both. The filters are
 * kept as named parameters, from which the summary query takes its values whenever it opens.
 * Handlers such as ShowDetails read the row's id before they open a window and give it to
 * reopenActive afterwards, which reloads the view shown.
 */
#include "lists/receivables/ListSettlements.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtDocumentOpener.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "documents/receivables/InterestNotes.h"
#include "lists/receivables/OpenTargetWindow.h"
#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "reports/money/MoneyReports.h"
#include "reports/output/MirtReports.h"
#include "ui/GridLook.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/MirtPrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

#include <utility>

using kel::openitems::TOpenTarget;
using kel::settlements::TSide;

namespace {

const QString kNewInterestNote = QStringLiteral("ShowEditNotaGrupowaForm");

// A new note for the customer, modal; true when one was issued.
bool newInterestNote(QWidget* Owner, int CustomerId)
{
    TLaunchArgs args;
    args.Owner = Owner;
    args.Modal = true;
    // Id carries the customer here, not a note: the note does not exist yet.
    args.Id = CustomerId;
    return RunFormLauncher(kNewInterestNote, args);
}

// Called while the base class is being constructed, before m_side is set, so it is a free function
// that works from the side alone.
TDocumentListKind settlementListKind(TSide Side)
{
    TDocumentListKind k;
    k.RightListPrint = Side == TSide::Receivables ? Right::PrintReceivableSettlements : Right::PrintPayableSettlements;
    k.Payable = Side == TSide::Payables;
    return k;
}

} // namespace

// The base's constructor has already made the grid, the bars, the context menu and the common
// actions. What follows relabels, rewires or removes them, and each disconnect has to come before
// the connect that replaces it.
TSettlementListForm::TSettlementListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                         kel::db::Connection* Connection, TSide Side)
    : TDocumentListForm(Owner, Mode, AppWindow, Connection, settlementListKind(Side))
    , m_side(Side)
{
    const bool rec = Side == TSide::Receivables;
    setObjectName(rec ? QStringLiteral("ListRozliczeniaNaleznosciFloatForm")
                      : QStringLiteral("ListRozliczeniaZobowiazaniaFloatForm"));
    setWindowTitle(rec ? QStringLiteral("Rozliczenia należności - FINANSE") : QStringLiteral("Rozliczenia zobowiązań - FINANSE"));
    SetListSql(kel::settlements::DetailSql(Side));
    if (!rec)
        lblFiltruj->setText(QStringLiteral("&Filtruj: "));
    SetParam(QStringLiteral("FIRMAID"), 0);
    // WSZYSTKIE is the check box turned round: unticked gives true, ticked gives false. True here
    // agrees with a new check box, which starts unticked.
    SetParam(QStringLiteral("WSZYSTKIE"), true);

    OkresPanel->SetCaption(QStringLiteral("Rok/miesiąc:"));
    OkresPanel->SetCaptionOkres(QStringLiteral("Okres:"));
    OkresPanel->SetCaptionDzien(QStringLiteral("Dzień:"));
    BarFilters->addSeparator();
    chkTylkoSpoznione = new QCheckBox(QStringLiteral("Tylko spóźnione"), BarFilters);
    chkTylkoSpoznione->setObjectName(QStringLiteral("chkTylkoSpoznione"));
    BarFilters->addWidget(chkTylkoSpoznione);

    // The detailed view: the base's grid.
    Grid->AddColumns({{"dokument", "Tytułem", true},
                      {"nazwazwyczajowa", "Kontrahent", true},
                      {"kwota", "Kwota", true},
                      {"terminplatnosci", "Termin", true},
                      {"spoznienie", "Spóźnienie", true},
                      {"dataoperacji", "Data operacji", true},
                      {"formaplatnosci", "Forma płatności", true},
                      {"zalacznik", "Z", true},
                      {"firma_adres", "Adres", false},
                      {"datarozliczenia", "Data dokumentu rozliczeniowego", false},
                      {"nr", rec ? "Nr należności" : "Nr zobowiązania", false},
                      {"uwagi", "Uwagi", false},
                      {"symbol", "Symbol", false},
                      {"konto", "Nr konta kontrahenta", false}});
    Grid->SetNumericColumn(QStringLiteral("kwota"));
    Grid->SetRangeColumn(QStringLiteral("kwota"));
    Grid->SetFooter(QStringLiteral("kwota"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));

    // The summary view: a grid of its own over its own query, hidden until
    // the toggle shows it.
    QListGrupa = new kel::db::QueryModel(QueryConnection(), this);
    GridListaViewTableGrupa = new QTableView(PanelDetailBase);
    GridListaViewTableGrupa->setObjectName(QStringLiteral("GridListaViewTableGrupa"));
    // setModel gives the view its selection model, and the currentRowChanged connection below
    // hangs on that object. Another setModel later would replace it and the actions would no
    // longer follow the row.
    GridListaViewTableGrupa->setModel(QListGrupa);
    ApplyGridLook(GridListaViewTableGrupa);
    GridListaViewTableGrupa->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected because PrintSummary prints all of them in one go.
    GridListaViewTableGrupa->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridListaViewTableGrupa->verticalHeader()->hide();
    GridGrupa = new TDocumentGrid(GridListaViewTableGrupa, QListGrupa, this);
    // The field of the full amount depends on the side. The column, its number format and its
    // total must all name the same field, hence the one variable.
    const QString full = kel::openitems::FullAmountField(Side);
    GridGrupa->AddColumn(QStringLiteral("dokument"), QStringLiteral("Tytułem"));
    GridGrupa->AddColumn(QStringLiteral("nazwazwyczajowa"), QStringLiteral("Kontrahent"));
    GridGrupa->AddColumn(QStringLiteral("kwota"), QStringLiteral("Kwota rozliczenia"));
    GridGrupa->AddColumn(full, rec ? QStringLiteral("Należność z dokumentu") : QStringLiteral("Zobowiazanie z dokumentu"));
    GridGrupa->AddColumn(QStringLiteral("data"), QStringLiteral("Data"));
    GridGrupa->AddColumn(QStringLiteral("terminplatnosci"), QStringLiteral("Termin płatności"));
    GridGrupa->AddColumn(QStringLiteral("zalacznik"), QStringLiteral("Z"));
    GridGrupa->AddColumn(QStringLiteral("konto"), QStringLiteral("Nr konta kontrahenta"), false);
    GridGrupa->SetNumericColumn(QStringLiteral("kwota"));
    GridGrupa->SetNumericColumn(full);
    GridGrupa->SetRangeColumn(QStringLiteral("kwota"));
    GridGrupa->SetFooter(QStringLiteral("kwota"), TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    GridGrupa->SetFooter(full, TDocumentGrid::FooterSum, QStringLiteral(",#0.00"));
    PanelDetailBase->layout()->addWidget(GridListaViewTableGrupa);
    PanelDetailBase->layout()->addWidget(GridGrupa->Footer());
    GridListaViewTableGrupa->hide();
    // The footer is a widget of its own beside the grid, so it has to be hidden and shown together
    // with it, here and in ToggleSummary.
    GridGrupa->Footer()->hide();

    // The actions.
    actDodaj->setVisible(false);
    actUsun->setVisible(false);
    actRozliczeniaDetails = NewListAction("actRozliczeniaDetails", QStringLiteral("Szczegóły rozliczenia"),
                                          &TSettlementListForm::ShowDetails);
    actEdytuj->setText(QStringLiteral("Otwórz rozliczany dokument"));
    actEdytuj->setIconText(actEdytuj->text());
    actEdytuj->setToolTip(actEdytuj->text());
    // The null slot drops every connection from this signal to the form, so that a trigger runs
    // OpenSettledDocument alone. Placed after the connect below, it would drop that one too.
    disconnect(actEdytuj, &QAction::triggered, this, nullptr);
    connect(actEdytuj, &QAction::triggered, this, &TSettlementListForm::OpenSettledDocument);
    actOpenKontrahent = NewListAction("actOpenKontrahent", QStringLiteral("Edycja kontrahenta"),
                                      &TSettlementListForm::OpenCustomer);
    actDrukujRozliczenie = NewListAction("actDrukujRozliczenie", QStringLiteral("Drukuj rozliczenie"),
                                         &TSettlementListForm::PrintSummary);
    btnRozliczenieGrupa = new QAction(rec ? QStringLiteral("Pokaż rozliczenie sumaryczne należności")
                                          : QStringLiteral("Pokaż rozliczenie sumaryczne zobowiązań"),
                                      this);
    btnRozliczenieGrupa->setObjectName(QStringLiteral("btnRozliczenieGrupa"));
    btnRozliczenieGrupa->setCheckable(true);
    connect(btnRozliczenieGrupa, &QAction::toggled, this, &TSettlementListForm::ToggleSummary);
    // The note actions are made for receivables alone. For payables their pointers are null, which
    // is why the tool bar code and UpdateActions test them before use.
    if (rec) {
        actNotaOdsetkowa = NewListAction("actNotaOdsetkowa", QStringLiteral("Wystaw notę odsetkową dla kontrahenta"),
                                         &TSettlementListForm::NoteForRowCustomer);
        actNotaOdsetkowa->setToolTip(QStringLiteral("Wystawienie noty odsetkowej dla wybranego kontrahenta"));
        // The caption is the same as that of actNotaOdsetkowa but the customer is not: that action
        // takes the one of the current row, this one lets the user pick.
        actNotaDlaFirmy = NewListAction("actNotaDlaFirmy", QStringLiteral("Wystaw notę odsetkową dla kontrahenta"),
                                        &TSettlementListForm::NoteForChosenCustomer);
        actNotyAll = NewListAction("actNotyAll",
                                   QStringLiteral("Wystaw noty odsetkowe do wszystkich spóźnionych należności"),
                                   &TSettlementListForm::NotesForAll);
    }

    // The list printout and export take the view shown.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    disconnect(actExport, &QAction::triggered, this, nullptr);
    // ActiveView() is asked inside the lambda, at the time of the click. A view taken here once
    // would remain the detailed one after a switch to the summary.
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(ActiveView(), windowTitle(), 1); });
    connect(actExport, &QAction::triggered, this,
            [this] { ExportGridToXls(ActiveView(), this, windowTitle(), QString()); });

    // The tool bar's "Dokument": the toggle and the notes.
    BarManager->removeAction(actDodaj);
    BarManager->removeAction(actUsun);
    mnuDokument = new QMenu(QStringLiteral("Dokument"), this);
    mnuDokument->setObjectName(QStringLiteral("mnuDokument"));
    mnuDokument->addAction(btnRozliczenieGrupa);
    if (rec) {
        // The menu entries are actions of their own that only pass the click on, so the checks and
        // the work stay with actNotaDlaFirmy and actNotyAll.
        auto* forCustomer = mnuDokument->addAction(QStringLiteral("Wystaw notę odsetkową dla kontrahenta"));
        connect(forCustomer, &QAction::triggered, actNotaDlaFirmy, &QAction::trigger);
        auto* forAll = mnuDokument->addAction(QStringLiteral(
            "Wystaw noty odsetkowe do wszystkich spóźnionych nalezności dla wszystkich kontrahentów"));
        connect(forAll, &QAction::triggered, actNotyAll, &QAction::trigger);
        // The menu's entries are offered as their actions are.
        for (const auto& link : {std::pair{forCustomer, actNotaDlaFirmy}, std::pair{forAll, actNotyAll}}) {
            // The pointers are copied out because link refers to an element of a temporary list
            // that is gone after the loop, while the lambda lives as long as the connection.
            QAction* entry = link.first;
            QAction* action = link.second;
            connect(action, &QAction::changed, entry, [entry, action] { entry->setEnabled(action->isEnabled()); });
        }
    }
    BarManager->addSeparator();
    BarManager->addAction(mnuDokument->menuAction());
    // The tool bar has a button for the menu only once the action has been added, so this cannot
    // move above addAction. InstantPopup opens the menu at a plain click on the button.
    if (auto* b = qobject_cast<QToolButton*>(BarManager->widgetForAction(mnuDokument->menuAction())))
        b->setPopupMode(QToolButton::InstantPopup);
    BarManager->addAction(actEdytuj);
    BarManager->addAction(actRozliczeniaDetails);
    if (actNotaOdsetkowa)
        BarManager->addAction(actNotaOdsetkowa);
    BarManager->addAction(actDrukujRozliczenie);
    // Hidden at first because the form starts in the detailed view; ToggleSummary shows it with
    // the summary.
    actDrukujRozliczenie->setVisible(false);

    // clear() deletes actions that the menu itself owns and no other widget shows, so those added
    // back here must belong to another object.
    pmList->clear();
    pmList->addActions({actRozliczeniaDetails, actEdytuj, actOpenKontrahent});
    if (rec) {
        pmList->addSeparator();
        pmList->addActions({actNotaOdsetkowa, actNotaDlaFirmy, actNotyAll});
    }
    pmList->addSeparator();
    pmList->addActions({actDrukujRozliczenie, actRefreshList, actDrukuj, actExport, actKopiujDoSchowka, actResetGrid});
    // The enabled states are worked out again just before the menu opens, so that they fit the row
    // and view of that moment.
    connect(pmList, &QMenu::aboutToShow, this, &TSettlementListForm::UpdateActions);
    GridListaViewTableGrupa->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as a table view the position comes in the viewport's coordinates.
    // Mapping it through the view itself would shift the menu by the size of the header.
    connect(GridListaViewTableGrupa, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { pmList->popup(GridListaViewTableGrupa->viewport()->mapToGlobal(Pos)); });

    // A double click in the detailed view shows the settlement.
    disconnect(GridListaViewTable, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(GridListaViewTable, &QAbstractItemView::doubleClicked, this, [this] {
        if (!m_summary)
            ShowDetails();
    });
    // Both views treat a click on the attachment mark alike. The column is recognised by its field
    // name, and only a row whose value is "Z" opens the attachments; any other click just selects.
    // The view is captured because OpenAttachments picks the id field by it.
    for (QTableView* view : {GridListaViewTable, GridListaViewTableGrupa})
        connect(view, &QTableView::clicked, this, [this, view](const QModelIndex& Index) {
            auto* model = qobject_cast<kel::db::QueryModel*>(view->model());
            if (model && model->fieldName(Index.column()) == QLatin1String("zalacznik") &&
                model->value(Index.row(), QStringLiteral("zalacznik")).toString() == QLatin1String("Z"))
                OpenAttachments(view, Index.row());
        });
    connect(GridListaViewTableGrupa->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TSettlementListForm::UpdateActions);

    // Reloads. The base reopens the detailed query on a new period or
    // group; with the summary shown its query takes the new values.
    connect(OkresPanel, &TOkresPanel::OnChange, this, [this] {
        if (Shown() && m_summary) {
            // The detailed query must not stay open behind the summary. Qt calls slots in the
            // order they were connected, so a reopening connected by the base's constructor has
            // already run when this closes the list again.
            CloseList();
            openSummary();
        }
    });
    connect(cbGrupa, &QComboBox::currentIndexChanged, this, [this] {
        if (Shown() && m_summary) {
            CloseList();
            openSummary();
        }
    });
    connect(chkTylkoSpoznione, &QCheckBox::toggled, this, [this](bool On) {
        SetParam(QStringLiteral("WSZYSTKIE"), !On);
        // Before the form is shown only the parameter is stored and nothing is loaded.
        if (!Shown())
            return;
        CloseList();
        // The summary is emptied along with the detailed list, whichever is shown, so that no rows
        // of the old filter are left. reopenActive() without an id then loads the view shown and
        // looks for no particular row.
        QListGrupa->clear();
        m_summaryOpen = false;
        reopenActive();
    });
}

TSettlementListForm::~TSettlementListForm() = default;

// Sets both parameters again from where they are really kept, m_customer and the check box, in
// place of the constructor's starting values.
void TSettlementListForm::PrepareShow()
{
    SetParam(QStringLiteral("FIRMAID"), m_customer);
    SetParam(QStringLiteral("WSZYSTKIE"), !chkTylkoSpoznione->isChecked());
}

void TSettlementListForm::FormShow()
{
    TDocumentListForm::FormShow();
    // The base's part runs at every show, the focus is set at the first one only, so a later show
    // does not pull it away from where the user left it.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    edtZnajdz->setFocus();
}

// ActiveQuery and ActiveView must turn on the same flag, because a row number taken from the view
// is used to read the query.
kel::db::QueryModel* TSettlementListForm::ActiveQuery() const
{
    return m_summary ? QListGrupa : QList;
}

QTableView* TSettlementListForm::ActiveView() const
{
    return m_summary ? GridListaViewTableGrupa : GridListaViewTable;
}

// An open list without rows counts as not open. Callers rely on this: after true there is at least
// a row 0 to read.
bool TSettlementListForm::ActiveOpen() const
{
    return (m_summary ? m_summaryOpen : ListOpen()) && ActiveQuery()->rowCount() > 0;
}

QVariant TSettlementListForm::ActiveValue(const QString& Field) const
{
    // With no row the result is an invalid QVariant, whose toInt() is 0. The handlers take that 0
    // as "nothing to work on".
    if (!ActiveOpen())
        return {};
    const QModelIndex cur = ActiveView()->currentIndex();
    // With rows but no current one the first row is used; ActiveOpen has made sure that it exists.
    const int row = cur.isValid() ? cur.row() : 0;
    return ActiveQuery()->value(row, Field);
}

// The item behind the current row, or 0 when there is none. In the summary the row's own id is the
// item; in the detailed view the item is in a separate field that depends on the side, and id is
// only the key of the row.
int TSettlementListForm::activeItemId() const
{
    return ActiveValue(m_summary ? QStringLiteral("id") : kel::settlements::ItemField(m_side)).toInt();
}

void TSettlementListForm::openSummary()
{
    const QString sql = kel::settlements::SummarySql(m_side);
    QVariantList values;
    // The names are taken from the SQL text and the values are put in the same order. The summary
    // may thus use other parameters than the detailed query, and a change to its SQL needs no
    // change here, provided the form holds a parameter of that name.
    for (const QString& name : kel::db::parseParameters(sql).names)
        values.append(Param(name));
    TWaitCursor wait;
    QListGrupa->setSql(sql, values);
    // Reached only when setSql has not thrown, so a failed opening does not raise the flag.
    m_summaryOpen = true;
    GridGrupa->ApplyColumns();
    // Makes the first row current when none is, so the row actions have something visible to work
    // on.
    if (QListGrupa->rowCount() > 0 && !GridListaViewTableGrupa->currentIndex().isValid())
        GridListaViewTableGrupa->setCurrentIndex(QListGrupa->index(0, 0));
    UpdateActions();
}

// Reloads the view shown and, given a valid Id, goes back to that row. ActiveValue gives an
// invalid Id when there was no row, and then the list is simply opened again. A database error is
// shown here, so the handlers that call this need no catch of their own.
void TSettlementListForm::reopenActive(const QVariant& Id)
{
    try {
        if (m_summary) {
            openSummary();
            if (Id.isValid())
                if (const int row = QListGrupa->findRow(QStringLiteral("id"), Id); row >= 0)
                    GridListaViewTableGrupa->setCurrentIndex(QListGrupa->index(row, 0));
        } else if (Id.isValid()) {
            RefreshList(Id.toInt());
        } else {
            ReopenList();
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // Run after a failure as well, since the actions must then fit a list that may have no rows.
    UpdateActions();
}

void TSettlementListForm::ToggleSummary(bool Summary)
{
    // A call for the view already shown must not close and reload it.
    if (Summary == m_summary)
        return;
    // Both queries close; the one of the view shown opens with every
    // parameter the detailed one has now.
    CloseList();
    QListGrupa->clear();
    m_summaryOpen = false;
    // The flag changes after the old queries are closed and before a new one opens: openSummary
    // ends in UpdateActions, which already reads the new view through it.
    m_summary = Summary;
    {
        // Keeps the button in step when the switch was not made with it. The blocked signal would
        // otherwise call this method again; after a click the check is already right and
        // setChecked changes nothing.
        const QSignalBlocker block(btnRozliczenieGrupa);
        btnRozliczenieGrupa->setChecked(Summary);
    }
    GridListaViewTable->setVisible(!Summary);
    Grid->Footer()->setVisible(!Summary);
    GridListaViewTableGrupa->setVisible(Summary);
    GridGrupa->Footer()->setVisible(Summary);
    actDrukujRozliczenie->setVisible(Summary);
    try {
        // When the summary fails to open, its view stays on screen and m_summaryOpen stays false,
        // so UpdateActions below turns the row actions off.
        if (Summary)
            openSummary();
        else
            OpenList();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    ActiveView()->setFocus();
    UpdateActions();
}

void TSettlementListForm::UpdateActions()
{
    TDocumentListForm::UpdateActions();
    // The form's own actions are made late in the constructor. A call that comes before that finds
    // this pointer null and stops after the base's part.
    if (!actRozliczeniaDetails)
        return;
    const bool rows = ActiveOpen();
    actRozliczeniaDetails->setEnabled(rows);
    // Set after the base's UpdateActions so that this rule wins: the action now opens the settled
    // document and needs a row in the view shown, not just in the detailed list.
    actEdytuj->setEnabled(CanEdit() && rows);
    actOpenKontrahent->setEnabled(rows);
    actDrukujRozliczenie->setEnabled(m_summary && rows);
    // An issued note is a new receivable of its customer.
    const bool notes = HasRight(CurrentUserId, Right::CreateReceivables, false);
    if (actNotaOdsetkowa)
        actNotaOdsetkowa->setEnabled(rows && notes);
    // Tied to the right alone and not to a row, as the customer comes from the picker.
    if (actNotaDlaFirmy)
        actNotaDlaFirmy->setEnabled(notes);
    if (actNotyAll)
        actNotyAll->setEnabled(notes);
}

void TSettlementListForm::ShowDetails()
{
    const int item = activeItemId();
    if (item == 0)
        return;
    // Two ids are in play: item says what the window is opened for, key which row to return to. In
    // the summary they are equal, in the detailed view they need not be.
    const QVariant key = ActiveValue(QStringLiteral("id"));
    if (m_side == TSide::Receivables)
        ShowListRozliczeniaNaleznosciForm(this, item);
    else
        ShowListRozliczeniaZobowiazaniaForm(this, item);
    // The list is reloaded whatever was done in the window, unlike in the handlers that wait for a
    // true result.
    reopenActive(key);
}

// Works out which window shows the document behind the item, from the row's typdokumentu and
// x_dokument, and opens it. The right is checked first, by side; a failed lookup ends with a
// message and no window. The list is reloaded only when OpenTargetWindow returns true.
void TSettlementListForm::OpenSettledDocument()
{
    const int item = activeItemId();
    if (item == 0)
        return;
    const bool rec = m_side == TSide::Receivables;
    if (!HasRight(CurrentUserId, rec ? Right::ModifyReceivables : Right::ModifyPayables, true))
        return;
    const QVariant key = ActiveValue(QStringLiteral("id"));
    TOpenTarget t;
    try {
        // The item's own side: a positive amount opens its own editor.
        t = kel::openitems::OriginalDocumentTarget(QueryConnection(), m_side, ActiveValue(QStringLiteral("typdokumentu")).toInt(),
                                                   ActiveValue(QStringLiteral("x_dokument")).toInt(), item, kel::Decimal(1));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (OpenTargetWindow(this, t))
        reopenActive(key);
}

// The common end of both ways to a single customer's note. It checks the right, then counts what
// can be charged, and opens the note window only for a count above 0. Name serves the message
// alone.
void TSettlementListForm::noteFor(int CustomerId, const QString& Name)
{
    if (!HasRight(CurrentUserId, Right::CreateReceivables, true))
        return;
    int count = 0;
    try {
        count = kel::interest::ChargeableCount(*DM->MirtConnection, CustomerId);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (count <= 0) {
        ShowError(QStringLiteral("Dla kontrahenta „%1” nie istnieją należności, dla których konieczne jest wystawienie "
                                 "noty odsetkowej")
                      .arg(Name),
                  this, QStringLiteral("Kel"), 400, 180);
        return;
    }
    // The id is read before reopenActive starts, while the old rows are still loaded, so the
    // cursor can return to the same row after the new note.
    if (newInterestNote(this, CustomerId))
        reopenActive(ActiveValue(QStringLiteral("id")));
}

void TSettlementListForm::NoteForRowCustomer()
{
    if (m_side != TSide::Receivables || !ActiveOpen())
        return;
    // Both values come from the current row of the view shown, so this works in the summary as
    // well.
    noteFor(ActiveValue(QStringLiteral("x_firma")).toInt(), ActiveValue(QStringLiteral("nazwazwyczajowa")).toString());
}

void TSettlementListForm::NoteForChosenCustomer()
{
    if (m_side != TSide::Receivables || !ListOpen() || QList->rowCount() == 0 ||
        !HasRight(CurrentUserId, Right::CreateReceivables, true))
        return;
    int id = 0;
    // A cancelled picker chooses nobody: nothing more is asked or said.
    if (!ShowSelectKontrahentForm(id, this, QString(), 0) || id == 0)
        return;
    QString name;
    try {
        // The picker gives only the id; the name is needed for the message in noteFor.
        name = kel::interest::CustomerName(*DM->MirtConnection, id);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    noteFor(id, name);
}

void TSettlementListForm::NotesForAll()
{
    if (m_side != TSide::Receivables || !HasRight(CurrentUserId, Right::CreateReceivables, true))
        return;
    if (!AskQuestion(QStringLiteral("Czy wystawić noty odsetkowe dla wszystkich spóźnionych\r\nrozliczeń należności, "
                                    "do których nota nie została jeszcze wystawiona?"),
                     this, false))
        return;
    QVector<kel::interest::TChargeableCustomer> customers;
    try {
        // The customers are read once, before the first note is issued, so issuing notes does not
        // change the list being walked through.
        customers = kel::interest::ChargeableCustomers(*DM->MirtConnection);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    if (customers.isEmpty()) {
        ShowInfo(QStringLiteral("Nie ma żadnego rozliczenia do którego można by wystawić notę odsetkową"), this);
        return;
    }
    for (const kel::interest::TChargeableCustomer& c : customers) {
        // Yes opens the note window for this customer, and whether a note was issued is not looked
        // at. No leads to a second question: yes there ends the loop, no goes on to the next
        // customer. With three customers and the answers yes, no, no, yes, the window opens for
        // the first and the third. Notes issued before a break remain.
        if (AskQuestion(QStringLiteral("Czy wystawić notę odsetkową dla \r\n") + c.Name, this, true))
            newInterestNote(this, c.Id);
        else if (AskQuestion(QStringLiteral("Czy przerwać grupowe wystawianie not?"), this, false))
            break;
    }
    // One reload for the whole round, also after a break, instead of one per note.
    reopenActive(ActiveValue(QStringLiteral("id")));
}

void TSettlementListForm::OpenCustomer()
{
    int id = ActiveValue(QStringLiteral("x_firma")).toInt();
    // 0 stands both for no row and for a row without a customer.
    if (id == 0)
        return;
    const QVariant key = ActiveValue(QStringLiteral("id"));
    if (ShowEditKlientForm(id, {.Owner = this}))
        reopenActive(key);
}

void TSettlementListForm::PrintSummary()
{
    if (!m_summary || !ActiveOpen())
        return;
    TIntegerDynArray ids;
    GetSelectedIds(GridListaViewTableGrupa, ids);
    // Without a selection the current row is printed, so after this line ids has at least one
    // entry.
    if (ids.isEmpty())
        ids.append(activeItemId());
    const bool rec = m_side == TSide::Receivables;
    try {
        // One printout belongs to one customer. Two items of customer 5 count as 1 and go on; one
        // of customer 5 and one of customer 7 count as 2 and are refused before the dialog opens.
        if (kel::settlements::CustomerCount(*DM->MirtConnection, m_side, ids) > 1) {
            ShowError(QStringLiteral("Wybrane dokumenty mają przypisanych różnych kontrahentów"), this);
            return;
        }
        TMirtPrintDialogForm dialog(this);
        dialog.SetExportMenu(true);
        dialog.SetReportFileName(rec ? kel::reports::money::GetRozliczenieNaleznosciTemplate()
                                     : kel::reports::money::GetRozliczenieZobowiazanTemplate());
        TMirtReports* out = TMirtReports::Of(this);
        const OutputMode mode = out->GetOutputMode();
        // Cancelled is no choice to start the dialog with, so Print takes its place; any other
        // remembered mode is offered again.
        dialog.SetMode(mode == OutputMode::Cancelled ? OutputMode::Print : mode);
        if (dialog.ShowModal() != mrOk)
            return;
        // Stored only after OK, so closing the dialog leaves the remembered mode as it was. It
        // must be set before the print call, which is given the same object.
        out->SetOutputMode(dialog.Mode());
        if (rec)
            kel::reports::money::PrintRozliczenieNaleznosci(*out, ids, *DM->MirtConnection);
        else
            kel::reports::money::PrintRozliczenieZobowiazan(*out, ids, *DM->MirtConnection);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
}

// Works on the row clicked in the given view, not on the current row, and so does not go through
// ActiveValue. The row is checked against the model first, as it comes from outside.
void TSettlementListForm::OpenAttachments(QTableView* View, int Row)
{
    auto* model = qobject_cast<kel::db::QueryModel*>(View->model());
    if (!model || Row < 0 || Row >= model->rowCount())
        return;
    // The same choice of field as in activeItemId, but made by the view passed in instead of by
    // m_summary.
    const QString field = View == GridListaViewTableGrupa ? QStringLiteral("id") : kel::settlements::ItemField(m_side);
    ShowListZalacznikForm(kel::settlements::AttachmentRecord(m_side), model->value(Row, field).toInt(), this, nullptr);
}

// This class and the next only fix the side; all behaviour is in TSettlementListForm.
TListRozliczeniaNaleznosciFloatForm::TListRozliczeniaNaleznosciFloatForm(QWidget* Owner, TBaseListMode Mode,
                                                                         int AppWindow, kel::db::Connection* Connection)
    : TSettlementListForm(Owner, Mode, AppWindow, Connection, TSide::Receivables)
{
}

TListRozliczeniaZobowiazaniaFloatForm::TListRozliczeniaZobowiazaniaFloatForm(QWidget* Owner, TBaseListMode Mode,
                                                                             int AppWindow, kel::db::Connection* Connection)
    : TSettlementListForm(Owner, Mode, AppWindow, Connection, TSide::Payables)
{
}
