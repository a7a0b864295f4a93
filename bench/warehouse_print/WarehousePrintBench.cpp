// A goods issue of 500 lines (or the number given) printed to PDF on its
// shipped template: queries, filling, layout and the file. Exits with 1
// when the whole takes 3 s or more. Run it with bench/with-cluster.sh
// bash -c 'build/bin/kel_build_company_db --test-template &&
// build/bin/bench_warehouse_print [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"
#include "reports/output/MirtReports.h"
#include "reports/warehouse/WarehouseReports.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv)
{
    // Stands before the QApplication, because Qt chooses its platform plugin while that object is
    // built.
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    // Text that is not a number turns into 0 and is raised to 1, so "abc" prints an issue of one
    // line, not of 500.
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_warehouse_print"));
        // One statement builds the whole issue, each step taking its keys from the RETURNING of an
        // earlier one. M, F and W hold one row each, so the joins without a condition give one
        // issue and one line per goods row, numbered from 1 in LP.
        kel::db::Query fill(c, QStringLiteral(
            "WITH M AS (INSERT INTO MAGAZYN (NAZWA, SYMBOL) VALUES ('Magazyn Główny', 'MG') RETURNING ID), "
            "F AS (INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, NRDOSTAWCY) "
            "      VALUES ('Sklep Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2', 'D-1') RETURNING ID), "
            "W AS (INSERT INTO WZ (DATA, NR, X_MAGAZYN, X_FIRMA, TYP_WYDANIA, PALET) "
            "      SELECT TIMESTAMP '2026-12-14 09:30', '1/2026', M.ID, F.ID, 0, 3 FROM M, F RETURNING ID), "
            "T AS (INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT, KODKRESKOWY) "
            "      SELECT 'Towar numer ' || G || ' o nieco dłuższej nazwie', 'T' || G, -1, -1, '590' || G "
            "      FROM generate_series(1, :N) G RETURNING ID, SYMBOL) "
            "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, KARTONOW, NRKARTONU, LP) "
            "SELECT W.ID, T.ID, 3, 12.5, 1, 1, row_number() OVER (ORDER BY T.ID) FROM W, T RETURNING X_WZ"));
        fill.setParams({lines});
        // Opened, not just executed, for the final RETURNING: with 500 lines it gives 500 rows,
        // all with the same X_WZ, so the first is enough.
        fill.open();
        const int wz = fill.field(0).asInteger();

        QTemporaryDir folder;
        QWidget owner;
        TMirtReports* reports = TMirtReports::Of(&owner);
        // Answers the folder question without a dialog. The lambda holds the folder by reference,
        // so the folder has to outlive the printing.
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return folder.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        QElapsedTimer t;
        // Started after the fill and the setup, so only PrintWZ is timed.
        t.start();
        const int result = kel::reports::PrintWZ(*reports, wz, c, 0, false, -1, false, 0, 1);
        const qint64 ms = t.elapsed();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        out << "lines " << lines << ": result " << result << ", " << ms << " ms, "
            << (files.isEmpty() ? 0 : QFileInfo(folder.filePath(files[0])).size()) << " bytes\n";
        // Checked before the time, so that a quick run without a file still fails.
        if (result != orSaved || files.isEmpty()) {
            out << "no PDF written\n";
            rc = 1;
        } else if (ms >= 3000) {
            out << "over the limit of 3 s\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // Outside the try block, so the databases are dropped after a caught exception too.
    kel::test::dropCreatedDatabases();
    return rc;
}
