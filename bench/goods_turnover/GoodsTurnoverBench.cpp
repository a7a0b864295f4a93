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
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) {
            kel::db::Query q(c, Sql);
            q.setParams(Params);
            q.exec();
        };
        QElapsedTimer fill;
        fill.start();
        run(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', TRUE)"));
        run(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP) "
                           "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 4, '0') || ' Łódź', lpad(g::text, 10, '7') "
                           "FROM generate_series(1, 500) g"));
        run(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) SELECT 'Grupa ' || lpad(g::text, 2, '0') "
                           "FROM generate_series(1, 20) g"));
        run(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA) "
                           "SELECT 'Towar handlowy ' || lpad(g::text, 5, '0') || ' żółty', 'T' || lpad(g::text, 5, '0'), 0 "
                           "FROM generate_series(1, CAST(:N AS integer)) g"),
            {goods});
        run(QStringLiteral("CREATE TEMP TABLE BT AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM TOWAR WHERE NAZWA LIKE 'Towar handlowy %'"));
        run(QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N "
                           "FROM FIRMA WHERE NAZWA LIKE 'Odbiorca %'"));
        run(QStringLiteral("INSERT INTO TOWAR_X_GRUPATOWAROW (X_TOWAR, X_GRUPATOWAROW, B_GLOWNA) "
                           "SELECT T.ID, (SELECT MIN(ID) FROM GRUPATOWAROW WHERE NAZWA LIKE 'Grupa %') + T.N % 20, TRUE "
                           "FROM BT T"));

        // The documents go in as rows with their user triggers off: what is
        // measured is the report, not the saving of what it reads.
        const char* filled[] = {"PZ", "PZ_X_TOWAR", "FS", "FS_X_POZYCJA", "WZ", "WZ_X_TOWAR", "WZ_X_FS", "KOSZT"};
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        const QString warehouse = QStringLiteral("(SELECT ID FROM MAGAZYN WHERE NAZWA = 'Główny')");
        // Two receipts at two prices for every goods item.
        run(QStringLiteral("INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, TYP_PRZYJECIA, X_UZYTKOWNIK) "
                           "SELECT TIMESTAMP '2030-01-05 08:00' + g * INTERVAL '1 day', 'P/' || g, g, %1, 0, -1 "
                           "FROM generate_series(1, 2) g")
                .arg(warehouse));
        run(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                           "SELECT P.ID, T.ID, 10000, 4 + P.IDX + T.N % 7, T.N + 1 FROM PZ P CROSS JOIN BT T"));
        // The invoices of the month and of the month before, their lines,
        // and an issue for each, linked to it.
        run(QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, KURSWALUTY, X_UZYTKOWNIK, "
                           "B_PROFORMA, B_ZALICZKA) "
                           "SELECT CASE WHEN g <= B THEN TIMESTAMP '2030-02-01 09:00' + g * (INTERVAL '27 days' / B) "
                           "            ELSE TIMESTAMP '2030-03-01 09:00' + (g - B) * (INTERVAL '30 days' / N) END, "
                           "TRUE, FALSE, 'F/' || g, g, (SELECT ID FROM BF WHERE N = g % 500), 1, -1, FALSE, FALSE "
                           "FROM (SELECT CAST(:B AS integer) AS B, CAST(:N AS integer) AS N) P, "
                           "generate_series(1, P.B + P.N) g"),
            {before, invoices});
        run(QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, ILOSC, CENANETTO, CENABRUTTO, VAT, "
                           "WARTOSCNETTO, WARTOSCBRUTTO, X_VAT) "
                           "SELECT F.ID, L, T.ID, Q.Q, 15 + T.N % 9, (15 + T.N % 9) * 1.23, 0.23, "
                           "Q.Q * (15 + T.N % 9), round(Q.Q * (15 + T.N % 9) * 1.23, 2), 1 "
                           "FROM FS F CROSS JOIN generate_series(1, %1) L "
                           "JOIN BT T ON T.N = (F.IDX * 7 + L * 13) % CAST(:G AS integer) "
                           "CROSS JOIN LATERAL (SELECT 1 + (F.IDX + L) % 4 AS Q) Q")
                .arg(perInvoice),
            {goods});
        run(QStringLiteral("INSERT INTO WZ (DATA, NR, IDX, X_FIRMA, X_MAGAZYN, TYP_WYDANIA, X_UZYTKOWNIK) "
                           "SELECT F.DATA, 'W/' || F.IDX, F.IDX, F.X_FIRMA, %1, 0, -1 FROM FS F WHERE F.NR LIKE 'F/%'")
                .arg(warehouse));
        run(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) "
                           "SELECT W.ID, F.ID FROM WZ W JOIN FS F ON F.NR = 'F/' || W.IDX WHERE W.NR LIKE 'W/%'"));
        run(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, LP, X_FS_X_POZYCJA) "
                           "SELECT L.X_WZ, P.X_TOWAR, P.ILOSC, P.LP, P.ID "
                           "FROM WZ_X_FS L JOIN FS_X_POZYCJA P ON P.X_FS = L.X_FS"));
        // One cost row per issue line, two for every third (one unit from
        // the earlier receipt, the rest from the later).
        run(QStringLiteral(
            "INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, KOSZT, X_TOWAR, "
            "WYD_TYP, DATA) "
            "SELECT X.ID, 10, R.ID, S.Q, R.CENANETTO, S.Q * R.CENANETTO, X.X_TOWAR, 11, W.DATA "
            "FROM WZ_X_TOWAR X JOIN WZ W ON W.ID = X.X_WZ "
            "CROSS JOIN LATERAL (SELECT 1 AS K, CASE WHEN X.ID % 3 = 0 AND X.ILOSC > 1 THEN 1 ELSE X.ILOSC END AS Q "
            "                    UNION ALL "
            "                    SELECT 2, X.ILOSC - 1 WHERE X.ID % 3 = 0 AND X.ILOSC > 1) S "
            "JOIN PZ P ON P.IDX = S.K AND P.NR LIKE 'P/%' "
            "JOIN PZ_X_TOWAR R ON R.X_PZ = P.ID AND R.X_TOWAR = X.X_TOWAR"));
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"TOWAR", "TOWAR_X_GRUPATOWAROW", "FIRMA", "PZ", "PZ_X_TOWAR", "FS", "FS_X_POZYCJA", "WZ",
                              "WZ_X_TOWAR", "WZ_X_FS", "KOSZT"})
            run(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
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
