/*
 * Reports turnover in several views, sales, purchases, goods issues and goods receipts, by goods
 * or by goods group, with one grid and one stacked page per view. The parameter dialog returns ids
 * with matching text fragments; ShowParams() stores them in the form, filter() makes them into
 * query parameters and the headings join the fragments. RunQueries() reopens the grids of all
 * views together, and so does a change of the filter text once the report has run. The combo
 * index, the page index, the grid index and the number of the TTurnoverView value are the same
 * thing throughout. A row opens its detail window, while the issue costs and the stock movement
 * start from the sales by goods grid.
 */
#include "reports/turnover/RaportObrotTowar.h"

#include "core/Login.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/RaportObrotKontrahent.h"
#include "reports/turnover/RaportObrotTowarDetail.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Suffix of the keys that carry the heading text of a parameter: the id stands under the name
// itself, the text under the name plus this. The dialog's Results() and the form's ShowParams()
// must build the keys alike.
const QString kFragment = QStringLiteral("Fragment");

// A heading as a label shows it: the stored texts break lines with CR LF.
QString labelText(const QString& Text)
{
    return QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Puts Box where the label of Field's row was.
void boxAsLabel(QFormLayout* Layout, QWidget* Field, QCheckBox* Box)
{
    // Field must already be in the layout, because its row is where the box goes. The old label
    // has to leave first: QFormLayout refuses a widget for an occupied cell. Taking it out of the
    // layout does not destroy it, hence the delete.
    QWidget* label = Layout->labelForField(Field);
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::LabelRole;
    Layout->getWidgetPosition(Field, &row, &role);
    if (label) {
        Layout->removeWidget(label);
        delete label;
    }
    Layout->setWidget(row, QFormLayout::LabelRole, Box);
}

// Issues and receipts are the views whose level caption names the warehouse.
bool isStockView(TTurnoverView View)
{
    const TTurnoverKind kind = TTurnoverQueries::KindOf(View);
    return kind == TTurnoverKind::Issues || kind == TTurnoverKind::Receipts;
}

} // namespace

// ---- the dialog

TRaportObrotTowarowParamForm::TRaportObrotTowarowParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportObrotTowarowParamForm"))
{
    // The warehouse opens its line in Heading(), so its texts have no leading comma. Those of the
    // lookups below begin with ", ", which lets the heading join the fragments without separators.
    cmbMagazyn = AddLookup(QStringLiteral("Magazyn:"), WarehouseValue(),
                           TTurnoverQueries::WarehousesSql(),
                           QStringLiteral("<Wszystkie>"), QStringLiteral("magazyn: "), QStringLiteral("wszystkie magazyny"));
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    cmbHandlowiec = AddLookup(QStringLiteral("Handlowiec:"), SalespersonValue(),
                              TTurnoverQueries::SalespeopleSql(),
                              QStringLiteral("<Wszyscy>"), QStringLiteral(", handlowiec: "),
                              QStringLiteral(", wszyscy handlowcy"));
    cmbHandlowiec->setObjectName(QStringLiteral("cmbHandlowiec"));
    edtKontrahent = AddCustomerField(QStringLiteral("Kontrahent:"), CustomerValue());
    edtKontrahent->setObjectName(QStringLiteral("edtKontrahent"));
    cmbGrupaFirm = AddLookup(QStringLiteral("Grupa firm:"), CustomerGroupValue(),
                             TTurnoverQueries::CustomerGroupsByIdSql(),
                             QStringLiteral("<Wszystkie>"), QStringLiteral(", grupa firm: "),
                             QStringLiteral(", wszystkie grupy"));
    cmbGrupaFirm->setObjectName(QStringLiteral("cmbGrupaFirm"));

    ChkKontrahent = new QCheckBox(QStringLiteral("Kontrahent:"), FieldsLayout()->parentWidget());
    ChkKontrahent->setObjectName(QStringLiteral("ChkKontrahent"));
    ChkGrupaFirm = new QCheckBox(QStringLiteral("Grupa firm:"), FieldsLayout()->parentWidget());
    ChkGrupaFirm->setObjectName(QStringLiteral("ChkGrupaFirm"));
    boxAsLabel(FieldsLayout(), edtKontrahent, ChkKontrahent);
    boxAsLabel(FieldsLayout(), cmbGrupaFirm, ChkGrupaFirm);
    // The boxes start unticked and toggled() comes only with a change, so the matching first state
    // of the fields is set by hand.
    edtKontrahent->setEnabled(false);
    cmbGrupaFirm->setEnabled(false);
    connect(ChkKontrahent, &QCheckBox::toggled, this, [this](bool On) { boxToggled(ChkKontrahent, On); });
    connect(ChkGrupaFirm, &QCheckBox::toggled, this, [this](bool On) { boxToggled(ChkGrupaFirm, On); });
    resize(std::max(width(), 400), sizeHint().height());
}

