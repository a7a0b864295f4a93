// Opens the stock movement view of one goods item with 10,000 movements (or
// the number given) in three warehouses: receipts linked to purchase
// invoices, issues linked to sales invoices, moves between the warehouses
// and stocktaking lines, among the movements of 500 other goods items. It
// reports the time from the window's creation to the first paint of its
// grid with every row and its running stock read, over the whole period,
// with and without the moves between warehouses, and one warehouse.
// Exits with 1 when a showing takes 1 s or more.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_stock_movement [movements]'.
#include "bench/CompanyBench.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "masterdata/histories/TowarObrotMagazynowy.h"
#include "platform/db/Query.h"
#include "ui/BaseListForm.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int movements = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    // Of the item's rows: 40 % receipt lines, 40 % issue lines, 8 % move
    // lines (two rows each), 4 % stocktaking lines.
    const int receipts = movements * 4 / 10;
    const int issues = movements * 4 / 10;
    const int moves = movements * 8 / 100;
    const int counts = movements - receipts - issues - 2 * moves;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_stock_movement"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) {
            kel::db::Query q(c, Sql);
            q.setParams(Params);
            q.exec();
        };
        QElapsedTimer fill;
        fill.start();
        run(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA) SELECT 'Kontrahent ' || g, 'Firma ' || g "
                           "FROM generate_series(1, 200) g"));
        run(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', TRUE), ('Sklep', TRUE), "
                           "('Hurt', TRUE)"));
        run(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) SELECT 'Towar ' || g, 'T' || g FROM generate_series(0, 500) g"));
        run(QStringLiteral("CREATE TEMP TABLE BM AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N FROM MAGAZYN "
                           "WHERE NAZWA IN ('Główny', 'Sklep', 'Hurt')"));
        run(QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N FROM FIRMA"));
        const int item = kel::bench::scalar(c, QStringLiteral("SELECT ID FROM TOWAR WHERE SYMBOL = 'T0'"));
        // The rows go in with the user triggers off: what is measured is
        // the view, not the saving of the documents.
        const char* filled[] = {"PZ", "PZ_X_TOWAR", "WZ", "WZ_X_TOWAR", "MM", "MM_X_TOWAR", "IW", "IW_X_TOWAR",
                                "FS", "FZ", "PZ_X_FZ", "WZ_X_FS", "TOWAR_X_MAGAZYN"};
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        run(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, START_STAN, START_DATA, ILOSC) "
                           "SELECT :T, ID, 100, DATE '2030-01-01', 0 FROM BM"),
            {item});
        // One header per line of the item, with lines of other goods on
        // every tenth document besides.
        const auto documents = [&](const QString& Header, const QString& Lines, int Count) {
            run(Header, {Count});
            run(Lines, {item});
        };
        documents(QStringLiteral("INSERT INTO PZ (DATA, NR, IDX, X_MAGAZYN, X_FIRMA, TYP_PRZYJECIA, UWAGI) "
                                 "SELECT TIMESTAMP '2030-01-02' + g * INTERVAL '47 minutes', 'P/' || g, g, "
                                 "(SELECT ID FROM BM WHERE N = g % 3), (SELECT ID FROM BF WHERE N = g % 200), 0, "
                                 "'dostawa ' || g FROM generate_series(1, :N) g"),
                  QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                 "SELECT P.ID, :T, 5 + P.IDX % 7, 2.50, 1 FROM PZ P UNION ALL "
                                 "SELECT P.ID, (SELECT MIN(ID) FROM TOWAR) + 1 + (P.IDX * 13 + L) % 500, 3, 1.00, L + 1 "
                                 "FROM PZ P CROSS JOIN generate_series(1, 10) L"),
                  receipts);
        documents(QStringLiteral("INSERT INTO WZ (DATA, NR, IDX, X_MAGAZYN, X_FIRMA, TYP_WYDANIA, X_UZYTKOWNIK) "
                                 "SELECT TIMESTAMP '2030-01-02 00:20' + g * INTERVAL '47 minutes', 'W/' || g, g, "
                                 "(SELECT ID FROM BM WHERE N = g % 3), (SELECT ID FROM BF WHERE N = g % 200), 0, -1 "
                                 "FROM generate_series(1, :N) g"),
                  QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP) "
                                 "SELECT W.ID, :T, 1 + W.IDX % 4, 4.00, 1 FROM WZ W UNION ALL "
                                 "SELECT W.ID, (SELECT MIN(ID) FROM TOWAR) + 1 + (W.IDX * 7 + L) % 500, 1, 2.00, L + 1 "
                                 "FROM WZ W CROSS JOIN generate_series(1, 10) L"),
                  issues);
        documents(QStringLiteral("INSERT INTO MM (DATA, NR, IDX, X_MAGAZYN1, X_MAGAZYN2, UWAGI) "
                                 "SELECT TIMESTAMP '2030-01-02 00:40' + g * INTERVAL '4 hours', 'M/' || g, g, "
                                 "(SELECT ID FROM BM WHERE N = g % 3), (SELECT ID FROM BM WHERE N = (g + 1) % 3), "
                                 "'przesunięcie ' || g FROM generate_series(1, :N) g"),
                  QStringLiteral("INSERT INTO MM_X_TOWAR (X_MM, X_TOWAR, ILOSC, LP) "
                                 "SELECT M.ID, :T, 2, 1 FROM MM M"),
                  moves);
        documents(QStringLiteral("INSERT INTO IW (DATA, NR, IDX, X_MAGAZYN, UWAGI) "
                                 "SELECT TIMESTAMP '2030-01-02 00:50' + g * INTERVAL '8 hours', 'I/' || g, g, "
                                 "(SELECT ID FROM BM WHERE N = g % 3), 'spis' FROM generate_series(1, :N) g"),
                  QStringLiteral("INSERT INTO IW_X_TOWAR (X_IW, X_TOWAR, ILOSC, STAN, STANPO, LP) "
                                 "SELECT I.ID, :T, (I.IDX % 3) - 1, 10, 10 + (I.IDX % 3) - 1, 1 FROM IW I"),
                  counts);
        // Half of the receipts and issues have their invoice.
        run(QStringLiteral("INSERT INTO FZ (DATA, NR, IDX, X_FIRMA, UWAGI) SELECT P.DATA, 'Z/' || P.IDX, P.IDX, P.X_FIRMA, "
                           "'faktura do ' || P.NR FROM PZ P WHERE P.IDX % 2 = 0"));
        run(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) SELECT P.ID, F.ID FROM PZ P JOIN FZ F ON F.NR = 'Z/' || P.IDX"));
        run(QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, WARTOSCBRUTTO, KURSWALUTY) "
                           "SELECT W.DATA, TRUE, FALSE, 'S/' || W.IDX, W.IDX, W.X_FIRMA, 0, 1 FROM WZ W WHERE W.IDX % 2 = 0"));
        run(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) SELECT W.ID, F.ID FROM WZ W JOIN FS F ON F.NR = 'S/' || W.IDX"));
        for (const char* t : filled)
            run(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        run(QStringLiteral("ANALYZE"));
        out << "filled " << movements << " movements of the item in " << fill.elapsed() << " ms\n";
        out.flush();

        const int warehouse = kel::bench::scalar(c, QStringLiteral("SELECT ID FROM MAGAZYN WHERE NAZWA = 'Główny'"));
        const auto showing = [&](const char* What, bool AllWarehouses, bool Moves) {
            // The choices the window starts with are the user's stored ones.
            const QString key = TBaseListForm::ListsKey() + QStringLiteral("\\TowarObrotMagazynowyForm");
            WriteRegBool(key, QStringLiteral("AllStores"), AllWarehouses);
            WriteRegInt(key, QStringLiteral("StoreId"), warehouse);
            WriteRegBool(key, QStringLiteral("MMWObrocie"), Moves);
            QElapsedTimer started;
            started.start();
            TTowarObrotMagazynowyForm form(nullptr, item);
            form.resize(1200, 700);
            // The whole period: neither a year nor a range ticked.
            form.OkresPanel->SetCRokChecked(false);
            form.OkresPanel->SetCOkresChecked(false);
            form.OkresPanel->Apply();
            const qint64 painted = kel::bench::ShowUntilFirstPaint(form, *form.Grid->View->viewport(), started);
            out << What << ": " << painted << " ms (" << form.Grid->RowCount() << " rows, last running stock "
                << form.Grid->Value(form.Grid->RowCount() - 1, QStringLiteral("NARAST")).toString() << ")\n";
            out.flush();
            if (painted >= 1000)
                rc = 1;
            form.done(0);
        };
        for (int round = 0; round < 3; ++round) {
            showing("every warehouse with the moves", true, true);
            showing("every warehouse without the moves", true, false);
            showing("one warehouse with the moves", false, true);
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
