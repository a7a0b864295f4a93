/*
 * Shows the turnover and profitability of customers in an upper grid and, below it, four views of
 * the focused customer: months, goods, groups and documents. The dialog's results pass through
 * ShowParams into the form's fields, and RunQueries freezes them as m_ran and reads the customers.
 * A change of the focused row starts a timer, which reloads the four detail grids with m_ran and
 * that customer's ID. Activating a row opens a modal window with the matching lines, or the
 * document itself. The right to see costs must be read before the first run, because it decides
 * both the columns and what the queries compute.
 */
#include "reports/turnover/RaportObrotKontrahent.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/RaportObrotKontrahentDetail.h"
#include "reports/turnover/RaportObrotOkresowo.h"
#include "reports/turnover/TurnoverQueries.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtGridLayout.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Added to a value's key, it gives the key of the heading text for that value. Results writes
// under these keys and ShowParams reads them, so both must use this constant.
const QString kValueFragment = QStringLiteral("Fragment");

// Whether the user may see the sales of other salespeople.
bool seesOtherSalespeople()
{
    return HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false);
}

// What detailAction does with the visible detail grid.
enum { daPrint, daExport, daReset };

} // namespace

// ---- the dialog

TRaportObrotKontrahentParamForm::TRaportObrotKontrahentParamForm(QWidget* Owner)
    : TReportParamDialog(Owner, QStringLiteral("RaportObrotKontrahentParamForm"))
{
    // The group's text begins with a comma because Heading puts it directly after the
    // salesperson's text, giving "handlowiec: X, grupa kontrahentów: Y ".
    cmbGrupa = AddLookup(QStringLiteral("Grupa kontrahentów:"), GroupValue(), TProfitabilityQueries::CustomerGroupsSql(),
                         QStringLiteral("<Wszystkie>"), QStringLiteral(", grupa kontrahentów: "), QString());
    cmbGrupa->setObjectName(QStringLiteral("cmbGrupa"));
    cmbHandlowiec = AddLookup(QStringLiteral("Handlowiec:"), SalespersonValue(), TTurnoverQueries::SalespeopleSql(),
                              QStringLiteral("<Wszyscy>"), QStringLiteral("handlowiec: "),
                              QStringLiteral("wszyscy handlowcy"));
    cmbHandlowiec->setObjectName(QStringLiteral("cmbHandlowiec"));
    // Comes after both lookups, so that the height asked for includes their rows. The width is
    // kept if it is already above 400.
    resize(std::max(width(), 400), sizeHint().height());
}

void TRaportObrotKontrahentParamForm::SetValues(const QString& Caption, const QVariantMap& Values)
{
    TReportParamDialog::SetValues(Caption, PeriodValues(Values));
}

QVariantMap TRaportObrotKontrahentParamForm::Results() const
{
    QVariantMap r = TReportParamDialog::Results();
    // The group's fragment ends with a blank, as the heading has it.
    if (LookupId(GroupValue()) > 0)
        r.insert(GroupValue() + kValueFragment, LookupFragment(GroupValue()) + QLatin1Char(' '));
    // The user's own ID replaces whatever the combo holds, so the result does not depend on the
    // combo being disabled. The heading text is replaced with it, so that the title names the same
    // salesperson as the figures.
    if (!seesOtherSalespeople()) {
        r.insert(SalespersonValue(), CurrentUserId);
        r.insert(SalespersonValue() + kValueFragment, QStringLiteral("handlowiec: ") + cmbHandlowiec->currentText());
    }
    return r;
}

bool TRaportObrotKontrahentParamForm::ValidateParams()
{
    // 0 is a valid answer, meaning every group or every salesperson; a negative ID in either combo
    // fails the check.
    return LookupId(GroupValue()) >= 0 && LookupId(SalespersonValue()) >= 0;
}

