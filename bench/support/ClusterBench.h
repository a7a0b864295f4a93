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

} // namespace kel::bench
