/*
 * Carries the editing, saving, scanning and printing that the warehouse document windows share. A
 * TWarehouseKind supplies the SQL, tables and columns, which the constructor wires to one header
 * query (QDokument) and one lines query (QTowary). Line changes run as steps under savepoints in
 * the window's transaction (RunStep); the queries are then refreshed and the view filled again
 * with m_filling set, so that showing a value is not taken for an edit. ValidateDocument settles
 * questions and refusals ahead of BeforeSave, which posts, numbers and audits, and SaveDocument
 * reads the stored rows back.
 */
#include "documents/warehouse/WarehouseDocumentForm.h"

#include "documents/base/DocumentUtils.h"
#include "masterdata/goodstools/Collector.h"
#include "documents/base/MirtDocuments.h"
#include "documents/stock/DocumentDateChecks.h"
#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/warehouse/InternalOrderLines.h"
#include "documents/warehouse/IssueLines.h"
#include "documents/warehouse/MoveLines.h"
#include "documents/warehouse/ReceiptLines.h"
#include "documents/warehouse/StocktakingLines.h"
#include "documents/warehouse/WarehouseQueries.h"

#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "reports/output/MirtReports.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"
#include "ui/print/EditOpisMemo.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

using kel::db::DbError;
using kel::db::Query;
using namespace kel::layout;

namespace {

// Splits at each single space, so a doubled or trailing space would give an empty column name. A
// list continued on a second literal needs exactly one space at the joint.
QStringList columns(const char* Names)
{
    return QString::fromLatin1(Names).split(QLatin1Char(' '));
}

}  // namespace

TWarehouseKind TWarehouseKind::Issue()
{
    // Filled by position: name, kind, table, header SQL, lines table, lines SQL, header columns,
    // line columns, print question. Several neighbours are plain strings, so two swapped values
    // would still compile.
    return {QStringLiteral("TDokumentWZForm"), 11, QStringLiteral("WZ"), kel::warehouse::IssueHeaderSql(),
            QStringLiteral("WZ_X_TOWAR"), kel::warehouse::IssueLinesSql(),
            columns("DATA X_FIRMA X_MAGAZYN ODEBRAL PALET NRZAMOWIENIA DATADOSTAWY UWAGI X_RABAT UWAGI_TRANSPORT NRPOJAZDU "
                    "b_wze_grupuj_kartony"),
            columns("X_TOWAR ILOSC X_JEDNOSTKAMIARY CENANETTO X_VAT PCB KARTONOW X_RABAT NRKARTONU TRESC TRESCSYMBOL "
                    "X_TYPROZCHODU"),
            QStringLiteral("Czy chcesz wydrukować dokument magazynowy?")};
}

TWarehouseKind TWarehouseKind::Receipt()
{
    return {QStringLiteral("TDokumentPZForm"), 10, QStringLiteral("PZ"), kel::warehouse::ReceiptHeaderSql(),
            QStringLiteral("PZ_X_TOWAR"), kel::warehouse::ReceiptLinesSql(),
            columns("DATA X_FIRMA X_MAGAZYN ODEBRAL UWAGI X_WALUTA KURSWALUTY"),
            columns("X_TOWAR ILOSC X_JEDNOSTKAMIARY CENANETTO CLO DATA_WAZNOSCI")};
}

TWarehouseKind TWarehouseKind::Move()
{
    return {QStringLiteral("TDokumentMMForm"), 9, QStringLiteral("MM"), kel::warehouse::MoveHeaderSql(),
            QStringLiteral("MM_X_TOWAR"), kel::warehouse::MoveLinesSql(),
            columns("DATA X_MAGAZYN1 X_MAGAZYN2 X_WALUTA ODEBRAL UWAGI B_ZAMIENNIK CLO"),
            columns("X_TOWAR ILOSC ILOSC_ZAMIENNIK X_JEDNOSTKAMIARY CENANETTO LP")};
}

TWarehouseKind TWarehouseKind::Stocktaking()
{
    return {QStringLiteral("TDokumentIWForm"), 14, QStringLiteral("IW"), kel::warehouse::StocktakingHeaderSql(),
            QStringLiteral("IW_X_TOWAR"), kel::warehouse::StocktakingLinesSql(), columns("DATA X_MAGAZYN UWAGI"),
            columns("X_TOWAR ILOSC CENANETTO STAN STANPO LP ILOSC_DOSTAWY DATA_WAZNOSCI"),
            // A stocktaking asks nothing about printing after its first save.
            QString()};
}

TWarehouseKind TWarehouseKind::InternalOrder()
{
    return {QStringLiteral("TDokumentZOForm"), 20, QStringLiteral("ZO"), kel::warehouse::InternalOrderHeaderSql(),
            QStringLiteral("ZO_X_TOWAR"), kel::warehouse::InternalOrderLinesSql(), columns("DATA X_FIRMA UWAGI"),
            columns("X_TOWAR ILOSC ILOSCDOWYDANIA X_JEDNOSTKAMIARY X_MAGAZYN"),
            // A new order is sent on to the warehouse, not printed.
            QString()};
}

TWarehouseDocumentForm::TWarehouseDocumentForm(const TDocumentWindowInputs& In, const TWarehouseKind& K)
    : TBaseDokumentForm(In.Owner, In.Connection, In.Modal)
{
    setObjectName(K.Name);
    Params = In.Params;
    NumberingTable = K.Table;
    Kind = K.Kind;
    CaptionText = K.Table + QLatin1Char(' ');
    PrintQuestion = K.PrintQuestion;
    SetHeaderQuery(K.HeaderSql, K.Table);
    WorkDocumentHeaderColumns = K.HeaderColumns;
    WorkDocumentLineColumns = K.LineColumns;
    m_linesTable = K.LinesTable;
    // The column that ties a line to its header: table WZ gives X_WZ. PutScannedGoods fills it on
    // a new line, and GoodsQuantityOnDocument passes it to its query.
    m_documentField = QStringLiteral("X_") + K.Table;
    QTowary = CreateQuery(K.LinesSql);
    QTowary->setUpdateTable(K.LinesTable);
    AddDocumentQuery(QTowary);
    // Only an edit by the user marks the document as changed; without the m_filling test, merely
    // loading the lines would mark it too.
    QTowary->fieldChanged = [this](Query&, const QString&) {
        if (!m_filling && !ViewMode)
            SetModified(true);
    };
    QTowary->beforePost = [this](Query& Q) {
        if (!LoadingWorkDocument)
            CheckPostedLine(Q);
    };
    // These calls drop every connection from the action to this window, so that one click does not
    // run the base's handler as well. Whatever should stay connected has to be connected after
    // them.
    disconnect(actZmienNumer, nullptr, this, nullptr);
    connect(actZmienNumer, &QAction::triggered, this, [this] { ChangeNumber(); });
    disconnect(btnZapisz, nullptr, this, nullptr);
    connect(btnZapisz, &QAction::triggered, this, [this] { btnOKClick(); });
}

// An entry is written only while m_auditPending is set; SaveDocument clears it after a successful
// save that wrote one, so later saves add no second entry. A new document is logged as created
// even when nothing was modified, an existing one only when it was. The entry goes through the
// window's own connection and so shares the fate of the save.
void TWarehouseDocumentForm::WriteAuditOnce(bool WasNew, bool WasModified)
{
    if (!m_auditPending || (!WasNew && !WasModified))
        return;
    LogUserAction(WasNew ? CreateRight : ModifyRight, AuditGroup, CurrentUserId,
                  (WasNew ? QStringLiteral("Utworzenie dokumentu ") : QStringLiteral("Modyfikacja dokumentu ")) +
                      QLatin1Char('"') + CaptionText + QLatin1Char('"'),
                  *Connection());
    // Only notes that this save wrote an entry. Clearing m_auditPending here would lose the entry
    // for good if the save were undone later.
    m_auditInSave = true;
}

// Header and lines are read again before Printed is taken, so the flag comes from the stored row,
// and DocumentSaved runs last, on refreshed data. After a failed save nothing is reloaded and
// m_auditPending stays as it was.
void TWarehouseDocumentForm::SaveDocument()
{
    m_auditInSave = false;
    TBaseDokumentForm::SaveDocument();
    // An entry written by a save that was undone went with it.
    if (SaveSucceeded && m_auditInSave)
        m_auditPending = false;
    m_auditInSave = false;
    if (!SaveSucceeded)
        return;
    ReloadHeader();
    ReloadLines(QTowary);
    // A stocktaking keeps no printed mark.
    Printed = QDokument->hasField(QStringLiteral("B_PRINTED")) && QDokument->field(QStringLiteral("B_PRINTED")).asBoolean();
    DocumentSaved();
}

