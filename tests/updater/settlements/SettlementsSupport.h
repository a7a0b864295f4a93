#pragma once

#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

namespace settlements_test {

using Params = kel::test::NamedParams;

// A connection to this binary's company database, one-line SQL calls on it
// that bind parameters by name, and the master rows of the settlement and
// purchase tests. Amounts are read as the server prints them ("70.00"), so
// that comparisons are exact.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = kel::test::openCompany();
        md.emplace(*conn);
    }

    void exec(const QString& sql, Params params = {}) { kel::test::exec(*conn, sql, params); }
    QVariant value(const QString& sql, Params params = {}) { return kel::test::value(*conn, sql, params); }
    QString text(const QString& sql, Params params = {}) { return kel::test::text(*conn, sql, params); }
    int number(const QString& sql, Params params = {}) { return value(sql, params).toInt(); }

    // A customer who is also a supplier.
    int firma(const QString& nazwa) { return md->customer({.name = nazwa, .client = true, .supplier = true}); }
    int vat(const QString& procent) { return md->vatRate(procent); }
    int rabat(const QString& procent) { return md->discount(procent); }
    int towar(const QString& nazwa, int xVat, int usluga = 0, int jm = 0)
    {
        return md->goods({.name = nazwa, .symbol = nazwa, .kind = usluga, .vat = xVat, .unit = jm});
    }

    std::unique_ptr<kel::db::Connection> conn;
    std::optional<kel::test::MasterData> md;
};

} // namespace settlements_test
