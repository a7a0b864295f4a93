/*
 * Runs the lease window: a header with an active flag and remarks, and one grid of leased goods
 * with daily prices. QTowary is the live line query and mdPozycje the copy that the grid shows, so
 * line changes end with RefreshLines. Lines change in three ways: the picker and the line editor
 * work on QTowary, while cell edits and deletes run their own SQL. Saving posts the header, then
 * the lines, and the first save also issues the goods from the warehouse.
 */
#include "documents/leases/DokumentDZ.h"

#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentUtils.h"
#include "documents/generators/IssueGenerators.h"
#include "documents/leases/LeaseQueries.h"
#include "documents/lines/ItemEditors.h"
#include "documents/sales/InvoiceGrid.h"
#include "documents/sales/SalesQueries.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/BaseModalForm.h"
#include "ui/DateGuard.h"
#include "ui/GridLook.h"
#include "ui/LayoutBuilder.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/vornControls.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

namespace {

const QString kLeaseKel = QStringLiteral("Kel");
const QString kLeaseAuditGroup = QStringLiteral("Dokumenty sprzedaży");

} // namespace

TDokumentDZForm::TDokumentDZForm(const TDocumentWindowInputs& In)
    : TLeaseDocumentForm(In, dkDZ, QStringLiteral("DZ"))
{
    setObjectName(QStringLiteral("DokumentDZForm"));
    SetHeaderQuery(kel::leases::LeaseHeaderSql(), QStringLiteral("DZ"));
    // Made before buildLines and the first load, since RefreshLines, EditLine and StoreDocument
    // use it without a null check.
    QTowary = new Query(*Connection(), kel::leases::LeaseLinesSql());
    // Posted line edits go to this table, the same one WriteLineCell updates directly when a unit
    // is changed.
    QTowary->setUpdateTable(QStringLiteral("DZ_X_POZYCJA"));
    AddDocumentQuery(QTowary);
    WorkDocumentHeaderColumns = {QStringLiteral("DATA"), QStringLiteral("X_FIRMA"), QStringLiteral("B_AKTYWNA"),
                                 QStringLiteral("UWAGI")};
    WorkDocumentLineColumns = {QStringLiteral("X_TOWAR"), QStringLiteral("ILOSC"), QStringLiteral("X_JEDNOSTKAMIARY"),
                               QStringLiteral("CENANETTO")};

    buildHeader();
    buildLines();

    // A lease has no printout: its proofs are what is printed.
    for (QAction* a : {btnDrukuj, btnZapiszPDF, btnSendEmail})
        a->setVisible(false);
    actRozliczenia = PasekDokumentu->addAction(QStringLiteral("Rozliczenia"));
    actRozliczenia->setObjectName(QStringLiteral("actRozliczenia"));
    actDowodyDostaw = PasekDokumentu->addAction(QStringLiteral("Dowody dostaw"));
    actDowodyDostaw->setObjectName(QStringLiteral("actDowodyDostaw"));
    auto* special = new QMenu(this);
    special->addAction(actZmienNumer);
    btnSpecjalne = new QToolButton(PasekDokumentu);
    btnSpecjalne->setObjectName(QStringLiteral("btnSpecjalne"));
    btnSpecjalne->setText(QStringLiteral("Specjalne"));
    // A click opens the menu at once; the button has no action of its own.
    btnSpecjalne->setPopupMode(QToolButton::InstantPopup);
    btnSpecjalne->setMenu(special);
    PasekDokumentu->addWidget(btnSpecjalne);
    connect(actRozliczenia, &QAction::triggered, this, [this] { ShowSettlements(); });
    connect(actDowodyDostaw, &QAction::triggered, this, [this] { ShowProofs(); });
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    resize(820, 560);
}

TDokumentDZForm::~TDokumentDZForm()
{
    // The query was created with new in the constructor, and this class is the one that frees it.
    delete QTowary;
}