// IsNew is kept from before the save, because the question about printing belongs to the first
// save only and the save may change the flag. Kinds with an empty PrintQuestion, such as IW and
// ZO, are never asked.
void TWarehouseDocumentForm::btnOKClick()
{
    const bool wasNew = IsNew;
    SaveDocument();
    if (!SaveSucceeded)
        return;
    if (wasNew && !PrintQuestion.isEmpty() && AskQuestion(PrintQuestion, this, true, QStringLiteral("Kel")))
        PrintSavedDocument();
    if (!isVisible() && !ShownModally())
        return;
    // With DOCZZ on, a successful save closes the window; by default the window stays open and
    // only the related documents are refreshed.
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    else
        RefreshRelatedDocuments();
}

// The base may leave the window in view mode, so ViewMode is compared before and after:
// EditModeEntered runs only on a real change from viewing to editing, not on a repeated call. The
// collector button is set in either case, since its enabled state follows ViewMode.
void TWarehouseDocumentForm::EnterEditMode()
{
    const bool wasView = ViewMode;
    TBaseDokumentForm::EnterEditMode();
    if (!ViewMode && wasView)
        EditModeEntered();
    ShowCollectorButton();
}

// The model gets its columns before the widths are set, because a header ignores the width of a
// section it does not have. CreateLinesGrid must have run, as both the model and the grid are used
// here.
void TWarehouseDocumentForm::ApplyLineColumns(const QVector<TLineColumn>& Columns)
{
    LinesModel->SetColumns(Columns);
    for (int i = 0; i < Columns.size(); ++i)
        GridPozycje->setColumnWidth(i, Columns[i].Width);
}

// m_filling is a plain flag, not a counter: it is false after the reload whatever it was before,
// so this belongs outside another fill.
void TWarehouseDocumentForm::ReloadLinesModel()
{
    m_filling = true;
    LinesModel->Reload();
    m_filling = false;
}

void TWarehouseDocumentForm::GetWorkDocumentDataSets(Query*& Header, Query*& Lines)
{
    Header = QDokument;
    Lines = QTowary;
}

// The caption contains the number, so it is rebuilt each time the number is assigned.
void TWarehouseDocumentForm::AssignNumber(bool Force)
{
    TBaseDokumentForm::AssignNumber(Force);
    UpdateCaption();
}

// A refusal by the base ends the check, so the warehouse rules are asked only for a document the
// base lets through.
bool TWarehouseDocumentForm::CanModify()
{
    return TBaseDokumentForm::CanModify() && CanModifyWarehouseDocument(*Connection(), Kind, DocumentId, this);
}

// A window without a counterparty field stops after the base's part. A change that arrives while
// the window is being filled does not mark the document as modified. The address is looked up only
// for a new document, and UpdateHeaderView then shows the name.
void TWarehouseDocumentForm::SetCustomer(int Id)
{
    TBaseDokumentForm::SetCustomer(Id);
    if (!edtKontrahent)
        return;
    if (CustomerChanged && !m_filling)
        SetModified(true);
    if (IsNew && Id > 0) {
        QString address;
        RunStep([&] { GetCustomerAddressText(Id, *Connection(), address); });
        edtKontrahent->setToolTip(address);
    }
    UpdateHeaderView();
}

// The general right and the right in each listed warehouse must all be there. With an empty list
// the general right alone decides, and after the first refusal the remaining warehouses are not
// looked up.
bool TWarehouseDocumentForm::ModifyAllowedIn(const QVector<int>& Warehouses)
{
    bool allowed = HasRight(CurrentUserId, ModifyRight, false);
    for (int w : Warehouses)
        allowed = allowed && HasWarehouseRight(CurrentUserId, ModifyRight, w, false, this);
    return allowed;
}

// A new document needs the right to create in each warehouse, an existing one the right to modify.
// The first refusal ends the loop, and an empty list passes.
bool TWarehouseDocumentForm::SaveAllowedIn(const QVector<int>& Warehouses)
{
    for (int w : Warehouses)
        if (!HasWarehouseRight(CurrentUserId, IsNew ? CreateRight : ModifyRight, w, true, this))
            return false;
    return true;
}

int TWarehouseDocumentForm::LineCount() const
{
    return LinesModel->rowCount();
}

int TWarehouseDocumentForm::CurrentWarehouseId() const
{
    return QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
}

bool TWarehouseDocumentForm::ValidateDocument()
{
    // Everything the save asks or refuses is settled here, before the save
    // claims the document, numbers it or locks goods: no dialog waits while
    // another workstation is held by this one's rows.
    PostActiveEditor();
    // The open cell editor has been posted by now, so the checks see the value the user typed
    // last.
    if (!SaveAllowedIn(SaveWarehouses()))
        return false;
    // A line still being edited is posted under a savepoint: a refused post is shown, stops the
    // save and leaves the transaction usable.
    if ((QTowary->state() == Query::State::Edit || QTowary->state() == Query::State::Insert) &&
        !RunStep([this] { QTowary->post(); }))
        return false;
    // Under a savepoint: a statement of the checks that fails is shown and
    // leaves the window's transaction usable.
    bool passed = false;
    // RunStep's result tells only that no database error occurred; the answer of the checks
    // themselves comes back in passed. Both must be true for the save to go on.
    return RunStep([&] { passed = SaveChecks(IsNew, Modified); }) && passed;
}

// wasNew and wasModified are taken first, because posting and numbering can change both flags
// while the audit and AfterNumbering need the state the save began with.
bool TWarehouseDocumentForm::BeforeSave()
{
    PostActiveEditor();
    const bool wasNew = IsNew;
    const bool wasModified = Modified;
    // Posted without RunStep, unlike in ValidateDocument: an error here must reach the save that
    // is running, not be shown and passed over.
    if (QTowary->state() == Query::State::Edit || QTowary->state() == Query::State::Insert)
        QTowary->post();
    WriteBeforeNumbering(wasNew, wasModified);
    if (!TBaseDokumentForm::BeforeSave())
        return false;
    // The entry quotes CaptionText, which AssignNumber rebuilds, so it is written after the base's
    // part and not before the document has its number.
    WriteAuditOnce(wasNew, wasModified);
    if (QDokument->state() == Query::State::Edit || QDokument->state() == Query::State::Insert)
        QDokument->post();
    return AfterNumbering(wasModified);
}

kel::db::Field TWarehouseDocumentForm::HeaderField(const char* Name) const
{
    return QDokument->field(QString::fromLatin1(Name));
}

// Writing into widgets fires their change signals, which lead back to SetHeaderValue; m_filling
// makes it ignore them. The header query has to be open, otherwise the widgets keep what they
// show.
void TWarehouseDocumentForm::UpdateHeaderView()
{
    if (!QDokument->isOpen())
        return;
    m_filling = true;
    Query::SilentChanges silent(*QDokument);
    ShowCommonHeader();
    if (cmbMagazyn) {
        const QSignalBlocker block(cmbMagazyn);
        // A warehouse that is not in the list gives index -1, which leaves the combo without a
        // selection instead of showing a wrong one.
        cmbMagazyn->setCurrentIndex(cmbMagazyn->findData(CurrentWarehouseId()));
    }
    if (edtKontrahent) {
        // The name starts empty and is assigned only by a lookup that succeeds, so a failed one,
        // or no customer at all, shows an empty field.
        QString name;
        if (CustomerId > 0)
            RunStep([&] { name = kel::warehouse::CustomerName(*Connection(), CustomerId); });
        edtKontrahent->setText(name);
    }
    ShowHeader();
    m_filling = false;
}

// The flag may be set before CreateLinesGrid has made the model, and counting the lines without it
// would dereference null.
void TWarehouseDocumentForm::SetModified(bool Value)
{
    TBaseDokumentForm::SetModified(Value);
    if (LinesModel)
        UpdateWarehouseEditable();
}

// The warehouse can change only while there are no lines, because PickLines hands the chosen
// warehouse to the picker and existing lines would no longer fit another one.
void TWarehouseDocumentForm::UpdateWarehouseEditable()
{
    if (cmbMagazyn)
        cmbMagazyn->setEnabled(!ViewMode && LineCount() == 0);
}

// The variable goes in as the current customer and comes back as the chosen one. Confirming the
// same customer again changes nothing and does not mark the document as modified.
void TWarehouseDocumentForm::PickCounterparty(const QString& Filter)
{
    if (ViewMode)
        return;
    int id = CustomerId;
    if (ShowSelectKontrahentForm(id, this, Filter, 0) && id != CustomerId)
        SetCustomer(id);
}