// Keeps the customer and the customer group from being chosen together, though both may be off. A
// ticked box enables its own field and unticks the other box.
void TRaportObrotTowarowParamForm::boxToggled(QCheckBox* Box, bool On)
{
    QCheckBox* other = Box == ChkKontrahent ? ChkGrupaFirm : ChkKontrahent;
    (Box == ChkKontrahent ? static_cast<QWidget*>(edtKontrahent) : cmbGrupaFirm)->setEnabled(On);
    // Unticking the other box enters this method again with On false, which disables that box's
    // field and stops here. Example: with the group ticked, ticking the customer enables
    // edtKontrahent, then the nested call disables cmbGrupaFirm.
    if (On && other->isChecked())
        other->setChecked(false);
}

// The customer and group choice does not carry over from an earlier showing. Unticking a ticked
// box also disables its field through boxToggled(); for an unticked one no signal comes and the
// field is disabled already.
void TRaportObrotTowarowParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, PeriodValues(Values));
    ChkKontrahent->setChecked(false);
    ChkGrupaFirm->setChecked(false);
}

// A ticked box clears the id and the text of the other choice. With the group ticked, for example,
// the customer gets id 0 and an empty fragment, so the heading does not mention customers. With
// neither ticked, the base results stay as they are.
QVariantMap TRaportObrotTowarowParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    if (ChkGrupaFirm->isChecked()) {
        r.insert(CustomerValue(), 0);
        r.insert(CustomerValue() + kFragment, QString());
    }
    if (ChkKontrahent->isChecked()) {
        r.insert(CustomerGroupValue(), 0);
        r.insert(CustomerGroupValue() + kFragment, QString());
    }
    // The plain name goes along besides the fragment, because the detail window takes the
    // salesperson's name as a value of its own.
    r.insert(SalespersonNameValue(), cmbHandlowiec->currentText());
    return r;
}

// An id of 0 passes; a negative one from either lookup makes the parameters invalid. The customer
// and the group are not checked.
bool TRaportObrotTowarowParamForm::ValidateParams()
{
    return LookupId(WarehouseValue()) >= 0 && LookupId(SalespersonValue()) >= 0;
}

// The warehouse and the salesperson are restored, with 0 for a value not stored yet. The customer
// and the group are not remembered.
void TRaportObrotTowarowParamForm::LoadSettings()
{
    SetLookupId(WarehouseValue(), ReadRegInt(RegistryKey(), WarehouseValue(), 0));
    SetLookupId(SalespersonValue(), ReadRegInt(RegistryKey(), SalespersonValue(), 0));
    UpdateOkButton();
}

void TRaportObrotTowarowParamForm::SaveSettings()
{
    // A negative id is written as 0, so that the next LoadSettings() does not bring back a choice
    // that ValidateParams() rejects.
    WriteRegInt(RegistryKey(), WarehouseValue(), std::max(0, LookupId(WarehouseValue())));
    WriteRegInt(RegistryKey(), SalespersonValue(), std::max(0, LookupId(SalespersonValue())));
}

// ---- the report

