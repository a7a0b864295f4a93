/*
 * Runs the proof window: a header over two grids, goods handed out on the left and goods taken
 * back on the right. Line changes go straight to the database under a savepoint, after which both
 * grids are read again, so the models are just copies of query results. Header edits wait in
 * QDokument until StoreDocument posts them. A bool, Issued, picks the grid, the model and the SQL
 * of a side, with true meaning "Wydano:". Printing starts with a save or a commit, and its result
 * decides whether the proof is flagged as printed.
 */
#include "documents/leases/DokumentDD.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/leases/LeaseQueries.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/warehouse/WarehouseQueries.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/BaseListForm.h"
#include "ui/DateGuard.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

namespace {

const QString kProofKel = QStringLiteral("Kel");
// The lease window logs under the same text, so audit entries of both documents share one group.
const QString kProofAuditGroup = QStringLiteral("Dokumenty sprzedaży");

} // namespace

// The base constructor must already have made MainPanel and the toolbar actions, because the body
// uses them straight away.
TDokumentDDForm::TDokumentDDForm(const TDocumentWindowInputs& In)
    : TLeaseDocumentForm(In, dkDD, QStringLiteral("DD"))
{
    setObjectName(QStringLiteral("DokumentDDForm"));
    SetHeaderQuery(kel::leases::ProofHeaderSql(), QStringLiteral("DD"));
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"), QStringLiteral("X_FIRMA"), QStringLiteral("ODEBRAL")};
    buildWindow();
    // A proof goes to PDF or mail through the print dialog, after its save.
    btnSendEmail->setVisible(false);
    btnZapiszPDF->setVisible(false);
    // Drops the print handlers that have this window as receiver. Without this, one click would
    // run such a handler as well as PrintCommand, and could skip the printed check and the save.
    disconnect(actDrukuj, &QAction::triggered, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintCommand(); });
    resize(820, 580);
}

TDokumentDDForm::~TDokumentDDForm() = default;

// Makes the model and the view of one side. Model is a reference to the member, so mdWydano or
// mdPrzyjeto is set by the time this returns. Goods name and symbol are read-only; just the
// quantity can be typed.
QTableView* TDokumentDDForm::buildGrid(const QString& Name, TInvoiceGridModel*& Model, bool Issued)
{
    using C = TInvoiceGridColumn;
    Model = new TInvoiceGridModel(this);
    Model->SetColumns({
        {.Field = QStringLiteral("NAZWA"), .Caption = QStringLiteral("Towar"), .Width = 180},
        {.Field = QStringLiteral("SYMBOL"), .Caption = QStringLiteral("Symbol"), .Width = 80},
        {.Field = QStringLiteral("ILOSC"), .Caption = QStringLiteral("Ilość"), .Kind = C::TKind::Number, .Decimals = 3,
         .Editable = true, .Width = 70},
    });
    // ViewMode is read at the moment of the edit, so switching between viewing and editing needs
    // no change to the model.
    Model->CanEdit = [this](int, const QString&) { return !ViewMode; };
    // The side is fixed here, since the model itself does not know whether its rows are issued or
    // returned. The bool from WriteQuantity tells the model whether the value was stored.
    Model->Writer = [this, Issued](int Row, const QString&, const QVariant& Value) {
        return WriteQuantity(Issued, Row, Value);
    };
    auto* grid = new QTableView(MainPanel);
    grid->setObjectName(Name);
    grid->setModel(Model);
    ApplyGridLook(grid, false);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets a digit typed on the quantity cell start the edit at once; AddLine relies
    // on this when it places the cursor there.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->horizontalHeader()->setStretchLastSection(true);
    ApplyGridColumnLayout(grid, *Model);
    return grid;
}