void TRaportObrotKontrahentParamForm::LoadSettings()
{
    SetLookupId(GroupValue(), ReadRegInt(RegistryKey(), GroupValue(), 0));
    const bool others = seesOtherSalespeople();
    // Without the right the stored choice is not read at all, and the combo is set to the user and
    // locked.
    SetLookupId(SalespersonValue(), others ? ReadRegInt(RegistryKey(), SalespersonValue(), 0) : CurrentUserId);
    cmbHandlowiec->setEnabled(others);
    // Comes last, because both IDs have just been set.
    UpdateOkButton();
}

// ---- the report

QString TRaportObrotKontrahentForm::DetailCaption(TCustomerDetailView View)
{
    // The same words serve as combo entries and in the titles of the printed and exported details.
    // A value outside the enumeration gives an empty text.
    switch (View) {
    case TCustomerDetailView::Months:
        return QStringLiteral("wg miesięcy");
    case TCustomerDetailView::Goods:
        return QStringLiteral("wg towarów");
    case TCustomerDetailView::Groups:
        return QStringLiteral("wg grup");
    case TCustomerDetailView::Documents:
        return QStringLiteral("wg dokumentów");
    }
    return QString();
}

TRaportObrotKontrahentForm::TRaportObrotKontrahentForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportObrotKontrahentForm"));
    setWindowTitle(QStringLiteral("Rentowność wg kontrahentów - ZESTAWIENIA"));
    resize(1000, 640);
    actExport->setText(QStringLiteral("Eksport do XLS"));

    actSzczegoly = new QAction(QStringLiteral("Wyświetl dane szczegółowe"), this);
    actSzczegoly->setObjectName(QStringLiteral("actSzczegoly"));
    actDetailSzczegoly = new QAction(QStringLiteral("Wyświetl dane szczegółowe"), this);
    actDetailSzczegoly->setObjectName(QStringLiteral("actDetailSzczegoly"));
    btnKosztDetails = new QAction(QStringLiteral("Szczegóły kosztów"), this);
    btnKosztDetails->setObjectName(QStringLiteral("btnKosztDetails"));
    actDrukujSzczegoly = new QAction(QStringLiteral("Drukuj szczegóły"), this);
    actDrukujSzczegoly->setObjectName(QStringLiteral("actDrukujSzczegoly"));
    actExportSzczegoly = new QAction(QStringLiteral("Export do XLS"), this);
    actExportSzczegoly->setObjectName(QStringLiteral("actExportSzczegoly"));
    actResetujSzczegoly = new QAction(QStringLiteral("Resetuj ustawienia listy"), this);
    actResetujSzczegoly->setObjectName(QStringLiteral("actResetujSzczegoly"));

    // "Szczegóły:" first in the bar.
    cmbDetail = new QComboBox(BarManager);
    cmbDetail->setObjectName(QStringLiteral("cmbDetail"));
    // Combo index, page index in pnlDetails and the value of TCustomerDetailView must stay equal:
    // CurrentDetail casts the index to a view, and the combo's handler uses it as the page.
    for (int i = 0; i < CustomerDetailViewCount; ++i)
        cmbDetail->addItem(DetailCaption(TCustomerDetailView(i)));
    auto* lblDetail = new QLabel(QStringLiteral(" Szczegóły: "), BarManager);
    // All three insertions go before this same action, so they end up in the order they are made:
    // label, combo, separator. In an empty bar value(0) is null, and they are simply appended.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertWidget(first, lblDetail);
    BarManager->insertWidget(first, cmbDetail);
    BarManager->insertSeparator(first);

    lblHeading = ReportHeadingLabel(ClientArea());
    ClientArea()->layout()->addWidget(lblHeading);

    pnlSplitter = new QSplitter(Qt::Vertical, ClientArea());
    pnlSplitter->setObjectName(QStringLiteral("pnlSplitter"));
    // Keeps the user from dragging either half down to nothing.
    pnlSplitter->setChildrenCollapsible(false);
    ClientArea()->layout()->addWidget(pnlSplitter);
    // The cast relies on the client area having a QVBoxLayout; another layout type here would be
    // undefined behaviour.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(pnlSplitter, 1);

    gridRaport = AddGrid(pnlSplitter, QStringLiteral("QRaport"));
    gridRaport->SetSql(TProfitabilityQueries::CustomersSql());
    // The cost columns are set up for everyone, since the right is not yet known in the
    // constructor; applyCostRight takes them out later.
    gridRaport->SetColumns({{QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Obrót netto"), 2, true},
                            {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Obrót brutto"), 2, true},
                            {QStringLiteral("KOSZT"), QStringLiteral("Koszt"), 2, true},
                            MarkupColumn(),
                            {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
                            MarginColumn()});
    pnlSplitter->addWidget(gridRaport);

    pnlDetails = new QStackedWidget(pnlSplitter);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    pnlSplitter->addWidget(pnlDetails);
    // Building the views in index order also puts their pages into the stack in that order.
    for (int i = 0; i < CustomerDetailViewCount; ++i)
        m_details[size_t(i)] = addDetail(TCustomerDetailView(i), pnlDetails);
    // Extra height is shared three parts to the customers and two to the details.
    pnlSplitter->setStretchFactor(0, 3);
    pnlSplitter->setStretchFactor(1, 2);

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addSeparator();
    pmRaport->addAction(actSzczegoly);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actExport);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    gridRaport->View->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions are brought up to date before the menu opens, so its entries match the rows at
    // that moment.
    connect(gridRaport->View, &QWidget::customContextMenuRequested, this, [this](const QPoint& At) {
        UpdateActions();
        pmRaport->popup(gridRaport->View->viewport()->mapToGlobal(At));
    });

    pmDetail = new QMenu(this);
    pmDetail->addAction(actDetailSzczegoly);
    pmDetail->addAction(btnKosztDetails);
    pmDetail->addSeparator();
    pmDetail->addAction(actDrukujSzczegoly);
    pmDetail->addAction(actExportSzczegoly);
    pmDetail->addAction(actResetujSzczegoly);
    connect(pmDetail, &QMenu::aboutToShow, this, [this] { UpdateDetailActions(); });

    // The details follow the focused customer once it rests there.
    tmrDetail = new QTimer(this);
    tmrDetail->setObjectName(QStringLiteral("tmrDetail"));
    tmrDetail->setSingleShot(true);
    // The wait spares the database while the user moves through the list, as one reload runs four
    // queries.
    tmrDetail->setInterval(300);
    connect(tmrDetail, &QTimer::timeout, this, [this] { reloadDetails(); });
    // start() on a running timer begins the 300 ms again: five rows passed at 100 ms intervals
    // cause one reload, 300 ms after the last. The connection is to the view's present selection
    // model; setting another model on the view would replace that object and the details would
    // stop following.
    connect(gridRaport->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { tmrDetail->start(); });

    connect(cmbDetail, &QComboBox::currentIndexChanged, this, [this](int Index) {
        pnlDetails->setCurrentIndex(Index);
        UpdateDetailActions();
    });
    connect(gridRaport, &TReportGrid::RowActivated, this, [this] { OpenCustomerDetail(); });
    connect(actSzczegoly, &QAction::triggered, this, [this] { OpenCustomerDetail(); });
    // The menu action takes the current row of the visible view, while activating a row passes its
    // own number; both end in OpenDetailRow.
    connect(actDetailSzczegoly, &QAction::triggered, this,
            [this] { OpenDetailRow(CurrentDetail(), Detail(CurrentDetail())->CurrentRow()); });
    connect(btnKosztDetails, &QAction::triggered, this, [this] { ShowCostDetails(); });
    connect(actDrukujSzczegoly, &QAction::triggered, this, [this] { detailAction(daPrint); });
    connect(actExportSzczegoly, &QAction::triggered, this, [this] { detailAction(daExport); });
    connect(actResetujSzczegoly, &QAction::triggered, this, [this] { detailAction(daReset); });
    // Documents is the view shown at the start. It is chosen after the grids and connections
    // exist, because it updates the detail actions from the visible grid.
    ShowDetail(TCustomerDetailView::Documents);
    UpdateActions();
}

TReportGrid* TRaportObrotKontrahentForm::addDetail(TCustomerDetailView View, QWidget* Parent)
{
    // Indexed by the view's value, so the order must follow TCustomerDetailView.
    static const char* const names[] = {"QMiesiac", "QTowar", "QGrupa", "QFS"};
    TReportGrid* grid = AddGrid(Parent, QString::fromLatin1(names[int(View)]));
    pnlDetails->addWidget(grid);
    grid->SetSql(TProfitabilityQueries::CustomerDetailSql(View));
    const QString cost = View == TCustomerDetailView::Documents ? QStringLiteral("Koszt netto") : QStringLiteral("Koszt");
    QVector<TReportColumn> columns;
    switch (View) {
    case TCustomerDetailView::Months:
        // ROK_NR and MIESIAC_NR get no column, but the query returns them and OpenDetailRow reads
        // them from the row.
        columns = {{QStringLiteral("ROK"), QStringLiteral("Rok")}, {QStringLiteral("MIESIAC"), QStringLiteral("Miesiąc")}};
        break;
    case TCustomerDetailView::Goods:
        columns = {{QStringLiteral("GRUPA"), QStringLiteral("Grupa")},
                   {QStringLiteral("NAZWA"), QStringLiteral("Towar")},
                   {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                   {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3}};
        break;
    case TCustomerDetailView::Groups:
        columns = {{QStringLiteral("GRUPA"), QStringLiteral("Grupa")}, {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3}};
        break;
    case TCustomerDetailView::Documents:
        columns = {{QStringLiteral("NR"), QStringLiteral("Dokument")}, {QStringLiteral("DATA"), QStringLiteral("Data")}};
        break;
    }
    const bool documents = View == TCustomerDetailView::Documents;
    columns.append({QStringLiteral("WARTOSCNETTO"), documents ? QStringLiteral("Wartość netto") : QStringLiteral("Obrót netto"),
                    2, true});
    columns.append({QStringLiteral("WARTOSCBRUTTO"),
                    documents ? QStringLiteral("Wartość brutto") : QStringLiteral("Obrót brutto"), 2, true});
    // The view's own columns come first and the amounts follow in the same order for all four, so
    // RemoveCostColumns can treat these grids alike.
    columns.append({QStringLiteral("KOSZT"), cost, 2, true});
    columns.append(MarkupColumn());
    columns.append({QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true});
    columns.append(MarginColumn());
    grid->SetColumns(columns);
    grid->View->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid->View, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& At) { pmDetail->popup(grid->View->viewport()->mapToGlobal(At)); });
    // View is captured by value, so the handler knows which list the row belongs to without asking
    // the combo.
    connect(grid, &TReportGrid::RowActivated, this, [this, View](int Row) { OpenDetailRow(View, Row); });
    // The cost action depends on the kind of the current document, so it has to be judged again at
    // each change of row, not just after a reload.
    connect(grid->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateDetailActions(); });
    return grid;
}