QString TRaportObrotTowarForm::ViewCaption(TTurnoverView View)
{
    // These texts fill the view combo and also make up the print and export titles. A new view
    // needs its case here, or it gets the empty text below.
    switch (View) {
    case TTurnoverView::SalesByGoods:
        return QStringLiteral("sprzedaż wg towarów");
    case TTurnoverView::SalesByGroup:
        return QStringLiteral("sprzedaż wg grup towarów");
    case TTurnoverView::PurchasesByGoods:
        return QStringLiteral("zakup wg towarów");
    case TTurnoverView::PurchasesByGroup:
        return QStringLiteral("zakup wg grup towarów");
    case TTurnoverView::IssuesByGoods:
        return QStringLiteral("wydania zew. wg towarów");
    case TTurnoverView::IssuesByGroup:
        return QStringLiteral("wydania zew. wg grup towarów");
    case TTurnoverView::ReceiptsByGoods:
        return QStringLiteral("przyjęcia zew. wg towarów");
    case TTurnoverView::ReceiptsByGroup:
        return QStringLiteral("przyjęcia zew. wg grup towarów");
    }
    return QString();
}

TRaportObrotTowarForm::TRaportObrotTowarForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportObrotTowarForm"));
    setWindowTitle(QStringLiteral("Raport obrotów - ZESTAWIENIA"));
    resize(1000, 600);
    actExport->setText(QStringLiteral("Eksport do XLS"));
    actResetuj->setText(QStringLiteral("Resetuj ustawienia listy"));

    actDokumentySprzedazy = new QAction(QStringLiteral("Dokumenty sprzedaży"), this);
    actDokumentySprzedazy->setObjectName(QStringLiteral("actDokumentySprzedazy"));
    actWydaniaCenyZakupu = new QAction(QStringLiteral("Wydania i ceny zakupu"), this);
    actWydaniaCenyZakupu->setObjectName(QStringLiteral("actWydaniaCenyZakupu"));
    actObrotMagazynowy = new QAction(QStringLiteral("Obrót magazynowy"), this);
    actObrotMagazynowy->setObjectName(QStringLiteral("actObrotMagazynowy"));

    // The bar: the view and the filter first, the row actions after the grid actions.
    cmbDetail = new QComboBox(BarManager);
    cmbDetail->setObjectName(QStringLiteral("cmbDetail"));
    // Items are added in the order of the enum, so an index can be cast to TTurnoverView and back.
    // The combo is not connected yet: adding the first item already changes its index, and the
    // handler needs the pages and grids made further down.
    for (int i = 0; i < TurnoverViewCount; ++i)
        cmbDetail->addItem(ViewCaption(TTurnoverView(i)));
    edtFiltr = new QLineEdit(BarManager);
    edtFiltr->setObjectName(QStringLiteral("edtFiltr"));
    edtFiltr->setFixedWidth(150);
    btnFiltrClear = new QToolButton(BarManager);
    btnFiltrClear->setObjectName(QStringLiteral("btnFiltrClear"));
    btnFiltrClear->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
    btnFiltrClear->setToolTip(QStringLiteral("Usuń filtr"));
    auto* lblWidok = new QLabel(QStringLiteral(" Widok: "), BarManager);
    auto* lblFiltr = new QLabel(QStringLiteral(" &Filtruj: "), BarManager);
    lblFiltr->setBuddy(edtFiltr);
    QAction* first = BarManager->actions().value(0);
    BarManager->insertWidget(first, lblWidok);
    BarManager->insertWidget(first, cmbDetail);
    BarManager->insertWidget(first, lblFiltr);
    BarManager->insertWidget(first, edtFiltr);
    BarManager->insertWidget(first, btnFiltrClear);
    BarManager->insertSeparator(first);
    // Before the spacer that pushes "Wykonaj ponownie" to the right.
    QAction* spacer = BarManager->actions().value(BarManager->actions().indexOf(actResetuj) + 1);
    // The separator and the three actions each go before the spacer, so they keep the order of
    // these lines. Were there nothing after actResetuj, spacer would be null and Qt would append
    // them.
    BarManager->insertSeparator(spacer);
    BarManager->insertAction(spacer, actDokumentySprzedazy);
    BarManager->insertAction(spacer, actWydaniaCenyZakupu);
    BarManager->insertAction(spacer, actObrotMagazynowy);

    lblHeading = ReportHeadingLabel(ClientArea());
    ClientArea()->layout()->addWidget(lblHeading);

    pnlViews = new QStackedWidget(ClientArea());
    pnlViews->setObjectName(QStringLiteral("pnlViews"));
    ClientArea()->layout()->addWidget(pnlViews);
    // The cast relies on the client area having a QVBoxLayout. The stretch gives the spare height
    // to the grids and not to the heading.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(pnlViews, 1);

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addSeparator();
    pmRaport->addAction(actDokumentySprzedazy);
    pmRaport->addAction(actWydaniaCenyZakupu);
    pmRaport->addAction(actObrotMagazynowy);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actExport);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);

    // Pages enter the stack in enum order, which is what makes the page index equal to the view
    // number. addView() needs pnlViews to exist by now.
    for (int i = 0; i < TurnoverViewCount; ++i)
        m_grids[size_t(i)] = addView(TTurnoverView(i));

    // Goods that went out at no cost are red, but for the row the user is on.
    ShowIncompleteCostsInRed(*Grid(TTurnoverView::SalesByGoods), [this] { return m_costs; });

    connect(cmbDetail, &QComboBox::currentIndexChanged, this, [this](int Index) {
        pnlViews->setCurrentIndex(Index);
        UpdateActions();
    });
    connect(edtFiltr, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connect(btnFiltrClear, &QToolButton::clicked, edtFiltr, &QLineEdit::clear);
    // Both the menu and the bar share this action. It acts on the sales by goods grid, whatever
    // view is shown, and UpdateActions() enables it for that view alone. OpenDetail() checks the
    // row, so a missing current row does no harm.
    connect(actDokumentySprzedazy, &QAction::triggered, this, [this] {
        OpenDetail(TTurnoverView::SalesByGoods, Grid(TTurnoverView::SalesByGoods)->CurrentRow());
    });
    connect(actWydaniaCenyZakupu, &QAction::triggered, this, [this] { ShowIssueCosts(); });
    connect(actObrotMagazynowy, &QAction::triggered, this, [this] { ShowStockMovement(); });
    ShowView(TTurnoverView::SalesByGoods);
    UpdateActions();
}

