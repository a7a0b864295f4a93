/*
 * Shows two report windows, goods issued and goods received, built on one shared form that differs
 * by a flag and by which parameter and documents windows it opens. ShowParams passes the form's
 * period, origins and group through a dialog and stores the answer in its fields. RunQueries then
 * binds those fields to the grid through Filter and writes them into the label through Heading, so
 * both describe the same choice. ShowDetails reads the current grid row and opens its list of
 * documents. The registration function at the end makes the windows known to the launcher.
 */
#include "reports/origins/OriginReports.h"

#include "core/MirtUtils.h"
#include "reports/base/ReportTransaction.h"
#include "reports/origins/OriginDocuments.h"
#include "reports/origins/OriginParams.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::originvalues;

using namespace kel::origins;

// Issues selects both the statement and the column set, and Filter and Heading test the same flag
// later. Nothing is queried here; the grid stays closed until RunQueries opens it.
TOriginReportForm::TOriginReportForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection, bool Issues)
    : TBaseRaportForm(Owner, AppWindow, Connection)
    , m_issues(Issues)
{
    WholePeriod = false;
    PeriodKind = orMonth;
    actExport->setText(QStringLiteral("Eksport do XLS"));
    actSzczegoly = new QAction(QStringLiteral("Wyświetl szczegóły"), this);
    actSzczegoly->setObjectName(QStringLiteral("actSzczegoly"));
    // Both insertions go before the spacer, so the bar ends with separator, actSzczegoly, spacer
    // in that order.
    QAction* spacer = BarSpacer();
    BarManager->insertSeparator(spacer);
    BarManager->insertAction(spacer, actSzczegoly);

    lblNaglowek = AddHeadingLabel(QStringLiteral("lblNaglowek"));
    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    gridRaport->SetSql(Issues ? IssueOriginSql() : ReceiptOriginSql());
    QVector<TReportColumn> columns = {{QStringLiteral("ROK"), QStringLiteral("Rok")},
                                      {QStringLiteral("MIESIAC"), QStringLiteral("Miesiąc")},
                                      {QStringLiteral("KWARTAL"), QStringLiteral("Kwartał")},
                                      {QStringLiteral("GRUPA"), QStringLiteral("Grupa towarów")},
                                      {QStringLiteral("PRZYJECIE"), QStringLiteral("Przyjęcie kraj/zagranica")}};
    // Only the issue statement groups by destination, so the receipts grid has no WYDANIE column.
    if (Issues)
        columns.append({QStringLiteral("WYDANIE"), QStringLiteral("Wydanie kraj/zagranica")});
    columns.append({QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true});
    columns.append({.Field = QStringLiteral("WAGA"), .Caption = QStringLiteral("Waga"), .Decimals = 3, .Sum = true,
                    .SumSuffix = QStringLiteral(" kg")});
    gridRaport->SetColumns(columns);
    ClientArea()->layout()->addWidget(gridRaport);
    // The cast is unchecked, so the client area's layout has to be a QVBoxLayout. Stretch 1 gives
    // the spare height to the grid rather than to the heading.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(gridRaport, 1);

    // The menu shares its QAction objects with the form, so enabling or disabling one in
    // UpdateActions takes effect here as well.
    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addAction(actSzczegoly);
    pmRaport->addSeparator();
    pmRaport->addAction(actExport);
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    SetGridMenu(gridRaport, pmRaport);
    connect(actSzczegoly, &QAction::triggered, this, [this] { ShowDetails(); });
    // Activating a row does not go through actSzczegoly, so its disabled state does not stop this
    // path. That is why ShowDetails checks the grid again.
    connect(gridRaport, &TReportGrid::RowActivated, this, [this] { ShowDetails(); });
}

// The receipts report passes oBoth for the issue origin, whatever IssueOrigin holds, because its
// rows are not split by destination.
TOriginFilter TOriginReportForm::Filter() const
{
    TOriginFilter f;
    f.From = DateFrom;
    f.To = DateTo;
    f.GroupId = GroupId;
    f.Receipt = ReceiptOrigin;
    f.Issue = m_issues ? IssueOrigin : oBoth;
    return f;
}

QString TOriginReportForm::Heading() const
{
    QString texts = ReceiptHeadingText(ReceiptOrigin);
    if (m_issues)
        texts += QStringLiteral(", ") + IssueHeadingText(IssueOrigin);
    // With GroupId 0 the name is left empty, so a GroupName that does not belong to the current
    // choice cannot appear.
    texts += QStringLiteral(", ") + (GroupId > 0 ? GroupName : QString());
    return windowTitle() + QStringLiteral("\r\n") + PeriodCaption(false, DateFrom.date(), DateTo.date()) +
           QStringLiteral("\r\n") + texts;
}