void TRaportObrotKontrahentForm::applyCostRight()
{
    // Works in one direction: columns are removed and not put back, so m_costs has to be final
    // when this is called.
    if (m_costs)
        return;
    RemoveCostColumns(*gridRaport);
    for (TReportGrid* grid : m_details)
        RemoveCostColumns(*grid);
    // Taking the action out of the menu is not enough by itself, as UpdateDetailActions sets its
    // enabled state later; that method therefore tests m_costs too.
    pmDetail->removeAction(btnKosztDetails);
    btnKosztDetails->setVisible(false);
    btnKosztDetails->setEnabled(false);
}

void TRaportObrotKontrahentForm::FormShow()
{
    if (!m_rightRead) {
        // Before the first dialog, as the columns must not show a first run.
        m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
        // Set so that a later show neither asks for the right again nor removes the columns a
        // second time.
        m_rightRead = true;
        applyCostRight();
    }
    TBaseRaportForm::FormShow();
}

TCustomerDetailView TRaportObrotKontrahentForm::CurrentDetail() const
{
    // An empty combo has index -1, which becomes 0, the months view, and so does a combo not yet
    // created. The result can thus always be used as an index into the grids.
    return TCustomerDetailView(cmbDetail ? std::max(0, cmbDetail->currentIndex()) : 0);
}

