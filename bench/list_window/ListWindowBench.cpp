// Opens a list window over 100,000 rows and reports the time to the first
// paint of the grid, to scrolling to the last row, and to a server-side
// filter. Run it with bench/with-cluster.sh build/bin/bench_list_window.
#include "bench/support/FirstPaint.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"
#include "ui/BaseListForm.h"
#include "platform/db/QueryModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTextStream>

#include <cstdio>

namespace {

// Fills a fresh database with generated goods rows and times a list form over them in three stages
// that share one timer. The form supplies only a title and a query; loading and filtering come
// from its base. The stages run in order on the same open form, so the filter is timed after the
// whole list has been fetched. No time or row count is checked: only an exception gives exit code
// 1.
class TBenchListForm : public TBaseListForm {
public:
    explicit TBenchListForm(kel::db::Connection* c)
        : TBaseListForm(nullptr, c, lmBrowse)
    {
        setWindowTitle(QStringLiteral("Towary"));
        // UPPER on both sides makes the match ignore case, and an empty FILTER becomes '%%', which
        // matches every non-null name.
        SetListSql(QStringLiteral("SELECT ID, NAZWA, SYMBOL, CENA FROM T_BENCH "
                                  "WHERE UPPER(NAZWA) LIKE UPPER('%' || :FILTER || '%') ORDER BY ID"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when QApplication is constructed, so the variable must be set
    // before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::test::haveCluster()) {
        out << "no cluster: set KEL_TEST_PGHOST, KEL_TEST_PGPORT, KEL_TEST_PGUSER, KEL_TEST_PGPASSWORD\n";
        return 2;
    }
    // Text that is not a number gives 0, and generate_series(1, 0) then leaves the table empty.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    int rc = 0;
    try {
        kel::db::Connection conn(kel::test::createDatabase(QStringLiteral("bench_list"), false));
        conn.open();
        conn.exec(QStringLiteral("CREATE TABLE T_BENCH (ID serial PRIMARY KEY, NAZWA varchar(100), "
                                 "SYMBOL varchar(30), CENA numeric(16,2))"));
        kel::db::Query fill(conn, QStringLiteral(
            "INSERT INTO T_BENCH (NAZWA, SYMBOL, CENA) SELECT 'Towar nr ' || g || ' żółty', 'S' || g, "
            "(g % 1000) + 0.99 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), rows);
        fill.exec();
        conn.exec(QStringLiteral("ANALYZE T_BENCH"));

        QElapsedTimer t;
        // Started before the form is built, so construction counts towards the first paint.
        t.start();
        TBenchListForm form(&conn);
        form.resize(800, 600);
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, *form.GridListaViewTable->viewport(), t);

        t.restart();
        QTableView* grid = form.GridListaViewTable;
        int steps = 0;
        // Each pass jumps to the end of the rows fetched so far and lets pending events run, until
        // the model has no more to fetch.
        do {
            grid->scrollToBottom();
            QCoreApplication::processEvents();
            ++steps;
        } while (form.QList->canFetchMore(QModelIndex()));
        grid->setCurrentIndex(form.QList->index(form.QList->rowCount() - 1, 1));
        grid->scrollToBottom();
        QCoreApplication::processEvents();
        const qint64 toEnd = t.elapsed();
        // Kept now because the filter below changes the model's row count.
        const int shown = form.QList->rowCount();

        t.restart();
        form.SetFilterParams(QStringLiteral("nr 9999?"));
        form.RefreshList();
        QCoreApplication::processEvents();
        const qint64 filtered = t.elapsed();

        out << "rows in the table:           " << rows << "\n"
            << "open to first paint:         " << firstPaint << " ms\n"
            << "scroll to the last row:      " << toEnd << " ms (" << steps << " scroll steps, "
            << shown << " rows shown)\n"
            << "server-side filter \"nr 9999?\": " << filtered << " ms (" << form.QList->rowCount()
            << " rows)\n";
        form.hide();
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    out.flush();
    // The form and connection went out of scope with the try block, since PostgreSQL refuses to
    // drop a database that still has sessions.
    kel::test::dropCreatedDatabases();
    return rc;
}
