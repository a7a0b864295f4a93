#pragma once

#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace settlements_test {

using Params = std::initializer_list<std::pair<const char*, QVariant>>;

// A connection to this binary's company database and small readers that
// return amounts as the server's text ("70.00"), so that comparisons are
// exact.
class DbFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!kel::test::haveCluster())
            GTEST_SKIP() << "no test cluster";
        conn = kel::test::openCompany();
    }

    void exec(const QString& sql, Params params = {})
    {
        kel::db::Query q(*conn, sql);
        for (const auto& [name, v] : params)
            q.setParam(QString::fromLatin1(name), v);
        q.exec();
    }

    QVariant value(const QString& sql, Params params = {})
    {
        kel::db::Query q(*conn, sql);
        for (const auto& [name, v] : params)
            q.setParam(QString::fromLatin1(name), v);
        q.open();
        return q.isEmpty() ? QVariant() : q.field(0).value();
    }

    QString text(const QString& sql, Params params = {})
    {
        const QVariant v = value(sql, params);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    int number(const QString& sql, Params params = {}) { return value(sql, params).toInt(); }

    int firma(const QString& nazwa)
    {
        return number(QStringLiteral("INSERT INTO FIRMA (NAZWA, B_KLIENT, B_DOSTAWCA) VALUES (:N, true, true) "
                                     "RETURNING ID"),
                      {{"N", nazwa}});
    }

    // A VAT rate of the given percent and a discount of the given percent.
    int vat(const QString& procent)
    {
        return number(QStringLiteral("INSERT INTO VAT (NAZWA, VAT) VALUES (:N, CAST(:V AS numeric)) RETURNING ID"),
                      {{"N", procent + QStringLiteral("%")}, {"V", procent}});
    }

    int rabat(const QString& procent)
    {
        return number(QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES (:N, CAST(:V AS numeric)) RETURNING ID"),
                      {{"N", procent + QStringLiteral("%")}, {"V", procent}});
    }

    int towar(const QString& nazwa, int xVat, int usluga = 0, int jm = -1)
    {
        return number(QStringLiteral("INSERT INTO TOWAR (NAZWA, SYMBOL, X_VAT, B_USLUGA, X_JEDNOSTKAMIARY) "
                                     "VALUES (:N, :N, :V, :U, :J) RETURNING ID"),
                      {{"N", nazwa}, {"V", xVat}, {"U", usluga}, {"J", jm}});
    }

    std::unique_ptr<kel::db::Connection> conn;
};

} // namespace settlements_test
