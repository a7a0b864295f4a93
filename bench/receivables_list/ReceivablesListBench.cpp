// Opens the receivables list over 20,000 open items of 2,000 customers (or
// the numbers given): invoices with their receivables, corrections, items
// entered by hand and cash receipts waiting to be assigned, and reports the
// time to the first paint of the grid (the first screen: the rows of the
// first customers), to the totals label painted with the server's sums
// (each under 0.3 s) and to the whole list read after the first paint
// (under 1 s, with the longest the event loop was held meanwhile), the
// offset switch on, and from the end of the typing pause of a filter
// keystroke to the repaint (under 0.3 s), cold (the first opening) and
// twice warm; exits with 1 when a target is missed. KEL_BENCH_PLAN=1 first
// prints the server's plans of the first screen, the totals and the whole
// list. Run it with bench/with-cluster.sh bash -c
// 'build/bin/kel_build_company_db --test-template &&
// build/bin/bench_receivables_list [items] [customers]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "lists/receivables/ListOpenItems.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTextStream>
#include <QTimer>

#include <algorithm>

namespace {

// Notes when the totals label first paints with the totals.
class TotalsPaintWatch : public QObject {
public:
    TotalsPaintWatch(QLabel& Label, const QElapsedTimer& Started, qint64& At)
        : m_label(Label), m_started(Started), m_at(At)
    {
        Label.installEventFilter(this);
    }
    ~TotalsPaintWatch() override { m_label.removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* Event) override
    {
        if (Event->type() == QEvent::Paint && m_at < 0 && m_label.text() != QStringLiteral("razem "))
            m_at = m_started.elapsed();
        return false;
    }

private:
    QLabel& m_label;
    const QElapsedTimer& m_started;
    qint64& m_at;
};

} // namespace

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int items = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 20000;
    const int customers = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2000;
    // Per customer: 60 % invoices, 10 % corrections of them, 20 % items
    // entered by hand, 10 % cash receipts waiting to be assigned.
    const int invoices = items * 6 / 10;
    const int corrections = items / 10;
    const int manual = items * 2 / 10;
    const int receipts = items - invoices - corrections - manual;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_receivables"));
        const auto run = [&](const QString& Sql, const QVariantList& Params = {}) { kel::bench::Run(c, Sql, Params); };
        QElapsedTimer fill;
        fill.start();
        kel::bench::FillCustomers(c, customers);
        run(QStringLiteral("INSERT INTO FS (DATA, B_FS, B_PF, NR, IDX, X_FIRMA, WARTOSCBRUTTO, KURSWALUTY, X_FORMAPLATNOSCI) "
                           "SELECT TIMESTAMP '2041-01-01' + (g % 300) * INTERVAL '1 day', TRUE, FALSE, g || '/2041', g, "
                           "(SELECT ID FROM BF WHERE N = g % :C), 0, 1, 0 FROM generate_series(1, :N) g"),
            {customers, invoices});
        // Only the items of this benchmark: whatever the triggers made goes.
        run(QStringLiteral("DELETE FROM NALEZNOSC"));
        run(QStringLiteral("DELETE FROM ZOBOWIAZANIE"));
        run(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA) SELECT F.X_FIRMA, 3, F.ID, 'FV ' || F.NR, 100 + F.ID % 900, "
                           "100 + F.ID % 900, CURRENT_DATE + (F.ID % 60) - 30, F.DATA, -1 FROM FS F"));
        run(QStringLiteral("INSERT INTO KFS (DATA, NR, X_FS, X_FIRMA) SELECT F.DATA + INTERVAL '3 days', 'K' || F.NR, F.ID, "
                           "F.X_FIRMA FROM FS F ORDER BY F.ID LIMIT :N"),
            {corrections});
        run(QStringLiteral("DELETE FROM NALEZNOSC WHERE TYPDOKUMENTU = 5"));
        run(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA) SELECT K.X_FIRMA, 5, K.ID, 'KFS ' || K.NR, 10, 10, "
                           "CURRENT_DATE - 5, K.DATA, -1 FROM KFS K"));
        run(QStringLiteral("INSERT INTO NALEZNOSC (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, NALEZNOSC, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA, UWAGI) SELECT (SELECT ID FROM BF WHERE N = g % :C), 0, 0, "
                           "'Należność ' || g, 50, 50, CURRENT_DATE + (g % 20) - 10, CURRENT_DATE - 20, "
                           "CASE WHEN g % 5 = 0 THEN (SELECT ID FROM WALUTA WHERE ID <> -1 ORDER BY ID LIMIT 1) ELSE -1 END, "
                           "'uwagi ' || g FROM generate_series(1, :N) g"),
            {customers, manual});
        run(QStringLiteral("INSERT INTO KP (DATA, KWOTA, NR, X_FIRMA, B_DO_ROZLICZENIA) SELECT CURRENT_DATE - 2, 30, "
                           "'KP/' || g, (SELECT ID FROM BF WHERE N = g % :C), TRUE FROM generate_series(1, :N) g"),
            {customers, receipts});
        run(QStringLiteral("DELETE FROM ZOBOWIAZANIE"));
        run(QStringLiteral("INSERT INTO ZOBOWIAZANIE (X_FIRMA, TYPDOKUMENTU, X_DOKUMENT, DOKUMENT, ZOBOWIAZANIE, KWOTA, "
                           "TERMINPLATNOSCI, DATA, X_WALUTA) SELECT K.X_FIRMA, 7, K.ID, K.NR, 30, 30, CURRENT_DATE - 2, "
                           "K.DATA, -1 FROM KP K"));
        run(QStringLiteral("ANALYZE"));
        out << "filled " << items << " items of " << customers << " customers in " << fill.elapsed() << " ms\n";
        out.flush();

        WriteSettingBool(QStringLiteral("NALKO"), false);
        if (qEnvironmentVariableIsSet("KEL_BENCH_PLAN")) {
            // The server's side of the opening, without the window: the
            // first screen, the totals and the whole list.
            const QVariantMap p = kel::openitems::ListParams(kel::openitems::TSide::Receivables, {});
            const std::pair<const char*, QString> statements[] = {
                {"first screen", kel::openitems::FirstScreenSql(kel::openitems::TSide::Receivables, 40)},
                {"totals", kel::openitems::TotalsSql(kel::openitems::TSide::Receivables)},
                {"whole list", kel::openitems::ListSql(kel::openitems::TSide::Receivables)},
            };
            for (const auto& [name, statement] : statements) {
                // EXPLAIN cannot be prepared: the program's own constant
                // values go into the text.
                QString sql = statement;
                for (auto it = p.begin(); it != p.end(); ++it) {
                    const QVariant v = it.value();
                    const QString literal = v.typeId() == QMetaType::Bool ? (v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                            : v.typeId() == QMetaType::QString ? QStringLiteral("'") + v.toString() + QStringLiteral("'")
                                                                               : v.toString();
                    sql.replace(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key())), literal);
                }
                out << "plan of the " << name << ":\n";
                kel::db::Query plan(c, QStringLiteral("EXPLAIN (ANALYZE, TIMING ON) ") + sql);
                plan.open();
                for (bool more = plan.first(); more; more = plan.next())
                    out << plan.field(0).asString() << "\n";
            }
            out.flush();
        }
        // The first opening is the cold one: a new session of the window's,
        // nothing of the list in the server's caches of its plans.
        bool met = true;
        for (int round = 0; round < 3; ++round) {
            out << (round == 0 ? "cold (first opening):\n" : "warm (opened again):\n");
            QElapsedTimer started;
            started.start();
            TListNaleznosciFloatForm list(nullptr, lmBrowse, 0, nullptr);
            QWidget& viewport = *list.GridListaViewTable->viewport();
            const qint64 painted = kel::bench::ShowUntilFirstPaint(list, viewport, started);
            // The label's figures come from a session of their own: the
            // first paint may precede them.
            const QString labelAtPaint = list.LabelSuma->text();
            const int rowsAtPaint = list.QList->rowCount();
            // Then the totals and the whole list, which the window reads on
            // its own session after the first paint: the longest the event
            // loop is held meanwhile is what the user may feel.
            // The totals count from the label's first paint with them.
            qint64 totalsIn = list.LabelSuma->text() != QStringLiteral("razem ") ? painted : -1;
            TotalsPaintWatch totalsWatch(*list.LabelSuma, started, totalsIn);
            qint64 whole = list.FirstScreenShown() ? -1 : painted;
            qint64 held = 0;
            while (totalsIn < 0 || whole < 0) {
                QElapsedTimer step;
                step.start();
                app.processEvents(QEventLoop::AllEvents, 1);
                held = std::max(held, step.elapsed());
                if (whole < 0 && !list.FirstScreenShown())
                    whole = started.elapsed();
            }
            met &= kel::bench::Report(out, "  first screen painted", painted, 300,
                                      QStringLiteral("(%1 rows of %2; %3)").arg(rowsAtPaint).arg(list.QList->rowCount()).arg(labelAtPaint));
            met &= kel::bench::Report(out, "  totals in the label", totalsIn, 300,
                                      QStringLiteral("(%1)").arg(list.LabelSuma->text()));
            met &= kel::bench::Report(out, "  whole list read", whole, 1000,
                                      QStringLiteral("(the event loop held at most %1 ms at a time)").arg(held));

            QElapsedTimer offset;
            offset.start();
            list.chkKompensaty->setChecked(true);
            app.processEvents();
            out << "  offset switch on: " << offset.elapsed() << " ms (" << list.QList->rowCount() << " rows)\n";
            list.chkKompensaty->setChecked(false);

            const qint64 filter =
                kel::bench::FilterToRepaint(*list.edtZnajdz, *list.tmrFilter, viewport, QStringLiteral("Klient 0012"));
            QElapsedTimer filterTotals;
            filterTotals.start();
            while (list.TotalsPending())
                app.processEvents(QEventLoop::AllEvents, 1);
            met &= kel::bench::Report(out, "  filter keystroke to repaint", filter, 300,
                                      QStringLiteral("after the typing pause (%1 rows; the totals %2 ms later: %3)")
                                          .arg(list.QList->rowCount())
                                          .arg(filterTotals.elapsed())
                                          .arg(list.LabelSuma->text()));
            out.flush();
        }
        // The bare read of the list's statement with the window's parameters:
        // every row and every field fetched to the workstation, nothing shown
        // (the server's and the network's share of the opening), after the
        // windows so that it warms nothing they measure.
        const auto bareRead = [&](const kel::openitems::TListFilter& Filter) {
            const QVariantMap p = kel::openitems::ListParams(kel::openitems::TSide::Receivables, Filter);
            // As the list's model reads: one prepared statement, the values
            // converted as they are asked for.
            const kel::db::ParsedSql parsed = kel::db::parseParameters(kel::openitems::ListSql(kel::openitems::TSide::Receivables));
            QElapsedTimer t;
            t.start();
            QSqlQuery q(c.database());
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
            q.prepare(parsed.text);
            for (const QString& name : parsed.names)
                q.addBindValue(kel::db::bindableValue(p.value(name)));
            if (!q.exec())
                throw std::runtime_error(q.lastError().text().toStdString());
            int rows = 0;
            const int fields = q.record().count();
            for (; q.next(); ++rows)
                for (int f = 0; f < fields; ++f)
                    (void)q.value(f);
            return std::pair<qint64, int>(t.elapsed(), rows);
        };
        for (int round = 0; round < 2; ++round) {
            const auto [all, allRows] = bareRead({});
            kel::openitems::TListFilter filtered;
            filtered.Text = QStringLiteral("Klient 0012");
            const auto [some, someRows] = bareRead(filtered);
            out << "bare read of the list's statement: " << all << " ms (" << allRows << " rows), filtered: " << some
                << " ms (" << someRows << " rows)\n";
        }
        out.flush();
        if (!met)
            rc = 1;
    } catch (const std::exception& e) {
        out << "failed: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