void TRaportObrotKontrahentForm::ShowDetail(TCustomerDetailView View)
{
    cmbDetail->setCurrentIndex(int(View));
    // The combo's signal normally switches the page, but it is not sent when the index is already
    // the wanted one, so the page is also set directly.
    pnlDetails->setCurrentIndex(int(View));
    UpdateDetailActions();
}

QString TRaportObrotKontrahentForm::Heading() const
{
    // One arg call fills all three places, so a percent sign and digit in a group's or
    // salesperson's name is not taken for a marker. The second line is built from the texts that
    // ShowParams took over, not from the combos.
    return QStringLiteral("Obroty kontrahentów %1\r\n%2%3").arg(PeriodText(), SalespersonFragment, CustomerGroupFragment);
}

QString TRaportObrotKontrahentForm::PrintTitle() const
{
    return Heading();
}

QString TRaportObrotKontrahentForm::ExportTitle() const
{
    return Heading();
}

QString TRaportObrotKontrahentForm::DetailPrintTitle() const
{
    // The view's words go inside the sentence here, as in "Obroty kontrahentów wg towarów", while
    // DetailExportTitle puts them on a line of their own above the heading.
    return QStringLiteral("Obroty kontrahentów %1 %2\r\n%3%4")
        .arg(DetailCaption(CurrentDetail()), PeriodText(), SalespersonFragment, CustomerGroupFragment);
}

