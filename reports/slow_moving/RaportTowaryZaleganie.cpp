/*
 * Lists stock that has lain too long and opens the stock movement of a chosen row. The constructor
 * settles the starting warehouse and builds the bar, grid and menu; ShowParams() passes the
 * current parameters through the dialog and takes them back, and RunQueries() turns them into one
 * session's result rows for the grid. The warehouse id and its caption fragment have to change
 * together, because the id selects the data while the fragment is what the heading shows.
 */
#include "reports/slow_moving/RaportTowaryZaleganie.h"

#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/base/ReportRegistration.h"
#include "reports/slow_moving/RaportTowaryZaleganieParam.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::slow_moving;

namespace {

// Added to a value's key to get the key of its caption text: the warehouse's text is read from
// "MAGAZYN_IDFragment".
const QString kFragment = QStringLiteral("Fragment");

} // namespace

TRaportTowaryZaleganieForm::TRaportTowaryZaleganieForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportTowaryZaleganieForm"));
    setWindowTitle(QStringLiteral("Zaleganie towarów - ZESTAWIENIA"));
    // A negative id becomes 0, which stands for every warehouse, so the name lookup below is
    // skipped for it.
    WarehouseId = std::max(0, GetCurrentWarehouse());
    if (WarehouseId > 0) {
        try {
            kel::db::Query name(QueryConnection(), QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :ID"));
            name.setParam(QStringLiteral("ID"), WarehouseId);
            name.open();
            if (name.first())
                WarehouseFragment = QStringLiteral("magazyn: ") + name.field(QStringLiteral("NAZWA")).asString();
            else
                WarehouseId = 0;
        } catch (const kel::db::DbError&) {
            // The dialog asks the warehouse anyway: start at all of them.
            WarehouseId = 0;
        }
    }
    // Reached with 0 in three cases: no current warehouse, no row for its id, or a failed lookup.
    // Setting the text here keeps it in step with the id in all three.
    if (WarehouseId == 0)
        WarehouseFragment = QStringLiteral("wszystkie magazyny");

    // Two "Wykonaj ponownie": the one in front runs again at once, the
    // button at the right asks first.
    actWykonaj->setText(QStringLiteral("Wykonaj ponownie"));
    actWykonaj->setToolTip(QStringLiteral("Wykonanie zestawienia dla tych samych parametrów"));
    actWykonajPonownie->setToolTip(QStringLiteral("Wykonanie zestawienia dla nowych parametrów"));
    actExport->setText(QStringLiteral("Eksport"));
    actObrotMagazynowy = new QAction(QStringLiteral("Obrót magazynowy"), this);
    actObrotMagazynowy->setObjectName(QStringLiteral("actObrotMagazynowy"));
    QAction* spacer = BarSpacer();
    // Read before the inserts below: Qt inserts ahead of the given action, so the rerun button and
    // then the separator end up in front of what was first. On an empty bar this is null and both
    // are appended.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertAction(first, actWykonaj);
    BarManager->insertSeparator(first);
    BarManager->insertSeparator(spacer);
    BarManager->insertAction(spacer, actObrotMagazynowy);

    lblPoziom = AddLevelLabel(QStringLiteral("lblPoziom"));

    GridReport = AddGrid(ClientArea(), QStringLiteral("GridReport"));
    GridReport->SetSql(ResultSql());
    // The field names are those ResultSql() returns. X_TOWAR gets no column, yet
    // ShowStockMovement() reads it from the row by name.
    GridReport->SetColumns({{QStringLiteral("GRUPA"), QStringLiteral("Grupa")},
                            {QStringLiteral("NAZWA"), QStringLiteral("Nazwa")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {.Field = QStringLiteral("DOKUMENT"), .Caption = QStringLiteral("Dokument"),
                             .CountCaption = QStringLiteral("pozycji")},
                            {QStringLiteral("DATA"), QStringLiteral("Z dnia")},
                            {QStringLiteral("CENA"), QStringLiteral("Cena zakupu"), 2},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("ZAKUP"), QStringLiteral("Zalega dni"), 0},
                            {QStringLiteral("SPRZEDAZ"), QStringLiteral("Bez obrotu"), 0},
                            {QStringLiteral("DATASPRZEDAZY"), QStringLiteral("Sprzedaż")}});
    ClientArea()->layout()->addWidget(GridReport);
    // The cast is unchecked, so the client area's layout must be a QVBoxLayout.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(GridReport, 1);

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonaj);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addSeparator();
    pmRaport->addAction(actObrotMagazynowy);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actExport);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    SetGridMenu(GridReport, pmRaport);
    connect(GridReport, &TReportGrid::RowActivated, this, [this] { ShowStockMovement(); });
    connect(actObrotMagazynowy, &QAction::triggered, this, [this] { ShowStockMovement(); });
    UpdateActions();
}

