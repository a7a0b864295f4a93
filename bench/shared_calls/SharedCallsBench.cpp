// Overhead of the data module's shared calls against a bare QSqlQuery on
// the same connection: the shared query's reset, parameter parsing and the
// lenient result copy on every call.
//   bench/with-cluster.sh build/bin/bench_shared_calls [calls]
#include "core/MirtDM.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? atoi(argv[1]) : 5000;
    kel::db::ConnectionSettings s = kel::test::createDatabase(QStringLiteral("bench"), false);
    // Held by pointer so that the module can be destroyed before main returns; a plain local would
    // outlive the drop of its database.
    auto owned = std::make_unique<TDM>();
    TDM& dm = *owned;
    dm.ConnectMain(s);
    // The serial key numbers the rows 1 to 1000 in the new table, so the loops below find a row
    // for each ID they ask for.
    dm.MirtConnection->exec(QStringLiteral("CREATE TABLE B (ID serial PRIMARY KEY, NAZWA varchar(40));"
                                           "INSERT INTO B (NAZWA) SELECT 'n' || g FROM generate_series(1, 1000) g"));

    QElapsedTimer t;
    t.start();
    QSqlQuery bare(dm.MirtConnection->database());
    for (int i = 0; i < calls; ++i) {
        // Prepared anew in each pass, so the baseline also pays for preparing on every call.
        bare.prepare(QStringLiteral("SELECT NAZWA FROM B WHERE ID = ?"));
        // Cycles through the rows: i = 999 asks for ID 1000, i = 1000 for ID 1 again.
        bare.addBindValue(i % 1000 + 1);
        bare.exec();
        bare.next();
        (void)bare.value(0).toString();
    }
    const qint64 bareNs = t.nsecsElapsed();

    t.restart();
    for (int i = 0; i < calls; ++i)
        (void)dm.QueryValueParams(QStringLiteral("SELECT NAZWA FROM B WHERE ID = :ID"), {i % 1000 + 1},
                                  TNullAs::EmptyString).toString();
    const qint64 sharedNs = t.nsecsElapsed();

    t.restart();
    // Setting NAZWA to itself keeps the data unchanged, while the server still writes a row
    // version per call.
    for (int i = 0; i < calls; ++i)
        dm.ExecSQLFmt(QStringLiteral("UPDATE B SET NAZWA = NAZWA WHERE ID = %d"), {i % 1000 + 1});
    const qint64 execNs = t.nsecsElapsed();

    printf("calls: %d\n", calls);
    // Nanoseconds to microseconds per call: 1,000,000,000 ns over 5000 calls prints 200.0.
    printf("bare QSqlQuery read:   %8.1f us/call\n", double(bareNs) / calls / 1000.0);
    printf("TDM.QueryValueParams:  %8.1f us/call  (ratio %.2f)\n", double(sharedNs) / calls / 1000.0,
           double(sharedNs) / double(bareNs));
    printf("TDM.ExecSQLFmt update: %8.1f us/call\n", double(execNs) / calls / 1000.0);
    owned.reset();  // close the session before its database goes
    kel::test::dropCreatedDatabases();
    return 0;
}
