#include "reports/turnover/RaportObrotOkresowoDetail.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/turnover/ListKosztyWydania.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "reports/turnover/ProfitabilityQueries.h"
#include "reports/turnover/TurnoverQueries.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/ScreenPlacement.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TRaportObrotOkresowoDetailForm::TRaportObrotOkresowoDetailForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseForm(Owner, 0, nullptr, Connection)
{
    setObjectName(QStringLiteral("RaportObrotOkresowoDetailForm"));
    setWindowTitle(QStringLiteral("Szczegóły obrotu:"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    FitInsideScreen(this, QSize(980, 520));

    barNarzedzia = new QToolBar(QStringLiteral("Pasek narzędzi"), ClientArea());
    barNarzedzia->setObjectName(QStringLiteral("barNarzedzia"));
    barNarzedzia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barNarzedzia->setMovable(false);
    cmbMagazyn = new QComboBox(barNarzedzia);
    cmbMagazyn->setObjectName(QStringLiteral("cmbMagazyn"));
    cmbMagazyn->setMinimumContentsLength(14);
    cmbPracownik = new QComboBox(barNarzedzia);
    cmbPracownik->setObjectName(QStringLiteral("cmbPracownik"));
    cmbPracownik->setMinimumContentsLength(14);
    barNarzedzia->addWidget(new QLabel(QStringLiteral(" Faktury z magazynu: "), barNarzedzia));
    barNarzedzia->addWidget(cmbMagazyn);
    barNarzedzia->addWidget(new QLabel(QStringLiteral(" Handlowiec: "), barNarzedzia));
    barNarzedzia->addWidget(cmbPracownik);
    barNarzedzia->addSeparator();
    actExport = barNarzedzia->addAction(QStringLiteral("Eksport do xls"));
    actExport->setObjectName(QStringLiteral("actExport"));
    actDrukuj = barNarzedzia->addAction(QStringLiteral("Drukuj"));
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));
    actKosztyWydania = barNarzedzia->addAction(QStringLiteral("Koszty wydania towarów dla dokumentu"));
    actKosztyWydania->setObjectName(QStringLiteral("actKosztyWydania"));

    gridDoc = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("QDoc"));
    gridDoc->SetSql(TProfitabilityQueries::PeriodDocumentsSql());
    gridDoc->SetColumns({{QStringLiteral("NR"), QStringLiteral("Dokument")},
                         {QStringLiteral("DATA"), QStringLiteral("Data")},
                         {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                         {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
                         {QStringLiteral("KOSZT"), QStringLiteral("Koszt netto"), 2, true},
                         MarkupColumn(),
                         {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
                         MarginColumn()});
    ShowIncompleteCostsInRed(*gridDoc, [this] { return m_costs; });

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barNarzedzia);
    layout->addWidget(gridDoc, 1);

    connect(actExport, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            ExportGridToXls(gridDoc->View, this, windowTitle(), QString());
    });
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            PrintGrid(gridDoc->View, QString(), 1, gridDoc->FooterTexts());
    });
    connect(actKosztyWydania, &QAction::triggered, this, [this] { ShowCostDetails(); });
    connect(gridDoc, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
    connect(gridDoc, &TReportGrid::Opened, this, [this] { updateActions(); });
    connect(gridDoc, &TReportGrid::Closed, this, [this] { updateActions(); });
    connect(gridDoc->View->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateActions(); });
    // A choice reopens the list; the filling on show sends no signal.
    connect(cmbMagazyn, &QComboBox::currentIndexChanged, this, [this] { Open(); });
    connect(cmbPracownik, &QComboBox::currentIndexChanged, this, [this] { Open(); });
    updateActions();
}

void TRaportObrotOkresowoDetailForm::applyCostRight()
{
    if (m_costs)
        return;
    RemoveCostColumns(*gridDoc);
    barNarzedzia->removeAction(actKosztyWydania);
    actKosztyWydania->setVisible(false);
    actKosztyWydania->setEnabled(false);
}

void TRaportObrotOkresowoDetailForm::FormShow()
{
    TBaseForm::FormShow();
    if (m_shown)
        return;
    m_shown = true;
    TWaitCursor wait;
    setWindowTitle(windowTitle() + QStringLiteral(" ") + ShortDateText(DateFrom.date()) + QStringLiteral(" - ")
                   + ShortDateText(DateTo.date()));
    m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
    applyCostRight();
    try {
        FillReportLookup(QueryConnection(), cmbMagazyn, TTurnoverQueries::WarehousesSql(), QStringLiteral("<Wszystkie>"));
        FillReportLookup(QueryConnection(), cmbPracownik, TProfitabilityQueries::UsersSql(), QStringLiteral("<Wszyscy>"));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    {
        QSignalBlocker warehouse(cmbMagazyn);
        QSignalBlocker salesperson(cmbPracownik);
        cmbMagazyn->setCurrentIndex(std::max(0, cmbMagazyn->findData(0)));
        if (HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false)) {
            cmbPracownik->setCurrentIndex(std::max(0, cmbPracownik->findData(0)));
        } else {
            cmbPracownik->setCurrentIndex(std::max(0, cmbPracownik->findData(CurrentUserId)));
            cmbPracownik->setEnabled(false);
        }
    }
    Open();
}

void TRaportObrotOkresowoDetailForm::Open()
{
    TWaitCursor wait;
    gridDoc->Close();
    TSalesPeriodFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.WarehouseId = std::max(0, cmbMagazyn->currentData().toInt());
    // Whatever the combo says, a user who may not see the sales of others
    // sees his own.
    f.SalespersonId = HasRight(CurrentUserId, Right::ViewOtherSalespeopleSales, false)
                          ? std::max(0, cmbPracownik->currentData().toInt())
                          : CurrentUserId;
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    f.Costs = m_costs;
    const QVariantMap params = TProfitabilityQueries::PeriodDocumentsParams(f);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridDoc->SetParam(it.key(), it.value());
    try {
        gridDoc->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportObrotOkresowoDetailForm::OpenRow(int Row)
{
    if (gridDoc->IsEmpty() || Row < 0 || Row >= gridDoc->RowCount())
        return;
    OpenDocumentByType(this, gridDoc->Value(Row, QStringLiteral("TYP")).toInt(),
                       gridDoc->Value(Row, QStringLiteral("ID")).toInt(), {}, false);
}

void TRaportObrotOkresowoDetailForm::ShowCostDetails()
{
    if (!m_costs || gridDoc->IsEmpty() || gridDoc->CurrentRow() < 0
        || gridDoc->CurrentValue(QStringLiteral("TYP")).toInt() != 3)
        return;
    TListKosztyWydaniaDoFakturyForm list(this, Connection());
    list.setWindowTitle(QStringLiteral("Koszty wydania towarów do faktury ")
                        + gridDoc->CurrentValue(QStringLiteral("NR")).toString());
    list.SetInvoice(gridDoc->CurrentValue(QStringLiteral("ID")).toInt());
    list.ShowModal();
}

void TRaportObrotOkresowoDetailForm::updateActions()
{
    const bool rows = !gridDoc->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
    actKosztyWydania->setEnabled(m_costs && rows && gridDoc->CurrentRow() >= 0
                                 && gridDoc->CurrentValue(QStringLiteral("TYP")).toInt() == 3);
}
