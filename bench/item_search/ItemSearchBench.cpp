// The item search over every document kind, on 300,000 document lines of
// all kinds (or the number given): from the end of a keystroke's typing
// pause to the repaint of the grid, against a bare read of the same union
// with the same filter to its last row (and once more with the server's
// JIT off), and their ratios. No target: the ratios are the measurement.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_item_search [lines]'.
#include "bench/CompanyBench.h"
#include "bench/support/BareRead.h"
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "lists/search/ItemSearchQueries.h"
#include "lists/search/ListPozycjeFiltr.h"
#include "platform/db/Query.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace {

// Each kind's share of the lines, in parts of 30: the sales documents
// most, the orders least.
struct TFill {
    const char* Header;
    const char* Lines;
    const char* Link;
    int Parts;
    const char* HeaderColumns;   // beyond DATA, NR, IDX
    const char* HeaderValues;
    const char* LineColumns;     // beyond the link, X_TOWAR, LP, ILOSC, CENANETTO
    const char* LineValues;
};

const TFill kFills[] = {
    {"FS", "FS_X_POZYCJA", "X_FS", 10, "X_FIRMA, B_FS, B_PF, KURSWALUTY", ":FIRMA, g % 4 <> 0, g % 4 = 0, 1", "X_VAT", "1"},
    {"FZ", "FZ_X_POZYCJA", "X_FZ", 4, "X_FIRMA, KURSWALUTY", ":FIRMA, 1", "X_VAT", "1"},
    {"KFS", "KFS_X_POZYCJA", "X_KFS", 2, "X_FIRMA", ":FIRMA", "X_VAT", "1"},
    {"KFZ", "KFZ_X_POZYCJA", "X_KFZ", 1, "X_FIRMA, KURSWALUTY", ":FIRMA, 1", "X_VAT", "1"},
    {"PZ", "PZ_X_TOWAR", "X_PZ", 4, "X_FIRMA, X_MAGAZYN, TYP_PRZYJECIA", ":FIRMA, -1, 0", "", ""},
    {"WZ", "WZ_X_TOWAR", "X_WZ", 4, "X_FIRMA, X_MAGAZYN, TYP_WYDANIA", ":FIRMA, -1, 0", "", ""},
    {"MM", "MM_X_TOWAR", "X_MM", 2, "X_MAGAZYN1, X_MAGAZYN2", "-1, -1", "", ""},
    {"ZMO", "ZMO_X_POZYCJA", "X_ZMO", 2, "X_FIRMA, X_ZM_STATUS", ":FIRMA, 1", "X_ZM_STATUS", "1"},
    {"ZMW", "ZMW_X_POZYCJA", "X_ZMW", 1, "X_FIRMA, X_ZM_STATUS", ":FIRMA, 1", "X_ZM_STATUS", "1"},
};