// The dialog works on a local copy of the parameters. Cancelling returns false before anything is
// taken back, so the form keeps its former period, origins and group.
bool TOriginReportForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(kReceipt, ReceiptOrigin);
    params.Values.insert(kIssue, IssueOrigin);
    params.Values.insert(kGroupId, GroupId);
    if (!ShowDialog(Owner, params))
        return false;
    TakePeriod(params);
    // The period is always shown as days, never as the whole activity.
    WholePeriod = false;
    // A missing origin keeps its present value, while a missing group falls back to 0, which means
    // every group.
    ReceiptOrigin = params.Values.value(kReceipt, ReceiptOrigin).toInt();
    IssueOrigin = params.Values.value(kIssue, IssueOrigin).toInt();
    GroupId = params.Values.value(kGroupId, 0).toInt();
    GroupName = params.Values.value(kGroupName).toString();
    return true;
}

void TOriginReportForm::RunQueries()
{
    // The grid is closed before new parameters are bound and reopened last, once the heading
    // matches them.
    gridRaport->Close();
    BindOriginFilter(*gridRaport, Filter());
    // The caption is the window's title; the label shows the rest on one line.
    lblNaglowek->setText(Heading().section(QStringLiteral("\r\n"), 1).replace(QStringLiteral("\r\n"), QStringLiteral(", ")));
    gridRaport->Open();
}

void TOriginReportForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    // The pointers are tested because the action and the grid exist only after the constructor has
    // made them.
    if (actSzczegoly)
        actSzczegoly->setEnabled(gridRaport && gridRaport->IsOpen() && !gridRaport->IsEmpty());
}

// ---- issues

TRaportTowarWydaniaPrzyjeciaForm::TRaportTowarWydaniaPrzyjeciaForm(QWidget* Owner, int AppWindow,
                                                                   kel::db::Connection* Connection)
    : TOriginReportForm(Owner, AppWindow, Connection, true)
{
    setObjectName(QStringLiteral("RaportTowarWydaniaPrzyjeciaForm"));
    setWindowTitle(QStringLiteral("Raport ilości i wagi wydanego towaru - ZESTAWIENIA"));
    m_exportTitle = QStringLiteral("Raport ilości i wagi wydanego towaru");
    // Called once the base constructor has built the grid and the action, so the details action
    // starts disabled while the grid is closed.
    UpdateActions();
}

bool TRaportTowarWydaniaPrzyjeciaForm::ShowDialog(QWidget* Owner, TReportParams& Params)
{
    return ShowRaportTowarWydaniaPrzyjeciaParamForm(Owner, windowTitle(), Params);
}

void TRaportTowarWydaniaPrzyjeciaForm::ShowDetails()
{
    // The row's year and month are not passed on; the documents window gets the form's whole
    // period.
    const int row = gridRaport->CurrentRow();
    if (!gridRaport->IsOpen() || gridRaport->IsEmpty() || row < 0)
        return;
    const int group = gridRaport->Value(row, QStringLiteral("X_GRUPA")).toInt();
    // The flags and the origin codes run in opposite directions, so they must go through
    // OriginOfFlag: flag 1 becomes oDomestic (0) and flag 0 becomes oForeign (1).
    ShowRaportTowarWydaniaPrzyjecia_DokumentyForm(
        this, &QueryConnection(), false, gridRaport->Value(row, QStringLiteral("GRUPA")).toString(), group, false,
        false, OriginOfFlag(gridRaport->Value(row, QStringLiteral("B_PRZYJECIE_KRAJ")).toInt()),
        OriginOfFlag(gridRaport->Value(row, QStringLiteral("B_WYDANIE_KRAJ")).toInt()), DateFrom, DateTo);
}

// ---- receipts

TRaportTowarPrzyjeciaForm::TRaportTowarPrzyjeciaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TOriginReportForm(Owner, AppWindow, Connection, false)
{
    setObjectName(QStringLiteral("RaportTowarPrzyjeciaForm"));
    setWindowTitle(QStringLiteral("Raport ilości i wagi przyjętego towaru - ZESTAWIENIA"));
    m_exportTitle = QStringLiteral("Raport ilości i wagi przyjętego towaru");
    UpdateActions();
}

bool TRaportTowarPrzyjeciaForm::ShowDialog(QWidget* Owner, TReportParams& Params)
{
    return ShowRaportTowarPrzyjeciaParamForm(Owner, windowTitle(), Params);
}

void TRaportTowarPrzyjeciaForm::ShowDetails()
{
    const int row = gridRaport->CurrentRow();
    if (!gridRaport->IsOpen() || gridRaport->IsEmpty() || row < 0)
        return;
    // Same flag conversion as for issues, but with the receipt origin alone, as these rows carry
    // no destination.
    ShowRaportTowarPrzyjecia_DokumentyForm(
        this, &QueryConnection(), false, gridRaport->Value(row, QStringLiteral("GRUPA")).toString(),
        gridRaport->Value(row, QStringLiteral("X_GRUPA")).toInt(), false,
        OriginOfFlag(gridRaport->Value(row, QStringLiteral("B_PRZYJECIE_KRAJ")).toInt()), DateFrom, DateTo);
}

void RegisterOriginReportWindows()
{
    RegisterOriginParamDialogs();
    RegisterOriginDocumentWindows();
    RegisterReportFormOnOwnTransaction<TRaportTowarWydaniaPrzyjeciaForm>("ShowRaportTowarWydaniaPrzyjeciaForm");
    RegisterReportFormOnOwnTransaction<TRaportTowarPrzyjeciaForm>("ShowRaportTowarPrzyjeciaForm");
}
