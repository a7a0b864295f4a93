// The goods list over 100,000 goods in 5 warehouses with 10 feature
// definitions (two values each on every item): time to the first paint of
// the grid (target under 0.3 s), until the whole list is read (under 1 s),
// from the end of the typing pause of a filter keystroke to the repaint
// (under 0.3 s) and to ticking every warehouse, with a bare read of the
// list's statement beside the whole read and the read again with a
// feature column shown. Then a bulk edit of 10,000
// goods (prices and a group) in one transaction (under 5 s). Exits with 1
// when a target is missed. Run it with bench/with-cluster.sh bash -c
// 'build/bin/kel_build_company_db --test-template && build/bin/bench_goods_list [goods]'.
#include "bench/support/ClusterBench.h"
#include "bench/support/FirstPaint.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "masterdata/goodslist/GoodsBulkEdit.h"
#include "masterdata/goodslist/GoodsListLogic.h"
#include "masterdata/goodslist/ListTowary.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTableView>
#include <QTextStream>

#include <memory>

int main(int argc, char** argv)
{
    kel::bench::UseOffscreenWindows();
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (!kel::bench::HaveTemplateCluster(out))
        return 2;
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    int rc = 0;
    try {
        kel::db::Connection& c = kel::bench::ConnectFreshCompany(&app, QStringLiteral("bench_goods_list"));
        c.exec(QStringLiteral("INSERT INTO MAGAZYN (NAZWA, SYMBOL) SELECT 'Magazyn ' || g, 'M' || g FROM generate_series(1, 5) g"));
        kel::db::Query fill(c, QStringLiteral(
            "INSERT INTO TOWAR (NAZWA, SYMBOL, B_USLUGA, KODKRESKOWY, CENA, CENA_1, CENA_2, X_VAT, X_JEDNOSTKAMIARY) "
            "SELECT 'Towar handlowy nr ' || g || ' żółty', 'T' || lpad(g::text, 6, '0'), 0, '590' || lpad(g::text, 10, '0'), "
            "10, 11, 12, (SELECT MIN(ID) FROM VAT), -1 FROM generate_series(1, :N) g"));
        fill.setParam(QStringLiteral("N"), rows);
        fill.exec();
        c.exec(QStringLiteral("INSERT INTO TOWAR_X_MAGAZYN (X_TOWAR, X_MAGAZYN, ILOSC) SELECT T.ID, M.ID, (T.ID % 17) + 1 "
                              "FROM TOWAR T, MAGAZYN M WHERE T.ID > 0"));
        c.exec(QStringLiteral("INSERT INTO CECHA_DEFINICJA (NAZWA, X_CECHA_DEFINICJA_TYP) "
                              "SELECT 'Cecha \"' || g || '\" ąę', 1 FROM generate_series(1, 7) g"));
        c.exec(QStringLiteral("INSERT INTO CECHA (X_CECHA_DEFINICJA, RODZAJ, WARTOSC, X_ELEMENT) "
                              "SELECT D.ID, 1, 'wartość ' || (T.ID % 50), T.ID FROM TOWAR T, "
                              "(SELECT ID FROM CECHA_DEFINICJA ORDER BY ID LIMIT 2) D WHERE T.ID > 0"));
        c.exec(QStringLiteral("INSERT INTO GRUPATOWAROW (NAZWA) VALUES ('Benchmark')"));
        for (const char* t : {"TOWAR", "TOWAR_X_MAGAZYN", "CECHA", "CECHA_DEFINICJA"})
            c.exec(QStringLiteral("ANALYZE %1").arg(QString::fromLatin1(t)));
        // Three predefined definitions and seven more: ten feature columns.
        const int defs = [&] {
            kel::db::Query q(c, QStringLiteral("SELECT COUNT(*) FROM CECHA_DEFINICJA"));
            q.open();
            return q.field(0).asInteger();
        }();
        WriteSettingString(QStringLiteral("MAGAZYN"), QString());
        WriteSettingString(QStringLiteral("GRUPATOWAROW"), QString());
        WriteSettingBool(QStringLiteral("TOWARY_ZEROWE"), true);
        WriteSettingInt(QStringLiteral("TOWTYP"), 0);

        // KEL_BENCH_EXPLAIN=1 prints the plan of the list's statement as the
        // window first runs it.
        if (!qEnvironmentVariableIsEmpty("KEL_BENCH_EXPLAIN")) {
            // A prepared statement cannot be explained: the bench's own
            // constants go in as literals.
            QString sql = kel::goodslist::GoodsListSql(kel::goodslist::FeatureColumns(c));
            const QList<std::pair<QString, QString>> p{
                {"X_UZYTKOWNIK", "-1"}, {"X_PRAWA", "410"},        {"MAGAZYN_ID", "''"},   {"MAGAZYN_ALL", "false"},
                {"FILTER_WORDS", "true"},  {"FILTER", "''"},  {"POKAZUKRYTYCH", "false"}, {"B_USLUGA", "0"},
                {"GRUPA_ID", "''"},     {"GRUPA_ALL", "false"},    {"BEZ_GRUPY", "true"},  {"ZEROWE", "true"},
                {"PRZEKR_ALL", "true"}};
            for (const auto& [name, literal] : p)
                sql.replace(QLatin1Char(':') + name, literal);
            kel::db::Query plan(c, QStringLiteral("EXPLAIN (ANALYZE, BUFFERS) ") + sql);
            plan.open();
            for (bool more = plan.first(); more; more = plan.next())
                out << plan.field(0).asString() << "\n";
        }

        QElapsedTimer t;
        t.start();
        TListTowaryFloatForm form(nullptr, lmBrowse, 0);
        form.resize(1100, 650);
        QWidget& viewport = *form.GridListaViewTable->viewport();
        const qint64 firstPaint = kel::bench::ShowUntilFirstPaint(form, viewport, t);
        const int shown = form.QList->rowCount();
        while (!form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 whole = t.elapsed();
        const int read = form.QList->totalRowCount();

        // The same statement with the window's parameters read bare: a cursor
        // on a session of its own (the server's JIT off, as the list's reader
        // has it) fetched whole in one step, to the last row in the client.
        // What the whole read takes beyond it is the list's own share.
        const qint64 bare = [&] {
            const kel::db::ParsedSql parsed = kel::db::parseParameters(form.QList->sql());
            QVariantList bound;
            for (const QString& name : parsed.names)
                bound << kel::db::bindableValue(form.QList->paramValue(name));
            std::unique_ptr<kel::db::Connection> reader = c.clone();
            reader->setAutoCommit(true);
            reader->open();
            reader->exec(QStringLiteral("SET jit = off"));
            QElapsedTimer b;
            b.start();
            reader->exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
            reader->execWithParams(QStringLiteral("DECLARE bench_bare NO SCROLL CURSOR FOR ") + parsed.text, bound);
            QSqlQuery all(reader->database());
            all.setNumericalPrecisionPolicy(QSql::HighPrecision);
            if (!all.exec(QStringLiteral("FETCH ALL FROM bench_bare")))
                throw reader->errorFrom(all.lastError(), parsed.text);
            const qint64 ms = b.elapsed();
            if (all.size() != read)
                throw std::runtime_error("the bare read and the list differ in their rows");
            reader->exec(QStringLiteral("COMMIT"));
            return ms;
        }();

        // Feature columns start hidden and cost the read nothing then; one
        // shown reads the list again with its values.
        qint64 withFeature = -1;
        if (!form.Features().isEmpty()) {
            const QString field = form.Features().front().Field;
            t.restart();
            form.SetColumnShown(field, true);
            while (!form.QList->complete())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            withFeature = t.elapsed();
            form.SetColumnShown(field, false);
        }

        const qint64 filter = kel::bench::FilterToRepaint(*form.edtZnajdz, *form.tmrFilter, viewport, QStringLiteral("4711"));
        const int filtered = form.QList->totalRowCount();
        form.edtZnajdz->clear();
        kel::bench::WaitForPaint(viewport);
        while (form.tmrFilter->isActive() || !form.QList->complete())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        t.restart();
        form.chkWszystkieMagazyny->setChecked(true);
        QCoreApplication::processEvents();
        const qint64 allWarehouses = t.elapsed();

        // The bulk edit of 10,000 goods: three prices, a currency and a group.
        QList<int> ids;
        {
            kel::db::Query q(c, QStringLiteral("SELECT ID FROM TOWAR WHERE ID > 0 ORDER BY ID LIMIT 10000"));
            q.open();
            for (bool more = q.first(); more; more = q.next())
                ids << q.field(0).asInteger();
        }
        kel::goodslist::TGoodsBulkEdit edit;
        kel::goodslist::TGoodsPrices prices;
        prices.Price1 = *kel::Decimal::parse(u"19.99");
        prices.Price2 = *kel::Decimal::parse(u"18.50");
        prices.Price3 = *kel::Decimal::parse(u"17.25");
        prices.Currency = -1;
        edit.Prices = prices;
        kel::db::Query g(c, QStringLiteral("SELECT ID FROM GRUPATOWAROW WHERE NAZWA = 'Benchmark'"));
        g.open();
        edit.AddGroups << g.field(0).asInteger();
        t.restart();
        std::unique_ptr<kel::db::Connection> tx(OpenTransactionConnection(nullptr, false));
        const auto error = kel::goodslist::RunGoodsBulkEdit(*tx, ids, edit);
        if (error)
            throw std::runtime_error(error->toStdString());
        CommitTransaction(*tx);
        const qint64 bulk = t.elapsed();

        out << "goods: " << rows << " in 5 warehouses, " << defs << " feature definitions\n";
        bool met = kel::bench::Report(out, "open to first paint", firstPaint, 300,
                                      QStringLiteral("(%1 rows in the first block)").arg(shown));
        met &= kel::bench::Report(out, "whole list read", whole, 1000, QStringLiteral("(%1 rows)").arg(read));
        out << "bare read of the same statement: " << bare << " ms (whole list read / bare read "
            << kel::bench::Ratio(whole, bare) << ")\n";
        if (withFeature >= 0)
            out << "whole list read again with one feature column shown: " << withFeature << " ms\n";
        met &= kel::bench::Report(out, "filter keystroke to repaint", filter, 300,
                                  QStringLiteral("after the typing pause (%1 rows)").arg(filtered));
        out << "every warehouse ticked: " << allWarehouses << " ms\n";
        met &= kel::bench::Report(out, "bulk edit of 10000 goods", bulk, 5000);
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
