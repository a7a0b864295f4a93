// The full generation of a stocktaking in its window over one warehouse of
// 5,000 goods (or the number given) with a movement history: receipts,
// issues and moves in and out over a year, every 50th goods item with
// serial numbers. Times the window's generation (the lines with their stock
// before the date, the serial records, the lines shown again) and a bare
// read of the same goods rows with the same stock function to the last
// row, and prints both and their ratio. Exits with 1 when the window's
// lines differ from the bare read in number.
//   bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db --test-template &&
//       build/bin/bench_stocktaking_generation [goods]'
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/MirtDocuments.h"
#include "documents/warehouse/DokumentIW.h"
#include "documents/warehouse/WarehouseDocumentWindows.h"
#include "platform/db/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int goods = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_stocktaking_generation"));
        WarehouseRightsActive = false;
        AuditLogActive = false;
        QElapsedTimer load;
        load.start();
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', true), ('Sklep', true)"));
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, KODKRESKOWY, B_USLUGA, B_NUMSER, CENA, CENA_ZAKUPU, X_VAT) "
            "SELECT 'Towar magazynowy nr ' || g || ' żółty', 'T' || lpad(g::text, 6, '0'), '590' || lpad(g::text, 10, '0'), "
            "0, g % 50 = 0, 10 + g % 50, 5 + g % 30, -1 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), goods);
        fill.exec();
        // The history goes in as rows; the stock and the cost layers are
        // computed once afterwards, as a long-running company has them.
        for (const char* t : {"PZ", "PZ_X_TOWAR", "WZ", "WZ_X_TOWAR", "MM", "MM_X_TOWAR"})
            c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QString::fromLatin1(t)));
        c.exec(QStringLiteral(
            "WITH M AS (SELECT MIN(ID) AS W, MAX(ID) AS S FROM MAGAZYN), "
            "H AS (INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, TYP_PRZYJECIA) "
            "      SELECT timestamp '2030-01-01' + d * interval '1 day', 'P/' || d, d, M.W, 0 "
            "      FROM generate_series(1, 300) d, M RETURNING ID, IDX) "
            "INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT H.ID, T.ID, 20, 5 + T.ID % 30, row_number() OVER (PARTITION BY H.ID ORDER BY T.ID) "
            "FROM H JOIN TOWAR T ON T.ID > 0 AND T.ID % 300 = H.IDX % 300"));
        c.exec(QStringLiteral(
            "WITH M AS (SELECT MIN(ID) AS W FROM MAGAZYN), "
            "H AS (INSERT INTO WZ (DATA, NR, IDX, X_MAGAZYN, TYP_WYDANIA) "
            "      SELECT timestamp '2030-01-05' + d * interval '1 day', 'W/' || d, d, M.W, 0 "
            "      FROM generate_series(1, 300) d, M RETURNING ID, IDX) "
            "INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT H.ID, T.ID, 3, 10, row_number() OVER (PARTITION BY H.ID ORDER BY T.ID) "
            "FROM H JOIN TOWAR T ON T.ID > 0 AND T.ID % 150 = H.IDX % 150"));
        c.exec(QStringLiteral(
            "WITH M AS (SELECT MIN(ID) AS W, MAX(ID) AS S FROM MAGAZYN), "
            "H AS (INSERT INTO MM (DATA, NR, IDX, X_MAGAZYN1, X_MAGAZYN2) "
            "      SELECT timestamp '2030-01-07' + d * interval '2 day', 'M/' || d, d, "
            "             CASE WHEN d % 2 = 0 THEN M.W ELSE M.S END, CASE WHEN d % 2 = 0 THEN M.S ELSE M.W END "
            "      FROM generate_series(1, 150) d, M RETURNING ID, IDX) "
            "INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, CENANETTO, LP) "
            "SELECT H.ID, T.ID, 1, 10, row_number() OVER (PARTITION BY H.ID ORDER BY T.ID) "
            "FROM H JOIN TOWAR T ON T.ID > 0 AND T.ID % 150 = H.IDX % 150"));
        for (const char* t : {"PZ", "PZ_X_TOWAR", "WZ", "WZ_X_TOWAR", "MM", "MM_X_TOWAR"})
            c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QString::fromLatin1(t)));
        c.exec(QStringLiteral("INSERT INTO NUMERSERYJNY (NUMER, X_TOWAR, X_MAGAZYN, D_STAN) "
                              "SELECT 'SN' || T.ID || '-' || g, T.ID, (SELECT MIN(ID) FROM MAGAZYN), 0 "
                              "FROM TOWAR T, generate_series(1, 3) g WHERE T.B_NUMSER"));
        c.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) "
                              "SELECT T.ID, M.ID, KEL_STAN_TOWARU(M.ID, T.ID) FROM TOWAR T CROSS JOIN MAGAZYN M WHERE T.ID > 0"));
        c.exec(QStringLiteral("ANALYZE"));
        out << "loaded " << goods << " goods with their history in " << load.elapsed() / 1000.0 << " s\n";
        out.flush();

        RegisterWarehouseDocumentWindows();
        const int warehouse = kel::db::queryValue(c, QStringLiteral("SELECT MIN(ID) FROM MAGAZYN")).toInt();
        const int r = OpenDocumentEx({.WindowType = dwtIW,
                                      .Connection = OpenTransactionConnection(nullptr, true),
                                      .DocumentId = 0,
                                      .NewDocument = true,
                                      .Params = {warehouse}});
        TDokumentIWForm* f = nullptr;
        for (int i = MirtDocumentList().Count() - 1; i >= 0; --i)
            if (MirtDocumentList().Item(i)->Form && MirtDocumentList().Item(i)->Form->WindowNumber == r)
                f = static_cast<TDokumentIWForm*>(MirtDocumentList().Item(i)->Form.data());
        if (!f)
            throw std::runtime_error("the stocktaking window did not open");
        const QDateTime date(QDate(2031, 1, 1), QTime(12, 0));
        f->QDokument->setValue(QStringLiteral("DATA"), date);
        f->PostHeader();
        app.processEvents();

        QElapsedTimer t;
        t.start();
        const bool ok = f->GenerateLines(true);
        app.processEvents();
        const qint64 window = t.elapsed();
        const int shown = f->LineCount();

        const auto bare = kel::bench::BareRead(
            c, QStringLiteral("SELECT T.ID, T.NAZWA, T.SYMBOL, KEL_STAN_TOWARU_PRZED(%1, T.ID, TIMESTAMP '2031-01-01 12:00') "
                              "FROM TOWAR T WHERE COALESCE(T.B_USLUGA, 0) = 0 AND NOT COALESCE(T.UKRYTY, false) AND T.ID > 0 "
                              "ORDER BY T.NAZWA, T.SYMBOL")
                   .arg(warehouse));
        // What the generation reads besides the stock: the purchase value
        // of each goods item's stock, for telling the reading from the writing.
        const auto priced = kel::bench::BareRead(
            c, QStringLiteral("SELECT T.ID, KEL_STAN_TOWARU_PRZED(%1, T.ID, TIMESTAMP '2031-01-01 12:00'), "
                              "KEL_KOSZT_ZAKUPU(1, T.ID, %1, TIMESTAMP '2031-01-01 12:00') "
                              "FROM TOWAR T WHERE COALESCE(T.B_USLUGA, 0) = 0 AND NOT COALESCE(T.UKRYTY, false) AND T.ID > 0")
                   .arg(warehouse));
        out << "window generation of " << shown << " lines: " << window << " ms\n";
        out << "bare read of " << bare.Rows << " goods rows with their stock: " << bare.Ms << " ms\n";
        out << "the same read with the purchase price of each: " << priced.Ms << " ms\n";
        out << "ratio: " << QString::number(double(window) / double(std::max<qint64>(1, bare.Ms)), 'f', 2) << "\n";
        if (!ok || shown != bare.Rows)
            rc = 1;
        f->CloseMode = 1;
        f->close();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
