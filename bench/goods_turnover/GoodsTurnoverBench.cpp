// The goods turnover report over 2,000 goods (or the number given) and
// 50,000 sales invoice lines of one month (or the number given), each
// delivered by a goods issue line whose cost rows take one or two purchase
// prices, with a tenth as many lines in the month before. Times (a) the
// report's "Wykonaj" (every view opened, the sales ones with their cost
// columns, as a user with the right to see costs) to the repaint of the
// sales-by-goods grid, and (b) a bare read of the same source rows: the
// month's rows of V_FS_POZYCJA with their issue lines, one plain SELECT
// read to the last row; prints both and their ratio. Exits with 1 when the
// report's sales-by-goods rows miss a goods item or its cost.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_goods_turnover [goods] [invoice lines]'.
#include "bench/CompanyBench.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "bench/support/SalesMonthFill.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"
#include "reports/turnover/RaportObrotTowar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace {

// The report as "Wykonaj" runs it, without its dialog: the period is set
// by the benchmark.
class TBenchTurnoverForm : public TRaportObrotTowarForm {
public:
    TBenchTurnoverForm() : TRaportObrotTowarForm(nullptr, 0) {}

protected:
    bool AsksOnFirstShow() const override { return false; }
};

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50000;
    const int perInvoice = 10;
    const int invoices = std::max(1, lines / perInvoice);
    const int before = std::max(1, invoices / 10);
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_goods_turnover"));
        QElapsedTimer fill;
        fill.start();
        kel::bench::FillSalesMonth(c, {.Goods = goods, .Customers = 500, .Invoices = invoices, .Before = before,
                                       .PerInvoice = perInvoice});
        const int inMonth = kel::bench::scalar(
            c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN FS F ON F.ID = P.X_FS "
                              "WHERE F.DATA >= '2030-03-01' AND F.DATA < '2030-04-01'"));
        const int costRows = kel::bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM KOSZT"));
        out << "goods: " << goods << ", invoice lines in the month: " << inMonth << " (and "
            << before * perInvoice << " before), cost rows: " << costRows << ", filled in " << fill.elapsed()
            << " ms\n";
        out.flush();

        // (a) "Wykonaj" over March to the repaint of the sales-by-goods grid.
        LoadPrawa();
        LoadPrawaUzytkownika();
        TBenchTurnoverForm form;
        form.resize(1200, 700);
        TReportGrid* grid = form.Grid(TTurnoverView::SalesByGoods);
        QElapsedTimer shown;
        shown.start();
        kel::bench::ShowUntilFirstPaint(form, *grid->View->viewport(), shown);
        form.WholePeriod = false;
        form.DateFrom = QDateTime(QDate(2030, 3, 1), QTime(0, 0));
        form.DateTo = QDateTime(QDate(2030, 3, 31), QTime(0, 0));
        QElapsedTimer t;
        t.start();
        const bool ran = form.ExecuteReport();
        kel::bench::WaitForPaint(*grid->View->viewport());
        const qint64 report = t.elapsed();
        int withCost = 0;
        for (int r = 0; r < grid->RowCount(); ++r)
            if (!grid->Value(r, QStringLiteral("KOSZT")).isNull() && grid->Value(r, QStringLiteral("KOSZT")).toDouble() > 0)
                ++withCost;

        // (b) The same source rows read bare: the month's invoice lines of
        // V_FS_POZYCJA and their issue lines, no grouping, no cost.
        t.restart();
        kel::db::Query bare(c, QStringLiteral(
            "SELECT V.X_TOWAR, V.ILOSC, V.WARTOSCNETTO, V.X_FIRMA, V.X_UZYTKOWNIK, NULL AS X_WZ_X_TOWAR "
            "  FROM V_FS_POZYCJA V WHERE V.DATA >= :OD AND V.DATA < :DO "
            "UNION ALL "
            "SELECT X.X_TOWAR, X.ILOSC, NULL, F.X_FIRMA, F.X_UZYTKOWNIK, X.ID "
            "  FROM FS F JOIN WZ_X_FS L ON L.X_FS = F.ID JOIN WZ_X_TOWAR X ON X.X_WZ = L.X_WZ "
            " WHERE F.DATA >= :OD AND F.DATA < :DO"));
        bare.setParam(QStringLiteral("OD"), QDateTime(QDate(2030, 3, 1), QTime(0, 0)));
        bare.setParam(QStringLiteral("DO"), QDateTime(QDate(2030, 4, 1), QTime(0, 0)));
        bare.open();
        int bareRows = 0;
        for (bool more = bare.first(); more; more = bare.next())
            ++bareRows;
        const qint64 bareMs = t.elapsed();

        if (qEnvironmentVariableIsSet("KEL_BENCH_VIEWS"))
            for (int v = 0; v < TurnoverViewCount; ++v) {
                TReportGrid* g = form.Grid(TTurnoverView(v));
                t.restart();
                g->Close();
                g->Open();
                out << "  " << TRaportObrotTowarForm::ViewCaption(TTurnoverView(v)) << ": " << t.elapsed() << " ms, "
                    << g->RowCount() << " rows\n";
            }
        out << "Wykonaj to the sales-by-goods grid: " << report << " ms (" << grid->RowCount() << " goods, " << withCost
            << " with their cost)\n"
            << "bare read of the source rows:       " << bareMs << " ms (" << bareRows << " rows)\n"
            << "ratio:                              "
            << QString::number(bareMs > 0 ? double(report) / double(bareMs) : 0.0, 'f', 2) << "\n";
        if (!ran || grid->RowCount() != std::min(goods, inMonth) || withCost != grid->RowCount())
            rc = 1;
        form.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
