/*
 * Builds two stock reports on one shared form: the stock at the end of a chosen day, banded by
 * goods group, and the current stock with its expiry dates. ShowParams takes the day, the
 * warehouses and the hidden-goods flag from a dialog the derived form opens; RunQueries then binds
 * them to the grid, and BindOwn adds what that report's own statement needs. Typing in the filter
 * refreshes an open grid without the dialog. From the focused row, X_TOWAR leads on to the
 * purchase sources or the stock movement of its goods.
 */
#include "reports/stock/StockDayReports.h"

#include "core/Login.h"
#include "core/MirtUtils.h"
#include "lists/receivables/CustomerBands.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportRegistration.h"
#include "reports/stock/StockDayParams.h"
#include "reports/stock/StockDayQueries.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::stockvalues;

using namespace kel::stockday;

// Makes the grid but gives it no statement and no columns, as these differ per report. A derived
// constructor has to set both before the first run.
TStockDayReportForm::TStockDayReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    PeriodKind = orDay;
    WholePeriod = false;
    resize(1060, height());
    // With no current warehouse (an id of 0 or less) the list stays empty, and the dialog is
    // handed no ids.
    const int current = GetCurrentWarehouse();
    if (current > 0)
        WarehouseIds = {current};
    actWykonaj->setText(QStringLiteral("Wykonaj raport"));
    actExport->setText(QStringLiteral("Eksport do XLS"));
    actDrukuj->setText(QStringLiteral("Drukuj listę"));
    actZrodloZakupu = new QAction(QStringLiteral("Źródło zakupu"), this);
    actZrodloZakupu->setObjectName(QStringLiteral("actZrodloZakupu"));
    actObrotMagazynowy = new QAction(QStringLiteral("Obrót magazynowy"), this);
    actObrotMagazynowy->setObjectName(QStringLiteral("actObrotMagazynowy"));

    auto* label = new QLabel(QStringLiteral("Filtruj:"), BarManager);
    edtFiltr = new QLineEdit(BarManager);
    edtFiltr->setObjectName(QStringLiteral("edtFiltr"));
    edtFiltr->setFixedWidth(180);
    edtFiltr->setFixedWidth(150);
    // Both widgets and the separator are inserted before this same action, so they keep the order
    // of the calls. On an empty toolbar value(0) is null and Qt appends them instead.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertWidget(first, label);
    BarManager->insertWidget(first, edtFiltr);
    BarManager->insertSeparator(first);
    QAction* spacer = BarSpacer();
    BarManager->insertSeparator(spacer);
    BarManager->insertAction(spacer, actZrodloZakupu);
    BarManager->insertAction(spacer, actObrotMagazynowy);
    connect(edtFiltr, &QLineEdit::textChanged, this, [this] { filterChanged(); });

    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    // The cast is unchecked: it relies on the client area's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(gridRaport, 1);
    gridRaport->SetParam(QStringLiteral("FILTER"), QString());

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonaj);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addSeparator();
    pmRaport->addAction(actZrodloZakupu);
    pmRaport->addAction(actObrotMagazynowy);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actExport);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    SetGridMenu(gridRaport, pmRaport);
    connect(gridRaport, &TReportGrid::RowActivated, this, [this] { ShowPurchaseSources(); });
    connect(actZrodloZakupu, &QAction::triggered, this, [this] { ShowPurchaseSources(); });
    connect(actObrotMagazynowy, &QAction::triggered, this, [this] { ShowStockMovement(); });
}

