/*
 * Puts three period reports on screen, each a window with one grid whose SQL and columns are fixed
 * in its constructor. The period comes from the base form's DateFrom and DateTo. On a run,
 * RunQueries() closes the grid, binds the period as a half-open range and opens the grid again, so
 * the grid holds the only copy of the result. The purchased services report also leads from a row
 * to its source document. Nothing here is reachable by name until the registration function at the
 * end has run.
 */
#include "reports/warehouse_value/WarehouseValueReports.h"

#include "core/Login.h"
#include "core/MirtUtils.h"
#include "reports/base/ReportParamDialog.h"
#include "reports/base/ReportPeriod.h"
#include "reports/base/ReportRegistration.h"
#include "reports/warehouse_value/WarehouseValueQueries.h"
#include "ui/launchers/FormLauncher.h"

#include <QLayout>

namespace {

// The conversion makes the whole last day count. For 1 to 31 January, :OD is 1 January 00:00 and
// :DO is 1 February 00:00, so a document of 31 January 15:30 is still inside and one of 1 February
// 00:00 is not. OD and DO must stay the parameter names in all three queries.
void bindPeriod(TReportGrid& Grid, const QDateTime& From, const QDateTime& To)
{
    const TReportPeriod period = HalfOpenPeriod(From, To);
    Grid.SetParam(QStringLiteral("OD"), period.From);
    Grid.SetParam(QStringLiteral("DO"), period.Until);
}

} // namespace

// ---- document values by kind

TRaportDokumentyMagazynoweSumaForm::TRaportDokumentyMagazynoweSumaForm(QWidget* Owner, int AppWindow,
                                                                       kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportDokumentyMagazynoweSumaForm"));
    setWindowTitle(QStringLiteral("Wartość dokumentów magazynowych wg typów - ZESTAWIENIA"));
    actExport->setText(QStringLiteral("Eksport do xls"));
    gridDok = AddGrid(ClientArea(), QStringLiteral("gridDok"));
    ClientArea()->layout()->addWidget(gridDok);
    gridDok->SetSql(DocumentValuesSql());
    // The values are already signed, so the column's sum is the net change of the stock value:
    // receipts of 500.00 and issues of -300.00 give 200.00.
    gridDok->SetColumns({{QStringLiteral("OPIS"), QStringLiteral("Opis")},
                         {QStringLiteral("TYP_DOKUMENTU"), QStringLiteral("Typ dokumentu")},
                         {QStringLiteral("WARTOSC"), QStringLiteral("Wartość netto"), 2, true}});
}

void TRaportDokumentyMagazynoweSumaForm::RunQueries()
{
    // The old result goes first, then the new period is bound, and only Open() runs the query, so
    // parameters set after it would miss this run.
    gridDok->Close();
    bindPeriod(*gridDok, DateFrom, DateTo);
    gridDok->Open();
}

QString TRaportDokumentyMagazynoweSumaForm::ExportTitle() const
{
    return QStringLiteral("Wartość dokumentów magazynowych wg typów");
}

// ---- warehouse balance

TRaportBilansMagazynForm::TRaportBilansMagazynForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportBilansMagazynForm"));
    setWindowTitle(QStringLiteral("Wartościowy raport okresowy - ZESTAWIENIA"));
    gridMagazyn = AddGrid(ClientArea(), QStringLiteral("gridMagazyn"));
    ClientArea()->layout()->addWidget(gridMagazyn);
    gridMagazyn->SetSql(WarehouseBalanceSql());
    // The difference is end minus start in each row, so the three sums agree as well. A warehouse
    // going from 1000.00 to 1250.00 and one going from 0.00 to 400.00 show 250.00 and 400.00, with
    // sums of 1000.00, 1650.00 and 650.00.
    gridMagazyn->SetColumns({{QStringLiteral("MAGAZYN"), QStringLiteral("Magazyn")},
                             {QStringLiteral("WARTOSC_OTWARCIE"), QStringLiteral("Wartość przy otwarciu"), 2, true},
                             {QStringLiteral("WARTOSC_ZAMKNIECIE"), QStringLiteral("Wartość przy zamknięciu"), 2, true},
                             {QStringLiteral("ROZNICA"), QStringLiteral("Różnica wartości"), 2, true}});
}

