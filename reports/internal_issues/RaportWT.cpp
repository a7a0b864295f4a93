/*
 * Asks for the report's parameters, runs the list with them and leads from a row to its issue
 * lines or from the whole to the write-off printout. ShowParams stores the dialog's answer in the
 * form's fields, and RunQueries, ShowDetail and PrintWriteOff all read those fields. Filter packs
 * them into the one structure from which the parameters of both the list and the detail window are
 * made, so both use the same period and customer. UpdateActions ties the detail and write-off
 * actions to the grid having rows.
 */
#include "reports/internal_issues/RaportWT.h"

#include "core/KelException.h"
#include "core/MirtDM.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/base/ReportRegistration.h"
#include "reports/internal_issues/RaportWTDetail.h"
#include "reports/internal_issues/RaportWTParam.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/print/MirtPrintDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace kel::internal_issues;

namespace {

// Joined to a value's key it gives the key of that value's caption text, such as
// "FIRMA_IDFragment"; a change here must be matched where the dialog builds its results.
const QString kFragment = QStringLiteral("Fragment");

} // namespace

TRaportWTForm::TRaportWTForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportWTForm"));
    setWindowTitle(QStringLiteral("Rozchód wewnętrzny towarów - ZESTAWIENIA"));
    actDrukuj->setText(QStringLiteral("Drukuj listę"));

    actSzczegoly = new QAction(QStringLiteral("Wyświetl szczegóły"), this);
    actSzczegoly->setObjectName(QStringLiteral("actSzczegoly"));
    actDrukujLikwidacja = new QAction(QStringLiteral("Drukuj jako raport likwidacji"), this);
    actDrukujLikwidacja->setObjectName(QStringLiteral("actDrukujLikwidacja"));
    QAction* spacer = BarSpacer();
    // Each insert below goes in front of this same action, so the calls stand in the bar's final
    // order. On an empty bar it is null, and Qt then appends instead.
    QAction* first = BarManager->actions().value(0);
    BarManager->insertAction(first, actSzczegoly);
    BarManager->insertAction(first, actOdswiez);
    BarManager->insertSeparator(first);
    BarManager->insertSeparator(spacer);
    BarManager->insertAction(spacer, actDrukujLikwidacja);

    lblNaglowek = AddHeadingLabel(QStringLiteral("lblNaglowek"));
    lblPoziom = AddLevelLabel(QStringLiteral("lblPoziom"));

    gridRaport = AddGrid(ClientArea(), QStringLiteral("QWT"));
    gridRaport->SetSql(ReportSql());
    gridRaport->SetColumns({{QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("TOWAR"), QStringLiteral("Towar")},
                            {QStringLiteral("SYMBOL"), QStringLiteral("Symbol")},
                            {QStringLiteral("ILOSC"), QStringLiteral("Ilość"), 3, true},
                            {QStringLiteral("CENA"), QStringLiteral("Cena zakupu wg cennika"), 2},
                            {QStringLiteral("WARTOSC"), QStringLiteral("Wartość netto"), 2, true},
                            {QStringLiteral("TYP_ROZCHODU"), QStringLiteral("Typ rozchodu")}});
    ClientArea()->layout()->addWidget(gridRaport);
    // The cast is unchecked: the client area's layout has to be a QVBoxLayout. The stretch gives
    // the grid the height that the labels leave over.
    static_cast<QVBoxLayout*>(ClientArea()->layout())->setStretchFactor(gridRaport, 1);

    // The copies of the write-off printout: hidden until the print dialog
    // borrows it.
    kel::documents::TPrintPanelShape printShape;
    printShape.Arrange = kel::documents::TPrintPanelShape::Arrangement::Row;
    printShape.Logo = false;
    printShape.Margin = 0;
    PrintPanel = new kel::documents::TDocumentPrintPanel(this, printShape);

    pmRaport = new QMenu(this);
    pmRaport->addAction(actWykonajPonownie);
    pmRaport->addAction(actSzczegoly);
    pmRaport->addAction(actOdswiez);
    pmRaport->addSeparator();
    pmRaport->addAction(actExport);
    pmRaport->addAction(actDrukuj);
    pmRaport->addAction(actKopiuj);
    pmRaport->addAction(actResetuj);
    pmRaport->addSeparator();
    pmRaport->addAction(actDrukujLikwidacja);
    SetGridMenu(gridRaport, pmRaport);
    connect(gridRaport, &TReportGrid::RowActivated, this, [this](int Row) { ShowDetail(Row); });
    connect(actSzczegoly, &QAction::triggered, this, [this] { ShowDetail(gridRaport->CurrentRow()); });
    connect(actDrukujLikwidacja, &QAction::triggered, this, [this] { PrintWriteOff(); });
    // Has to come after the grid and both actions are made, since their first enabled state is
    // read from the grid.
    UpdateActions();
}

// The parts are joined without separators because each fragment brings its own leading comma:
// untouched parameters give the period text followed by ", wszystkie typy rozchodu, kontrahent:
// <Wszyscy>".
QString TRaportWTForm::LevelCaption() const
{
    return PeriodText() + IssueTypeFragment + CustomerFragment;
}

QString TRaportWTForm::Heading() const
{
    return QStringLiteral("Rozchód wewnętrzny towarów\r\n") + LevelCaption();
}

QString TRaportWTForm::PrintTitle() const
{
    return windowTitle();
}