void TDokumentDZForm::buildHeader()
{
    using namespace kel::layout;
    QWidget* header = NewHeaderPanel();
    Grid{
        CustomerButtonCell(),
        CustomerNameCell(4),
        br,
        "Data założenia:",
        KEL_FIELD(edtData).with(SetUpDateTimeEditor),
        Align(Qt::AlignRight, "Aktywna:"),
        KEL_FIELD(chkAktywna),
        br,
        Space(4),
        "Wystawił:",
        KEL_FIELD(edtWystawil).with([](QLineEdit* E) { E->setMaxLength(85); }),
        Align(Qt::AlignRight, "Uwagi:"),
        KEL_FIELD(memUwagi).with([](QPlainTextEdit* E) { E->setMaximumHeight(48); }),
    }
        .margins(4)
        .columnStretch(4, 1)
        .attachTo(header);
    // Relies on MainPanel having a QVBoxLayout. The header goes in before buildLines adds the
    // label, the grid and the toolbar beneath it.
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(header);
    InstallDateGuard(edtData);
    WireCustomerControls();
    BindHeaderColumn(edtData, QStringLiteral("DATA"));
    // setChecked in showHeader fires this signal too. Without the Quiet() test, showing a lease
    // would write the value just read back into the row as if the user had changed it.
    connect(chkAktywna, &QCheckBox::toggled, this, [this](bool On) {
        if (!Quiet())
            QDokument->setValue(QStringLiteral("B_AKTYWNA"), On);
    });
    BindHeaderColumn(edtWystawil, QStringLiteral("IMIENAZWISKO"));
    // Fires on each change of the text, so the row follows the typing and holds the full remarks
    // whenever a save starts.
    connect(memUwagi, &QPlainTextEdit::textChanged, this, [this] {
        if (!Quiet())
            QDokument->setValue(QStringLiteral("UWAGI"), memUwagi->toPlainText());
    });
}