// A character typed into the read-only counterparty field opens the picker with that character as
// its filter. Returning true keeps the key from the field and from the base's handling.
bool TWarehouseDocumentForm::eventFilter(QObject* Watched, QEvent* Event)
{
    QString typed;
    if (IsCustomerTypeAhead(Watched, Event, typed)) {
        PickCounterparty(typed);
        return true;
    }
    // Delete alone or with Ctrl never removes a line; the delete action does.
    if (IsSwallowedDeleteKey(Watched, GridPozycje, Event))
        return true;
    return TBaseDokumentForm::eventFilter(Watched, Event);
}

// The suffix goes into the title and CaptionText but not into the strip. With Prefix "WZ ",
// NumberText "5" and Suffix " A" the title is "WZ 5 A", the strip "WZ 5", and a titled label ends
// with " - WZ". TitledLabel needs lblDokument, which AddHeaderPanel creates.
void TWarehouseDocumentForm::ShowCaption(const QString& Prefix, const QString& Suffix, bool TitledLabel)
{
    CaptionText = Prefix + NumberText + Suffix;
    setWindowTitle(CaptionText);
    SetCaptionStripText(Prefix + NumberText);
    if (TitledLabel)
        lblDokument->setText(m_title + QStringLiteral(" - ") + Prefix.trimmed());
}

bool TWarehouseDocumentForm::ColumnShown(const QString& Caption) const
{
    const int col = LinesModel->ColumnOf(Caption);
    return col >= 0 && !GridPozycje->isColumnHidden(col);
}

// MainPanel must already have its vertical layout. Panels are appended in the order of the calls,
// so that order is also their order on the screen; methods that use GridPozycje or LinesModel can
// run only after this one.
void TWarehouseDocumentForm::CreateLinesGrid(std::optional<QAbstractItemView::SelectionMode> Mode)
{
    GridPozycje = new QTableView(MainPanel);
    GridPozycje->setObjectName(QStringLiteral("GridPozycje"));
    GridPozycje->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (Mode)
        GridPozycje->setSelectionMode(*Mode);
    GridPozycje->setMinimumHeight(150);
    GridPozycje->installEventFilter(this);
    GridPozycje->setContextMenuPolicy(Qt::CustomContextMenu);
    LinesModel = new TDocumentLinesModel(QTowary, this);
    // An edited cell is not written to the query directly: WriteLineValue gets the row, the field
    // and the raw value and decides what becomes of it.
    LinesModel->Writer = [this](int Row, const QString& Field, const QVariant& Value) {
        return WriteLineValue(Row, Field, Value);
    };
    LinesModel->Editing = [this] { return !ViewMode && QTowary->isLive(); };
    // Serial-numbered goods get a button-like cell that opens their numbers.
    LinesModel->DisplayText = [](int, const QString& Field, const QVariant& Value) -> std::optional<QString> {
        // Fields other than NUMERY get no text of their own here. For NUMERY a "-", meaning goods
        // without serial numbers, becomes an empty cell and any other value becomes the marker.
        if (Field != QLatin1String("NUMERY"))
            return std::nullopt;
        return Value.toString() == QLatin1String("-") ? QString() : QStringLiteral("[ … ]");
    };
    connect(GridPozycje, &QTableView::clicked, this, [this](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field == QLatin1String("NUMERY"))
            OpenSerialNumbers(I.row());
    });
    GridPozycje->setModel(LinesModel);
    // The grid is added with stretch 1 while the header, value label and remarks are added with
    // none, so spare height goes to the lines.
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(GridPozycje, 1);
}

// The action is added to the window itself, because a shortcut works only for an action that
// belongs to some widget, and not each action is placed in a bar.
QAction* TWarehouseDocumentForm::MakeAction(const QString& Name, const QString& Text, int Tag)
{
    auto* a = new QAction(Text, this);
    a->setObjectName(Name);
    a->setProperty("Tag", Tag);
    addAction(a);
    return a;
}

QToolBar* TWarehouseDocumentForm::AddToolBar(const QString& Title, const QString& Name,
                                             std::initializer_list<QAction*> Actions)
{
    auto* bar = new QToolBar(Title, this);
    bar->setObjectName(Name);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setMovable(false);
    for (QAction* a : Actions)
        bar->addAction(a);
    // Inserted at a fixed position, so a bar added later stands before one added earlier.
    MainLayout()->insertWidget(2, bar);
    return bar;
}

void TWarehouseDocumentForm::AddDocumentMenu(QToolBar* Bar, std::initializer_list<QAction*> Actions)
{
    auto* menu = new QMenu(QStringLiteral("Dokument"), this);
    menu->setObjectName(QStringLiteral("mnuDokument"));
    for (QAction* a : Actions)
        menu->addAction(a);
    auto* button = new QToolButton(Bar);
    button->setObjectName(QStringLiteral("btnMenuDokument"));
    button->setText(QStringLiteral("Dokument"));
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    Bar->addWidget(button);
}

QToolButton* TWarehouseDocumentForm::AddCollectorButton(QToolBar* Bar)
{
    btnWczytajZKolektora = new QToolButton(Bar);
    btnWczytajZKolektora->setObjectName(QStringLiteral("btnWczytajZKolektora"));
    btnWczytajZKolektora->setText(QStringLiteral("Wczytaj z kolektora"));
    // A tool bar's widget shows and hides through its action.
    m_collectorAction = Bar->addWidget(btnWczytajZKolektora);
    return btnWczytajZKolektora;
}

void TWarehouseDocumentForm::EnterViewMode()
{
    TBaseDokumentForm::EnterViewMode();
    ShowCollectorButton();
}

bool TWarehouseDocumentForm::CollectorButtonShown() const
{
    return m_collectorAction && m_collectorAction->isVisible();
}

// A window that never built the button has no action and is left alone. The ELZABKOL setting is
// read again on each call and counts as off when missing; enabling follows ViewMode, which is why
// both mode changes call this.
void TWarehouseDocumentForm::ShowCollectorButton()
{
    if (!m_collectorAction)
        return;
    m_collectorAction->setVisible(ReadSettingBool(QStringLiteral("ELZABKOL"), false));
    m_collectorAction->setEnabled(!ViewMode);
}

void TWarehouseDocumentForm::AddToolBarTail(QToolBar* Bar, std::initializer_list<QAction*> Actions)
{
    for (QAction* a : Actions)
        Bar->addAction(a);
    AddCollectorButton(Bar);
}

// MakeLineActions must have run, since the menu takes the actions themselves. Their state is
// worked out each time the menu opens: history is offered for a viewed document as well, editing
// and deleting only outside view mode and with at least one line.
void TWarehouseDocumentForm::AddLineGridMenu(QAction* History)
{
    AddGridMenu({actDodajTowar, actEdytujTowar, actUsunTowar, History}, [this, History] {
        const bool lines = LineCount() > 0;
        actUsunTowar->setEnabled(lines && !ViewMode);
        actEdytujTowar->setEnabled(lines && !ViewMode);
        History->setEnabled(lines);
    });
}

// The field is read-only because the customer changes only through the picker; the event filter
// turns typing in it into a search there.
Item TWarehouseDocumentForm::CustomerField()
{
    return KEL_FIELD(edtKontrahent).with([this](QLineEdit* E) {
        E->setReadOnly(true);
        E->installEventFilter(this);
    });
}

void TWarehouseDocumentForm::WarehouseComboLook(QComboBox* Combo)
{
    Combo->setMinimumWidth(180);
}

Item TWarehouseDocumentForm::DateEdit()
{
    return KEL_FIELD(edtData).with([](QDateTimeEdit* E) {
        E->setCalendarPopup(true);
        E->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    });
}

Item TWarehouseDocumentForm::ReceivedByEdit()
{
    return KEL_FIELD(edtOdebral).with([](QLineEdit* E) { E->setMaxLength(80); });
}

Item TWarehouseDocumentForm::IssuedByLabel()
{
    return KEL_FIELD(lblWystawil);
}

QWidget* TWarehouseDocumentForm::AddHeaderPanel(const QString& Title, const Layout& Header)
{
    lblDokument = AddTitleLabel(Title);
    auto* panel = new QWidget(MainPanel);
    panel->setObjectName(QStringLiteral("pnlTop"));
    Header.margins(0).attachTo(panel);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(panel);
    return panel;
}