// Hands the last choices to the dialog and stores the new ones only when it is accepted, so a
// cancelled dialog leaves the day, warehouses and flags of the previous run as they were.
bool TStockDayReportForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    // Before the first run no day: the dialog shows the one it remembers.
    if (Day.isValid())
        params.DateFrom = params.DateTo = QDateTime(Day, QTime(0, 0));
    params.PeriodKind = orDay;
    QVariantList ids;
    for (int id : WarehouseIds)
        ids.append(id);
    params.Values.insert(kWarehouseIds, ids);
    params.Values.insert(kHidden, Hidden);
    // Has to come before the dialog opens, so that it shows the report's own choices; TakeValues
    // below reads them back from the same map.
    FillValues(params.Values);
    if (!ShowDialog(Owner, params))
        return false;
    Day = params.DateFrom.date();
    // The base form's period starts and ends at the chosen day's first midnight. The queries don't
    // use it: they get DayEnd(Day).
    DateFrom = DateTo = QDateTime(Day, QTime(0, 0));
    PeriodKind = orDay;
    WholePeriod = false;
    WarehouseIds.clear();
    for (const QVariant& v : params.Values.value(kWarehouseIds).toList())
        WarehouseIds.append(v.toInt());
    WarehouseNames = params.Values.value(kWarehouseNames).toString();
    Hidden = params.Values.value(kHidden, false).toBool();
    TakeValues(params.Values);
    return true;
}

// Closes the grid first, so every parameter is set while no result is open. A DbError from opening
// is not caught here and goes to the caller.
void TStockDayReportForm::RunQueries()
{
    gridRaport->Close();
    // The bound is exclusive: for a report on the 15th, DATA is the 16th at 00:00.
    gridRaport->SetParam(QStringLiteral("DATA"), DayEnd(Day));
    gridRaport->SetParam(QStringLiteral("WSZYSTKIE"), Hidden);
    gridRaport->SetParam(QStringLiteral("FILTER"), edtFiltr->text());
    BindOwn();
    gridRaport->Open();
}

QString TStockDayReportForm::Heading() const
{
    return ShortDateText(Day);
}

// The names follow the day directly, so any space or comma between them must come with
// WarehouseNames. Both values go in through one arg call, which keeps a "%1" inside a name from
// being replaced.
QString TStockDayReportForm::PrintTitle() const
{
    return QStringLiteral("Stany towarów %1%2").arg(PeriodCaptionByKind(orDay, Day, Day), WarehouseNames);
}

// Before the first run the text is only stored as the parameter. With the grid open, each change
// of the text runs the statement again.
void TStockDayReportForm::filterChanged()
{
    gridRaport->SetParam(QStringLiteral("FILTER"), edtFiltr->text());
    if (!gridRaport->IsOpen())
        return;
    // The row stays on the goods it was on, wherever the filter puts it.
    const QVariant goods = gridRaport->CurrentRow() >= 0 ? gridRaport->CurrentValue(QStringLiteral("X_TOWAR")) : QVariant();
    // An exception must not escape a slot called by Qt, so a failing statement is shown here.
    try {
        TWaitCursor wait;
        gridRaport->Refresh();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // Goods the filter has removed give -1, and the view is left where the refresh put it.
    const int row = goods.isValid() ? gridRaport->Model->findRow(QStringLiteral("X_TOWAR"), goods) : -1;
    // The column stays too. Without a current cell it is -1, which max turns into the first
    // column.
    if (row >= 0)
        gridRaport->View->setCurrentIndex(gridRaport->Model->index(row, std::max(0, gridRaport->View->currentIndex().column())));
    UpdateActions();
}

void TStockDayReportForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // The base form may call this before the constructor has made the actions.
    if (!actZrodloZakupu)
        return;
    const bool rows = gridRaport && !gridRaport->IsEmpty();
    actZrodloZakupu->setEnabled(rows);
    actObrotMagazynowy->setEnabled(rows);
    // The filter stays usable while it has narrowed the report to nothing.
    edtFiltr->setEnabled(gridRaport && gridRaport->IsOpen() && (rows || !edtFiltr->text().isEmpty()));
}

// Uses the warehouses and day of the last accepted dialog, so the sources match the moment the
// rows were computed for. X_TOWAR comes from the query's row; no column shows it.
void TStockDayReportForm::ShowPurchaseSources()
{
    if (gridRaport->IsEmpty() || gridRaport->CurrentRow() < 0)
        return;
    ShowCostLotsForWarehouses(this, gridRaport->CurrentValue(QStringLiteral("X_TOWAR")).toInt(), WarehouseIds,
                              DayEnd(Day));
}