void TDokumentDZForm::buildLines()
{
    using C = TInvoiceGridColumn;
    auto* layout = static_cast<QVBoxLayout*>(MainPanel->layout());
    lblPozycje = new QLabel(QStringLiteral("Aktualne pozycje w dzierżawie (cena podawana na 1 dzień dzierżawy):"), MainPanel);
    lblPozycje->setObjectName(QStringLiteral("lblPozycje"));
    layout->addWidget(lblPozycje);

    mdPozycje = new TInvoiceGridModel(this);
    // The unit column shows the text in JM but edits the id in X_JEDNOSTKAMIARY. WriteLineCell
    // recognises a unit change by that second name, so the two must stay in step. Goods name,
    // symbol and currency cannot be typed.
    mdPozycje->SetColumns({
        {.Field = QStringLiteral("NAZWA"), .Caption = QStringLiteral("Towar"), .Width = 260},
        {.Field = QStringLiteral("SYMBOL"), .Caption = QStringLiteral("Symbol"), .Width = 110},
        {.Field = QStringLiteral("ILOSC"), .Caption = QStringLiteral("Ilość"), .Kind = C::TKind::Number, .Decimals = 3,
         .Editable = true, .Width = 80},
        {.Field = QStringLiteral("JM"), .Caption = QStringLiteral("jm."), .Kind = C::TKind::Lookup, .Editable = true,
         .Width = 60, .EditField = QStringLiteral("X_JEDNOSTKAMIARY")},
        {.Field = QStringLiteral("CENANETTO"), .Caption = QStringLiteral("Cena netto"), .Kind = C::TKind::Number,
         .Decimals = 2, .Editable = true, .Width = 90},
        {.Field = QStringLiteral("WALUTA"), .Caption = QStringLiteral("Waluta"), .Width = 60},
    });
    // Checked at each edit, so a change of ViewMode takes effect without rebuilding the grid.
    mdPozycje->CanEdit = [this](int, const QString&) { return !ViewMode; };
    mdPozycje->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return WriteLineCell(Row, Field, Value);
    };
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setModel(mdPozycje);
    ApplyGridLook(GridPozycje, false);
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridPozycje->setSelectionMode(QAbstractItemView::SingleSelection);
    GridPozycje->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    GridPozycje->horizontalHeader()->setStretchLastSection(true);
    // The column is looked up by name, so it must come after SetColumns. The connection is fetched
    // through a lambda when the choices are needed, not stored here. The grid is the delegate's
    // parent because setItemDelegateForColumn does not take ownership.
    GridPozycje->setItemDelegateForColumn(
        mdPozycje->ColumnOf(QStringLiteral("JM")),
        new TLookupDelegate(ConnectionChoices([this]() -> kel::db::Connection& { return *Connection(); },
                                              &kel::sales::UnitChoices, this),
                            GridPozycje));
    ApplyGridColumnLayout(GridPozycje, *mdPozycje);
    // The goods name cannot be typed over; a button in its cell opens the line editor or the
    // picker instead. Like the cells, it is off in view mode.
    auto* goodsButton = new TCellButtonDelegate(GridPozycje);
    goodsButton->Enabled = [this] { return !ViewMode; };
    GridPozycje->setItemDelegateForColumn(mdPozycje->ColumnOf(QStringLiteral("NAZWA")), goodsButton);
    connect(goodsButton, &TCellButtonDelegate::ButtonClicked, this,
            [this](const QModelIndex& Index) { GoodsCellButton(Index.row()); });
    layout->addWidget(GridPozycje, 1);

    actDodajPozycje = new QAction(QStringLiteral("Dodaj pozycję"), this);
    actDodajPozycje->setObjectName(QStringLiteral("actDodajPozycje"));
    actDodajPozycje->setShortcut(QKeySequence(Qt::Key_Insert));
    actZmienPozycje = new QAction(QStringLiteral("Zmień pozycję"), this);
    actZmienPozycje->setObjectName(QStringLiteral("actZmienPozycje"));
    actUsunPozycje = new QAction(QStringLiteral("Usuń pozycję"), this);
    actUsunPozycje->setObjectName(QStringLiteral("actUsunPozycje"));
    actUsunPozycje->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    // Adding the actions to the window makes Insert and Ctrl+Delete work wherever the focus is.
    // Changing a line has no key but can still be reached from the toolbar and the context menu.
    for (QAction* a : {actDodajPozycje, actZmienPozycje, actUsunPozycje}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    auto* bar = new QToolBar(MainPanel);
    bar->setObjectName(QStringLiteral("tbPozycje"));
    bar->addAction(actDodajPozycje);
    bar->addAction(actZmienPozycje);
    bar->addAction(actUsunPozycje);
    layout->addWidget(bar);
    // The menu shows the same action objects as the toolbar, so UpdateActions has to set each
    // state just once.
    GridPozycje->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridPozycje->addActions({actDodajPozycje, actZmienPozycje, actUsunPozycje});
    connect(actDodajPozycje, &QAction::triggered, this, [this] { AddLine(); });
    connect(actZmienPozycje, &QAction::triggered, this, [this] { EditLine(); });
    connect(actUsunPozycje, &QAction::triggered, this, [this] { DeleteLine(); });
}

// ---------------------------------------------------------------- loading

void TDokumentDZForm::LoadDocument(int Id)
{
    // The flag covers the whole fill. The header comes first because showHeader needs an open row
    // in QDokument.
    m_loading = true;
    LoadLeaseHeader(Id, {{QStringLiteral("B_AKTYWNA"), true}});
    RefreshLines();
    showHeader();
    UpdateCaption();
    m_loading = false;
}

