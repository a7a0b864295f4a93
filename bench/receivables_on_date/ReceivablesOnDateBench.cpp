// The receivables report on a day over 20,000 items of 2,000 customers with
// 60,000 settlements (or the numbers given): the time from the dialog's OK
// to the filled grid, once listing the items and once summed per customer,
// each against a bare read of the same statement with the same parameters
// to its last row, and their ratios; at the first opening (cold) and twice
// more (warm). A measurement, not a test: it exits with 0 whatever the
// times.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_receivables_on_date [settlements] [items] [customers]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "reports/receivables/RaportNaleznosci.h"
#include "reports/receivables/RaportNaleznosciParam.h"
#include "reports/receivables/ReceivablesReportQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>

using namespace kel::receivablesreport;

namespace {

// The statement read whole with the report's parameters: the server's part
// and the transfer, without the window.
qint64 bareRead(kel::db::Connection& C, const QString& Sql, const TOnDayParams& Params, int& Rows)
{
    QElapsedTimer t;
    t.start();
    kel::db::Query q(C, Sql);
    const QVariantMap values = OnDayParams(Params);
    for (const QString& name : kel::db::parseParameters(Sql).names)
        q.setParam(name, values.value(name));
    q.open();
    Rows = 0;
    for (bool more = q.first(); more; more = q.next())
        ++Rows;
    return t.elapsed();
}

void ratio(QTextStream& Out, const char* Name, qint64 Window, qint64 Bare)
{
    Out << Name << ": window / bare read = " << kel::bench::Ratio(Window, Bare) << "\n";
}

// Opens the report, answers its dialog with Day (and the summary when
// asked) and gives the time from the OK to the filled grid.
qint64 runReport(QApplication& App, TRaportNaleznosciForm& Report, const QDate& Day, bool Summary)
{
    QElapsedTimer fromOk;
    bool answered = false;
    std::function<void()> answer;
    answer = [&] {
        auto* d = qobject_cast<TRaportNaleznosciParamForm*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible()) {
            QTimer::singleShot(5, answer);
            return;
        }
        d->OkresPanel->SetCDataOdValue(Day);
        d->chkSumaryczny->setChecked(Summary);
        answered = true;
        fromOk.start();
        d->btnOK->click();
    };
    QTimer::singleShot(0, answer);
    if (!Report.isVisible()) {
        Report.show();
        while (!Report.FirstShowDone())
            App.processEvents(QEventLoop::AllEvents, 5);
    } else {
        Report.actWykonajPonownie->trigger();
    }
    return answered ? fromOk.elapsed() : -1;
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
    const int items = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20000;
    const int customers = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 2000;
    // The items are spread over two years up to the report's day.
    const QDate day(QDate::currentDate().year() - 1, 12, 31);
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_receivables_on_date"));
        RegisterReceivablesReportWindows();
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        kel::bench::FillCustomers(c, customers);
        run(QStringLiteral("DELETE FROM NALEZNOSC"));
        // Items entered by hand over the two years before the day, due two
        // weeks later, each paid in three parts two months apart; the last part
        // of the later ones falls after the day, so they are open on it.
        run(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA, NR) SELECT (SELECT ID FROM BF WHERE N = g % :C), 0, 0, "
                           "'Należność ' || g, 300, 0, CAST(:D AS date) - (g % 730) + 14, "
                           "CAST(:D2 AS date) - (g % 730), -1, g::text FROM generate_series(1, :N) g"),
            {customers, day, day, items});
        run(QStringLiteral("INSERT INTO ROZLICZENIENALEZNOSCI (X_NALEZNOSC, KWOTA, DATAROZLICZENIA, DOKUMENT, TYPDOKUMENTU, "
                           "X_DOKUMENT, TRANSAKCJA) SELECT N.ID, 300.00 / CEIL(CAST(:S AS numeric) / :R), "
                           "N.TERMINPLATNOSCI + (s * 60) - 10, 'KP ' || s || '/' || N.ID, 7, 0, N.ID * 10 + s "
                           "FROM NALEZNOSC N CROSS JOIN generate_series(1, CAST(CEIL(CAST(:S2 AS numeric) / :R2) AS integer)) s"),
            {settlements, items, settlements, items});
        run(QStringLiteral("ANALYZE"));
        out << "filled " << settlements << " settlements of " << items << " receivables of " << customers
            << " customers in " << fill.elapsed() << " ms; report on " << day.toString(Qt::ISODate) << "\n";
        out.flush();

        for (int round = 0; round < 3; ++round) {
            out << (round == 0 ? "cold (first opening):\n" : "warm (opened again):\n");
            TRaportNaleznosciForm report(nullptr, 0);
            int rows = 0;
            const qint64 itemsWindow = runReport(app, report, day, false);
            const int itemRows = report.gridRaport->RowCount();
            const qint64 itemsBare = bareRead(c, ItemsSql(TSide::Receivables), report.Params(), rows);
            out << "  items: OK to filled grid " << itemsWindow << " ms (" << itemRows << " rows); bare read "
                << itemsBare << " ms (" << rows << " rows)\n";
            ratio(out, "  items", itemsWindow, itemsBare);

            const qint64 summaryWindow = runReport(app, report, day, true);
            const int summaryRows = report.gridRaport->RowCount();
            const qint64 summaryBare = bareRead(c, SummarySql(TSide::Receivables), report.Params(), rows);
            out << "  summary: OK to filled grid " << summaryWindow << " ms (" << summaryRows << " rows); bare read "
                << summaryBare << " ms (" << rows << " rows)\n";
            ratio(out, "  summary", summaryWindow, summaryBare);
            out.flush();
        }
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