// Builds the page of one view: a caption label kept in m_levels for RunQueries(), and a grid with
// its SQL, columns, context menu and row activation. The caller stores the returned grid under the
// view's number.
TReportGrid* TRaportObrotTowarForm::addView(TTurnoverView View)
{
    auto* page = new QWidget(pnlViews);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* level = ReportLevelLabel(page, QStringLiteral("lblLevel%1").arg(int(View)));
    m_levels[size_t(View)] = level;
    layout->addWidget(level);

    // Indexed by the view's number, so the order must follow the enum and a new view needs a name
    // here.
    static const char* const names[] = {"QTowar", "QGrupa", "QZTowar", "QZGrupa",
                                        "QWTowar", "QWGrupa", "QPTowar", "QPGrupa"};
    TReportGrid* grid = AddGrid(page, QString::fromLatin1(names[int(View)]));
    layout->addWidget(grid, 1);
    pnlViews->addWidget(page);
    grid->SetSql(TTurnoverQueries::ViewSql(View));

    // The views by group have no goods name and symbol columns. Cost, markup and profit belong to
    // the sales views, and the remaining kinds show quantity and net value.
    const bool group = TTurnoverQueries::ByGroup(View);
    QVector<TReportColumn> columns = {{QStringLiteral("GRUPA"), QStringLiteral("Grupa")}};
    if (!group) {
        columns.append({QStringLiteral("NAZWA"), QStringLiteral("Towar")});
        columns.append({QStringLiteral("SYMBOL"), QStringLiteral("Symbol")});
    }
    if (TTurnoverQueries::KindOf(View) == TTurnoverKind::Sales) {
        columns.append({QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, !group});
        columns.append({QStringLiteral("WARTOSCNETTO"), QStringLiteral("Obrót netto"), 2, true});
        columns.append({QStringLiteral("KOSZT"), QStringLiteral("Koszt"), 2, true});
        columns.append(MarkupColumn());
        columns.append({QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true});
        // What makes a goods item's cost incomplete (it is also what draws
        // the row in red), there for the user who shows it.
        if (!group)
            columns.append({.Field = QStringLiteral("KOSZTZERO"),
                            .Caption = QStringLiteral("Liczba pozycji z zerowym kosztem"),
                            .Decimals = 0,
                            .Hidden = true});
    } else {
        columns.append({QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3});
        columns.append({QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true});
    }
    grid->SetColumns(columns);
    grid->View->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->EnableColumnFilterMenu(QStringLiteral("GRUPA"), QStringLiteral("Wybór grupy towarów"));
    grid->View->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions are refreshed first so that the menu opens with states that fit the shown grid.
    // Qt gives the position in viewport coordinates for a scroll area, hence the mapping from the
    // viewport.
    connect(grid->View, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& At) {
        UpdateActions();
        pmRaport->popup(grid->View->viewport()->mapToGlobal(At));
    });
    // The view is captured by value, so a row opens the detail of the view its own grid was built
    // for.
    connect(grid, &TReportGrid::RowActivated, this, [this, View](int Row) { OpenDetail(View, Row); });
    return grid;
}