// Passes the goods id alone: neither the report's day nor its warehouses limit the movement
// window.
void TStockDayReportForm::ShowStockMovement()
{
    if (gridRaport->IsEmpty() || gridRaport->CurrentRow() < 0)
        return;
    ShowTowarObrotMagazynowyForm(gridRaport->CurrentValue(QStringLiteral("X_TOWAR")).toInt(), this);
}

// ---- stock at a day's end

TRaportMagazynyForm::TRaportMagazynyForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TStockDayReportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportMagazynyForm"));
    setWindowTitle(QStringLiteral("Stan magazynowy na koniec dnia"));
    gridRaport->SetSql(StockAtDaySql());
    // Stays in place if AttributeCaptions throws, as the assignment then never happens. The three
    // attribute columns are added either way.
    QStringList attributes = {QString(), QString(), QString()};
    try {
        attributes = AttributeCaptions(QueryConnection());
    } catch (const kel::db::DbError&) {
        // Columns without captions; the run reports what fails.
    }
    gridRaport->SetColumns({{QStringLiteral("GRUPA"), QStringLiteral("Grupa")},
                            {QStringLiteral("NAZWA"), QStringLiteral("Towar")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("JM"), QStringLiteral("j.m.")},
                            {QStringLiteral("WARTOSC"), QStringLiteral("Wartość netto"), 2, true},
                            {QStringLiteral("CECHA1"), attributes.value(0)},
                            {QStringLiteral("CECHA2"), attributes.value(1)},
                            {QStringLiteral("CECHA3"), attributes.value(2)}});
    // The export, the printout and the footer keep reading the plain rows;
    // the bands are painted over the view alone.
    GroupBands = new TCustomerBands(gridRaport->View, gridRaport->Model, QStringLiteral("GRUPA"),
                                    QStringLiteral("GRUPA"), QStringLiteral("ILOSC"), QStringLiteral("Ilość: ,#0.000"),
                                    this);
    GroupBands->SetCaption(QStringLiteral("Grupa:"));
    GroupBands->AddSum(QStringLiteral("WARTOSC"), QStringLiteral("Wartość netto: ,#0.00 zł"));
    // The delegate asks for the margins on each paint, so they follow the bands as these are
    // rebuilt or toggled. The lambda uses GroupBands, which must exist by now.
    if (TGridDelegate* delegate = GridDelegate(gridRaport->View))
        delegate->CellMargins = [this](const QModelIndex& Index) { return GroupBands->Margins(Index); };
    // A run or a filter change replaces the rows, and the bands have to be worked out again from
    // the new ones.
    connect(gridRaport->Model, &QAbstractItemModel::modelReset, this, [this] { GroupBands->Rebuild(); });
    // Mouse events of an item view arrive at its viewport, not at the view itself.
    gridRaport->View->viewport()->installEventFilter(this);
    UpdateActions();
}

// Returning true ends the event here, before the view sees a double click and activates the row.
// Double clicks outside a band, and all other events, go on to the base class.
bool TRaportMagazynyForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (GroupBands && Watched == gridRaport->View->viewport() && Event->type() == QEvent::MouseButtonDblClick) {
        // A double click on a group's band opens or closes it and opens no
        // purchase sources.
        const int row = GroupBands->HeaderRowAt(static_cast<QMouseEvent*>(Event)->position().toPoint());
        if (row >= 0) {
            GroupBands->Toggle(row);
            return true;
        }
    }
    return TStockDayReportForm::eventFilter(Watched, Event);
}

// The caption is a fixed text because RunQueries adds the day to the window title, which would
// otherwise show the previous run's day in the dialog.
bool TRaportMagazynyForm::ShowDialog(QWidget* Owner, TReportParams& Params)
{
    return ShowRaportMagazynyParamForm(Owner, QStringLiteral("Stan magazynowy na koniec dnia"), Params);
}