// Three lines a document; the goods by the line's number.
void fill(kel::db::Connection& C, const TFill& F, int Lines, int FirstFirm)
{
    const QString header = QString::fromLatin1(F.Header);
    const QString lines = QString::fromLatin1(F.Lines);
    C.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(header));
    C.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(lines));
    QString headerValues = QString::fromLatin1(F.HeaderValues);
    headerValues.replace(QStringLiteral(":FIRMA"), QStringLiteral("%1 + g % 1000").arg(FirstFirm));
    kel::db::Query h(C, QStringLiteral("INSERT INTO %1 (DATA, NR, IDX, %2) SELECT TIMESTAMP '2020-01-01' + "
                                       "(g % 2000) * INTERVAL '1 day', g || '/B', g, %3 FROM generate_series(1, :N) g")
                            .arg(header, QString::fromLatin1(F.HeaderColumns), headerValues));
    h.setParam(QStringLiteral("N"), (Lines + 2) / 3);
    h.exec();
    const QString extraColumns = *F.LineColumns ? QStringLiteral(", ") + QString::fromLatin1(F.LineColumns) : QString();
    const QString extraValues = *F.LineValues ? QStringLiteral(", ") + QString::fromLatin1(F.LineValues) : QString();
    kel::db::Query l(C, QStringLiteral("INSERT INTO %1 (%2, X_TOWAR, LP, ILOSC, CENANETTO%3) "
                                       "SELECT D.ID, T.ID, 1 + n % 3, 1 + n % 7, 12.5%4 FROM generate_series(0, :N - 1) n "
                                       "JOIN (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) - 1 AS RN FROM %5) D "
                                       "ON D.RN = n / 3 "
                                       "JOIN (SELECT ID, ROW_NUMBER() OVER (ORDER BY ID) - 1 AS RN FROM TOWAR "
                                       "WHERE ID > 0) T ON T.RN = (n * 7919) % 5000")
                            .arg(lines, QString::fromLatin1(F.Link), extraColumns, extraValues, header));
    l.setParam(QStringLiteral("N"), Lines);
    l.exec();
    C.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(header));
    C.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(lines));
    C.exec(QStringLiteral("ANALYZE %1").arg(header));
    C.exec(QStringLiteral("ANALYZE %1").arg(lines));
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int total = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_item_search"));
        c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA) "
                              "SELECT 'Kontrahent ' || g, 'Kontrahent ' || g FROM generate_series(1, 1000) g"));
        const int firstFirm = kel::bench::scalar(c, QStringLiteral("SELECT MIN(ID) FROM FIRMA WHERE NAZWA = 'Kontrahent 1'"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, KODKRESKOWY, B_USLUGA) "
                              "SELECT 'Artykuł ' || lpad(g::text, 5, '0') || ' ' || "
                              "(ARRAY['śruba', 'wkręt', 'kabel', 'farba', 'klej'])[1 + g % 5], "
                              "'S-' || g, '590' || lpad(g::text, 10, '0'), 0 FROM generate_series(1, 5000) g"));
        c.exec(QStringLiteral("ANALYZE TOWAR"));
        c.exec(QStringLiteral("ANALYZE FIRMA"));
        int parts = 0;
        for (const TFill& f : kFills)
            parts += f.Parts;
        int filled = 0;
        for (const TFill& f : kFills) {
            const int lines = total * f.Parts / parts;
            fill(c, f, lines, firstFirm);
            filled += lines;
        }

        TListPozycjeFiltrForm form(nullptr, 0, nullptr);
        form.SetAllDocumentTypes(true);
        form.resize(1200, 700);
        form.show();
        QWidget& viewport = *form.GridListaViewTable->viewport();
        kel::bench::WaitForPaint(viewport);

        // Two words in the reverse order of the name: goods 00120 to 00129
        // that are screws ("wkręt"), a hundred-odd lines.
        const QString typed = QStringLiteral("wkręt 0012");
        // The same union with the filter the window binds written in, read
        // to its last row.
        QString sql = kel::itemsearch::ItemSearchSql(0, true);
        sql.replace(QStringLiteral(":FILTER_WORDS"), QStringLiteral("TRUE"));
        sql.replace(QStringLiteral(":FILTER"), kel::db::Connection::quoteLiteral(kel::db::likePattern(typed)));
        if (qEnvironmentVariableIsSet("KEL_BENCH_PLAN")) {
            QSqlQuery plan(c.database());
            plan.exec(QStringLiteral("EXPLAIN ANALYZE ") + sql);
            while (plan.next())
                out << plan.value(0).toString() << "\n";
            out << plan.lastError().text() << "\n";
        }
        const auto bareRead = [&](int& Rows) {
            const kel::bench::TBareRead read = kel::bench::BareRead(c, sql);
            Rows = read.Rows;
            return read.Ms;
        };
        // A first read of everything: each round after it finds the pages
        // in the server's cache.
        int bareRows = 0;
        bareRead(bareRows);

        // Three rounds of the keystroke and the bare read; the box is
        // emptied between them (which finds nothing at once), and the
        // median of each is reported.
        QList<qint64> repaints, bares;
        int found = 0;
        for (int round = 0; round < 3; ++round) {
            repaints << kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, typed);
            while (!form.QList->complete())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            found = form.QList->totalRowCount();
            bares << bareRead(bareRows);
            kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, QString());
        }
        std::sort(repaints.begin(), repaints.end());
        std::sort(bares.begin(), bares.end());
        const qint64 repaint = repaints[1];
        const qint64 bareMs = bares[1];
        // The plain statement's cost is high enough for the server to
        // compile it first (JIT), which the window's read in blocks is not
        // planned for: the bare read without it tells the two apart.
        c.exec(QStringLiteral("SET jit = off"));
        QList<qint64> plain;
        for (int round = 0; round < 3; ++round)
            plain << bareRead(bareRows);
        c.exec(QStringLiteral("RESET jit"));
        std::sort(plain.begin(), plain.end());

        out << "document lines: " << filled << " of " << sizeof(kFills) / sizeof(kFills[0]) << " kinds; typed \""
            << typed << "\"\n";
        out << "keystroke pause end to repaint: " << repaint << " ms, median of " << repaints.size() << " ("
            << found << " rows)\n";
        out << "bare read of the union to its last row: " << bareMs << " ms, median of " << bares.size() << " ("
            << bareRows << " rows)\n";
        out << "ratio: " << kel::bench::Ratio(repaint, bareMs) << "\n";
        out << "bare read without JIT: " << plain[1] << " ms, median of " << plain.size() << "; ratio "
            << kel::bench::Ratio(repaint, plain[1]) << "\n";
        if (found != bareRows)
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
