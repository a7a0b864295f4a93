// The quantity format of the sales printouts, read from the lines' values.
#include "reports/sales/PrintoutQuantities.h"

#include "tests/support/DataModule.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include "core/MirtDM.h"

#include <gtest/gtest.h>

using namespace kel;

namespace {

class PrintoutQuantities : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the null seed connection
        // is not used when there is no cluster.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        // The functions under test are given DM's connection, while the rows are written through
        // seed.
        test::dataModule();
        seed = test::openCompany();
        // With the user triggers off, documents and lines can be inserted with just the columns
        // the test needs, and the stored quantities stay as given.
        for (const QString& t : QStringLiteral("FS, KFS, FS_X_POZYCJA, KFS_X_POZYCJA").split(QStringLiteral(", ")))
            seed->exec(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER USER").arg(t));
    }
    int insert(const QString& sql) { return test::insertId(*seed, sql); }

    std::unique_ptr<db::Connection> seed;
};

TEST_F(PrintoutQuantities, DecimalsComeFromTheNumericValues)
{
    // The line with the most decimals decides: 0.125 gives 3, and 2.50000 beside 7.10 gives 1. A
    // document without lines gets 3.
    struct Case {
        QStringList quantities;
        int decimals;
    } const cases[] = {
        {{"1", "2.5", "0.125"}, 3},
        {{"1", "2"}, 0},
        {{"2.50000", "7.10"}, 1},  // trailing zeros of the column's scale do not count
        {{}, 3},
    };
    // Each case gets a new invoice and a new correction with the same quantities, so both
    // functions must agree and no lines carry over.
    for (const Case& c : cases) {
        const int fs = insert(QStringLiteral("INSERT INTO FS (DATA) VALUES (LOCALTIMESTAMP)"));
        const int kfs = insert(QStringLiteral("INSERT INTO KFS (DATA) VALUES (LOCALTIMESTAMP)"));
        for (const QString& q : c.quantities) {
            test::exec(*seed, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, ILOSC) VALUES (:F, CAST(:Q AS numeric))"),
                       {fs, q});
            test::exec(*seed,
                       QStringLiteral("INSERT INTO KFS_X_POZYCJA (X_KFS, ILOSC) VALUES (:F, CAST(:Q AS numeric))"),
                       {kfs, q});
        }
        EXPECT_EQ(GetFSQuantityDecimals(fs, *DM->MirtConnection), c.decimals) << c.quantities.join(' ').toStdString();
        EXPECT_EQ(GetKFSQuantityDecimals(kfs, *DM->MirtConnection), c.decimals);
    }
}

} // namespace