void TRaportMagazynyForm::BindOwn()
{
    // The statement expects an integer list, so the ids are wrapped as exactly QList<int>.
    gridRaport->SetParam(QStringLiteral("MAGAZYNY"), QVariant::fromValue(QList<int>(WarehouseIds)));
    // Without a start date a null of type QDateTime is bound. An invalid QDateTime put into a
    // QVariant would not count as null in Qt 6.
    gridRaport->SetParam(QStringLiteral("MAGAZYNSTARTDATA"), MirtValues.MAGAZYNSTART_DATA.isValid()
                                                                ? QVariant(MirtValues.MAGAZYNSTART_DATA)
                                                                : QVariant(QMetaType(QMetaType::QDateTime)));
}

// The title is set first and keeps the day even if the query then fails. ExportTitle returns this
// title, so an export names the day as well.
void TRaportMagazynyForm::RunQueries()
{
    setWindowTitle(QStringLiteral("Stan magazynowy na koniec dnia %1 ").arg(ShortDateText(Day)));
    TStockDayReportForm::RunQueries();
}

// ---- expiry dates

TRaportDataWaznosciForm::TRaportDataWaznosciForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TStockDayReportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportDataWaznosciForm"));
    setWindowTitle(QStringLiteral("Data ważności towarów na magazynie"));
    gridRaport->SetSql(ExpiryStockSql());
    // The value column names its fields because it also sets SumSuffix; the shorter entries give
    // field, caption, decimals and whether to sum, in that order.
    gridRaport->SetColumns({{QStringLiteral("GRUPA"), QStringLiteral("Grupa")},
                            {QStringLiteral("DOKUMENT_DATA"), QStringLiteral("Dok. z dnia ")},
                            {QStringLiteral("DOKUMENT"), QStringLiteral("Dokument")},
                            {QStringLiteral("FIRMA"), QStringLiteral("Firma")},
                            {QStringLiteral("NAZWA"), QStringLiteral("Towar")},
                            {QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("DATA_WAZNOSCI"), QStringLiteral("Data ważności")},
                            {.Field = QStringLiteral("WARTOSC"), .Caption = QStringLiteral("Wartość netto"),
                             .Decimals = 2, .Sum = true, .SumSuffix = QStringLiteral(" zł")}});
    UpdateActions();
}

// The window title can serve as the dialog's caption, since this report never adds the day to it.
bool TRaportDataWaznosciForm::ShowDialog(QWidget* Owner, TReportParams& Params)
{
    return ShowRaportDataWaznosciParamForm(Owner, windowTitle(), Params);
}

// The three keys must be spelled as in TakeValues: a key missing there reads as false and would
// silently switch that choice off.
void TRaportDataWaznosciForm::FillValues(QVariantMap& Values) const
{
    Values.insert(QStringLiteral("Expired"), Expired);
    Values.insert(QStringLiteral("Valid"), Valid);
    Values.insert(QStringLiteral("NoDate"), NoDate);
}

void TRaportDataWaznosciForm::TakeValues(const QVariantMap& Values)
{
    Expired = Values.value(QStringLiteral("Expired"), false).toBool();
    Valid = Values.value(QStringLiteral("Valid"), false).toBool();
    NoDate = Values.value(QStringLiteral("NoDate"), false).toBool();
}

void TRaportDataWaznosciForm::BindOwn()
{
    // Unlike the other report, this statement takes the ids as one text and splits it by
    // SEPARATOR, so both lines must use the same character. Warehouses 3 and 7 are bound as "3,7".
    gridRaport->SetParam(QStringLiteral("MAGAZYN"), IntArrayJoin(WarehouseIds, QLatin1Char(',')));
    gridRaport->SetParam(QStringLiteral("SEPARATOR"), QStringLiteral(","));
    gridRaport->SetParam(QStringLiteral("PRZETERMINOWANE"), Expired);
    gridRaport->SetParam(QStringLiteral("WAZNE"), Valid);
    gridRaport->SetParam(QStringLiteral("BEZDATYWAZNOSCI"), NoDate);
}

// Each report needs its parameter dialog as well as its form, so both kinds are registered
// together.
void RegisterStockDayReportWindows()
{
    RegisterStockDayParamDialogs();
    RegisterReportForm<TRaportMagazynyForm>("ShowRaportMagazynyForm");
    RegisterReportForm<TRaportDataWaznosciForm>("ShowRaportDataWaznosciForm");
}