QString TRaportObrotKontrahentForm::DetailExportTitle() const
{
    return DetailCaption(CurrentDetail()) + QStringLiteral("\r\n") + Heading();
}

bool TRaportObrotKontrahentForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    // Cancelling returns before any field is touched, so the previous period, group and
    // salesperson stay in force.
    if (!ShowRaportObrotKontrahentParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    const QVariantMap& v = params.Values;
    // A missing value converts to 0 and a negative one is raised to 0, so both mean every
    // customer.
    CustomerGroupId = std::max(0, v.value(TRaportObrotKontrahentParamForm::GroupValue()).toInt());
    CustomerGroupFragment = v.value(TRaportObrotKontrahentParamForm::GroupValue() + kValueFragment).toString();
    SalespersonId = std::max(0, v.value(TRaportObrotKontrahentParamForm::SalespersonValue()).toInt());
    SalespersonFragment = v.value(TRaportObrotKontrahentParamForm::SalespersonValue() + kValueFragment).toString();
    return true;
}

TCustomerProfitFilter TRaportObrotKontrahentForm::filter() const
{
    TCustomerProfitFilter f;
    // Only the days are passed on; the parameter map later turns them into the half-open period.
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.CustomerGroupId = CustomerGroupId;
    // Whatever reached the window, a user who may not see the sales of
    // others sees his own.
    f.SalespersonId = seesOtherSalespeople() ? SalespersonId : CurrentUserId;
    // The setting says "by issuer" and the filter says "by assignments", hence the negation.
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    f.Costs = m_costs;
    return f;
}

void TRaportObrotKontrahentForm::closeDetails()
{
    // The timer is stopped first, so a reload still waiting for an earlier row does not run
    // against lists that have just been closed.
    tmrDetail->stop();
    for (TReportGrid* grid : m_details)
        grid->Close();
}