void TDokumentDDForm::buildWindow()
{
    using namespace kel::layout;
    // MainPanel must already carry a QVBoxLayout; the static_cast does not check it.
    auto* layout = static_cast<QVBoxLayout*>(MainPanel->layout());
    lblNaglowek = new QLabel(QStringLiteral("DD"), MainPanel);
    lblNaglowek->setObjectName(QStringLiteral("lblNaglowek"));
    QFont big = lblNaglowek->font();
    big.setBold(true);
    // pointSize() is -1 for a font set in pixels, so the size is raised in whichever unit the font
    // uses: 9 pt becomes 12 pt, 12 px becomes 16 px.
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() + 3);
    else
        big.setPixelSize(big.pixelSize() + 4);
    lblNaglowek->setFont(big);
    layout->addWidget(lblNaglowek);

    QWidget* header = NewHeaderPanel();
    // The edit fields are null until this statement has run, so the guard and the column bindings
    // further down must stay below it. The two name fields stop accepting text at 80 and 85
    // characters.
    Grid{
        CustomerButtonCell(),
        CustomerNameCell(4),
        br,
        "Data wystawienia:",
        KEL_FIELD(edtData).with(SetUpDateTimeEditor),
        Align(Qt::AlignRight, "Odebrał:"),
        KEL_FIELD(edtOdebral).with([](QLineEdit* E) { E->setMaxLength(80); }),
        br,
        Space(4),
        "Wystawił:",
        KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setMaxLength(85); }),
    }
        .margins(4)
        .columnStretch(4, 1)
        .attachTo(header);
    layout->addWidget(header);

    GridWydano = buildGrid(QStringLiteral("GridWydano"), mdWydano, true);
    GridPrzyjeto = buildGrid(QStringLiteral("GridPrzyjeto"), mdPrzyjeto, false);
    actDodajWydano = new QAction(QStringLiteral("Dodaj pozycję"), this);
    actDodajWydano->setObjectName(QStringLiteral("actDodajWydano"));
    actDodajWydano->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    actUsunWydano = new QAction(QStringLiteral("Usuń pozycję"), this);
    actUsunWydano->setObjectName(QStringLiteral("actUsunWydano"));
    actDodajPrzyjeto = new QAction(QStringLiteral("Dodaj pozycję"), this);
    actDodajPrzyjeto->setObjectName(QStringLiteral("actDodajPrzyjeto"));
    actDodajPrzyjeto->setShortcut(QKeySequence(Qt::Key_Insert));
    actUsunPrzyjeto = new QAction(QStringLiteral("Usuń pozycję"), this);
    actUsunPrzyjeto->setObjectName(QStringLiteral("actUsunPrzyjeto"));
    // The window itself gets the add actions, so their keys work wherever the focus is. Both keys
    // apply to the whole window and so must differ: Insert adds a returned item, Ctrl+Insert an
    // issued one. The delete actions have no key and are left out.
    for (QAction* a : {actDodajWydano, actDodajPrzyjeto}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    auto* grids = new QHBoxLayout();
    // Lays out one side: caption, grid, toolbar. The toolbar and the grid's context menu share the
    // same action objects, so enabling or disabling in UpdateActions reaches both. The equal
    // stretch of 1 splits the width evenly between the sides.
    const auto side = [&](const QString& Caption, QTableView* Grid, QAction* Add, QAction* Del) {
        auto* column = new QVBoxLayout();
        column->addWidget(new QLabel(Caption, MainPanel));
        column->addWidget(Grid, 1);
        auto* bar = new QToolBar(MainPanel);
        bar->addAction(Add);
        bar->addAction(Del);
        column->addWidget(bar);
        Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        Grid->addActions({Add, Del});
        grids->addLayout(column, 1);
    };
    side(QStringLiteral("Wydano:"), GridWydano, actDodajWydano, actUsunWydano);
    side(QStringLiteral("Przyjęto:"), GridPrzyjeto, actDodajPrzyjeto, actUsunPrzyjeto);
    layout->addLayout(grids, 1);

    // The print panel lives in the window and is lent to the print dialog.
    PrintPanel = new kel::documents::TDocumentPrintPanel(this);

    InstallDateGuard(edtData);
    WireCustomerControls();
    // From here on the side is carried by the bool alone; a swapped value would write to the other
    // grid's set of lines.
    connect(actDodajWydano, &QAction::triggered, this, [this] { AddLine(true); });
    connect(actDodajPrzyjeto, &QAction::triggered, this, [this] { AddLine(false); });
    connect(actUsunWydano, &QAction::triggered, this, [this] { DeleteLine(true); });
    connect(actUsunPrzyjeto, &QAction::triggered, this, [this] { DeleteLine(false); });
    BindHeaderColumn(edtData, QStringLiteral("DATA"));
    BindHeaderColumn(edtOdebral, QStringLiteral("ODEBRAL"));
    BindHeaderColumn(edtWystawil, QStringLiteral("IMIENAZWISKO"));
}

// ---------------------------------------------------------------- loading

void TDokumentDDForm::LoadDocument(int Id)
{
    // m_loading marks the time when values come from the database and not from the user. The
    // header must be loaded before showHeader, which reads the current row of QDokument.
    m_loading = true;
    LoadLeaseHeader(Id, {});
    RefreshLines();
    showHeader();
    UpdateCaption();
    m_loading = false;
}

void TDokumentDDForm::UpdateCaption()
{
    // The base goes first because the label copies the CaptionText it leaves behind.
    TLeaseDocumentForm::UpdateCaption();
    lblNaglowek->setText(CaptionText);
}