void TDokumentDZForm::showHeader()
{
    if (!QDokument->isOpen())
        return;
    // Restores the earlier state instead of clearing it, so a call from within LoadDocument does
    // not end the loading phase too soon.
    const bool was = m_loading;
    m_loading = true;
    const Query& r = *QDokument;
    edtData->setDateTime(r.field(QStringLiteral("DATA")).asDateTime());
    chkAktywna->setChecked(r.field(QStringLiteral("B_AKTYWNA")).asBoolean());
    edtWystawil->setText(r.field(QStringLiteral("IMIENAZWISKO")).asString());
    // setPlainText moves the cursor to the start and clears the undo history, so equal text is
    // left alone and a repeated refresh does not disturb someone typing remarks.
    if (memUwagi->toPlainText() != r.field(QStringLiteral("UWAGI")).asString())
        memUwagi->setPlainText(r.field(QStringLiteral("UWAGI")).asString());
    m_loading = was;
}

void TDokumentDZForm::UpdateActions()
{
    TLeaseDocumentForm::UpdateActions();
    const bool edit = !ViewMode;
    // A lease with no lines can only be added to; changing and deleting need a row. RefreshLines
    // calls this after each reload, when the count may have changed.
    const bool rows = mdPozycje->rowCount() > 0;
    actDodajPozycje->setEnabled(edit);
    actZmienPozycje->setEnabled(edit && rows);
    actUsunPozycje->setEnabled(edit && rows);
}

// Returns true when the chosen customer may stay. With a count of 0 no question is put; with 2 the
// user's answer decides. If the count cannot be read, the answer is false, so an unchecked
// customer is not accepted.
bool TDokumentDZForm::KeepNewCustomer()
{
    int others = 0;
    try {
        others = kel::leases::CustomerLeaseCount(*Connection(), CustomerId, DocumentId);
    } catch (const DbError& e) {
        ShowError(DocumentErrorText(e), this, kLeaseKel);
        return false;
    }
    return others == 0 || AskQuestion(SecondLeaseQuestion(), this, false, kLeaseKel);
}

// ---------------------------------------------------------------- lines

void TDokumentDZForm::RefreshLines(int KeepId)
{
    // 0 means "stay on the current line". Callers that know which line they changed pass its id,
    // because the selection may have moved meanwhile.
    if (KeepId == 0)
        KeepId = CurrentGridRowId(GridPozycje, *mdPozycje);
    try {
        // The parameter is set before each read, so the query follows DocumentId even when it is
        // already open and only refreshed.
        QTowary->setParams({DocumentId});
        if (QTowary->isOpen())
            QTowary->refresh();
        else
            QTowary->open();
        mdPozycje->Load(*QTowary);
    } catch (const DbError& e) {
        ShowError(DocumentErrorText(e), this, kLeaseKel);
    }
    // A line that is gone gives -1 and the cursor goes to the first row. The proof window picks
    // the last one in that case.
    const int row = KeepId > 0 ? mdPozycje->RowOfId(KeepId) : -1;
    if (mdPozycje->rowCount() > 0)
        GridPozycje->setCurrentIndex(mdPozycje->index(row >= 0 ? row : 0, 0));
    UpdateActions();
}

void TDokumentDZForm::AddLine()
{
    if (ViewMode)
        return;
    // The goods of the selected line are passed to the picker, or 0 when the grid is empty or
    // nothing is selected.
    const int focused = mdPozycje->rowCount() > 0 && GridPozycje->currentIndex().isValid()
                            ? mdPozycje->Value(GridPozycje->currentIndex().row(), QStringLiteral("X_TOWAR")).toInt()
                            : 0;
    // The picker receives QTowary itself, so the query must point at this lease before it is
    // handed over.
    QTowary->setParams({DocumentId});
    TBaseForm* picker = ShowSelectTowarDoPrzyjeciaForm(
        this, Connection(), QTowary,
        {{QStringLiteral("DocumentId"), DocumentId},
         {QStringLiteral("WarehouseId"), GetCurrentWarehouse()},
         {QStringLiteral("GoodsId"), focused},
         {QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime()},
         {QStringLiteral("Lease"), true}},
        nullptr, 0);
    // Here the picker adds the lines on its own and reports through a property, which has to be
    // read before the form is deleted. A null picker counts as nothing added.
    const bool added = picker && picker->property("LinesAdded").toBool();
    delete picker;
    if (added) {
        SetModified(true);
        RereadHeaderRow();
    }
    // Done even when nothing was added: the picker worked on the shared query, and the grid shows
    // only a copy of it.
    RefreshLines();
}