void TRaportBilansMagazynForm::RunQueries()
{
    gridMagazyn->Close();
    bindPeriod(*gridMagazyn, DateFrom, DateTo);
    // An invalid date is passed as Null rather than as a date, because Null is what makes the
    // query fall back to the start stored in MIRT.
    gridMagazyn->SetParam(QStringLiteral("MAGAZYNSTART"),
                          MirtValues.MAGAZYNSTART_DATA.isValid() ? QVariant(MirtValues.MAGAZYNSTART_DATA) : QVariant());
    gridMagazyn->Open();
}

QString TRaportBilansMagazynForm::PrintTitle() const
{
    // The caption takes the dates as chosen, not the query's bounds, so a January report names 31
    // January and not 1 February.
    return QStringLiteral("Wartość magazynów %1").arg(PeriodCaptionByKind(PeriodKind, DateFrom.date(), DateTo.date()));
}

QString TRaportBilansMagazynForm::ExportTitle() const
{
    return QStringLiteral("Wartościowy raport okresowy");
}

// ---- purchased services

TRaportUslugiForm::TRaportUslugiForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection)
    : TBaseRaportForm(Owner, AppWindow, Connection)
{
    setObjectName(QStringLiteral("RaportUslugiForm"));
    setWindowTitle(QStringLiteral("Raport zakupionych usług i usług związanych z zakupem towarów - ZESTAWIENIA"));
    actExport->setText(QStringLiteral("Eksport do XLS"));
    gridRaport = AddGrid(ClientArea(), QStringLiteral("gridRaport"));
    ClientArea()->layout()->addWidget(gridRaport);
    gridRaport->SetSql(PurchasedServicesSql());
    // TYPDOKUMENTU and X_DOKUMENT get no column, yet OpenRow() reads them from the row by name, so
    // the query must keep returning them.
    gridRaport->SetColumns({{QStringLiteral("KONTRAHENT"), QStringLiteral("Kontrahent")},
                            {QStringLiteral("TYTULEM"), QStringLiteral("Tytułem")},
                            {QStringLiteral("DOKUMENT"), QStringLiteral("Zobowiązanie")},
                            {QStringLiteral("DATA"), QStringLiteral("Data")},
                            {QStringLiteral("KWOTA"), QStringLiteral("Wartość netto"), 2, true},
                            {QStringLiteral("IMIENAZWISKO"), QStringLiteral("Powiązany użytkownik")}});
    connect(gridRaport, &TReportGrid::RowActivated, this, [this](int Row) { OpenRow(Row); });
}

void TRaportUslugiForm::RunQueries()
{
    gridRaport->Close();
    bindPeriod(*gridRaport, DateFrom, DateTo);
    gridRaport->Open();
}

void TRaportUslugiForm::OpenRow(int Row)
{
    // An activation without a usable row is ignored, so the field reads below work on a real row.
    if (gridRaport->IsEmpty() || Row < 0)
        return;
    const int kind = gridRaport->Value(Row, QStringLiteral("TYPDOKUMENTU")).toInt();
    const int id = gridRaport->Value(Row, QStringLiteral("X_DOKUMENT")).toInt();
    // The kind decides which window understands the id: 4 is a purchase invoice, 0 a payable made
    // without a document. Another kind opens nothing. Since the query gives one row per invoice
    // line, several rows can open the same invoice.
    if (kind == 4)
        OpenDocumentByType(this, 4, id, {}, false);
    else if (kind == 0)
        ShowEditZobowiazanieForm(id, this);
}

QString TRaportUslugiForm::PrintTitle() const
{
    return QStringLiteral("Raport usług związanych z zakupem towarów %1")
        .arg(PeriodCaptionByKind(PeriodKind, DateFrom.date(), DateTo.date()));
}

QString TRaportUslugiForm::ExportTitle() const
{
    return QStringLiteral("Raport usług związanych z zakupem towarów");
}

void RegisterWarehouseValueReportWindows()
{
    RegisterBaseReportParamDialog();
    // The strings are the lookup keys of the launcher, so renaming a class leaves them alone,
    // while changing a string cuts the report off from its launcher row.
    RegisterReportForm<TRaportDokumentyMagazynoweSumaForm>("ShowRaportDokumentyMagazynoweSumaForm");
    RegisterReportForm<TRaportBilansMagazynForm>("ShowRaportBilansMagazynForm");
    RegisterReportForm<TRaportUslugiForm>("ShowRaportUslugiForm");
}