void TRaportObrotTowarForm::applyCostRight()
{
    if (m_costs)
        return;
    // The other views were built without cost columns, so there is nothing to remove from them.
    for (TTurnoverView view : {TTurnoverView::SalesByGoods, TTurnoverView::SalesByGroup})
        RemoveCostColumns(*Grid(view));
}

// The right is read once, at the first show; m_rightRead keeps later shows from removing the
// columns again. Until then m_costs holds its initial value.
void TRaportObrotTowarForm::FormShow()
{
    if (!m_rightRead) {
        // Before the first dialog, as the columns must not show a first run.
        m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
        m_rightRead = true;
        applyCostRight();
    }
    TBaseRaportForm::FormShow();
}

// Falls back to view 0 while the combo does not exist or has no current item (index -1).
TTurnoverView TRaportObrotTowarForm::CurrentView() const
{
    return TTurnoverView(cmbDetail ? std::max(0, cmbDetail->currentIndex()) : 0);
}

void TRaportObrotTowarForm::ShowView(TTurnoverView View)
{
    cmbDetail->setCurrentIndex(int(View));
    // The combo sends no signal when it already stands on the asked index, so the page is set here
    // as well and the actions are refreshed below.
    pnlViews->setCurrentIndex(int(View));
    UpdateActions();
}

TReportGrid* TRaportObrotTowarForm::ActiveGrid() const
{
    // While the constructor has not stored the first grid, the base class answers instead.
    return m_grids[0] ? Grid(CurrentView()) : TBaseRaportForm::ActiveGrid();
}

QString TRaportObrotTowarForm::Heading() const
{
    // One arg() call with several texts replaces the markers in a single pass, so a percent sign
    // in a customer or group name is not taken for a marker. The CR LF stays for the export title;
    // RunQueries() turns it into LF for the label.
    return QStringLiteral("Obrót towarów %1\r\n%2%3%4%5")
        .arg(PeriodText(), WarehouseFragment, SalespersonFragment, CustomerFragment, CustomerGroupFragment);
}

QString TRaportObrotTowarForm::LevelCaption(TTurnoverView View) const
{
    // For sales and purchases the warehouse part is left empty, so their captions do not name one
    // although the report may have a warehouse chosen.
    return QStringLiteral("%1%2%3%4%5")
        .arg(PeriodText(), isStockView(View) ? WarehouseFragment : QString(), SalespersonFragment, CustomerFragment,
             CustomerGroupFragment);
}

QString TRaportObrotTowarForm::PrintTitle() const
{
    return QStringLiteral("Obrót towarów: %1").arg(ViewCaption(CurrentView()));
}

QString TRaportObrotTowarForm::ExportTitle() const
{
    return ViewCaption(CurrentView()) + QStringLiteral("\r\n") + Heading();
}

