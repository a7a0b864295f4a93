// The customer and the sales profitability reports over 1,000 customers
// (or the number given) and 100,000 sales invoice lines of one month (or
// the number given) on 2,000 goods, each line delivered by a goods issue
// line whose cost rows take one or two purchase prices, with a price
// correction for every tenth invoice. In one run it times (a) the customer
// report's "Wykonaj" to the repaint of the customers grid with its cost
// columns (as a user with the right to see costs), (b) the same for the
// sales report's month view, and (c) a bare read of the same source rows:
// the month's invoice and correction lines of V_FS_POZYCJA with their
// customer, one plain SELECT read to the last row; prints the three and
// the ratios a/c and b/c. KEL_BENCH_VIEWS=1 adds the sales report's
// document view and the customer report's details of one customer. Exits
// with 1 when a customer or its cost is missing.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_customer_profitability [customers] [invoice lines]'.
#include "bench/CompanyBench.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "bench/support/SalesMonthFill.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"
#include "reports/turnover/RaportObrotKontrahent.h"
#include "reports/turnover/RaportObrotOkresowo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace {

// The reports as "Wykonaj" runs them, without their dialogs: the period is
// set by the benchmark.
class TBenchCustomersForm : public TRaportObrotKontrahentForm {
public:
    TBenchCustomersForm() : TRaportObrotKontrahentForm(nullptr, 0) {}

protected:
    bool AsksOnFirstShow() const override { return false; }
};

class TBenchSalesForm : public TRaportObrotOkresowoForm {
public:
    TBenchSalesForm() : TRaportObrotOkresowoForm(nullptr, 0) {}

protected:
    bool AsksOnFirstShow() const override { return false; }
};

void setMarch(TBaseRaportForm& Form)
{
    Form.WholePeriod = false;
    Form.PeriodKind = orInterval;
    Form.DateFrom = QDateTime(QDate(2030, 3, 1), QTime(0, 0));
    Form.DateTo = QDateTime(QDate(2030, 3, 31), QTime(0, 0));
}

// Runs the report and waits for the grid's repaint; the milliseconds.
qint64 timedRun(TBaseRaportForm& Form, TReportGrid& Grid, bool& Ran)
{
    QElapsedTimer t;
    t.start();
    Ran = Form.ExecuteReport() && Ran;
    kel::bench::WaitForPaint(*Grid.View->viewport());
    return t.elapsed();
}

int costedRows(const TReportGrid& Grid)
{
    int n = 0;
    for (int r = 0; r < Grid.RowCount(); ++r)
        if (!Grid.Value(r, QStringLiteral("KOSZT")).isNull() && Grid.Value(r, QStringLiteral("KOSZT")).toDouble() > 0)
            ++n;
    return n;
}