// The form keeps the two dates as chosen; only here do they become the half-open period that the
// statements expect, so queries should take their dates from this and not from DateFrom and
// DateTo.
TInternalIssuesFilter TRaportWTForm::Filter() const
{
    TInternalIssuesFilter f;
    f.Period = HalfOpenPeriod(DateFrom, DateTo);
    f.IssueTypeId = IssueTypeId;
    f.CustomerId = CustomerId;
    return f;
}

// The current values go in as the dialog's starting point. A refused dialog returns before
// anything is taken over, so the fields still describe the previous parameters.
bool TRaportWTForm::ShowParams(QWidget* Owner)
{
    TReportParams params;
    FillPeriod(params);
    params.Values.insert(TRaportWTParamForm::IssueTypeValue(), IssueTypeId);
    params.Values.insert(TRaportWTParamForm::CustomerValue(), CustomerId);
    if (!ShowRaportWTParamForm(Owner, windowTitle(), params))
        return false;
    TakePeriod(params);
    const QVariantMap& v = params.Values;
    // Zero means all types, and a missing, unreadable or negative value ends there too: -1 becomes
    // 0. The customer below is treated the same way.
    IssueTypeId = std::max(0, v.value(TRaportWTParamForm::IssueTypeValue()).toInt());
    IssueTypeFragment = v.value(TRaportWTParamForm::IssueTypeValue() + kFragment).toString();
    CustomerId = std::max(0, v.value(TRaportWTParamForm::CustomerValue()).toInt());
    CustomerFragment = v.value(TRaportWTParamForm::CustomerValue() + kFragment).toString();
    CustomerName = v.value(TRaportWTParamForm::CustomerNameValue()).toString();
    return true;
}

void TRaportWTForm::RunQueries()
{
    // Both captions are set before the query runs, so they name the new parameters even when
    // opening the grid throws. Nothing is caught here; the error goes to the caller.
    lblPoziom->setText(LevelCaption());
    // The heading carries a CR LF pair between its lines, which the label gets as a plain line
    // feed.
    lblNaglowek->setText(QString(Heading()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    gridRaport->Close();
    const QVariantMap params = ReportParams(Filter());
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        gridRaport->SetParam(it.key(), it.value());
    gridRaport->Open();
}

// The base part runs even when the grid has not been made yet; the rest needs the grid to know
// whether there are rows.
void TRaportWTForm::UpdateActions()
{
    TBaseRaportForm::UpdateActions();
    if (!gridRaport)
        return;
    const bool rows = !gridRaport->IsEmpty();
    actSzczegoly->setEnabled(rows);
    actDrukujLikwidacja->setEnabled(rows);
}

// Serves both the activated row and the menu's current row, so a row number outside the list, such
// as -1 for no current row, ends here quietly.
void TRaportWTForm::ShowDetail(int Row)
{
    if (gridRaport->IsEmpty() || Row < 0 || Row >= gridRaport->RowCount())
        return;
    // Starts from the report's own filter and narrows only the issue type to the row's: in a
    // report over all types (0), a row of type 3 lists lines of type 3. The period and the
    // customer stay those of the report.
    TInternalIssuesFilter f = Filter();
    // A row of lines without an issue type shows the goods' lines of every type.
    f.IssueTypeId = std::max(0, gridRaport->Value(Row, QStringLiteral("X_TYPROZCHODU")).toInt());
    TRaportWTDetailForm detail(this, &QueryConnection());
    // The arguments must be set before ShowModal, because showing the window runs its query. The
    // window lives on the stack and is gone when this method returns.
    detail.SetArgs(gridRaport->Value(Row, QStringLiteral("X_TOWAR")).toInt(),
                   gridRaport->Value(Row, QStringLiteral("TOWAR")).toString(), f);
    detail.ShowModal();
}

// Hands the report's parameters to the printout, not the grid's rows; the grid only decides
// whether there is anything to print.
void TRaportWTForm::PrintWriteOff()
{
    if (gridRaport->IsEmpty())
        return;
    try {
        QString typeName;
        // The name is looked up only for a single chosen type. It stays empty for all types and
        // for a type whose row is no longer found.
        if (IssueTypeId != 0) {
            kel::db::Query q(QueryConnection(), IssueTypeNameSql());
            q.setParam(QStringLiteral("ID"), IssueTypeId);
            q.open();
            if (q.first())
                typeName = q.field(QStringLiteral("NAZWA")).asString();
        }
        TMirtPrintDialogForm dialog(this);
        dialog.SetReportFileName(kel::reports::GetRaportStratTemplate());
        dialog.SetMode(OutputMode::Print);
        // The panel comes back to the report, hidden, whatever the answer.
        if (dialog.ShowModalWithPanel(PrintPanel) != mrOk)
            return;
        TMirtReports* reports = TMirtReports::Of(this);
        // Read back from the dialog, since the user may have chosen another output than the Print
        // it started with.
        reports->SetOutputMode(dialog.Mode());
        // Without a customer the id is 0 and the name is passed empty. The number of copies is
        // read from the panel after the dialog has closed, and the dates are the form's own, not
        // the half-open period.
        kel::reports::PrintRaportStrat(*reports, CustomerId, CustomerId ? CustomerName : QString(), PrintPanel->Copies(),
                                       DateTo.date(), DateFrom.date(), typeName, IssueTypeId);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
}

// The dialog is registered along with the form because ShowParams relies on it to get the
// parameters.
void RegisterInternalIssuesReportWindows()
{
    RegisterRaportWTParamDialog();
    RegisterReportForm<TRaportWTForm>("ShowRaportWTForm");
}