void TDokumentDDForm::showHeader()
{
    // With no header row open there is nothing to show, and the fields keep what they had.
    if (!QDokument->isOpen())
        return;
    // The former value is put back instead of false. Called from LoadDocument the flag is already
    // true and must stay true until that method ends; called alone, it returns to false.
    const bool was = m_loading;
    m_loading = true;
    const Query& r = *QDokument;
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    edtOdebral->setText(r.field(QStringLiteral("ODEBRAL")).asString());
    edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    m_loading = was;
}

// Reads both models, so it can run only after buildWindow has made them. Deleting needs a row on
// its own side, which is why RefreshLines ends by calling this.
void TDokumentDDForm::UpdateActions()
{
    TLeaseDocumentForm::UpdateActions();
    const bool edit = !ViewMode;
    actDodajWydano->setEnabled(edit);
    actDodajPrzyjeto->setEnabled(edit);
    actUsunWydano->setEnabled(edit && mdWydano->rowCount() > 0);
    actUsunPrzyjeto->setEnabled(edit && mdPrzyjeto->rowCount() > 0);
}

// ---------------------------------------------------------------- lines

void TDokumentDDForm::RefreshLines()
{
    // Both sides are read again even when one changed. Each has its own try block, so a failed
    // read of the issued lines still lets the returned ones load.
    for (bool issued : {true, false}) {
        TInvoiceGridModel* model = issued ? mdWydano : mdPrzyjeto;
        QTableView* grid = issued ? GridWydano : GridPrzyjeto;
        // The selection is remembered by line id, not by row number, because rows can shift when
        // the set is reloaded.
        const int keep = CurrentGridRowId(grid, *model);
        // If open() throws, Load is not reached and the model keeps its earlier rows.
        try {
            Query q(*Connection(), kel::leases::ProofLinesSql(issued));
            q.setParams({DocumentId});
            q.open();
            model->Load(q);
        } catch (const DbError& e) {
            ShowError(DocumentErrorText(e), this, kProofKel);
        }
        // Goes back to the remembered line, or to the last row when it is gone. With 5 rows left,
        // a line now at row 2 is selected there; a deleted one gives -1 and the cursor lands on
        // row 4.
        const int row = keep > 0 ? model->RowOfId(keep) : -1;
        if (model->rowCount() > 0)
            grid->setCurrentIndex(model->index(row >= 0 ? row : model->rowCount() - 1, 0));
    }
    UpdateActions();
}

void TDokumentDDForm::AddLine(bool Issued)
{
    if (ViewMode)
        return;
    // In select-only mode the picker just reports the chosen goods and the handler below inserts
    // them. That is why no line query is passed, unlike in the lease window.
    TBaseForm* picker = ShowSelectTowarDoPrzyjeciaForm(
        this, Connection(), nullptr,
        {{QStringLiteral("DocumentId"), DocumentId},
         {QStringLiteral("WarehouseId"), GetCurrentWarehouse()},
         {QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
         {QStringLiteral("SelectOnly"), true}},
        nullptr, 2);
    // The cast gives null both for a missing picker and for a form of another type; delete copes
    // with either.
    auto* list = qobject_cast<TBaseListForm*>(picker);
    if (!list) {
        delete picker;
        return;
    }
    // Every goods item accepted in the picker becomes a row of this side.
    int added = 0;
    // The handler holds added and list by reference. This works because ShowModal blocks and list
    // is deleted before the method returns; a picker that outlived this call would use dead
    // variables.
    connect(list, &TBaseListForm::SelectionAccepted, this, [&] {
        const int goods = list->property("ChosenGoodsId").toInt();
        // A missing or non-numeric property reads as 0 and is skipped. Only successful inserts
        // count: of two accepted items with one refused by the database, added is 1.
        if (goods > 0 &&
            RunShowingErrorUnderSavepoint([&] { kel::leases::InsertProofLine(*Connection(), DocumentId, goods, Issued); }))
            ++added;
    });
    list->ShowModal();
    delete list;
    if (added == 0)
        return;
    SetModified(true);
    RefreshLines();
    QTableView* grid = Issued ? GridWydano : GridPrzyjeto;
    TInvoiceGridModel* model = Issued ? mdWydano : mdPrzyjeto;
    // RefreshLines has just returned to the line selected earlier, so the cursor is moved to the
    // quantity of the last row, ready for typing.
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(model->rowCount() - 1, model->ColumnOf(QStringLiteral("ILOSC"))));
}

void TDokumentDDForm::DeleteLine(bool Issued)
{
    QTableView* grid = Issued ? GridWydano : GridPrzyjeto;
    TInvoiceGridModel* model = Issued ? mdWydano : mdPrzyjeto;
    if (ViewMode || model->rowCount() == 0 || !grid->currentIndex().isValid())
        return;
    // The id is taken before the delete, as the reload below replaces the rows. The removed id is
    // then not found, so the last remaining row gets selected.
    const int lineId = model->RowId(grid->currentIndex().row());
    if (RunShowingErrorUnderSavepoint([&] { kel::leases::DeleteProofLine(*Connection(), lineId); }))
        SetModified(true);
    RefreshLines();
}