void TDokumentDZForm::EditLine()
{
    if (ViewMode || !GridPozycje->currentIndex().isValid())
        return;
    const int row = GridPozycje->currentIndex().row();
    const int lineId = mdPozycje->RowId(row);
    // Selecting a row in the grid does not move the query. locate() brings QTowary to the same
    // line by id; without it edit() would open whichever row the query last stood on.
    if (!QTowary->isOpen() || !QTowary->locate(QStringLiteral("ID"), lineId))
        return;
    TEditTowarDoPZPozycjaForm editor(this, Connection());
    editor.setWindowTitle(QStringLiteral("Pozycja przyjęcia towaru"));
    editor.GoodsId = QTowary->field(QStringLiteral("X_TOWAR")).asInteger();
    editor.NoExpiryDate = true;
    editor.HideLotSource = true;
    try {
        // The row must be in edit state before the editor is bound to it. If either step fails,
        // cancel() drops the edit so that no half-open row stays behind.
        QTowary->edit();
        editor.Bind(*QTowary);
        editor.SetGoods(QTowary->field(QStringLiteral("NAZWA")).asString(),
                        QTowary->field(QStringLiteral("SYMBOL")).asString());
    } catch (const DbError& e) {
        QTowary->cancel();
        ShowError(DocumentErrorText(e), this, kLeaseKel);
        return;
    }
    if (editor.ShowModal() != mrOk) {
        QTowary->cancel();
        return;
    }
    // When the database refuses the post, the savepoint undoes just this change and the query may
    // still be in edit state. It is cancelled then, since StoreDocument would otherwise post the
    // refused values again at the next save.
    if (RunShowingErrorUnderSavepoint([&] { QTowary->post(); })) {
        SetModified(true);
        RereadHeaderRow();
    } else if (QTowary->state() != Query::State::Browse) {
        QTowary->cancel();
    }
    // Runs after a refused post as well, so the grid shows what is stored, with the edited line
    // still selected.
    RefreshLines(lineId);
}

void TDokumentDZForm::GoodsCellButton(int Row)
{
    if (ViewMode || Row < 0 || Row >= mdPozycje->rowCount())
        return;
    // EditLine and AddLine both work from the current cell and take no row, so the clicked row has
    // to become current first.
    GridPozycje->setCurrentIndex(mdPozycje->index(Row, mdPozycje->ColumnOf(QStringLiteral("NAZWA"))));
    // A line that already has goods opens in the editor; one without goods leads to the picker.
    if (mdPozycje->Value(Row, QStringLiteral("X_TOWAR")).toInt() > 0)
        EditLine();
    else
        AddLine();
}

void TDokumentDZForm::DeleteLine()
{
    if (ViewMode || mdPozycje->rowCount() == 0 || !GridPozycje->currentIndex().isValid())
        return;
    // The id is fixed before the question is asked, so the answer applies to the line that was
    // selected at that time.
    const int lineId = mdPozycje->RowId(GridPozycje->currentIndex().row());
    if (!AskQuestion(DeleteLineQuestion(), this, false, kLeaseKel))
        return;
    if (RunShowingErrorUnderSavepoint([&] { kel::leases::DeleteLeaseLine(*Connection(), lineId); }))
        SetModified(true);
    RefreshLines();
}