QString ratio(qint64 A, qint64 B)
{
    return QString::number(B > 0 ? double(A) / double(B) : 0.0, 'f', 2);
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const int goods = 2000;
    const int perInvoice = 10;
    const int invoices = std::max(1, lines / perInvoice);
    const int before = std::max(1, invoices / 10);
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_customer_profitability"));
        QElapsedTimer fill;
        fill.start();
        kel::bench::FillSalesMonth(c, {.Goods = goods, .Customers = customers, .Invoices = invoices, .Before = before,
                                       .PerInvoice = perInvoice});
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::RunFill(c, Sql, Params); };
        const QStringList corrected = {QStringLiteral("KFS"), QStringLiteral("KFS_X_POZYCJA")};
        kel::bench::SetFillTriggers(c, corrected, false);
        // A price correction of the first line of every tenth March invoice.
        run(QStringLiteral("INSERT INTO KFS (DATA, NR, IDX, X_FS, X_FIRMA, KURSWALUTY, X_UZYTKOWNIK, WARTOSCNETTO, "
                           "WARTOSCBRUTTO, WARTOSCNETTO_PLN, WARTOSCBRUTTO_PLN) "
                           "SELECT F.DATA + INTERVAL '1 hour', 'K/' || F.IDX, F.IDX, F.ID, F.X_FIRMA, 1, -1, "
                           "-1, -1.23, -1, -1.23 "
                           "FROM FS F WHERE F.NR LIKE 'F/%' AND F.IDX > CAST(:B AS integer) AND F.IDX % 10 = 0"),
            {before});
        run(QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, LP, X_TOWAR, ILOSC, CENANETTO, CENANETTO_OLD, "
                           "WARTOSCNETTO, WARTOSCBRUTTO) "
                           "SELECT K.ID, 1, P.X_TOWAR, 0, -1, P.CENANETTO, -1, -1.23 "
                           "FROM KFS K JOIN FS_X_POZYCJA P ON P.X_FS = K.X_FS AND P.LP = 1 WHERE K.NR LIKE 'K/%'"));
        kel::bench::SetFillTriggers(c, corrected, true);
        kel::bench::AnalyzeFill(c, corrected);
        const int inMonth = kel::bench::scalar(
            c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS "
                              "WHERE F.DATA >= '2030-03-01' AND F.DATA < '2030-04-01'"));
        const int corrections = kel::bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM KFS"));
        const int costRows = kel::bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM KOSZT"));
        out << "customers: " << customers << ", invoice lines in the month: " << inMonth << " (and "
            << before * perInvoice << " before), corrections: " << corrections << ", cost rows: " << costRows
            << ", filled in " << fill.elapsed() << " ms\n";
        out.flush();

        LoadPrawa();
        LoadPrawaUzytkownika();
        bool ran = true;

        // (a) The customer report's "Wykonaj" over March to the repaint of
        // the customers grid.
        TBenchCustomersForm customersForm;
        customersForm.resize(1200, 700);
        TReportGrid* customerGrid = customersForm.gridRaport;
        QElapsedTimer shown;
        shown.start();
        kel::bench::ShowUntilFirstPaint(customersForm, *customerGrid->View->viewport(), shown);
        setMarch(customersForm);
        const qint64 customerMs = timedRun(customersForm, *customerGrid, ran);
        const int customerCosted = costedRows(*customerGrid);

        // (b) The sales report's month view.
        TBenchSalesForm salesForm;
        salesForm.resize(1200, 700);
        salesForm.Monthly = true;
        shown.restart();
        // The documents grid is on top until a monthly run.
        kel::bench::ShowUntilFirstPaint(salesForm, *salesForm.gridFaktury->View->viewport(), shown);
        setMarch(salesForm);
        const qint64 monthsMs = timedRun(salesForm, *salesForm.gridRaport, ran);
        const int monthRows = salesForm.gridRaport->RowCount();
        const int monthsCosted = costedRows(*salesForm.gridRaport);

        // (c) The same source rows read bare: the month's invoice and
        // correction lines with their customer, no grouping, no cost.
        QElapsedTimer t;
        t.start();
        kel::db::Query bare(c, QStringLiteral("SELECT V.X_FIRMA, FI.NAZWAZWYCZAJOWA, V.X_TOWAR, V.ILOSC, "
                                              "V.WARTOSCNETTO, V.WARTOSCBRUTTO, V.RODZAJ, V.X_DOKUMENT, V.DATA "
                                              "  FROM V_FS_POZYCJA V JOIN FIRMA FI ON FI.ID = V.X_FIRMA "
                                              " WHERE V.DATA >= :OD AND V.DATA < :DO"));
        bare.setParam(QStringLiteral("OD"), QDateTime(QDate(2030, 3, 1), QTime(0, 0)));
        bare.setParam(QStringLiteral("DO"), QDateTime(QDate(2030, 4, 1), QTime(0, 0)));
        bare.open();
        int bareRows = 0;
        for (bool more = bare.first(); more; more = bare.next())
            ++bareRows;
        const qint64 bareMs = t.elapsed();

        if (qEnvironmentVariableIsSet("KEL_BENCH_VIEWS")) {
            salesForm.Monthly = false;
            const qint64 documentsMs = timedRun(salesForm, *salesForm.gridFaktury, ran);
            out << "  sales report, documents: " << documentsMs << " ms, " << salesForm.gridFaktury->RowCount()
                << " rows\n";
            customerGrid->View->setCurrentIndex(customerGrid->Model->index(1, 0));
            const int reloads = customersForm.DetailReloads();
            t.restart();
            while (customersForm.DetailReloads() == reloads && t.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::AllEvents, 10);
            out << "  customer details of one customer (after the 300 ms rest): " << t.elapsed() << " ms\n";
        }
        out << "(a) Wykonaj to the customers grid:  " << customerMs << " ms (" << customerGrid->RowCount()
            << " customers, " << customerCosted << " with their cost)\n"
            << "(b) Wykonaj to the months grid:     " << monthsMs << " ms (" << monthRows
            << " rows, " << monthsCosted << " with their cost)\n"
            << "(c) bare read of the source rows:   " << bareMs << " ms (" << bareRows << " rows)\n"
            << "a/c: " << ratio(customerMs, bareMs) << ", b/c: " << ratio(monthsMs, bareMs) << "\n";
        if (!ran || customerGrid->RowCount() != customers || customerCosted != customers
            || monthRows != 1 || monthsCosted != 1)
            rc = 1;
        customersForm.hide();
        salesForm.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
