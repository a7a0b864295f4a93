/*
 * Shows the sales documents of a period in a grid, narrowed by a warehouse and a salesperson
 * picked on the tool bar. The constructor hands the SQL and the columns to the base class and
 * connects both combos so that a choice calls Open(). Prepare() fills and presets the combos, and
 * Params() turns their state into the query's parameters. The right to see costs governs the
 * parameters, the red rows and the action that lists the issue costs of one document.
 */
#include "reports/turnover/RaportObrotOkresowoDetail.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/ProfitabilityQueries.h"
#include "reports/turnover/TurnoverQueries.h"
#include "ui/MirtDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>

namespace {

// Whether the user may see the sales of other salespeople.
bool seesOthersInPeriod()
{
    return HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false);
}

} // namespace

TRaportObrotOkresowoDetailForm::TRaportObrotOkresowoDetailForm(QWidget* Owner, kel::db::Connection* Connection)
    : TProfitabilityDetailForm(Owner, Connection, QStringLiteral("RaportObrotOkresowoDetailForm"),
                               QStringLiteral("Szczegóły obrotu:"), TProfitabilityQueries::PeriodDocumentsSql(),
                               DocumentProfitColumns())
{
    cmbMagazyn = new QComboBox(barNarzedzia);
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    cmbMagazyn->setMinimumContentsLength(14);
    cmbPracownik = new QComboBox(barNarzedzia);
    cmbPracownik->setObjectName(QStringLiteral("cmbPracownik"));
    cmbPracownik->setMinimumContentsLength(14);
    // The combos first, the actions after them.
    QAction* first = barNarzedzia->actions().value(0);
    // Each insert goes directly before the same action, so the widgets stand in the order of these
    // calls. On an empty bar first is null and Qt appends instead.
    barNarzedzia->insertWidget(first, new QLabel(QStringLiteral(" Faktury z magazynu: "), barNarzedzia));
    barNarzedzia->insertWidget(first, cmbMagazyn);
    barNarzedzia->insertWidget(first, new QLabel(QStringLiteral(" Handlowiec: "), barNarzedzia));
    barNarzedzia->insertWidget(first, cmbPracownik);
    barNarzedzia->insertSeparator(first);
    actKosztyWydania = barNarzedzia->addAction(QStringLiteral("Koszty wydania towarów dla dokumentu"));
    actKosztyWydania->setObjectName(QStringLiteral("actKosztyWydania"));
    ShowIncompleteCostsInRed(*gridDoc, [this] { return CostsShown(); });

    connect(actKosztyWydania, &QAction::triggered, this, [this] { ShowCostDetails(); });
    // A choice reopens the list; the filling at the show sends no signal.
    connect(cmbMagazyn, &QComboBox::currentIndexChanged, this, [this] { Open(); });
    connect(cmbPracownik, &QComboBox::currentIndexChanged, this, [this] { Open(); });
    UpdateActions();
}

void TRaportObrotOkresowoDetailForm::Prepare()
{
    setWindowTitle(windowTitle() + QStringLiteral(" ") + ShortDateText(DateFrom.date()) + QStringLiteral(" - ")
                   + ShortDateText(DateTo.date()));
    // Disabling alone would not last, since UpdateActions() sets the enabled state again; it tests
    // CostsShown() too.
    if (!CostsShown()) {
        barNarzedzia->removeAction(actKosztyWydania);
        actKosztyWydania->setVisible(false);
        actKosztyWydania->setEnabled(false);
    }
    try {
        FillReportLookup(QueryConnection(), cmbMagazyn, TTurnoverQueries::WarehousesSql(), QStringLiteral("<Wszystkie>"));
        FillReportLookup(QueryConnection(), cmbPracownik, TProfitabilityQueries::UsersSql(), QStringLiteral("<Wszyscy>"));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    // The blockers live to the end of the method, so that presetting the combos does not run
    // Open() through the connections made in the constructor.
    QSignalBlocker warehouse(cmbMagazyn);
    QSignalBlocker salesperson(cmbPracownik);
    cmbMagazyn->setCurrentIndex(std::max(0, cmbMagazyn->findData(0)));
    if (seesOthersInPeriod()) {
        cmbPracownik->setCurrentIndex(std::max(0, cmbPracownik->findData(0)));
    } else {
        // findData() gives -1 for an id that is not listed, and max() turns that into the first
        // entry. The query does not depend on it: Params() takes CurrentUserId for such a user.
        cmbPracownik->setCurrentIndex(std::max(0, cmbPracownik->findData(CurrentUserId)));
        cmbPracownik->setEnabled(false);
    }
}

QVariantMap TRaportObrotOkresowoDetailForm::Params() const
{
    TSalesPeriodFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    // A negative id becomes 0, and so does the missing data of a combo left empty by a failed
    // fill.
    f.WarehouseId = std::max(0, cmbMagazyn->currentData().toInt());
    // Whatever the combo says, a user who may not see the sales of others
    // sees his own.
    f.SalespersonId = seesOthersInPeriod() ? std::max(0, cmbPracownik->currentData().toInt()) : CurrentUserId;
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    f.Costs = CostsShown();
    return TProfitabilityQueries::PeriodDocumentsParams(f);
}

void TRaportObrotOkresowoDetailForm::ShowCostDetails()
{
    // Repeats the conditions of UpdateActions(), as the method is public and can be called without
    // the action. The row tests come before the read of TYP.
    if (!CostsShown() || gridDoc->IsEmpty() || gridDoc->CurrentRow() < 0
        || gridDoc->CurrentValue(QStringLiteral("TYP")).toInt() != 3)
        return;
    ShowInvoiceIssueCosts(this, Connection(), gridDoc->CurrentValue(QStringLiteral("ID")).toInt(),
                          gridDoc->CurrentValue(QStringLiteral("NR")).toString());
}

void TRaportObrotOkresowoDetailForm::UpdateActions()
{
    TProfitabilityDetailForm::UpdateActions();
    // The action is null until the constructor has added it.
    if (!actKosztyWydania)
        return;
    actKosztyWydania->setEnabled(CostsShown() && !gridDoc->IsEmpty() && gridDoc->CurrentRow() >= 0
                                 && gridDoc->CurrentValue(QStringLiteral("TYP")).toInt() == 3);
}
