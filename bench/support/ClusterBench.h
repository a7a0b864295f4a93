#pragma once
// The start the benchmarks on the test cluster share: windows drawn
// offscreen, the check for a cluster with a template company, and the data
// module on a fresh company database of their own.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QTextStream>

namespace kel::bench {

// Before the application is made: a benchmark run from a terminal without a
// display still draws its windows.
inline void UseOffscreenWindows()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// False, after saying what to set, when there is no cluster to run on.
inline bool HaveTemplateCluster(QTextStream& Out)
{
    if (test::haveCluster() && !test::templateDatabase().isEmpty())
        return true;
    Out << "no cluster with a template company: set KEL_TEST_PGHOST, KEL_TEST_PGPORT, KEL_TEST_PGUSER, "
           "KEL_TEST_PGPASSWORD\n";
    return false;
}

// The data module connected to a new company database named Name, the
// workstation acting as the built-in user.
inline db::Connection& ConnectFreshCompany(QObject* Owner, const QString& Name)
{
    DM = new TDM(Owner);
    DM->ConnectMain(test::createDatabase(Name));
    CurrentUserId = -1;
    return *DM->MirtConnection;
}

// One statement of a fill, its parameters by position.
inline void Run(db::Connection& C, const QString& Sql, const QVariantList& Params = {})
{
    db::Query q(C, Sql);
    q.setParams(Params);
    q.exec();
}

// Count customers ("Klient 00001 Łódź" and so on) and the temporary table
// BF (ID, N) that numbers every customer from 0, for the rows a benchmark
// spreads over them (SELECT ID FROM BF WHERE N = g % :C).
inline void FillCustomers(db::Connection& C, int Count)
{
    Run(C, QStringLiteral("INSERT INTO FIRMA (NAZWA, NAZWAZWYCZAJOWA, NIP, FIRMA_ADRES, MIASTO) "
                          "SELECT 'Odbiorca ' || g, 'Klient ' || lpad(g::text, 5, '0') || ' Łódź', "
                          "lpad(g::text, 10, '7'), 'ul. Polna ' || g, 'Łódź' FROM generate_series(1, :N) g"),
        {Count});
    Run(C, QStringLiteral("CREATE TEMP TABLE BF AS SELECT ID, row_number() OVER (ORDER BY ID) - 1 AS N FROM FIRMA"));
}

} // namespace kel::bench
