// The stock at a day's end and the issue report by origin over the
// warehouse balance's fixture: 5,000 goods (or the number given) in 3
// warehouses with 100,000 movements (or the number given), two thirds
// receipts from domestic and foreign suppliers, one third issues to
// domestic and foreign customers, each issue line with the cost layer it
// drew from an earlier receipt line of its goods. Times (a) the stock at
// the end of 2030-09-30 for the three warehouses, run with the values the
// dialog's OK hands over, to the repaint of its grid, (b) the issue report
// by origin for 2030-01-01 to 2030-09-30 the same way, and (c) a bare read
// of the source rows: the movements of the three warehouses up to the
// day, one plain SELECT read to its last row; prints the three and the
// ratios a/c and b/c. Exits with 1 when a report comes back empty.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_stock_at_day [goods] [movements]'.
#include "bench/CompanyBench.h"
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "bench/support/SalesMonthFill.h"
#include "core/MirtRights.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"
#include "reports/origins/OriginReports.h"
#include "reports/stock/StockDayReports.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace {

// The reports as their run after the dialog's OK does it, without the
// first dialog: the benchmark sets the values.
class TBenchStockForm : public TRaportMagazynyForm {
public:
    explicit TBenchStockForm(kel::db::Connection* C) : TRaportMagazynyForm(nullptr, 0, C) {}

protected:
    bool AsksOnFirstShow() const override { return false; }
};