// Passes the present period and salesperson to the dialog and takes its results over. A refusal
// returns before anything is stored, so the form keeps the parameters of its last run.
bool TRaportObrotTowarForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(TRaportObrotTowarowParamForm::SalespersonValue(), SalespersonId);
    if (!ShowRaportObrotTowarowParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    const QVariantMap& v = params.Values;
    // Both a missing key and a negative id give 0, for example -1 becomes 0. A missing fragment
    // likewise reads as an empty text.
    const auto id = [&v](const QString& Name) { return std::max(0, v.value(Name).toInt()); };
    const auto fragment = [&v](const QString& Name) { return v.value(Name + kFragment).toString(); };
    WarehouseId = id(TRaportObrotTowarowParamForm::WarehouseValue());
    WarehouseFragment = fragment(TRaportObrotTowarowParamForm::WarehouseValue());
    SalespersonId = id(TRaportObrotTowarowParamForm::SalespersonValue());
    SalespersonFragment = fragment(TRaportObrotTowarowParamForm::SalespersonValue());
    SalespersonName = v.value(TRaportObrotTowarowParamForm::SalespersonNameValue()).toString();
    CustomerId = id(TRaportObrotTowarowParamForm::CustomerValue());
    CustomerFragment = fragment(TRaportObrotTowarowParamForm::CustomerValue());
    CustomerGroupId = id(TRaportObrotTowarowParamForm::CustomerGroupValue());
    CustomerGroupFragment = fragment(TRaportObrotTowarowParamForm::CustomerGroupValue());
    return true;
}

// Gathers the stored parameters, the filter text as it stands at the moment and the right to see
// costs. Being built anew for each opening, it needs no update when one of them changes.
TTurnoverFilter TRaportObrotTowarForm::filter() const
{
    TTurnoverFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.WarehouseId = WarehouseId;
    f.SalespersonId = SalespersonId;
    // The setting is inverted here: with WGWYSTAWIAJACYCH on, ByAssignments is false.
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    f.CustomerId = CustomerId;
    f.CustomerGroupId = CustomerGroupId;
    f.Filter = edtFiltr->text();
    f.Costs = m_costs;
    return f;
}

// Opens the grids of all views, not just the shown one, so changing the view needs no query. They
// all get the same parameter set. A DbError leaves the loop, and the grids after the failing one
// stay closed, as both callers close them beforehand.
void TRaportObrotTowarForm::openAll()
{
    const QVariantMap params = TTurnoverQueries::ViewParams(filter());
    // Sales, purchases, receipts, issues.
    for (TTurnoverView view : {TTurnoverView::SalesByGoods, TTurnoverView::SalesByGroup,
                               TTurnoverView::PurchasesByGoods, TTurnoverView::PurchasesByGroup,
                               TTurnoverView::ReceiptsByGoods, TTurnoverView::ReceiptsByGroup,
                               TTurnoverView::IssuesByGoods, TTurnoverView::IssuesByGroup}) {
        TReportGrid* grid = Grid(view);
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            grid->SetParam(it.key(), it.value());
        grid->Open();
    }
}

void TRaportObrotTowarForm::RunQueries()
{
    UpdateActions();
    // Closing comes before the new headings, so that rows of the earlier parameters do not stand
    // under them if a query fails.
    for (TReportGrid* grid : m_grids)
        grid->Close();
    lblHeading->setText(labelText(Heading()));
    for (int i = 0; i < TurnoverViewCount; ++i)
        m_levels[size_t(i)]->setText(LevelCaption(TTurnoverView(i)));
    // Set before the queries, so that after a failed run a change of the filter can still try to
    // open the grids again.
    m_ran = true;
    openAll();
}

// Runs at each change of the text, not at its end: typing "ab" sends two signals and so opens the
// whole set of grids twice. Clearing with the button comes here by the same signal.
void TRaportObrotTowarForm::filterChanged()
{
    for (TReportGrid* grid : m_grids)
        grid->Close();
    // The first dialog sets the parameters; until the report ran once
    // there is nothing to reopen.
    if (m_ran && FirstShowDone()) {
        try {
            // The wait object is destroyed on leaving the try block, before the handler shows the
            // message.
            TWaitCursor wait;
            openAll();
        } catch (const kel::db::DbError& e) {
            ShowError(e.message(), this);
        }
    }
    UpdateActions();
}

void TRaportObrotTowarForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // A call can come before the constructor has made the combo and the grids; ActiveGrid() and
    // Grid() are not used until then.
    if (!m_grids[0] || !cmbDetail)
        return;
    // Export, print and copy follow the grid on view. The three row actions further need the sales
    // by goods view, since their handlers read that grid.
    const bool rows = !ActiveGrid()->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKopiuj->setEnabled(rows);
    const bool sales = CurrentView() == TTurnoverView::SalesByGoods && !Grid(TTurnoverView::SalesByGoods)->IsEmpty();
    actDokumentySprzedazy->setEnabled(sales);
    actWydaniaCenyZakupu->setEnabled(sales);
    actObrotMagazynowy->setEnabled(sales);
}