QWidget* TWarehouseDocumentForm::AddCounterpartyHeader(const QString& Title, const QString& WarehouseCaption, Item Buttons,
                                                       std::initializer_list<Item> Second,
                                                       std::initializer_list<Item> Third)
{
    // The label and a field over three columns make the first row four columns wide, besides the
    // buttons, and the warehouse and date pairs fill the same four in the second. Second continues
    // the "Odebrał" row and Third the row of the issuer, so their items have to fit those columns.
    std::vector<Item> items{KEL_FIELD(lblKontrahent).text(QStringLiteral("Kontrahent:")),
                            Span(3, CustomerField()),
                            Span(1, 2, std::move(Buttons)),
                            br,
                            WarehouseCaption,
                            KEL_FIELD(cmbMagazyn).with(WarehouseComboLook),
                            "Data:",
                            DateEdit(),
                            br,
                            "Odebrał:",
                            ReceivedByEdit()};
    items.insert(items.end(), Second);
    items.push_back(br);
    items.push_back(Span(2, IssuedByLabel()));
    items.insert(items.end(), Third);
    return AddHeaderPanel(Title, Form(std::move(items)));
}

void TWarehouseDocumentForm::AddValueLabel()
{
    lblWartosc = new QLabel(MainPanel);
    lblWartosc->setObjectName(QStringLiteral("lblWartosc"));
    lblWartosc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(lblWartosc);
}

void TWarehouseDocumentForm::AddRemarksTabs()
{
    tabUwagi = new QTabWidget(MainPanel);
    tabUwagi->setObjectName(QStringLiteral("tabUwagi"));
    memUwagi = new QPlainTextEdit(tabUwagi);
    memUwagi->setObjectName(QStringLiteral("memUwagi"));
    tabUwagi->addTab(memUwagi, QStringLiteral("Uwagi"));
    tabUwagi->setMaximumHeight(110);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(tabUwagi);
}

// The item's data is stored, not its text; with no selection this is an invalid QVariant, which
// clears the field. Selections made while the window fills are stopped by a signal blocker or by
// m_filling in SetHeaderValue.
void TWarehouseDocumentForm::BindCombo(QComboBox* Combo, const QString& Field)
{
    connect(Combo, &QComboBox::currentIndexChanged, this,
            [this, Combo, Field](int) { SetHeaderValue(Field, Combo->currentData()); });
}

void TWarehouseDocumentForm::AddGridMenu(std::initializer_list<QAction*> Actions, const std::function<void()>& BeforeShow)
{
    pmGrid = new QMenu(this);
    for (QAction* a : Actions)
        pmGrid->addAction(a);
    // BeforeShow is copied into the connection and runs at each opening, so it must not hold
    // references to locals of the caller. The position arrives in the viewport's coordinates,
    // hence the mapping through the viewport and not the grid.
    connect(GridPozycje, &QWidget::customContextMenuRequested, this, [this, BeforeShow](const QPoint& P) {
        BeforeShow();
        pmGrid->exec(GridPozycje->viewport()->mapToGlobal(P));
    });
}

// Deleting takes Shift+Delete. Delete alone and Ctrl+Delete are swallowed by eventFilter in the
// grid, so a line is not lost by a stray key.
void TWarehouseDocumentForm::MakeLineActions(const std::function<void()>& Add, const std::function<void()>& Edit,
                                             const std::function<void()>& Delete)
{
    actDodajTowar = MakeAction(QStringLiteral("actDodajTowar"), QStringLiteral("Dodaj pozycję"), 0);
    actDodajTowar->setShortcut(QKeySequence(Qt::Key_Insert));
    actEdytujTowar = MakeAction(QStringLiteral("actEdytujTowar"), QStringLiteral("Zmień pozycję"), 0);
    actUsunTowar = MakeAction(QStringLiteral("actUsunTowar"), QStringLiteral("Usuń pozycję"), 0);
    actUsunTowar->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    connect(actDodajTowar, &QAction::triggered, this, Add);
    connect(actEdytujTowar, &QAction::triggered, this, Edit);
    connect(actUsunTowar, &QAction::triggered, this, Delete);
}

void TWarehouseDocumentForm::MakeGridActions()
{
    actExportGrid = MakeAction(QStringLiteral("actExportGrid"), QStringLiteral("Eksport do XLS"), 0);
    actPrintGrid = MakeAction(QStringLiteral("actPrintGrid"), QStringLiteral("Drukuj listę"), 0);
    actResetGrid = MakeAction(QStringLiteral("actResetGrid"), QStringLiteral("Przywróć domyślny układ"), 0);
    connect(actExportGrid, &QAction::triggered, this, [this] {
        ExportGridToXls(GridPozycje, this, QStringLiteral("Pozycje ") + windowTitle(), QStringLiteral("Pozycje ") + windowTitle());
    });
    connect(actPrintGrid, &QAction::triggered, this, [this] { PrintGrid(GridPozycje, windowTitle()); });
    connect(actResetGrid, &QAction::triggered, this, [this] { ResetGridLayout(this, GridPozycje); });
}

QAction* TWarehouseDocumentForm::MakeCounterpartyAction(const QString& Name, QToolButton* Button)
{
    QAction* a = MakeAction(Name, QStringLiteral("Kontrahent"), 0);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    connect(a, &QAction::triggered, this, [this] { PickCounterparty(); });
    connect(Button, &QToolButton::clicked, this, [this] { PickCounterparty(); });
    return a;
}

// Needs the grid to be in place already, because the reader's panel is inserted at the grid's
// position and the tab order is built around it.
void TWarehouseDocumentForm::MakeScannerAction(int PauseMs)
{
    DocumentScanner = new kel::lines::TDocumentScanner(
        this, GridPozycje, PauseMs, [this](const QString& Code, const kel::Decimal& Quantity) {
            return AddGoodsByCode(Code, Quantity);
        });
    // F2 is also "Modyfikuj", which is offered only while the document is
    // shown, when this action is not.
    actCzytnikKodow = DocumentScanner->Toggle;
    actCzytnikKodow->setProperty("Tag", 0);
    pnlCzytnikKodow = DocumentScanner->Panel;
    Scanner = DocumentScanner->Input;
    // The reader's panel lies between the header and the lines.
    auto* main = static_cast<QVBoxLayout*>(MainPanel->layout());
    main->insertWidget(main->indexOf(GridPozycje), pnlCzytnikKodow);
    // Tab reaches "Wyprowadź ilość" just before the lines.
    QWidget* before = GridPozycje->previousInFocusChain();
    // Walks the focus chain backwards to the nearest widget that Tab stops at, skipping the
    // reader's panel and the grid's own children. The chain is a ring, so coming back to the grid
    // means that none was found, and then only the link from the button to the grid is set.
    while (before && before != GridPozycje &&
           (!(before->focusPolicy() & Qt::TabFocus) || pnlCzytnikKodow->isAncestorOf(before) ||
            GridPozycje->isAncestorOf(before)))
        before = before->previousInFocusChain();
    if (before && before != GridPozycje)
        setTabOrder(before, pnlCzytnikKodow->btnWyprowadzIlosc);
    setTabOrder(pnlCzytnikKodow->btnWyprowadzIlosc, GridPozycje);
}

// Works only after MakeScannerAction; ScannerMode, in contrast, may be asked in a window without a
// scanner and answers false.
void TWarehouseDocumentForm::SetScannerMode(bool On)
{
    DocumentScanner->SetOn(On);
}

bool TWarehouseDocumentForm::ScannerMode() const
{
    return DocumentScanner && DocumentScanner->IsOn();
}

// The scanner hears true only for goods really added, so an ignored code and a refused one look
// the same to it. ReadFromCollector needs the difference and calls AddScannedCode itself.
bool TWarehouseDocumentForm::AddGoodsByCode(const QString& Code, const kel::Decimal& Quantity)
{
    return AddScannedCode(Code, Quantity) == TScanResult::Added;
}

// Ignored means there was nothing to do: a viewed document, a query that is not live, a blank code
// or a code that finds no goods. Refused means that a step failed or was not allowed. Only Added
// tells that the document took the goods.
TWarehouseDocumentForm::TScanResult TWarehouseDocumentForm::AddScannedCode(const QString& Code,
                                                                           const kel::Decimal& Quantity)
{
    if (ViewMode || !QTowary->isOpen() || !QTowary->isLive() || Code.trimmed().isEmpty())
        return TScanResult::Ignored;
    kel::lines::TScannedGoods goods;
    if (!RunStep([&] { goods = kel::lines::ResolveScannedCode(this, *Connection(), Code); }))
        return TScanResult::Refused;
    if (goods.GoodsId < 1)
        return TScanResult::Ignored;
    // The open editor and the header are posted only once the goods are known, so a code that
    // finds none does not force pending edits into the document.
    PostActiveEditor();
    if (!PostHeader() || !ScanAllowed())
        return TScanResult::Refused;
    return AddScannedGoods(goods, Quantity);
}