void TRaportObrotKontrahentForm::RunQueries()
{
    // The old details go before the new customers are read; if the query fails, no figures of the
    // earlier run are left below.
    closeDetails();
    gridRaport->Close();
    lblHeading->setText(QString(Heading()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The filter is kept as it was for this run. The details are loaded later and must use the
    // same conditions as the customer list, not whatever the form's fields hold by then.
    m_ran = filter();
    const QVariantMap params = TProfitabilityQueries::CustomersParams(m_ran);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    // The controls wait while the customers are read.
    setEnabled(false);
    // The window has to be enabled again on failure too, or it would stay dead after the message.
    // The exception goes on to the caller, which deals with the error.
    try {
        gridRaport->Open();
    } catch (...) {
        setEnabled(true);
        throw;
    }
    setEnabled(true);
}

void TRaportObrotKontrahentForm::reloadDetails()
{
    // Runs before the row is checked, so when no customer is focused the lists stay closed instead
    // of showing the previous one.
    closeDetails();
    const int row = gridRaport->CurrentRow();
    if (row < 0) {
        UpdateDetailActions();
        return;
    }
    // Counted before the queries run, so a reload that fails is counted as well.
    ++m_reloads;
    const QVariantMap params =
        TProfitabilityQueries::CustomerDetailParams(m_ran, gridRaport->Value(row, QStringLiteral("ID")).toInt());
    try {
        // All four views are loaded together, so changing the view in the combo only turns the
        // page and reads nothing.
        for (TCustomerDetailView view : {TCustomerDetailView::Months, TCustomerDetailView::Goods,
                                         TCustomerDetailView::Groups, TCustomerDetailView::Documents}) {
            TReportGrid* grid = Detail(view);
            for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                grid->SetParam(it.key(), it.value());
            grid->Open();
        }
    } catch (const kel::db::DbError& e) {
        // The error ends here because this method is run by a timer, and Qt does not support
        // exceptions leaving a handler into the event loop. Views opened before the failure keep
        // their rows; the rest stay closed.
        ShowError(e.message(), this);
    }
    UpdateDetailActions();
}

void TRaportObrotKontrahentForm::UpdateActions()
{
    if (!gridRaport)
        return;
    const bool rows = !gridRaport->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKopiuj->setEnabled(rows);
    actSzczegoly->setEnabled(rows);
}

void TRaportObrotKontrahentForm::UpdateDetailActions()
{
    // The grids and the combo are made step by step in the constructor, so a call before the first
    // detail grid exists does nothing.
    if (!m_details[0] || !cmbDetail)
        return;
    TReportGrid* shown = Detail(CurrentDetail());
    const bool rows = !shown->IsEmpty();
    actDetailSzczegoly->setEnabled(rows);
    actDrukujSzczegoly->setEnabled(rows);
    actExportSzczegoly->setEnabled(rows);
    // Cost details exist for invoices (TYP 3) and not for corrections (TYP 5). The row is tested
    // before its TYP is read, so an empty list does not reach CurrentValue.
    btnKosztDetails->setEnabled(m_costs && CurrentDetail() == TCustomerDetailView::Documents && shown->CurrentRow() >= 0
                                && shown->CurrentValue(QStringLiteral("TYP")).toInt() == 3);
}

void TRaportObrotKontrahentForm::detailAction(int Which)
{
    TReportGrid* grid = Detail(CurrentDetail());
    switch (Which) {
    case daPrint:
        // The footer texts are passed separately because the view alone does not bring the sums.
        // Printing and exporting skip an empty grid, while resetting the layout works without
        // rows.
        if (!grid->IsEmpty())
            PrintGrid(grid->View, DetailPrintTitle(), 1, grid->FooterTexts());
        break;
    case daExport:
        if (!grid->IsEmpty())
            ExportGridToXls(grid->View, this, DetailExportTitle(), QString());
        break;
    case daReset:
        ResetGridLayout(this, grid->View);
        break;
    }
}

void TRaportObrotKontrahentForm::OpenCustomerDetail()
{
    const int row = gridRaport->CurrentRow();
    if (gridRaport->IsEmpty() || row < 0)
        return;
    // Neither ByGoods nor ByGroup is set, so the window lists all lines of the customer in the
    // period.
    TRaportObrotKontrahentDetailForm detail(this, Connection());
    detail.DateFrom = DateFrom;
    detail.DateTo = DateTo;
    detail.CustomerId = gridRaport->Value(row, QStringLiteral("ID")).toInt();
    // Taken from m_ran and not from the field, because filter() has already replaced it with the
    // user's own ID where the right is missing.
    detail.SalespersonId = m_ran.SalespersonId;
    detail.ShowModal();
}

void TRaportObrotKontrahentForm::OpenDetailRow(TCustomerDetailView View, int Row)
{
    TReportGrid* grid = Detail(View);
    // The detail row does not name its customer; that comes from the focused row above, so both
    // rows must exist before anything is opened.
    const int customerRow = gridRaport->CurrentRow();
    if (gridRaport->IsEmpty() || customerRow < 0 || grid->IsEmpty() || Row < 0 || Row >= grid->RowCount())
        return;
    if (View == TCustomerDetailView::Documents) {
        // A document needs no line list, so it is opened directly by kind and ID, and the modal
        // window below is not created.
        OpenDocumentByType(this, grid->Value(Row, QStringLiteral("TYP")).toInt(),
                           grid->Value(Row, QStringLiteral("ID")).toInt(), {}, false);
        return;
    }
    TRaportObrotKontrahentDetailForm detail(this, Connection());
    detail.DateFrom = DateFrom;
    detail.DateTo = DateTo;
    detail.CustomerId = gridRaport->Value(customerRow, QStringLiteral("ID")).toInt();
    detail.SalespersonId = m_ran.SalespersonId;
    switch (View) {
    case TCustomerDetailView::Months: {
        // The whole month, whatever part of it the report covers.
        const QDate first(grid->Value(Row, QStringLiteral("ROK_NR")).toInt(),
                          grid->Value(Row, QStringLiteral("MIESIAC_NR")).toInt(), 1);
        detail.DateFrom = QDateTime(first, QTime(0, 0));
        // For 2024 and month 2, first is 1 February, a month later is 1 March, and a day less
        // gives 29 February. The lines may add up to more than the row when the report covers part
        // of the month.
        detail.DateTo = QDateTime(first.addMonths(1).addDays(-1), QTime(0, 0));
        break;
    }
    case TCustomerDetailView::Goods:
        detail.ByGoods = true;
        detail.GoodsId = grid->Value(Row, QStringLiteral("ID")).toInt();
        break;
    case TCustomerDetailView::Groups:
        detail.ByGroup = true;
        // The ID can be -1 for goods without a group. It is passed on unchanged, since the line
        // query lifts the limit only for 0.
        detail.GroupId = grid->Value(Row, QStringLiteral("ID")).toInt();
        break;
    // Documents returned earlier; the case is here so that the switch names every view.
    case TCustomerDetailView::Documents:
        break;
    }
    detail.ShowModal();
}

void TRaportObrotKontrahentForm::ShowCostDetails()
{
    TReportGrid* documents = Detail(TCustomerDetailView::Documents);
    // Repeats the conditions that enable the action, so a call from elsewhere does not open costs
    // for a correction, without a row or without the right.
    if (!m_costs || CurrentDetail() != TCustomerDetailView::Documents || documents->CurrentRow() < 0
        || documents->CurrentValue(QStringLiteral("TYP")).toInt() != 3)
        return;
    ShowInvoiceIssueCosts(this, Connection(), documents->CurrentValue(QStringLiteral("ID")).toInt(),
                          documents->CurrentValue(QStringLiteral("NR")).toString());
}

void RegisterProfitabilityReportWindows()
{
    RegisterParamDialog(QStringLiteral("ShowRaportObrotKontrahentParamForm"), [](const TParamDialogInputs& In) {
        // The values are set before the dialog is handed over. The callback holds the plain
        // pointer, so the results must be fetched while the dialog still exists.
        auto* dialog = new TRaportObrotKontrahentParamForm(In.Owner);
        dialog->SetValues(In.Caption, In.Values);
        return TWindow(dialog, [dialog] { return dialog->Results(); });
    });
    RegisterReportForm<TRaportObrotKontrahentForm>("ShowRaportObrotKontrahentForm");
    // The sales profitability windows are registered from here too, so the program needs one call
    // for both reports.
    RegisterSalesProfitabilityWindows();
}