bool TDokumentDZForm::WriteLineCell(int Row, const QString& Field, const QVariant& Value)
{
    if (ViewMode)
        return false;
    const int lineId = mdPozycje->RowId(Row);
    // Compared in upper case, so the way the column definition spells the name does not matter.
    const QString field = Field.toUpper();
    bool ok = false;
    if (field == QLatin1String("X_JEDNOSTKAMIARY")) {
        ok = RunShowingErrorUnderSavepoint([&] {
            Query q(*Connection(), QStringLiteral("UPDATE DZ_X_POZYCJA SET X_JEDNOSTKAMIARY = :J WHERE ID = :I"));
            // An id above 0 or exactly -1 is stored as given. Anything else, such as 0 or text
            // that is not a number, is written as an empty value, which clears the unit.
            q.setParams({Value.toInt() > 0 || Value.toInt() == -1 ? Value : QVariant(), lineId});
            q.exec();
        });
    } else {
        // Takes a decimal comma and spaces: "1 250,50" is parsed as "1250.50". Input that does not
        // parse is reported and leaves the line unwritten.
        const std::optional<kel::Decimal> typed = kel::Decimal::parse(Value.toString().replace(QLatin1Char(','), QLatin1Char('.')).remove(QLatin1Char(' ')));
        if (!typed) {
            ShowError(QStringLiteral("\"%1\" nie jest poprawną liczbą.").arg(Value.toString()), this, kLeaseKel);
            return false;
        }
        // Quantity and net price share this path; the field name tells SetLeaseLineValue which to
        // write. The value goes as decimal text, so it is not rounded through a double.
        ok = RunShowingErrorUnderSavepoint(
            [&] { kel::leases::SetLeaseLineValue(*Connection(), lineId, field, typed->toString()); });
    }
    if (ok) {
        SetModified(true);
        RereadHeaderRow();
    }
    // Reloading after a failure brings the stored value back into the cell. The id is passed
    // because Row may mean another line after the reload.
    RefreshLines(lineId);
    return ok;
}

// ---------------------------------------------------------------- linked windows

void TDokumentDZForm::ShowSettlements()
{
    ShowListRozliczeniaDZForm(DocumentId, this, true, 0);
}

void TDokumentDZForm::ShowProofs()
{
    ShowEditSzczegolyDzierzawyForm(DocumentId, this);
    // Proofs opened there can change what the lease holds, so the lines are read again once the
    // call returns.
    RefreshLines();
}

void TDokumentDZForm::ChangeNumber()
{
    if (ViewMode)
        return;
    // The caption is rebuilt only when the number really changed.
    if (ChangeHeaderNumber(0))
        UpdateCaption();
}

// ---------------------------------------------------------------- saving

void TDokumentDZForm::SaveDocument()
{
    // IsNew is copied before the base save begins, because StoreDocument runs inside it and must
    // know whether this is the first save. The flag is cleared afterwards so that a later save
    // does not issue the goods a second time.
    m_firstSave = IsNew;
    TLeaseDocumentForm::SaveDocument();
    m_firstSave = false;
}

bool TDokumentDZForm::SaveLease()
{
    SaveDocument();
    return SaveSucceeded;
}

// The order matters: header, then lines, then the issue, which is given just the document id and
// so depends on the rows already being in the database.
void TDokumentDZForm::StoreDocument()
{
    if (Modified || IsNew)
        LogDocumentAudit(IsNew, IsNew ? Right::CreateSalesDocuments : Right::ModifySalesDocuments, kLeaseAuditGroup);
    if (QDokument->state() != Query::State::Browse)
        QDokument->post();
    // Picks up a line still being edited; in Browse state there is nothing to post.
    if (QTowary->state() != Query::State::Browse)
        QTowary->post();
    // Only the first save issues the goods; afterwards the issue follows
    // the lines through the database.
    if (m_firstSave) {
        const int wz = WriteWZFromDZ(DocumentId, *Connection(), GetCurrentWarehouse(), true, false);
        // A result of 0 or less means no issue was made. Throwing stops the save here, so the
        // method does not end normally for a new lease whose goods were not issued.
        if (wz <= 0)
            throw kel::KelException(QStringLiteral("Nie udało się wydać towarów dzierżawy."));
    }
}

void TDokumentDZForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    // Unlike a proof, a lease has one line query to hand out, matching the line columns named in
    // the constructor.
    Lines = QTowary;
}
