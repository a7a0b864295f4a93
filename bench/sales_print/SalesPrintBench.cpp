// A sales invoice of 300 lines (or the number given) printed to PDF on its
// shipped template with the marking "Oryginał + Kopia": two passes, each
// with its queries, filling, layout and file. Exits with 1 when the whole
// takes 4 s or more. Run it with bench/with-cluster.sh
// bash -c 'build/bin/kel_build_company_db --test-template &&
// build/bin/bench_sales_print [lines]'.
#include "bench/support/ClusterBench.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"
#include "reports/output/MirtReports.h"
#include "reports/sales/SalesReports.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int lines = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_sales_print"));
        // The lines go in one statement, so the invoice's totals are kept by
        // its triggers as a saved invoice has them.
        kel::db::Query fill(c, QStringLiteral(
            "WITH F AS (INSERT INTO FIRMA (NAZWA, MIASTO, KOD, FIRMA_ADRES, NIP) "
            "      VALUES ('Sklep Pod Dębem', 'Łódź', '90-001', 'ul. Źródlana 2', '727-000-11-22') RETURNING ID), "
            "S AS (INSERT INTO FS (DATA, DATASPRZEDAZY, NR, B_FS, B_PF, X_FIRMA, X_WALUTA, KURSWALUTY) "
            "      SELECT TIMESTAMP '2026-12-14 09:30', DATE '2026-12-14', '1/2026', true, false, F.ID, -1, 1 FROM F "
            "      RETURNING ID), "
            "T AS (INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY, X_VAT, KODKRESKOWY, PKWIU) "
            "      SELECT 'Towar numer ' || G || ' o nieco dłuższej nazwie', 'T' || G, -1, -1, '590' || G, '25.11.23' "
            "      FROM generate_series(1, :N) G RETURNING ID, X_VAT) "
            "INSERT INTO FS_X_POZYCJA (X_FS, LP, X_TOWAR, X_VAT, ILOSC, CENANETTO) "
            "SELECT S.ID, row_number() OVER (ORDER BY T.ID), T.ID, T.X_VAT, 3, 12.5 FROM S, T RETURNING X_FS"));
        fill.setParams({lines});
        fill.open();
        const int fs = fill.field(0).asInteger();
        kel::db::Query total(c, QStringLiteral("SELECT SUM(WARTOSCBRUTTO) FROM FS_X_POZYCJA WHERE X_FS = :F"));
        total.setParams({fs});
        total.open();
        const kel::Decimal amount = total.field(0).asDecimal();

        QTemporaryDir folder;
        QWidget owner;
        TMirtReports* reports = TMirtReports::Of(&owner);
        kel::reports::SetFolderBrowser([&](QWidget*, const QString&) { return folder.path(); });
        reports->SetOutputMode(OutputMode::Pdf);
        QElapsedTimer t;
        t.start();
        const int result = kel::reports::PrintFS(*reports, kel::reports::fsInvoice, fs, 0, false, -1, false, false,
                                                 kel::reports::dmOriginalAndCopy, c, 1, QStringLiteral("zł"), amount,
                                                 false);
        const qint64 ms = t.elapsed();
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        qint64 bytes = 0;
        for (const QString& f : files)
            bytes += QFileInfo(folder.filePath(f)).size();
        out << "lines " << lines << ": result " << result << ", " << files.size() << " files, " << ms << " ms, "
            << bytes << " bytes\n";
        if (result != orSaved || files.size() != 2) {
            out << "not both PDFs written\n";
            rc = 1;
        } else if (ms >= 4000) {
            out << "over the limit of 4 s\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