// With the default day counts and no warehouse chosen this gives "wszystkie magazyny, zalegające
// więcej niż 30 dni, nie sprzedawane od 0 dni".
QString TRaportTowaryZaleganieForm::LevelCaption() const
{
    return QStringLiteral("%1, zalegające więcej niż %2 dni, nie sprzedawane od %3 dni")
        .arg(WarehouseFragment)
        .arg(LyingDays)
        .arg(UnsoldDays);
}

QString TRaportTowaryZaleganieForm::PrintTitle() const
{
    return QStringLiteral("Zaleganie towarów");
}

// The members change only after the dialog is accepted, so cancelling keeps the parameters of the
// last run.
bool TRaportTowaryZaleganieForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    params.Values.insert(TRaportTowaryZaleganieParamForm::WarehouseValue(), WarehouseId);
    params.Values.insert(TRaportTowaryZaleganieParamForm::LyingDaysValue(), LyingDays);
    params.Values.insert(TRaportTowaryZaleganieParamForm::UnsoldDaysValue(), UnsoldDays);
    if (!ShowRaportTowaryZaleganieParamForm(Owner, windowTitle(), params))
        return false;
    const QVariantMap& v = params.Values;
    WarehouseId = std::max(0, v.value(TRaportTowaryZaleganieParamForm::WarehouseValue()).toInt());
    WarehouseFragment = v.value(TRaportTowaryZaleganieParamForm::WarehouseValue() + kFragment).toString();
    // A day count absent from the result keeps its current value, whereas an absent warehouse
    // reads as 0, every warehouse.
    LyingDays = v.value(TRaportTowaryZaleganieParamForm::LyingDaysValue(), LyingDays).toInt();
    UnsoldDays = v.value(TRaportTowaryZaleganieParamForm::UnsoldDaysValue(), UnsoldDays).toInt();
    return true;
}

// The session id is known only after the function has run, so it is bound to the grid between the
// run and Open(). A database error leaves through here with the grid closed and the caption
// already showing the new parameters.
void TRaportTowaryZaleganieForm::RunQueries()
{
    GridReport->Close();
    lblPoziom->setText(LevelCaption());
    // The function writes for this connection's session; the grid reads
    // that session's rows on the same connection.
    const int session = RunSlowMoving(QueryConnection(), {WarehouseId, LyingDays, UnsoldDays});
    const QVariantMap params = ResultParams(session);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        GridReport->SetParam(it.key(), it.value());
    GridReport->Open();
}

void TRaportTowaryZaleganieForm::UpdateActions()
{
    // Both pointers are tested because the constructor creates the action before the grid, and the
    // action may be enabled only when there is a row to open.
    TBaseRaportForm::UpdateActions();
    if (actObrotMagazynowy)
        actObrotMagazynowy->setEnabled(GridReport && !GridReport->IsEmpty());
}

// Serves both a row's activation and the menu or bar action; without a current row it does
// nothing.
void TRaportTowaryZaleganieForm::ShowStockMovement()
{
    const int row = GridReport->CurrentRow();
    if (GridReport->IsEmpty() || row < 0)
        return;
    ShowTowarObrotMagazynowyForm(GridReport->Value(row, QStringLiteral("X_TOWAR")).toInt(), this);
}

// The dialog is registered along with the report, under the name of the launcher that ShowParams()
// calls.
void RegisterSlowMovingReportWindows()
{
    RegisterRaportTowaryZaleganieParamDialog();
    RegisterReportForm<TRaportTowaryZaleganieForm>("ShowRaportTowaryZaleganieForm");
}
