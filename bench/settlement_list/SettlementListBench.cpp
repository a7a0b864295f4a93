// Opens the receivables settlement list over 60,000 settlements of 20,000
// receivables of 2,000 customers (or the numbers given) for the last whole
// year and
// reports the time to the first paint of the detailed view and of the
// summary view, each against a bare read of the same statement with the
// same parameters to its last row, and their ratios. A measurement, not a
// test: it exits with 0 whatever the times.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_settlement_list [settlements] [receivables] [customers]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "lists/receivables/ListSettlements.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "ui/OkresPanel.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

namespace {

// The statement read whole with the list's parameters: the server's part
// and the transfer, without the window.
qint64 bareRead(kel::db::Connection& C, const QString& Sql, const TSettlementListForm& List, int& Rows)
{
    QElapsedTimer t;
    t.start();
    kel::db::Query q(C, Sql);
    for (const QString& name : kel::db::parseParameters(Sql).names)
        q.setParam(name, List.Param(name));
    q.open();
    Rows = q.recordCount();
    return t.elapsed();
}

void ratio(QTextStream& Out, const char* Name, qint64 Paint, qint64 Bare)
{
    Out << Name << ": first paint / bare read = " << kel::bench::Ratio(Paint, Bare) << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int settlements = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60000;
    const int receivables = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;
    const int customers = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 2000;
    // The last whole year; the items start half a year before it.
    const int year = QDate::currentDate().year() - 1;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_settlements"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        kel::bench::FillCustomers(c, customers);
        run(QStringLiteral("DELETE FROM NALEZNOSC"));
        // Items entered by hand over two years, each paid in parts, some
        // late; a quarter of the last parts still open.
        run(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA, NR) SELECT (SELECT ID FROM BF WHERE N = g % :C), 0, 0, "
                           "'Należność ' || g, 300, CASE WHEN g % 4 = 0 THEN 100 ELSE 0 END, "
                           "make_date(:Y - 1, 7, 1) + (g % 540) + 14, make_date(:Y2 - 1, 7, 1) + (g % 540), -1, g::text "
                           "FROM generate_series(1, :N) g"),
            {customers, year, year, receivables});
        run(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, DOKUMENT, TYPDOKUMENTU, "
                           "X_DOKUMENT, TRANSAKCJA) SELECT N.ID, 300.00 / CEIL(CAST(:S AS numeric) / :R), "
                           "N.TERMINPLATNOSCI + (s * 7) - 10, 'KP ' || s || '/' || N.ID, 7, 0, N.ID * 10 + s "
                           "FROM NALEZNOSC N CROSS JOIN generate_series(1, CAST(CEIL(CAST(:S2 AS numeric) / :R2) AS integer)) s"),
            {settlements, receivables, settlements, receivables});
        run(QStringLiteral("ANALYZE"));
        out << "filled " << settlements << " settlements of " << receivables << " receivables of " << customers
            << " customers in " << fill.elapsed() << " ms\n";
        out.flush();

        for (int round = 0; round < 3; ++round) {
            out << (round == 0 ? "cold (first opening):\n" : "warm (opened again):\n");
            QElapsedTimer started;
            started.start();
            TListRozliczeniaNaleznosciFloatForm list(nullptr, lmBrowse, 0, nullptr);
            list.OkresPanel->SetOkresRodzaj(orYear);
            list.OkresPanel->SetCRokChecked(true);
            list.OkresPanel->SetCRokValue(year);
            list.OkresPanel->SetCMiesiacValue(0);
            const qint64 detailPaint =
                kel::bench::ShowUntilFirstPaint(list, *list.GridListaViewTable->viewport(), started);
            while (!list.QList->complete())
                app.processEvents(QEventLoop::AllEvents, 5);
            const qint64 detailWhole = started.elapsed();
            int rows = 0;
            const qint64 detailBare = bareRead(c, kel::settlements::DetailSql(kel::settlements::TSide::Receivables), list, rows);
            out << "  detailed view: first paint " << detailPaint << " ms, whole list " << detailWhole << " ms ("
                << list.QList->sourceRowCount() << " rows); bare read " << detailBare << " ms (" << rows << " rows)\n";
            ratio(out, "  detailed view", detailPaint, detailBare);

            QElapsedTimer toggled;
            toggled.start();
            kel::bench::PaintWatch watch;
            list.GridListaViewTableGrupa->viewport()->installEventFilter(&watch);
            list.btnRozliczenieGrupa->setChecked(true);
            while (!watch.painted)
                app.processEvents(QEventLoop::AllEvents, 5);
            list.GridListaViewTableGrupa->viewport()->removeEventFilter(&watch);
            const qint64 summaryPaint = toggled.elapsed();
            const qint64 summaryBare =
                bareRead(c, kel::settlements::SummarySql(kel::settlements::TSide::Receivables), list, rows);
            out << "  summary view: first paint " << summaryPaint << " ms (" << list.QListGrupa->sourceRowCount()
                << " rows); bare read " << summaryBare << " ms (" << rows << " rows)\n";
            ratio(out, "  summary view", summaryPaint, summaryBare);
            out.flush();
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
