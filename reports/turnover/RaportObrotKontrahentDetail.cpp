#include "reports/turnover/RaportObrotKontrahentDetail.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "platform/db/DbError.h"
#include "reports/base/ReportGrid.h"
#include "reports/turnover/ProfitabilityColumns.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/ScreenPlacement.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TRaportObrotKontrahentDetailForm::TRaportObrotKontrahentDetailForm(QWidget* Owner, kel::db::Connection* Connection)
    : TBaseForm(Owner, 0, nullptr, Connection)
{
    setObjectName(QStringLiteral("RaportObrotKontrahentDetailForm"));
    setWindowTitle(QStringLiteral("Szczegóły obrotów z okresu"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    FitInsideScreen(this, QSize(980, 520));

    barNarzedzia = new QToolBar(QStringLiteral("Pasek narzędzi"), ClientArea());
    barNarzedzia->setObjectName(QStringLiteral("barNarzedzia"));
    barNarzedzia->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barNarzedzia->setMovable(false);
    actExport = barNarzedzia->addAction(QStringLiteral("Eksport do xls"));
    actExport->setObjectName(QStringLiteral("actExport"));
    actDrukuj = barNarzedzia->addAction(QStringLiteral("Drukuj"));
    actDrukuj->setObjectName(QStringLiteral("actDrukuj"));

    lblLevel = ReportLevelLabel(ClientArea(), QStringLiteral("lblLevel"));
    lblLevel->setText(QStringLiteral("Obrót w roku"));

    gridDoc = new TReportGrid(ClientArea(), QueryConnection(), QStringLiteral("QDoc"));
    gridDoc->SetSql(TProfitabilityQueries::CustomerLinesSql());
    gridDoc->SetColumns({{QStringLiteral("NR"), QStringLiteral("Dokument")},
                         {QStringLiteral("DATA"), QStringLiteral("Data")},
                         {QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Kontrahent")},
                         {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                         {QStringLiteral("WARTOSCNETTO"), QStringLiteral("Wartość netto"), 2, true},
                         {QStringLiteral("WARTOSCBRUTTO"), QStringLiteral("Wartość brutto"), 2, true},
                         {QStringLiteral("KOSZT"), QStringLiteral("Koszt netto"), 2, true},
                         MarkupColumn(),
                         MarginColumn(),
                         {QStringLiteral("ZYSK2"), QStringLiteral("Zysk"), 2, true},
                         {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3}});

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barNarzedzia);
    layout->addWidget(lblLevel);
    layout->addWidget(gridDoc, 1);

    connect(actExport, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            ExportGridToXls(gridDoc->View, this, windowTitle(), QString());
    });
    connect(actDrukuj, &QAction::triggered, this, [this] {
        if (!gridDoc->IsEmpty())
            PrintGrid(gridDoc->View, QString(), 1, gridDoc->FooterTexts());
    });
    connect(gridDoc, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
    connect(gridDoc, &TReportGrid::Opened, this, [this] { updateActions(); });
    connect(gridDoc, &TReportGrid::Closed, this, [this] { updateActions(); });
    updateActions();
}

void TRaportObrotKontrahentDetailForm::applyCostRight()
{
    if (!m_costs)
        RemoveCostColumns(*gridDoc);
}

void TRaportObrotKontrahentDetailForm::FormShow()
{
    TBaseForm::FormShow();
    if (!m_rightRead) {
        m_costs = HasRight(CurrentUserId, Right::ViewSalesCosts, false);
        m_rightRead = true;
        applyCostRight();
    }
    Open();
}

void TRaportObrotKontrahentDetailForm::Open()
{
    TWaitCursor wait;
    gridDoc->Close();
    TCustomerLinesFilter f;
    f.From = DateFrom.date();
    f.To = DateTo.date();
    f.CustomerId = CustomerId;
    f.SalespersonId = SalespersonId;
    f.ByAssignments = !MirtValues.WGWYSTAWIAJACYCH;
    f.ByGoods = ByGoods;
    f.GoodsId = GoodsId;
    f.ByGroup = ByGroup;
    f.GroupId = GroupId;
    f.Costs = m_costs;
    const QVariantMap params = TProfitabilityQueries::CustomerLinesParams(f);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridDoc->SetParam(it.key(), it.value());
    try {
        gridDoc->Open();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

void TRaportObrotKontrahentDetailForm::OpenRow(int Row)
{
    if (gridDoc->IsEmpty() || Row < 0 || Row >= gridDoc->RowCount())
        return;
    const int id = gridDoc->Value(Row, QStringLiteral("ID")).toInt();
    if (id > 0)
        OpenDocumentByType(this, gridDoc->Value(Row, QStringLiteral("TYP")).toInt(), id, {}, false);
}

void TRaportObrotKontrahentDetailForm::updateActions()
{
    const bool rows = !gridDoc->IsEmpty();
    actExport->setEnabled(rows);
    actDrukuj->setEnabled(rows);
}