kel::Decimal TWarehouseDocumentForm::GoodsQuantityOnDocument(int Goods)
{
    return DecimalOf(kel::warehouse::GoodsQuantityOnDocument(*Connection(), m_linesTable, m_documentField, DocumentId,
                                                             Goods));
}

// Adds to the first line holding the goods, or inserts a new line: with 2 on the line and 3 added
// it becomes 5. AfterInsert and AfterIncrease run inside the same savepoint as the write, so an
// error in them takes the line change back as well. These two may be empty; Fill and Renumber are
// called untested and must be given.
TWarehouseDocumentForm::TScanResult TWarehouseDocumentForm::PutScannedGoods(
    int Goods, const kel::Decimal& Added, const std::function<void()>& Fill,
    const std::function<void(int LineId)>& AfterInsert, const std::function<void(kel::db::Connection&, int)>& Renumber,
    const std::function<void(int LineId)>& AfterIncrease)
{
    int row = -1;
    for (int r = 0; r < LinesModel->rowCount() && row < 0; ++r)
        if (LinesModel->Value(r, QStringLiteral("X_TOWAR")).toInt() == Goods)
            row = r;
    if (row >= 0) {
        // The goods' first line takes what the code adds.
        if (!PosLine(row))
            return TScanResult::Ignored;
        const int lineId = QTowary->field(QStringLiteral("ID")).asInteger();
        const kel::Decimal quantity = QTowary->field(QStringLiteral("ILOSC")).asDecimal() + Added;
        const bool ok = WriteCurrentLine([&] { QTowary->setValue(QStringLiteral("ILOSC"), quantity.toString()); },
                                         [&] {
                                             if (AfterIncrease)
                                                 AfterIncrease(lineId);
                                         });
        // The row is selected again because the write has refreshed the lines. Without a current
        // cell the column is -1, and qMax turns it into 0 to keep the index valid.
        if (ok)
            GridPozycje->setCurrentIndex(LinesModel->index(row, qMax(0, GridPozycje->currentIndex().column())));
        return ok ? TScanResult::Added : TScanResult::Refused;
    }
    // A provisional number: with three lines the new one gets 4, until Renumber gives the final
    // numbers inside the step.
    const int lp = LineCount() + 1;
    const bool ok = RunStep([&] {
        QTowary->insert();
        try {
            QTowary->setValue(m_documentField, DocumentId);
            QTowary->setValue(QStringLiteral("X_TOWAR"), Goods);
            QTowary->setValue(QStringLiteral("ILOSC"), Added.toString());
            Fill();
            QTowary->setValue(QStringLiteral("LP"), lp);
            QTowary->post();
        } catch (...) {
            // The savepoint undoes only the database. Without the cancel the query would stay in
            // insert state, and the next save would try to post the same failed line again.
            QTowary->cancel();
            throw;
        }
        if (AfterInsert)
            AfterInsert(QTowary->field(QStringLiteral("ID")).asInteger());
        // Numbered as the window numbers its lines, so no number repeats.
        Renumber(*Connection(), DocumentId);
        // Refreshed inside the step, so the view gets the lines as renumbered, and a refresh that
        // fails undoes the insert too.
        QTowary->refresh();
        QDokument->refresh();
    });
    if (!ok) {
        // The savepoint took back whatever the step had written.
        ReloadLines(QTowary);
        ReloadHeader();
        return TScanResult::Refused;
    }
    UpdateLinesView();
    UpdateHeaderView();
    SetModified(true);
    // After renumbering and refreshing, the line's position is not known from before, so it is
    // searched by its goods, starting at the end.
    for (int r = LinesModel->rowCount() - 1; r >= 0; --r)
        if (LinesModel->Value(r, QStringLiteral("X_TOWAR")).toInt() == Goods) {
            GridPozycje->setCurrentIndex(LinesModel->index(r, qMax(0, GridPozycje->currentIndex().column())));
            break;
        }
    return TScanResult::Added;
}

// The header and ScanAllowed are settled once before any record is read, so a refusal comes before
// the collector is used. For the records the callback answers false only for a refused one; a code
// that finds no goods counts as handled.
bool TWarehouseDocumentForm::ReadFromCollector()
{
    if (ViewMode || !QTowary->isLive())
        return false;
    PostActiveEditor();
    if (!PostHeader() || !ScanAllowed())
        return false;
    return kel::goodstools::ReadCodesFromCollector(this, [this](const kel::goodstools::TCollectedCode& Record) {
        return AddScannedCode(Record.Code, Record.Quantity) != TScanResult::Refused;
    });
}

// The base may refuse to close, so the scanner's options are saved only when the window really
// goes.
void TWarehouseDocumentForm::closeEvent(QCloseEvent* Event)
{
    TBaseDokumentForm::closeEvent(Event);
    if (Event->isAccepted() && DocumentScanner)
        DocumentScanner->Save();
}

// The base's two actions are reused with new captions and handlers. The old connections go first,
// otherwise one click would run both the old and the new handler; a repeated call simply replaces
// the handlers.
void TWarehouseDocumentForm::SetPrintedTextActions(const QString& CompanyText, const std::function<void()>& Company,
                                                   const QString& CounterpartyText,
                                                   const std::function<void()>& Counterparty)
{
    actFirmaWdrazajacaEdit->setText(CompanyText);
    actKontrahentEdit->setText(CounterpartyText);
    disconnect(actFirmaWdrazajacaEdit, nullptr, this, nullptr);
    disconnect(actKontrahentEdit, nullptr, this, nullptr);
    connect(actFirmaWdrazajacaEdit, &QAction::triggered, this, Company);
    connect(actKontrahentEdit, &QAction::triggered, this, Counterparty);
}

void TWarehouseDocumentForm::SetPrintAction(const std::function<void()>& Print)
{
    disconnect(actDrukuj, nullptr, this, nullptr);
    connect(actDrukuj, &QAction::triggered, this, Print);
}

// The form belongs to this method and is destroyed at the reset, so LinesAdded is read before it.
// No form, or one without that property, counts as nothing added. The view is updated here only in
// that case; after true the caller has to renumber and show the lines, as LinesRewritten does.
bool TWarehouseDocumentForm::RunLinePicker(TLinePicker Picker, const QVariantMap& Values)
{
    std::unique_ptr<TBaseForm> picker(Picker(this, Connection(), QTowary, Values, nullptr, 0));
    const bool added = picker && picker->property("LinesAdded").toBool();
    picker.reset();
    if (!added)
        UpdateLinesView();
    return added;
}

// Completes the window's own Values with the warehouse, the date and the goods of the current row,
// replacing entries of the same name. Without a current row GoodsId is 0.
bool TWarehouseDocumentForm::PickLines(TLinePicker Picker, QVariantMap Values)
{
    const int warehouse = WarehouseForNewLine(cmbMagazyn);
    if (warehouse <= 0)
        return false;
    Values.insert(QStringLiteral("WarehouseId"), warehouse);
    Values.insert(QStringLiteral("Date"), QDokument->field(QStringLiteral("DATA")).asDateTime());
    const int row = GridPozycje->currentIndex().row();
    Values.insert(QStringLiteral("GoodsId"), row >= 0 ? LinesModel->Value(row, QStringLiteral("X_TOWAR")) : QVariant(0));
    return RunLinePicker(Picker, Values);
}

// Gives nothing in view mode, for an empty document or when the header cannot be posted. The ids
// are copied out because the query may move or be refreshed while the line is being edited.
std::optional<TWarehouseDocumentForm::TLineAtHand> TWarehouseDocumentForm::StartLineEdit()
{
    if (!PosCurrentLine() || !PostHeader())
        return std::nullopt;
    return TLineAtHand{QTowary->field(QStringLiteral("ID")).asInteger(), QTowary->field(QStringLiteral("X_TOWAR")).asInteger()};
}

// Then runs after a failed delete as well, when RunStep has shown the error and undone the step,
// so it must read the lines again and not assume that the line is gone.
void TWarehouseDocumentForm::DeleteLine(int LineId, const std::function<void(kel::db::Connection&, int)>& Delete,
                                        const std::function<void()>& Then)
{
    const TWaitCursor wait;
    RunStep([&] { Delete(*Connection(), LineId); });
    Then();
}

