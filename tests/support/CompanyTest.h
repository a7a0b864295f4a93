#pragma once

// A test of the company database whose every test runs inside a
// transaction that is rolled back at its end: what one test writes
// (master rows, documents, changed defaults) is gone before the next one
// starts, in whatever order or subset the tests run. The suite shares one
// connection, opened once.
//
//   class Lookups : public kel::test::RolledBackTest {};
//   TEST_F(Lookups, Something) { const int goods = md().goods(); ... }
//
// Not for tests that need a second session to see the rows (concurrency):
// nothing here is ever committed.
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kel::test {

class RolledBackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = openCompany(); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s_db->exec(QStringLiteral("BEGIN"));
        m_md.emplace(*s_db);
    }
    void TearDown() override
    {
        m_md.reset();
        s_db->exec(QStringLiteral("ROLLBACK"));
    }

    static db::Connection& c() { return *s_db; }
    MasterData& md() { return *m_md; }

private:
    static inline std::unique_ptr<db::Connection> s_db;
    std::optional<MasterData> m_md;
};

} // namespace kel::test