// Packs the row and the report's parameters into the arguments of the detail window. Rows out of
// range are ignored, which covers the -1 of a grid without a current row.
void TRaportObrotTowarForm::OpenDetail(TTurnoverView View, int Row)
{
    TReportGrid* grid = Grid(View);
    if (grid->IsEmpty() || Row < 0 || Row >= grid->RowCount())
        return;
    const bool group = TTurnoverQueries::ByGroup(View);
    const int id = grid->Value(Row, QStringLiteral("ID")).toInt();
    // Goods without a group make a row of their own that opens nothing.
    if (group && id == -1)
        return;
    TTurnoverDetailArgs args;
    args.Kind = TTurnoverQueries::KindOf(View);
    args.Id = id;
    // Tells whether Id is that of a goods item or of a goods group; the name below is read from
    // the matching column.
    args.GoodsMode = !group;
    args.Name = grid->Value(Row, group ? QStringLiteral("GRUPA") : QStringLiteral("NAZWA")).toString();
    args.DateFrom = DateFrom;
    args.DateTo = DateTo;
    args.WholePeriod = WholePeriod;
    args.SalespersonId = SalespersonId;
    args.SalespersonName = SalespersonName;
    args.CustomerId = CustomerId;
    args.CustomerFragment = CustomerFragment;
    args.CustomerGroupId = CustomerGroupId;
    args.CustomerGroupFragment = CustomerGroupFragment;
    // The arguments travel as a value map, and the window registered under this name rebuilds them
    // with FromValues().
    ShowRaportObrotTowarDetailForm(this, true, args.ToValues());
}

// Lists the issues of the current goods item within the report's period. The form lives on the
// stack, which works because ShowModal() is the last use of it; the goods and the period must be
// set before that call.
void TRaportObrotTowarForm::ShowIssueCosts()
{
    TReportGrid* grid = Grid(TTurnoverView::SalesByGoods);
    const int row = grid->CurrentRow();
    if (grid->IsEmpty() || row < 0)
        return;
    TListKosztyWydaniaDoTowaruForm list(this);
    list.setWindowTitle(QStringLiteral("Koszty wydania towarów do faktury %1, %2")
                            .arg(grid->Value(row, QStringLiteral("NAZWA")).toString(),
                                 grid->Value(row, QStringLiteral("SYMBOL")).toString()));
    list.SetGoods(grid->Value(row, QStringLiteral("ID")).toInt(), DateFrom, DateTo);
    list.ShowModal();
}

void TRaportObrotTowarForm::ShowStockMovement()
{
    TReportGrid* grid = Grid(TTurnoverView::SalesByGoods);
    const int row = grid->CurrentRow();
    // The row is read before the test for an empty grid, but no value is fetched with it until
    // both tests have passed.
    if (grid->IsEmpty() || row < 0)
        return;
    ShowTowarObrotMagazynowyForm(grid->Value(row, QStringLiteral("ID")).toInt(), this);
}

// Ties the window names to the code that creates them, so it has to run before the report is
// opened by name. It also registers the profitability reports.
void RegisterTurnoverReportWindows()
{
    RegisterParamDialog(QStringLiteral("ShowRaportObrotTowarowParamForm"), [](const TParamDialogInputs& In) {
        auto* dialog = new TRaportObrotTowarowParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        // The second argument reads the results later, through the captured pointer, so it may be
        // called only while the dialog exists.
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterReportForm<TRaportObrotTowarForm>("ShowRaportObrotTowarForm");
    RegisterReportWindow(QStringLiteral("ShowRaportObrotTowarDetailForm"), [](const TReportWindowInputs& In) {
        auto* form = new TRaportObrotTowarDetailForm(In.Owner, In.AppWindow, In.Connection);
        form->Execute(TTurnoverDetailArgs::FromValues(In.Values));
        return TWindow(form);
    });
    RegisterProfitabilityReportWindows();
}
