// The warehouse tax file over 100,000 warehouse documents of one year (or
// the number given), a quarter each receipts, issues to customers,
// internal issues and moves between two warehouses, two lines each, every
// issued and moved line with its cost layer out of a receipt line;
// receipts linked to purchase invoices, half the issues to sales invoices.
// In one run, for all warehouses: (a) the whole export in the "JPK MAG"
// window, from "Wykonaj" in its dialog through the eight queries into the
// grids to the file written, (b) of that the build and the write alone,
// (c) a bare read of the same rows, the eight jpk_mag_* functions with the
// same parameters to their last row by a plain query; the ratios a/c and
// b/c. No target: the ratios are the measurement. Exits with 1 when the
// file was not written or the window's rows differ from the bare read.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_jpk_mag [documents]'.
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/JpkExportBench.h"
#include "bench/support/KeptMessages.h"
#include "core/MirtRights.h"
#include "exchange/jpk/JpkMagExport.h"
#include "exchange/jpk/RaportJPKMag.h"
#include "exchange/jpk/RaportJPKMagParam.h"
#include "exchange/jpk/RaportJPKVat3.h"
#include "platform/db/Query.h"
#include "reports/base/ReportGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWidget>

namespace {

// The documents: N in all, a quarter of each kind, spread over 2020.
void fillDocuments(kel::db::Connection& c, int Documents)
{
    const int each = std::max(1, Documents / 4);
    c.exec(QStringLiteral("INSERT INTO JEDNOSTKAMIARY (NAZWA) VALUES ('szt')"));
    c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL, B_AKTYWNY) VALUES ('Główny', 'G', TRUE), "
                          "('Sklep', 'S', TRUE)"));
    // The goods items by their number 0 to 499 (GOODS.K), whatever ids the
    // template's own rows took.
    c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, X_JEDNOSTKAMIARY) "
                          "SELECT 'Towar łączony ' || g, 'BT' || g, (SELECT MAX(ID) FROM JEDNOSTKAMIARY) "
                          "FROM generate_series(0, 499) g"));
    c.exec(QStringLiteral("CREATE TEMP TABLE GOODS AS SELECT ID, CAST(substr(SYMBOL, 3) AS integer) AS K "
                          "FROM TOWAR WHERE SYMBOL LIKE 'BT%'"));
    c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES) "
                          "SELECT 'Kontrahent ' || g, 'Kontrahent ' || g || ' Łódź', lpad(g::text, 10, '7'), "
                          "'ul. Polna ' || g FROM generate_series(1, 1000) g"));
    // The rows go in with the user triggers off: what is measured is the
    // file, not the saving of the documents.
    const char* filled[] = {"FZ", "PZ", "PZ_X_TOWAR", "PZ_X_FZ", "FS", "WZ", "WZ_X_TOWAR", "WZ_X_FS",
                            "MM", "MM_X_TOWAR", "KOSZT"};
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
    auto run = [&](const QString& Sql) {
        kel::db::Query q(c, Sql);
        q.setParam(QStringLiteral("N"), each);
        q.exec();
    };
    const QString day = QStringLiteral("TIMESTAMP '2020-01-01 10:00' + (g * 365 / :N) * INTERVAL '1 day'");
    const QString firm = QStringLiteral("(SELECT MAX(ID) FROM FIRMA) - g % 1000");
    const QString mag = QStringLiteral("(SELECT MAX(ID) FROM MAGAZYN) - g % 2");
    run(QStringLiteral("INSERT INTO FZ (DATA, DATAWYSTAWIENIA, X_FIRMA, X_UZYTKOWNIK, NRORG, NR) "
                       "SELECT %1, CAST(%1 AS date), %2, -1, 'ORG/' || g, 'FZ/' || g "
                       "FROM generate_series(0, :N - 1) g").arg(day, firm));
    run(QStringLiteral("INSERT INTO PZ (DATA, NR, IDX, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_PRZYJECIA) "
                       "SELECT %1, (g + 1) || '/2020', g, %2, %3, -1, 0 FROM generate_series(0, :N - 1) g")
            .arg(day, firm, mag));
    c.exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) SELECT P.ID, Z.ID FROM PZ P JOIN FZ Z ON Z.NR = 'FZ/' || P.IDX"));
    c.exec(QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, ILOSC, CENANETTO) "
                          "SELECT P.ID, L, T.ID, 10 + L, 8.105 FROM PZ P CROSS JOIN generate_series(1, 2) L "
                          "JOIN GOODS T ON T.K = (P.IDX * 7 + L) % 500"));
    run(QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, B_PROFORMA, X_FIRMA, X_UZYTKOWNIK, DATASPRZEDAZY, NR) "
                       "SELECT %1, true, false, false, %2, -1, CAST(%1 AS date), (g + 1) || '/2020' "
                       "FROM generate_series(0, :N - 1, 2) g").arg(day, firm));
    // Issues to customers (subtype 0), then internal issues (subtype 1).
    run(QStringLiteral("INSERT INTO WZ (DATA, NR, IDX, X_FIRMA, X_MAGAZYN, X_UZYTKOWNIK, TYP_WYDANIA) "
                       "SELECT %1 + INTERVAL '1 hour', (g % :N + 1) || '/2020', g, %2, %3, -1, g / :N "
                       "FROM generate_series(0, 2 * :N - 1) g")
            .arg(QString(day).replace(QLatin1String("(g * 365"), QLatin1String("(g % :N * 365")), firm, mag));
    c.exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) SELECT W.ID, S.ID FROM WZ W "
                          "JOIN FS S ON S.NR = (W.IDX + 1) || '/2020' WHERE W.TYP_WYDANIA = 0"));
    c.exec(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, CENANETTO) "
                          "SELECT W.ID, L, T.ID, 1 + L, 12.50 FROM WZ W CROSS JOIN generate_series(1, 2) L "
                          "JOIN GOODS T ON T.K = (W.IDX * 7 + L) % 500"));
    run(QStringLiteral("INSERT INTO MM (DATA, NR, X_MAGAZYN1, X_MAGAZYN2, X_UZYTKOWNIK, CLO) "
                       "SELECT %1 + INTERVAL '2 hours', (g + 1) || '/2020', %2, "
                       "(SELECT MAX(ID) FROM MAGAZYN) - (g + 1) % 2, -1, CASE WHEN g % 10 = 0 THEN 1.50 END "
                       "FROM generate_series(0, :N - 1) g").arg(day, mag));
    c.exec(QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, LP, X_TOWAR, ILOSC, CENANETTO) "
                          "SELECT M.ID, L, T.ID, L, 8.11 FROM MM M CROSS JOIN generate_series(1, 2) L "
                          "JOIN GOODS T ON T.K = (M.ID * 7 + L) % 500"));
    // Every issued and moved line out of the first receipt line of its
    // goods item.
    c.exec(QStringLiteral("CREATE TEMP TABLE FIRST_PZ AS SELECT X_TOWAR, MIN(ID) AS ID FROM PZ_X_TOWAR GROUP BY X_TOWAR"));
    c.exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, "
                          "KOSZT, X_TOWAR, WYD_TYP, DATA) "
                          "SELECT L.ID, 10, F.ID, L.ILOSC, 8.11, L.ILOSC * 8.11, L.X_TOWAR, 11, W.DATA "
                          "FROM WZ_X_TOWAR L JOIN WZ W ON W.ID = L.X_WZ JOIN FIRST_PZ F ON F.X_TOWAR = L.X_TOWAR"));
    c.exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, "
                          "KOSZT, X_TOWAR, WYD_TYP, DATA) "
                          "SELECT L.ID, 10, F.ID, L.ILOSC, 8.11, L.ILOSC * 8.11, L.X_TOWAR, 9, M.DATA "
                          "FROM MM_X_TOWAR L JOIN MM M ON M.ID = L.X_MM JOIN FIRST_PZ F ON F.X_TOWAR = L.X_TOWAR"));
    c.exec(QStringLiteral("DROP TABLE FIRST_PZ"));
    c.exec(QStringLiteral("DROP TABLE GOODS"));
    for (const char* t : filled)
        c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
    for (const char* t : filled)
        c.exec(QStringLiteral("ANALYZE %1").arg(QLatin1String(t)));
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int documents = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    int rc = 0;
    kel::bench::TKeptMessages messages;
    try {
        kel::db::Connection& c = kel::bench::ConnectJpkBenchCompany(&app, QStringLiteral("bench_jpk_mag"), messages);
        fillDocuments(c, documents);
        kel::bench::SetJpkBenchCompany(c);
        const QDate from(2020, 1, 1), to(2020, 12, 31);

        QTemporaryDir dir;
        TRaportJPKMagForm form(nullptr, 0);
        const kel::bench::TJpkExportTimes times = kel::bench::RunJpkExport(
            form, from, to, dir.filePath(QStringLiteral("JPK_MAG.xml")), [](TRaportJPKParamForm& d) {
                qobject_cast<TRaportJPKMagParamForm*>(&d)->cmbMagazyn->setCurrentIndex(0);  // "-wszystkie-"
            });
        const TReportGrid* grids[] = {form.gridPZ, form.gridPozycjePZ, form.gridWZ, form.gridPozycjeWZ,
                                      form.gridRW, form.gridPozycjeRW, form.gridMM, form.gridPozycjeMM};
        int shown = 0;
        for (const TReportGrid* g : grids)
            shown += g->RowCount();

        // The same rows by a plain query, the window's parameters as
        // literals (the period, 0 for all warehouses).
        QElapsedTimer bare;
        bare.start();
        const QString args = QStringLiteral("DATE '%1', DATE '%2', 0")
                                 .arg(from.toString(Qt::ISODate), to.toString(Qt::ISODate));
        int bareRows = 0;
        for (const char* f : {"jpk_mag_pz", "jpk_mag_pozycje_pz", "jpk_mag_wz", "jpk_mag_pozycje_wz", "jpk_mag_rw",
                              "jpk_mag_pozycje_rw", "jpk_mag_mm", "jpk_mag_pozycje_mm"})
            bareRows += kel::bench::BareRead(c, QStringLiteral("select * from %1( %2 )").arg(QLatin1String(f), args), true).Rows;

        out << "documents: " << documents << "; rows of the eight grids " << shown << " (" << times.Bytes
            << " bytes in the file)\n";
        kel::bench::PrintJpkFigures(out, times, bare.elapsed(), "eight queries", "the eight functions");
        for (const QString& m : messages.Texts)
            out << "message: " << m << "\n";
        if (times.Bytes <= 0 || shown != bareRows) {
            out << "the file was not written or the window's rows differ from the bare read (" << bareRows << ")\n";
            rc = 1;
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    kel::ui::setMessageSink(nullptr);
    out.flush();
    kel::test::dropCreatedDatabases();
    return rc;
}