// One line with serial numbers is enough to show the column, and the loop stops there; a document
// without lines hides it.
void TWarehouseDocumentForm::ShowSerialColumn(const std::function<bool(int Row)>& HasSerials)
{
    bool serial = false;
    for (int r = 0; r < LinesModel->rowCount() && !serial; ++r)
        serial = HasSerials(r);
    ShowField(QStringLiteral("NUMERY"), serial);
}

bool TWarehouseDocumentForm::FieldShown(const QString& Field) const
{
    const auto& cols = LinesModel->Columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Field == Field)
            return !GridPozycje->isColumnHidden(i);
    return false;
}

// Sets each column bound to the field, while FieldShown answers for the first such column. A field
// without a column is ignored.
void TWarehouseDocumentForm::ShowField(const QString& Field, bool On)
{
    const auto& cols = LinesModel->Columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].Field == Field)
            GridPozycje->setColumnHidden(i, !On);
}

void TWarehouseDocumentForm::ShowLineCostHistory(int Row, const QString& NumberField)
{
    if (LineCount() == 0 || Row < 0 || Row >= LineCount())
        return;
    ShowListKosztForm(this, QDokument->field(NumberField).asString(), LinesModel->Value(Row, QStringLiteral("ID")).toInt(),
                      Kind);
}

void TWarehouseDocumentForm::FocusFirstLine(int Column)
{
    if (LineCount() == 0)
        return;
    GridPozycje->setFocus();
    GridPozycje->setCurrentIndex(LinesModel->index(0, Column));
}

// Only a new internal document loses its counterparty; a stored one keeps what it has. The null
// test avoids a post that would change nothing.
void TWarehouseDocumentForm::DropCounterpartyOf(bool Internal)
{
    Query::SilentChanges silent(*QDokument);
    if (IsNew && Internal && !QDokument->field(QStringLiteral("X_FIRMA")).isNull()) {
        QDokument->setValue(QStringLiteral("X_FIRMA"), QVariant());
        QDokument->post();
    }
}

// When the lookup fails, Warehouses keeps its former rows and the combo is filled from those.
void TWarehouseDocumentForm::LoadWarehouses(int ReturnReceipt)
{
    const int own = CurrentWarehouseId();
    RunStep([&] {
        const auto rows = kel::warehouse::IssueWarehouses(*Connection(), IsNew, own, ReturnReceipt);
        Warehouses = QVector<QPair<int, QString>>(rows.cbegin(), rows.cend());
    });
    FillWarehouseCombo(cmbMagazyn, Warehouses, own);
}

// Has to follow LoadWarehouses, because the combo's list is what is asked: with warehouses 1 and 3
// offered, Warehouse 2 is not found and X_MAGAZYN is emptied. A stored document keeps its
// warehouse even when it is not offered.
void TWarehouseDocumentForm::DropUnofferedWarehouse(int Warehouse)
{
    if (!IsNew || Warehouse <= 0 || cmbMagazyn->findData(Warehouse) >= 0)
        return;
    Query::SilentChanges silent(*QDokument);
    QDokument->setValue(QStringLiteral("X_MAGAZYN"), QVariant());
    QDokument->post();
}

void TWarehouseDocumentForm::ShowLoadedDocument()
{
    UpdateHeaderView();
    UpdateLinesView();
    UpdateCaption();
}

kel::documents::TDocumentPrintPanel* TWarehouseDocumentForm::BuildPrintPanel(bool Logo)
{
    kel::documents::TPrintPanelShape shape;
    shape.Arrange = kel::documents::TPrintPanelShape::Arrangement::Grid;
    shape.Logo = Logo;
    m_printPanel = new kel::documents::TDocumentPrintPanel(this, shape);
    return m_printPanel;
}

// BuildPrintPanel must have run, as its panel is lent to the dialog. A dismissed dialog prints
// nothing and leaves the logo choice unsaved.
void TWarehouseDocumentForm::PrintDocument(const QString& Template, const QString& Table,
                                           const std::function<int(TMirtReports&)>& Print)
{
    const std::optional<OutputMode> mode = RunPrintDialog(Template, m_printPanel);
    if (!mode)
        return;
    TMirtReports* reports = TMirtReports::Of(this);
    reports->SetOutputMode(*mode);
    m_printPanel->SaveLogo();
    // Print answers 0 for success, and only then is the document marked as printed; MayPrintAgain
    // relies on the mark as SaveDocument reads it back.
    if (Print(*reports) == 0)
        SetDocumentFlag(Table, QStringLiteral("B_PRINTED"), DocumentId);
}

void TWarehouseDocumentForm::LoadPrintAndScannerOptions(bool ScannerAllowed)
{
    m_printPanel->LoadLogo();
    // The toggle follows CZYTKOD and lays the window out once.
    DocumentScanner->Load(ScannerAllowed);
    ShowCollectorButton();
}

void TWarehouseDocumentForm::ShowCommonHeader()
{
    edtData->setDateTime(QDokument->field(QStringLiteral("DATA")).asDateTime());
    if (edtOdebral)
        edtOdebral->setText(QDokument->field(QStringLiteral("ODEBRAL")).asString());
    const QString remarks = QDokument->field(QStringLiteral("UWAGI")).asString();
    // Setting the same text again would move the cursor to the start and clear the undo history,
    // which would disturb someone typing remarks when the header is refreshed.
    if (memUwagi->toPlainText() != remarks)
        memUwagi->setPlainText(remarks);
    lblWystawil->setText(QStringLiteral("Wystawił: ") + QDokument->field(QStringLiteral("IMIENAZWISKO")).asString());
}

// textEdited fires for the user's typing only, but dateTimeChanged and textChanged also fire when
// the window fills the widgets, so these two depend on the m_filling test in SetHeaderValue.
void TWarehouseDocumentForm::BindCommonHeader()
{
    if (edtOdebral)
        connect(edtOdebral, &QLineEdit::textEdited, this,
                [this](const QString& T) { SetHeaderValue(QStringLiteral("ODEBRAL"), T); });
    connect(edtData, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime& V) { SetHeaderValue(QStringLiteral("DATA"), V); });
    connect(memUwagi, &QPlainTextEdit::textChanged, this,
            [this] { SetHeaderValue(QStringLiteral("UWAGI"), memUwagi->toPlainText()); });
}

// False means that nothing was written: the window is filling or viewed, the query is not live, or
// the value is the same. True means that a write was tried, also when its error has been shown.
// The comparison keeps an unchanged value from marking the document as modified.
bool TWarehouseDocumentForm::SetHeaderValue(const QString& Field, const QVariant& Value)
{
    if (m_filling || ViewMode || !QDokument->isOpen() || !QDokument->isLive())
        return false;
    try {
        if (QDokument->field(Field).value() == Value)
            return false;
        QDokument->setValue(Field, Value);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
    }
    return true;
}

// A failed lookup takes the fallback without a message, since a caption can do without the
// configured prefix. One space is ensured at the end because ShowCaption joins prefix and number
// directly: "WZ" becomes "WZ ".
QString TWarehouseDocumentForm::DocumentPrefix(const QString& Fallback) const
{
    QString prefix;
    try {
        prefix = kel::warehouse::DocumentNumberPrefix(*const_cast<TWarehouseDocumentForm*>(this)->Connection(), Kind,
                                                      Subtype);
    } catch (const DbError&) {
        prefix = Fallback;
    }
    if (!prefix.endsWith(QLatin1Char(' ')))
        prefix += QLatin1Char(' ');
    return prefix;
}

// Meant for lines that have already been written, for example by a picker. The view and the
// modified mark therefore follow even when the renumbering fails.
bool TWarehouseDocumentForm::LinesRewritten(const std::function<void(kel::db::Connection&, int)>& Renumber)
{
    const bool ok = RunStep([&] {
        Renumber(*Connection(), DocumentId);
        QTowary->refresh();
        QDokument->refresh();
    });
    UpdateLinesView();
    UpdateHeaderView();
    SetModified(true);
    return ok;
}

// A Decimal is taken as it is; otherwise the text is read as a user types it, then in Decimal's
// own form. Null or unreadable values become zero without a message, so typed input goes through
// TypedNumber instead.
kel::Decimal TWarehouseDocumentForm::DecimalOf(const QVariant& V)
{
    using kel::Decimal;
    if (V.isNull())
        return Decimal();
    if (V.metaType() == QMetaType::fromType<Decimal>())
        return V.value<Decimal>();
    return Decimal::parseUserText(V.toString().trimmed()).value_or(Decimal::parse(V.toString()).value_or(Decimal()));
}

