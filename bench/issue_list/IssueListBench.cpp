// Opens the goods issue list over 50,000 issues of the last year (or the
// number given), two lines each with their cost rows, four in five of them
// linked to a sales invoice of their own (some dated a day or two after the
// issue), as most issues of a trading company are, and 1,000 numbers
// issues gave up, and reports the time to the first paint of the whole
// year (target under 0.3 s), until the whole year is read (under 1 s),
// from the end of the typing pause of a filter keystroke to the repaint
// (under 0.3 s), and from choosing the current month to its repaint (under
// 0.3 s) and to its whole answer (under 1 s); exits with 1 when a target is
// missed. It also prints, as figures without a target, the list's own
// statement with the whole year's parameters read bare to its last row and
// the footer's statement read bare; KEL_BENCH_PLAN=1 prints the server's
// plan of the list's statement.
// Run it with bench/with-cluster.sh bash -c 'build/bin/kel_build_company_db
// --test-template && build/bin/bench_issue_list [issues]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtGlobals.h"
#include "lists/warehouse/IssueList.h"
#include "lists/warehouse/ListWydaniaZewnetrzne.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "ui/OkresPanel.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTextStream>

namespace {

void waitForAnswer(kel::db::QueryModel& Model)
{
    while (!Model.complete())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A statement of the list with the parameters it ran with, bound as the
// list binds them.
struct TBoundStatement {
    QString Sql;
    QVariantList Values;
};

TBoundStatement boundStatement(const QString& Sql, const kel::db::QueryModel& Model)
{
    const kel::db::ParsedSql parsed = kel::db::parseParameters(Sql);
    TBoundStatement st{parsed.text, {}};
    for (const QString& name : parsed.names)
        st.Values << kel::db::bindableValue(Model.paramValue(name));
    return st;
}

// Runs the statement and reads every row; returns the milliseconds and the
// rows read.
QPair<qint64, int> bareRead(kel::db::Connection& C, const TBoundStatement& St)
{
    QSqlQuery q(C.database());
    q.setForwardOnly(true);
    QElapsedTimer t;
    t.start();
    if (!q.prepare(St.Sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    for (const QVariant& v : St.Values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error(q.lastError().text().toStdString());
    int rows = 0;
    while (q.next())
        ++rows;
    return {t.elapsed(), rows};
}

// EXPLAIN takes no parameters of a prepared statement: the values go in as
// literals, untyped as the bound values are.
void printPlan(kel::db::Connection& C, const TBoundStatement& St, QTextStream& Out)
{
    QString sql = St.Sql;
    for (qsizetype i = St.Values.size(); i >= 1; --i) {
        const QVariant& v = St.Values[i - 1];
        QString literal = QStringLiteral("NULL");
        if (v.typeId() == QMetaType::Bool)
            literal = v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (v.isValid() && !v.isNull())
            literal = QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                QLatin1Char('\'');
        sql.replace(QStringLiteral("$%1").arg(i), literal);
    }
    QSqlQuery q(C.database());
    if (!q.exec(QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    while (q.next())
        Out << q.value(0).toString() << "\n";
}

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int issues = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_issues"));
        c.exec(QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES) "
                              "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 5, '0') || ' Łódź', "
                              "lpad(g::text, 10, '7'), 'ul. Polna ' || g FROM generate_series(1, 2000) g"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, B_AKTYWNY) VALUES ('Główny', TRUE), ('Drugi', TRUE)"));
        c.exec(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL) SELECT 'Towar ' || g, 'T' || g "
                              "FROM generate_series(1, 500) g"));
        // The rows go in with the user triggers off: what is measured is
        // the list, not the saving of the issues.
        const char* filled[] = {"WZ", "WZ_X_TOWAR", "KOSZT", "DOC_HISTORY", "FS", "WZ_X_FS"};
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(QLatin1String(t)));
        kel::db::Query wz(c, QStringLiteral(
            "INSERT INTO WZ (DATA, NR, IDX, X_FIRMA, X_MAGAZYN, TYP_WYDANIA, X_UZYTKOWNIK, B_BRAKNUMEROW) "
            "SELECT CURRENT_DATE - 364 + (g * 365 / :N) + INTERVAL '10 hours', "
            "(g % 5000 + 1) || '/' || EXTRACT(YEAR FROM CURRENT_DATE - 364 + (g * 365 / :N)), g, "
            "(SELECT MIN(ID) FROM FIRMA) + g % 2000, (SELECT MIN(ID) FROM MAGAZYN) + g % 2, "
            "CASE WHEN g % 10 = 0 THEN 3 ELSE 0 END, -1, FALSE FROM generate_series(0, :N - 1) g"));
        wz.setParam(QStringLiteral("N"), issues);
        wz.exec();
        c.exec(QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, X_TOWAR, ILOSC, CENANETTO, LP, X_FS_X_POZYCJA) "
                              "SELECT W.ID, (SELECT MIN(ID) FROM TOWAR) + (W.IDX * 7 + L) % 500, 1 + L, 12.50, L, NULL "
                              "FROM WZ W CROSS JOIN generate_series(1, 2) L"));
        c.exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, CENAZAKUPU, "
                              "KOSZT, X_TOWAR, WYD_TYP, DATA) "
                              "SELECT L.ID, 10, 0, L.ILOSC, 8.10, L.ILOSC * 8.10, L.X_TOWAR, 11, W.DATA "
                              "FROM WZ_X_TOWAR L JOIN WZ W ON W.ID = L.X_WZ"));
        c.exec(QStringLiteral("INSERT INTO DOC_HISTORY (TYP_DOKUMENTU, SUBTYP_DOKUMENTU, IDX, X_DOKUMENT, DATA, NR, "
                              "X_MAGAZYN, X_UZYTKOWNIK) "
                              "SELECT 11, 4, W.IDX, W.ID, W.DATA, 'H/' || W.NR, W.X_MAGAZYN, -1 "
                              "FROM WZ W WHERE W.IDX % 50 = 1"));
        // The invoices of four in five issues, each issue's own, found again
        // by a number made of the issue's running number.
        c.exec(QStringLiteral("INSERT INTO FS (DATA, B_FS, NR, X_FIRMA) "
                              "SELECT W.DATA + (W.IDX % 3) * INTERVAL '1 day', TRUE, 'F' || W.IDX, W.X_FIRMA "
                              "FROM WZ W WHERE W.IDX % 5 <> 0 ORDER BY W.IDX"));
        c.exec(QStringLiteral("INSERT INTO WZ_X_FS (X_WZ, X_FS) SELECT W.ID, F.ID FROM WZ W "
                              "JOIN FS F ON F.NR = 'F' || W.IDX"));
        for (const char* t : filled)
            c.exec(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER USER").arg(QLatin1String(t)));
        for (const char* t : {"FIRMA", "WZ", "WZ_X_TOWAR", "KOSZT", "DOC_HISTORY", "FS", "WZ_X_FS"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        CurrentUserId = -1;

        // The whole year (the list opens over all dates).
        QElapsedTimer t;
        t.start();
        TListWydaniaZewnetrzneFloatForm form(nullptr, lmBrowse, 0, nullptr);
        form.resize(1200, 700);
        QWidget& viewport = *form.GridListaViewTable->viewport();
        QObject::connect(form.QList, &kel::db::QueryModel::readFailed,
                         [&](const QString& Message) { out << "a block could not be read: " << Message << "\n"; });
        const qint64 yearPaint = kel::bench::ShowUntilFirstPaint(form, viewport, t);
        const int yearFirst = form.QList->totalRowCount();
        // The footer's sums come from a session of their own while the rest
        // is read.
        while (!form.Grid->FooterFromServer() && !form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 yearSums = t.elapsed();
        const int readAtSums = form.QList->totalRowCount();
        waitForAnswer(*form.QList);
        const qint64 yearWhole = t.elapsed();
        const int yearRows = form.QList->totalRowCount();
        const TBoundStatement yearList = boundStatement(form.QList->sql(), *form.QList);
        const TBoundStatement yearTotals = boundStatement(
            QStringLiteral("SELECT COUNT(*), SUM(WARTOSC) FROM (%1) R").arg(IssueListTotalsSql()), *form.QList);

        // A keystroke in the filter box, then the box cleared again.
        const qint64 filter =
            kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, QStringLiteral("Klient 0012"));
        const int filtered = form.QList->totalRowCount();
        form.edtZnajdz->clear();
        kel::bench::WaitForPaint(viewport);
        while (form.tmrFilter->isActive() || !form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        // The current month, chosen in the period panel.
        const QDate today = QDate::currentDate();
        t.restart();
        form.OkresPanel->SetCOkresChecked(true);
        form.OkresPanel->SetCDataOdValue(QDate(today.year(), today.month(), 1));
        form.OkresPanel->SetCDataDoValue(QDate(today.year(), today.month(), 1).addMonths(1).addDays(-1));
        form.OkresPanel->Apply();
        emit form.OkresPanel->OnChange();
        kel::bench::WaitForPaint(viewport);
        const qint64 monthPaint = t.elapsed();
        waitForAnswer(*form.QList);
        const qint64 monthWhole = t.elapsed();
        const int monthRows = form.QList->totalRowCount();

        out << "issues: " << issues << " (" << yearRows << " rows of kind 0 with history)\n";
        bool met = kel::bench::Report(out, "whole year, first paint", yearPaint, 300,
                                      QStringLiteral("(%1 rows read)").arg(yearFirst));
        met &= kel::bench::Report(out, "whole year, all read", yearWhole, 1000,
                                  QStringLiteral("(footer %1)").arg(form.Grid->FooterText(QStringLiteral("wartosc"))));
        met &= kel::bench::Report(out, "filter keystroke to repaint", filter, 300,
                                  QStringLiteral("after the typing pause (%1 rows)").arg(filtered));
        met &= kel::bench::Report(out, "current month, repaint", monthPaint, 300);
        met &= kel::bench::Report(out, "current month, all read", monthWhole, 1000,
                                  QStringLiteral("(%1 rows)").arg(monthRows));
        // Figures without a target: the whole year's statements read bare,
        // on a session that compiles no plan as the list's sessions do.
        out << "whole year, footer sums: " << yearSums << " ms (" << readAtSums << " rows read by then)\n";
        c.exec(QStringLiteral("SET jit = off"));
        const auto bare = bareRead(c, yearList);
        out << "whole year, the list's statement read bare: " << bare.first << " ms (" << bare.second << " rows)\n";
        const auto bareTotals = bareRead(c, yearTotals);
        out << "whole year, the footer's statement read bare: " << bareTotals.first << " ms\n";
        if (qEnvironmentVariableIsSet("KEL_BENCH_PLAN")) {
            printPlan(c, yearList, out);
            printPlan(c, yearTotals, out);
        }
        if (!met)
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
