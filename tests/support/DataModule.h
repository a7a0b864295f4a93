#pragma once

// The program's data module over this test binary's company database, made
// on first use; for tests of code that reaches the database through DM.
// Header only: the binaries that use it link the data module themselves.

#include "core/MirtDM.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

namespace kel::test {

inline TDM& dataModule()
{
    if (!DM) {
        DM = new TDM(QCoreApplication::instance());
        DM->ConnectMain(companyDatabase());
    }
    return *DM;
}

} // namespace kel::test