QString TWarehouseDocumentForm::CommaText(const kel::Decimal& D, int Places)
{
    return D.toString(Places).replace(QLatin1Char('.'), QLatin1Char(','));
}

// The two optionals tell apart three cases: an empty outer one is text that is no number, already
// reported; an empty inner one is a cleared cell; otherwise the number is inside. "abc" gives the
// first and blanks give the second.
std::optional<std::optional<kel::Decimal>> TWarehouseDocumentForm::TypedNumber(const QVariant& Value)
{
    const QString text = Value.toString().trimmed();
    // The inner type is spelled out on purpose: returning nullopt here would empty the outer
    // optional and turn a cleared cell into a refused one.
    if (text.isEmpty())
        return std::optional<kel::Decimal>();
    const auto d = kel::Decimal::parseUserText(text);
    if (!d) {
        ShowError(QStringLiteral("„%1” nie jest poprawną liczbą.").arg(text), this, QStringLiteral("Kel"));
        return std::nullopt;
    }
    return std::optional<kel::Decimal>(*d);
}

// Nothing returned means that the typed number was refused and the cell must not be written. A
// cleared numeric cell gives a null value, and a field not listed as numeric passes through as
// typed. Field names are compared without regard to case.
std::optional<QVariant> TWarehouseDocumentForm::TypedCell(const QString& Field, const QVariant& Value,
                                                         std::initializer_list<const char*> NumericFields)
{
    for (const char* f : NumericFields) {
        if (Field.compare(QLatin1String(f), Qt::CaseInsensitive) != 0)
            continue;
        const auto typed = TypedNumber(Value);
        if (!typed)
            return std::nullopt;
        return *typed ? QVariant((*typed)->toString()) : QVariant();
    }
    return Value;
}

// A database error during the lookup becomes the refusal text itself, so a caller can pass the
// result straight to Refused. An empty text means that nothing stands in the way.
QString TWarehouseDocumentForm::LookedUpRefusal(const std::function<QString(kel::db::Connection&)>& Lookup)
{
    QString refusal;
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] { refusal = Lookup(*Connection()); }, &error))
        return error.message();
    return refusal;
}

bool TWarehouseDocumentForm::Refused(const QString& Refusal)
{
    if (Refusal.isEmpty())
        return false;
    ShowError(Refusal, this, QStringLiteral("Kel"));
    return true;
}

// The warehouse is read from the header row and not from the combo, so the header is posted first.
// 0 stops the adding of a line; when the warehouse is missing, the focus goes to Combo after the
// message.
int TWarehouseDocumentForm::WarehouseForNewLine(QWidget* Combo)
{
    PostActiveEditor();
    if (!PostHeader())
        return 0;
    const int warehouse = QDokument->isOpen() ? QDokument->field(QStringLiteral("X_MAGAZYN")).asInteger() : 0;
    if (warehouse <= 0) {
        ShowError(QStringLiteral("Nie wybrano magazynu"), this, QStringLiteral("Kel"));
        Combo->setFocus();
        return 0;
    }
    return warehouse;
}

// A positive warehouse among the parameters goes before the user's current one: with 3 current, a
// parameter of 5 gives 5 and a parameter of 0 gives 3. When neither is positive the field is null.
// The date comes from the server, so the workstation's clock does not matter.
QVariantMap TWarehouseDocumentForm::NewHeaderValues(const QString& WarehouseField, int WarehouseParam)
{
    int warehouse = GetCurrentWarehouse();
    if (Params.value(WarehouseParam).toInt() > 0)
        warehouse = Params.value(WarehouseParam).toInt();
    QVariantMap values;
    values.insert(QStringLiteral("DATA"), kel::warehouse::ServerNow(*Connection()));
    values.insert(WarehouseField, warehouse > 0 ? QVariant(warehouse) : QVariant());
    values.insert(QStringLiteral("X_UZYTKOWNIK"), CurrentUserId);
    values.insert(QStringLiteral("IMIENAZWISKO"), CurrentUserName);
    return values;
}

// The opening parameters are read by position: 0 the subtype, 1 the warehouse, 2 the counterparty.
// The subtype is tested for being given, not for being positive, so an explicit 0 is kept; without
// a positive counterparty X_FIRMA is left out of the map.
QVariantMap TWarehouseDocumentForm::NewCounterpartyHeaderValues(const QString& SubtypeField, int DefaultSubtype)
{
    QVariantMap values = NewHeaderValues(QStringLiteral("X_MAGAZYN"), 1);
    values.insert(SubtypeField, Params.value(0).isValid() ? Params.value(0).toInt() : DefaultSubtype);
    if (Params.value(2).toInt() > 0)
        values.insert(QStringLiteral("X_FIRMA"), Params.value(2).toInt());
    return values;
}

int TWarehouseDocumentForm::InsertNewHeader(QVariantMap Values)
{
    Values.insert(QStringLiteral("SESSION_ID"), kel::warehouse::SessionId(*Connection()));
    return InsertHeaderRow(NumberingTable, Values);
}

// Clearing and adding change the current index, since the first item added to an empty combo gets
// selected. Unblocked, BindCombo would write that passing choice into the header.
void TWarehouseDocumentForm::FillWarehouseCombo(QComboBox* Combo, const QVector<QPair<int, QString>>& Rows, int Current)
{
    const QSignalBlocker block(Combo);
    Combo->clear();
    for (const auto& w : Rows)
        Combo->addItem(w.second, w.first);
    Combo->setCurrentIndex(Combo->findData(Current));
}

// The query must already stand on the line (PosLine). Set, the post, AfterPost and both refreshes
// share one savepoint, so an error in any of them takes back the whole change.
bool TWarehouseDocumentForm::WriteCurrentLine(const std::function<void()>& Set, const std::function<void()>& AfterPost)
{
    const bool ok = RunStep([&] {
        QTowary->edit();
        Set();
        QTowary->post();
        if (AfterPost)
            AfterPost();
        QTowary->refresh();
        QDokument->refresh();
    });
    // Undoing the savepoint does not end the query's edit state; the cancel drops the values that
    // were refused.
    if (!ok)
        QTowary->cancel();
    // Shown after a failure too, so that the grid and header drop a value that was not kept.
    UpdateLinesView();
    UpdateHeaderView();
    if (ok)
        SetModified(true);
    return ok;
}

void TWarehouseDocumentForm::AddLineColumn(QVector<TLineColumn>& Columns, const QString& Field, const QString& Caption,
                                           bool Editable, int Width, bool Numeric, const QString& EditField)
{
    TLineColumn col;
    col.Field = Field;
    col.Caption = Caption;
    col.Editable = Editable;
    col.Width = Width;
    col.Numeric = Numeric;
    col.EditField = EditField;
    Columns.append(col);
}

// Changes only the columns whose field is listed; names without a column are ignored. Works on the
// vector, so it belongs before ApplyLineColumns hands it to the model.
void TWarehouseDocumentForm::ShowNumbersAs(QVector<TLineColumn>& Columns, TLineNumber Shown,
                                           std::initializer_list<const char*> Fields)
{
    for (TLineColumn& col : Columns)
        for (const char* f : Fields)
            if (col.Field == QLatin1String(f))
                col.Shown = Shown;
}

// Ends an edit the caller has begun, and unlike WriteCurrentLine does not start one. AfterPost
// shares the savepoint with the post, and lines and header are read again whatever the result.
void TWarehouseDocumentForm::FinishLineEdit(const std::function<void()>& AfterPost)
{
    if (!RunStep([&] {
            QTowary->post();
            if (AfterPost)
                AfterPost();
        }))
        QTowary->cancel();
    ReloadLines(QTowary);
    ReloadHeader();
    SetModified(true);
}

// Without a current cell the row is -1 and the first line is taken instead.
bool TWarehouseDocumentForm::PosCurrentLine()
{
    const int row = GridPozycje->currentIndex().row();
    return !ViewMode && LineCount() > 0 && PosLine(row < 0 ? 0 : row);
}

// The question about a repeated print comes before the save, so declining it leaves the document
// unsaved. Print runs only on a document that has just been stored.
void TWarehouseDocumentForm::SaveAndPrint(const std::function<void()>& Print)
{
    if (!MayPrintAgain())
        return;
    SaveDocument();
    if (!SaveSucceeded)
        return;
    Print();
}

// Relies on the model listing the rows in the query's order, so that a grid row is also the
// query's position.
bool TWarehouseDocumentForm::PosLine(int Row)
{
    return Row >= 0 && QTowary->isOpen() && QTowary->seek(Row);
}