bool TDokumentDDForm::WriteQuantity(bool Issued, int Row, const QVariant& Value)
{
    if (ViewMode)
        return false;
    TInvoiceGridModel* model = Issued ? mdWydano : mdPrzyjeto;
    const int lineId = model->RowId(Row);
    QString text = Value.toString();
    // Accepts a decimal comma and grouping spaces: "1 234,5" becomes "1234.5". Value itself is
    // left alone, so the error message quotes exactly what was typed.
    text.replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' '));
    const std::optional<kel::Decimal> typed = kel::Decimal::parse(text);
    if (!typed) {
        ShowError(QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(Value.toString()), this, kProofKel);
        return false;
    }
    // The quantity travels as decimal text and not as a double, so it picks up no binary rounding
    // on the way.
    const bool ok = RunShowingErrorUnderSavepoint(
        [&] { kel::leases::SetProofLineQuantity(*Connection(), lineId, Issued, typed->toString()); });
    if (ok)
        SetModified(true);
    // Runs after a refused write too, which puts the stored quantity back in the cell. The model
    // is reloaded here, so Row may no longer point to the same line.
    RefreshLines();
    return ok;
}

// ---------------------------------------------------------------- saving

bool TDokumentDDForm::SaveProof()
{
    // SaveDocument returns nothing; its outcome is left in SaveSucceeded and has to be read before
    // another save.
    SaveDocument();
    return SaveSucceeded;
}

void TDokumentDDForm::StoreDocument()
{
    // A new proof is logged under the create right, a changed one under the modify right, and an
    // untouched one leaves no entry.
    if (Modified || IsNew)
        LogDocumentAudit(IsNew, IsNew ? Right::CreateSalesDocuments : Right::ModifySalesDocuments, kProofAuditGroup);
    // Outside Browse the header row has pending edits, which would be lost without post(). The
    // lines need nothing here, as they were written when they were changed.
    if (QDokument->state() != Query::State::Browse)
        QDokument->post();
}

void TDokumentDDForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    // There is no single line query to hand out: the two sides are read through short-lived
    // queries in RefreshLines. The constructor accordingly sets no line columns.
    Lines = nullptr;
}

// ---------------------------------------------------------------- printing

void TDokumentDDForm::PrintCommand()
{
    // With ModifyAllowed a second printout needs a yes; without it the command ends with a notice.
    // A proof not yet printed skips both.
    if (Printed) {
        if (ModifyAllowed) {
            if (!AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                             this, true, kProofKel))
                return;
        } else {
            ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), this, kProofKel);
            return;
        }
    }
    // What the paper shows is what the database holds: the proof is saved
    // first, and a proof that could not be saved is not printed.
    if (IsNew || Modified || !ViewMode) {
        if (!SaveProof())
            return;
    } else if (!CommitDocument()) {
        return;
    }
    PrintDocument();
}

// Turns both kinds of exception into a message and orFailed, so PrintDocument has just one result
// to test and a failed run cannot set the printed flag.
int TDokumentDDForm::output(OutputMode Mode, bool Logo, int Copies)
{
    TMirtReports* out = TMirtReports::Of(this);
    out->SetOutputMode(Mode);
    try {
        return kel::reports::PrintDD(*out, DocumentId, *Connection(), GetProfileId(), Logo, Copies);
    } catch (const DbError& e) {
        ShowError(e.message(), this, kProofKel);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this, kProofKel);
    }
    return orFailed;
}

void TDokumentDDForm::PrintDocument()
{
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(kel::reports::GetDDTemplate());
    // Print is just the starting mode; the mode used for output is read from the dialog after it
    // closes.
    dialog.SetMode(OutputMode::Print);
    PrintPanel->LoadLogo();
    // The panel goes back to the window, hidden, before the dialog is freed.
    const bool ok = dialog.ShowModalWithPanel(PrintPanel) == mrOk;
    if (!ok)
        return;
    // Saved after OK only, so a cancelled dialog leaves the stored logo choice as it was.
    PrintPanel->SaveLogo();
    // The flag depends on the result and not on the chosen mode: anything other than orPrinted
    // leaves the proof unmarked, and PrintCommand will not ask next time.
    if (output(dialog.Mode(), PrintPanel->Logo(), PrintPanel->Copies()) == orPrinted)
        SetDocumentFlag(QStringLiteral("DD"), QStringLiteral("B_PRINTED"), DocumentId);
}