class TBenchOriginForm : public TRaportTowarWydaniaPrzyjeciaForm {
public:
    explicit TBenchOriginForm(kel::db::Connection* C) : TRaportTowarWydaniaPrzyjeciaForm(nullptr, 0, C) {}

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
    const int goods = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    const int movements = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_stock_at_day"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        const QStringList filled = {QStringLiteral("PZ"), QStringLiteral("PZ_X_TOWAR"), QStringLiteral("WZ"),
                                    QStringLiteral("WZ_X_TOWAR"), QStringLiteral("KOSZT"),
                                    QStringLiteral("TOWAR_X_GRUPATOWAROW")};
        kel::bench::SetFillTriggers(c, filled, false);
        run(QStringLiteral("INSERT INTO MAGAZYN (NAZWA) SELECT 'Magazyn ' || g FROM generate_series(1, 3) g"));
        run(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) SELECT 'Grupa ' || g FROM generate_series(1, 20) g"));
        run(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, KRAJ, B_POLSKA) "
                           "SELECT 'Kontrahent ' || g, 'Kontrahent ' || g, "
                           "       CASE WHEN g % 3 = 0 THEN 'Niemcy' WHEN g % 3 = 1 THEN 'Polska' END, g % 3 <> 0 "
                           "  FROM generate_series(1, 60) g"));
        run(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, WAGA_JM) "
                           "SELECT 'Towar ' || g, 'T' || g, 0, 0.5 + g % 7 FROM generate_series(1, CAST(:N AS integer)) g"),
            {goods});
        run(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) "
                           "SELECT T.ID, G.ID, true FROM TOWAR T "
                           "  JOIN (SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N FROM GRUPATOWAROW) G "
                           "    ON G.N = T.ID % 20 WHERE T.NAZWA LIKE 'Towar %'"));
        // 20 lines per document, as the warehouse balance's fixture.
        const int receiptDocs = (movements * 2 / 3) / 20;
        const int issueDocs = (movements - receiptDocs * 20) / 20;
        const QString arrays = QStringLiteral(
            "WITH M AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM MAGAZYN WHERE NAZWA LIKE 'Magazyn %'), "
            "T AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM TOWAR WHERE NAZWA LIKE 'Towar %'), "
            "F AS (SELECT array_agg(ID ORDER BY ID) AS IDS FROM FIRMA WHERE NAZWA LIKE 'Kontrahent %'), ");
        run(arrays + QStringLiteral(
                "H AS (INSERT INTO PZ (DATA, X_MAGAZYN, TYP_PRZYJECIA, NR, X_FIRMA) "
                "      SELECT timestamp '2030-01-01' + g * (interval '1 year' / CAST(:N AS integer)), M.IDS[1 + g % 3], "
                "             0, 'P/' || g, F.IDS[1 + g % 60] "
                "        FROM generate_series(1, CAST(:N AS integer)) g, M, F RETURNING ID) "
                "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 10, 1 + (H.ID + l) % 50, l "
                "  FROM H, T, generate_series(1, 20) l"),
            {receiptDocs});
        run(arrays + QStringLiteral(
                "H AS (INSERT INTO WZ (DATA, X_MAGAZYN, TYP_WYDANIA, NR, X_FIRMA) "
                "      SELECT timestamp '2030-01-01 05:00' + g * (interval '1 year' / CAST(:N AS integer)), "
                "             M.IDS[1 + g % 3], 0, 'W/' || g, F.IDS[1 + (g * 7) % 60] "
                "        FROM generate_series(1, CAST(:N AS integer)) g, M, F RETURNING ID) "
                "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP) "
                "SELECT H.ID, T.IDS[1 + (H.ID * 20 + l) % array_length(T.IDS, 1)], 4, l "
                "  FROM H, T, generate_series(1, 20) l"),
            {issueDocs});
        // Each issue line drew its 4 from the newest earlier receipt line of
        // its goods in its warehouse.
        run(QStringLiteral(
            "INSERT INTO KOSZT (X_WYD_X_TOWAR, WYD_TYP, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, KOSZT, "
            "                   X_TOWAR, DATA) "
            "SELECT X.ID, 11, 10, S.ID, X.ILOSC, S.CENANETTO, X.ILOSC * S.CENANETTO, X.X_TOWAR, W.DATA "
            "  FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ "
            "  JOIN LATERAL (SELECT PX.ID, PX.CENANETTO FROM PZ_X_TOWAR PX JOIN PZ P ON P.ID = PX.X_PZ "
            "                 WHERE PX.X_TOWAR = X.X_TOWAR AND P.X_MAGAZYN = W.X_MAGAZYN AND P.DATA < W.DATA "
            "                 ORDER BY P.DATA DESC LIMIT 1) S ON true"));
        kel::bench::SetFillTriggers(c, filled, true);
        run(QStringLiteral("ANALYZE"));
        const int costRows = kel::bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM KOSZT"));
        out << "goods: " << goods << ", receipt lines: " << receiptDocs * 20 << ", issue lines: " << issueDocs * 20
            << ", cost rows: " << costRows << ", filled in " << fill.elapsed() << " ms\n";
        out.flush();
        LoadPrawa();
        LoadPrawaUzytkownika();
        RegisterStockDayReportWindows();
        RegisterOriginReportWindows();
        QList<int> warehouses;
        {
            kel::db::Query q(c, QStringLiteral("SELECT ID FROM MAGAZYN WHERE NAZWA LIKE 'Magazyn %' ORDER BY ID"));
            q.open();
            for (bool more = q.first(); more; more = q.next())
                warehouses << q.field(0).asInteger();
        }
        const QDate day(2030, 9, 30);

        // (a) The stock at the day's end of the three warehouses.
        TBenchStockForm stock(&c);
        stock.resize(1200, 700);
        QElapsedTimer shown;
        shown.start();
        kel::bench::ShowUntilFirstPaint(stock, *stock.gridRaport->View->viewport(), shown);
        stock.Day = day;
        stock.WarehouseIds = warehouses;
        QElapsedTimer t;
        t.start();
        const bool ranStock = stock.ExecuteReport();
        kel::bench::WaitForPaint(*stock.gridRaport->View->viewport());
        const qint64 stockMs = t.elapsed();
        const int stockRows = stock.gridRaport->RowCount();

        // (b) The issue report by origin over the year to the day.
        TBenchOriginForm origin(&c);
        origin.resize(1200, 700);
        shown.restart();
        kel::bench::ShowUntilFirstPaint(origin, *origin.gridRaport->View->viewport(), shown);
        origin.DateFrom = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
        origin.DateTo = QDateTime(day, QTime(0, 0));
        origin.ReceiptOrigin = kel::origins::oBoth;
        origin.IssueOrigin = kel::origins::oBoth;
        t.restart();
        const bool ranOrigin = origin.ExecuteReport();
        kel::bench::WaitForPaint(*origin.gridRaport->View->viewport());
        const qint64 originMs = t.elapsed();
        const int originRows = origin.gridRaport->RowCount();

        // (c) The movements of the three warehouses up to the day, bare.
        QStringList ids;
        for (int id : warehouses)
            ids << QString::number(id);
        const kel::bench::TBareRead bare = kel::bench::BareRead(
            c, QStringLiteral("SELECT H.X_TOWAR, H.X_MAGAZYN, H.ILOSC, H.DATA FROM V_TOWARHIST_WDOC H "
                              "WHERE H.X_MAGAZYN IN (%1) AND H.DATA < TIMESTAMP '2030-10-01'")
                     .arg(ids.join(u',')));

        out << "stock at the day's end, run to the grid: " << stockMs << " ms (" << stockRows << " goods)\n"
            << "issue report by origin, run to the grid:  " << originMs << " ms (" << originRows << " rows)\n"
            << "bare read of the movements to the day:    " << bare.Ms << " ms (" << bare.Rows << " rows)\n"
            << "ratio a/c:                                " << kel::bench::Ratio(stockMs, bare.Ms) << "\n"
            << "ratio b/c:                                " << kel::bench::Ratio(originMs, bare.Ms) << "\n";
        if (!ranStock || !ranOrigin || stockRows == 0 || originRows == 0)
            rc = 1;
        stock.hide();
        origin.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
