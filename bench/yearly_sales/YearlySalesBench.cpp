// The yearly sales report per customer over 1,000 customers (or the number
// given) and 100,000 sales invoice lines of one year (or the number given),
// and the slow-moving goods report over 5,000 goods (or the number given)
// with two cost layers each in stock. Times (a) the customer report from
// the year dialog's OK to the repaint of its banded grid and (b) the
// slow-moving report's run to the repaint of its grid, each against a bare
// read of the same source rows (the year's invoice lines with their
// customer; the goods' open cost layers), one plain SELECT read to the
// last row; prints the times and both ratios. Exits with 1 when a report
// misses a customer's turnover or a layer.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_yearly_sales [customers] [invoice lines] [goods]'.
#include "bench/CompanyBench.h"
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"
#include "reports/slow_moving/RaportTowaryZaleganie.h"
#include "reports/yearly/RaportRocznie.h"
#include "reports/yearly/RaportRocznieParam.h"
#include "reports/yearly/YearlyReportWindows.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kYear = 2024;

// The slow-moving report as its front "Wykonaj ponownie" runs it, without
// the first dialog: the values are set by the benchmark.
class TBenchSlowMovingForm : public TRaportTowaryZaleganieForm {
public:
    TBenchSlowMovingForm() : TRaportTowaryZaleganieForm(nullptr, 0) {}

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
    const int customers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const int lines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    const int goods = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 5000;
    const int perInvoice = 10;
    const int invoices = std::max(1, lines / perInvoice);
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_yearly_sales"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        run(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', TRUE)"));
        run(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP) "
                           "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 4, '0') || ' Łódź', lpad(g::text, 10, '7') "
                           "FROM generate_series(1, CAST(:N AS integer)) g"),
            {customers});
        run(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, CENA_ZAKUPU) "
                           "SELECT 'Towar leżący ' || lpad(g::text, 5, '0') || ' żółty', 'Z' || lpad(g::text, 5, '0'), 0, 3 "
                           "FROM generate_series(1, CAST(:N AS integer)) g"),
            {goods});
        run(QStringLiteral("CREATE TEMP TABLE BT AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM TOWAR WHERE NAZWA LIKE 'Towar leżący %'"));
        run(QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM FIRMA WHERE NAZWA LIKE 'Odbiorca %'"));

        // The documents go in as rows with their user triggers off: what is
        // measured is the reports, not the saving of what they read.
        const char* filled[] = {"PZ", "PZ_X_TOWAR", "FS", "FS_X_POZYCJA", "TOWAR_X_MAGAZYN"};
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        const QString warehouse = QStringLiteral("(SELECT ID FROM MAGAZYN WHERE NAZWA = 'Główny')");
        // The year's invoices spread over its days, ten lines each; the
        // goods sold are the first tenth, so most goods stay unsold.
        run(QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, KURSWALUTY, X_UZYTKOWNIK, "
                           "B_PROFORMA, B_ZALICZKA) "
                           "SELECT TIMESTAMP '%1-01-01 09:00' + g * (INTERVAL '364 days' / CAST(:N AS integer)), "
                           "TRUE, FALSE, 'F/' || g, g, (SELECT ID FROM BF WHERE N = g % CAST(:K AS integer)), 1, -1, "
                           "FALSE, FALSE FROM generate_series(1, CAST(:N AS integer)) g")
                .arg(kYear),
            {invoices, customers});
        run(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, VAT, "
                           "WARTOSCNETTO, WARTOSCBRUTTO, X_VAT) "
                           "SELECT F.ID, L, T.ID, 1 + (F.IDX + L) % 4, 15 + T.N % 9, (15 + T.N % 9) * 1.23, 0.23, "
                           "(1 + (F.IDX + L) % 4) * (15 + T.N % 9), round((1 + (F.IDX + L) % 4) * (15 + T.N % 9) * 1.23, 2), 1 "
                           "FROM FS F CROSS JOIN generate_series(1, %1) L "
                           "JOIN BT T ON T.N = (F.IDX * 7 + L * 13) % GREATEST(CAST(:G AS integer) / 10, 1)")
                .arg(perInvoice),
            {goods});
        // Two receipts for every goods item, both long enough ago to lie,
        // and the stock they make.
        run(QStringLiteral("INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, TYP_PRZYJECIA, X_UZYTKOWNIK) "
                           "SELECT TIMESTAMP '%1-01-02 08:00' + g * INTERVAL '20 days', 'P/' || g, g, %2, 0, -1 "
                           "FROM generate_series(1, 2) g")
                .arg(kYear - 1)
                .arg(warehouse));
        run(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                           "SELECT P.ID, T.ID, 10 * P.IDX, 2 + P.IDX + T.N % 7, T.N + 1 "
                           "FROM PZ P CROSS JOIN BT T WHERE P.NR LIKE 'P/%'"));
        run(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC, START_STAN) "
                           "SELECT T.ID, %1, 30, 0 FROM BT T")
                .arg(warehouse));
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"TOWAR", "FIRMA", "PZ", "PZ_X_TOWAR", "FS", "FS_X_POZYCJA", "TOWAR_X_MAGAZYN"})
            run(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
        const int inYear = kel::bench::scalar(c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA"));
        out << "customers: " << customers << ", invoice lines in " << kYear << ": " << inYear << ", goods in stock: "
            << goods << ", filled in " << fill.elapsed() << " ms\n";
        out.flush();
        LoadPrawa();
        LoadPrawaUzytkownika();
        RegisterYearlyReportWindows();
        RegisterSlowMovingReportWindows();

        // (a) The customer report: the year dialog's OK to the banded grid's repaint.
        TRaportKlientRocznieForm yearly({.WindowType = 29, .Connection = OpenTransactionConnection(&app, true)});
        yearly.resize(1200, 700);
        QElapsedTimer t;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TRaportKlientRocznieParamForm*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible())
                return;
            answer.stop();
            d->OkresPanel->SetCRokValue(kYear);
            t.start();
            d->btnOK->click();
        });
        // On screen with its parameters page (the grid's page comes on top
        // with the result).
        yearly.show();
        kel::bench::WaitForPaint(*yearly.btnWykonaj);
        answer.start();
        const bool ranYearly = yearly.AskAndRun(&yearly);
        kel::bench::WaitForPaint(*yearly.Grid->View->viewport());
        const qint64 yearlyMs = t.elapsed();
        int withTurnover = 0;
        for (int r = 0; r < yearly.Grid->RowCount(); ++r)
            if (!yearly.Grid->Value(r, QStringLiteral("NSUMA")).isNull())
                ++withTurnover;

        const kel::bench::TBareRead bareSales = kel::bench::BareRead(
            c, QStringLiteral("SELECT V.X_FIRMA, V.DATA, V.WARTOSCNETTO, K.NAZWA, K.NAZWAZWYCZAJOWA "
                              "FROM V_FS_POZYCJA V JOIN FIRMA K ON K.ID = V.X_FIRMA "
                              "WHERE V.DATA >= DATE '%1-01-01' AND V.DATA < DATE '%2-01-01'")
                     .arg(kYear)
                     .arg(kYear + 1));

        // (b) The slow-moving report: its run to the grid's repaint.
        TBenchSlowMovingForm slow;
        slow.resize(1200, 700);
        QElapsedTimer shown;
        shown.start();
        kel::bench::ShowUntilFirstPaint(slow, *slow.GridReport->View->viewport(), shown);
        slow.WarehouseId = 0;
        slow.WarehouseFragment = QStringLiteral("wszystkie magazyny");
        slow.LyingDays = 30;
        slow.UnsoldDays = 30;
        t.restart();
        const bool ranSlow = slow.ExecuteReport();
        kel::bench::WaitForPaint(*slow.GridReport->View->viewport());
        const qint64 slowMs = t.elapsed();
        const int layers = slow.GridReport->RowCount();

        const kel::bench::TBareRead bareLayers = kel::bench::BareRead(
            c, QStringLiteral("SELECT X.ID, X.X_TOWAR, X.ILOSC, X.CENANETTO, P.DATA, P.NR, M.ILOSC "
                              "FROM TOWAR_X_MAGAZYN M JOIN PZ P ON P.X_MAGAZYN = M.X_MAGAZYN "
                              "JOIN PZ_X_TOWAR X ON X.X_PZ = P.ID AND X.X_TOWAR = M.X_TOWAR WHERE M.ILOSC > 0"));

        out << "customer yearly report, OK to the grid: " << yearlyMs << " ms (" << yearly.Grid->RowCount()
            << " customers, " << withTurnover << " with turnover)\n"
            << "bare read of the year's invoice lines:  " << bareSales.Ms << " ms (" << bareSales.Rows << " rows)\n"
            << "ratio:                                  " << kel::bench::Ratio(yearlyMs, bareSales.Ms) << "\n"
            << "slow-moving report, run to the grid:    " << slowMs << " ms (" << layers << " layers)\n"
            << "bare read of the open cost layers:      " << bareLayers.Ms << " ms (" << bareLayers.Rows << " rows)\n"
            << "ratio:                                  " << kel::bench::Ratio(slowMs, bareLayers.Ms) << "\n";
        // Every customer has sales in the year; every goods item's two layers
        // lie and none was sold within the last 30 days.
        if (!ranYearly || withTurnover != std::min(customers, invoices) || !ranSlow || layers != bareLayers.Rows)
            rc = 1;
        yearly.hide();
        slow.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
