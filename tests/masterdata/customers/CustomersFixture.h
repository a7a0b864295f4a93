/*
 * Resets the program's global state before each test and gives the tests short helpers for SQL,
 * test data and shown messages. SetUp stops at once without a cluster; otherwise it sets the user
 * before the rights are loaded, so the order of its lines counts. Most helpers go through main(),
 * the data module's connection, while other() opens its own connection on first use and keeps it
 * for the rest of the test. TearDown checks that no scripted answer is left over.
 */
#pragma once
// What the customer tests share: the data module on this binary's company
// database, the built-in administrator as the user, the audit log on, a
// clean message recorder, committed rows with names no other test uses,
// and a second session to look from.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/customers/CustomerWindows.h"
#include "platform/db/Query.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace kel::test {

// The texts shown so far, one a line, for a failure's message.
inline std::string saidSoFar()
{
    std::string said;
    for (const auto& m : recorder().messages())
        said += m.text().toStdString() + "\n";
    return said;
}

class CustomersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here leaves the test body out, but TearDown still runs, so TearDown must not need
        // the data module.
        if (!haveCluster())
            GTEST_SKIP() << "no test cluster";
        dataModule();
        recorder().clear();
        CurrentUserId = -1;
        AuditLogActive = true;
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
        // The flag is static because the registration lasts for the process while SetUp runs for
        // each test.
        static bool registered = false;
        if (!registered) {
            registered = true;
            RegisterCustomerWindows();
        }
    }
    void TearDown() override
    {
        // Outside an event loop deleteLater() takes effect only when its event is delivered, so
        // windows still waiting are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(recorder().pendingAnswers(), 0u) << "a scripted answer was never asked for";
        recorder().clear();
    }

    db::Connection& main() { return *DM->MirtConnection; }
    db::Connection& other()
    {
        if (!m_other)
            m_other = openCompany();
        return *m_other;
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return kel::test::value(main(), sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    int exec(const QString& sql, const QVariantList& params = {}) { return kel::test::exec(main(), sql, params); }
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(main());
        return *m_md;
    }
    // One counter serves all bases: unique("A") then unique("B") may give A_1 and B_2.
    static QString unique(const QString& Base)
    {
        static int counter = 0;
        return QStringLiteral("%1_%2").arg(Base).arg(++counter);
    }
    int customer(const QString& ShortName, const QString& Nip = {})
    {
        return md().customer({.name = ShortName + QStringLiteral(" sp. z o.o."), .shortName = ShortName, .nip = Nip});
    }
    int group(const QString& Name)
    {
        return insertId(main(), QStringLiteral("INSERT INTO GRUPAFIRM (NAZWA) VALUES (:N)"), {Name});
    }
    // Like is a LIKE pattern, so the caller adds the % signs, and the underscore from unique()
    // matches any one character.
    int auditCount(const QString& Like)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM KELLOG WHERE OPIS LIKE :T"), {Like});
    }
    // Gives 0 for an empty log. Taken before an action, it is the starting point for logsAfter().
    int lastLog() { return count(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM KELLOG")); }
    // The audit entries written after the entry Id, in their order.
    QStringList logsAfter(int Id)
    {
        db::Query q(main(), QStringLiteral("SELECT OPIS FROM KELLOG WHERE ID > :ID ORDER BY ID"));
        q.setParams({Id});
        q.open();
        QStringList out;
        for (bool more = q.first(); more; more = q.next())
            out << q.field(0).asString();
        return out;
    }
    static QStringList shownTexts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }

private:
    std::optional<MasterData> m_md;
    std::unique_ptr<db::Connection> m_other;
};

} // namespace kel::test