// Both outputs are cleared first and assigned only after the lookup has returned, so a failed one
// leaves 0 and 0.
bool TWarehouseDocumentForm::LineSource(int Line, int& SourceKind, int& SourceLine)
{
    SourceKind = 0;
    SourceLine = 0;
    return RunStep([&] {
        std::tie(SourceKind, SourceLine) = kel::warehouse::LineCostSource(*Connection(), Kind, Line);
    });
}

void TWarehouseDocumentForm::RunSerialNumbers(const std::function<void(kel::db::Connection*, bool)>& Show, bool ReadOnly)
{
    if (!IsNew && ViewMode) {
        // Viewed on a transaction of its own that keeps nothing.
        RunOnNewTransaction(this, [&](kel::db::Connection& Own) {
            Show(&Own, true);
            return false;
        });
        return;
    }
    // While the document is edited, the serial numbers work on the window's own transaction, where
    // unsaved lines can be seen. The document is then marked as modified whatever was done in the
    // window shown.
    Show(Connection(), ReadOnly);
    SetModified(true);
}

void TWarehouseDocumentForm::ShowDocumentSerials(int LineId, int Goods, int Pieces, int SourceKind, int SourceLine,
                                                int Warehouse)
{
    RunSerialNumbers(
        [&](kel::db::Connection* C, bool ReadOnly) {
            ShowNumerySeryjneDlaDokumentu(Kind, LineId, DocumentId, Goods, Pieces, SourceKind, SourceLine, Warehouse,
                                          ReadOnly, false, C, this);
        },
        SerialsReadOnly());
}

bool TWarehouseDocumentForm::SerialsReadOnly() const
{
    return !HasRight(CurrentUserId, Right::ModifySerialNumbers, false) || ViewMode;
}

// In edit mode a double click on an editable column is left to the cell's editor, and on other
// columns it opens the line; in view mode both open it. NUMERY is left out because its single
// click already opens the serial numbers.
void TWarehouseDocumentForm::OnLineDoubleClick(const std::function<void()>& Open)
{
    connect(GridPozycje, &QTableView::doubleClicked, this, [this, Open](const QModelIndex& I) {
        if (LinesModel->Columns().value(I.column()).Field == QLatin1String("NUMERY"))
            return;
        if (ViewMode || !LinesModel->Columns().value(I.column()).Editable)
            Open();
    });
}

bool TWarehouseDocumentForm::EditOwnCompanyText(const QString& Caption, const QString& Label, const QString& Field)
{
    return editPrintedText(Caption, Label, Field, true);
}

bool TWarehouseDocumentForm::EditCounterpartyText(const QString& Caption, const QString& Label, const QString& Field)
{
    return editPrintedText(Caption, Label, Field, false);
}

// The header is posted before the dialog opens, and a header that cannot be posted ends the edit.
// The text is written to the field only after the dialog is confirmed.
bool TWarehouseDocumentForm::editPrintedText(const QString& Caption, const QString& Label, const QString& Field,
                                             bool OwnCompany)
{
    if (ViewMode || !PostHeader())
        return false;
    TEditOpisMemoForm dialog(this, Connection());
    dialog.Caption = Caption;
    dialog.LabelCaption = Label;
    if (OwnCompany) {
        dialog.OwnCompany = true;
    } else {
        dialog.CounterpartyId = CustomerId;
        // Starts as domestic, so a document without a counterparty, or a lookup that fails, gets
        // the domestic description.
        bool domestic = true;
        if (CustomerId > 0)
            RunStep([&] {
                domestic = kel::warehouse::CustomerIsDomestic(*Connection(), CustomerId);
            });
        // A counterparty from abroad is described with its EU block.
        dialog.CounterpartyKind = domestic ? 0 : 1;
    }
    dialog.Text = QDokument->field(Field).asString();
    if (dialog.ShowModal() != mrOk)
        return false;
    QDokument->setValue(Field, dialog.Text);
    PostHeader();
    SetModified(true);
    return true;
}

// Only a printable character without any modifier counts, Shift included, so shortcuts and keys
// such as Enter pass on. The event's type is tested before the cast to a key event. Text may be
// filled even when the answer is false and is to be used only after true.
bool TWarehouseDocumentForm::IsCustomerTypeAhead(const QObject* Watched, const QEvent* Event, QString& Text) const
{
    if (!edtKontrahent || Watched != edtKontrahent || Event->type() != QEvent::KeyPress || ViewMode)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(Event);
    Text = key->text();
    return !Text.isEmpty() && Text.at(0).isPrint() && key->modifiers() == Qt::NoModifier;
}

// A document not printed yet passes without a question. For a printed one, a user who may modify
// it is asked, while others are only informed and refused.
bool TWarehouseDocumentForm::MayPrintAgain()
{
    if (!Printed)
        return true;
    if (ModifyAllowed)
        return AskQuestion(QStringLiteral("Ten dokument został już wydrukowany.\r\nCzy chcesz wydrukować go ponownie?"),
                           this, true, QStringLiteral("Kel"));
    ShowInfo(QStringLiteral("Ten dokument został już wydrukowany"), this, QStringLiteral("Kel"));
    return false;
}

// A step is kept whole or undone to its savepoint, with the error shown and the window's
// transaction still usable. Only DbError is caught here. Since the message has already been shown,
// callers act on false without reporting it again.
bool TWarehouseDocumentForm::RunStep(const std::function<void()>& Step)
{
    DbError error{QString()};
    try {
        if (kel::db::RunUnderSavepoint(*Connection(), Step, &error))
            return true;
    } catch (const DbError& e) {
        // The savepoint itself could not be set.
        error = e;
    }
    ShowError(error.message(), this, QStringLiteral("Kel"));
    return false;
}

bool TWarehouseDocumentForm::RunDocumentLauncher(const QString& Name, bool Modal)
{
    TLaunchArgs args;
    args.Owner = this;
    args.Modal = Modal;
    args.Id = DocumentId;
    args.Connection = Connection();
    return RunFormLauncher(Name, args);
}

void TWarehouseDocumentForm::ChangeNumber()
{
    if (ChangeHeaderNumber(Subtype))
        NumberChanged();
}

QLabel* TWarehouseDocumentForm::AddTitleLabel(const QString& Text)
{
    m_title = Text;
    auto* label = new QLabel(Text, MainPanel);
    label->setObjectName(QStringLiteral("lblDokument"));
    QFont big = label->font();
    big.setBold(true);
    // A font sized in pixels reports a point size of -1, so its pixels are raised instead: 13
    // becomes 17, and sizes below 12 count as 12 and become 16. A 9 point font becomes 12 points.
    if (big.pointSize() > 0)
        big.setPointSize(big.pointSize() + 3);
    else
        big.setPixelSize(qMax(big.pixelSize(), 12) + 4);
    label->setFont(big);
    static_cast<QVBoxLayout*>(MainPanel->layout())->addWidget(label);
    return label;
}

// Shift+Delete is let through, because it is the shortcut of actUsunTowar.
bool TWarehouseDocumentForm::IsSwallowedDeleteKey(const QObject* Watched, const QObject* Grid, const QEvent* Event)
{
    if (Watched != Grid || Event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(Event);
    return key->key() == Qt::Key_Delete &&
           (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::ControlModifier);
}

bool TWarehouseDocumentForm::ReloadLines(Query* Lines)
{
    const bool ok = RunStep([Lines] { Lines->refresh(); });
    UpdateLinesView();
    return ok;
}

bool TWarehouseDocumentForm::ReloadHeader()
{
    const bool ok = RunStep([this] { QDokument->refresh(); });
    UpdateHeaderView();
    return ok;
}

// The options panel is only lent: adding it to the layout makes it a child of the dialog, which
// deletes its children when it goes out of scope. The panel must therefore return to the window on
// confirming and on cancelling alike, or the next print would use a destroyed panel.
std::optional<OutputMode> TWarehouseDocumentForm::RunPrintDialog(const QString& Template, QWidget* Options)
{
    TMirtPrintDialogForm dialog(this);
    dialog.SetExportMenu(true);
    dialog.SetReportFileName(Template);
    // A widget can have only one layout, so an existing one on the detail panel is reused.
    auto* layout = dialog.DetailPanel->layout() ? dialog.DetailPanel->layout() : new QVBoxLayout(dialog.DetailPanel);
    layout->addWidget(Options);
    Options->show();
    dialog.DetailPanel->show();
    const bool ok = dialog.ShowModal() == mrOk;
    const OutputMode mode = dialog.Mode();
    // The options go back to the window before the dialog is freed.
    Options->hide();
    Options->setParent(this);
    if (!ok)
        return std::nullopt;
    return mode;
}
