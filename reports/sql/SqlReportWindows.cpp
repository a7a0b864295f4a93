#include "reports/sql/SqlReportWindows.h"

#include "reports/sql/RaportSQL.h"
#include "ui/MirtLaunchers.h"

void RegisterSqlReportWindows()
{
    // The menu hides the item without right 1004; the launcher refuses as
    // well, whoever calls it.
    RegisterFormLauncher(QStringLiteral("ShowRaportSQLForm"),
                         [](const TLaunchArgs& Args) { ShowCallerShape<TRaportSQLForm>(Args, Right::WorkSettings); });
}
