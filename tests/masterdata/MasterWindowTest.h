#pragma once

// What the tests of the master-data windows share: the data module over
// this binary's company database, the built-in administrator as the user
// (every right), a clean message recorder, and the windows of every
// master-data family registered behind their launcher rows.

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "platform/db/QueryModel.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "tests/ui/framework/FormsFixture.h"
#include "ui/BaseListForm.h"
#include "ui/GridLook.h"

#include <QTableView>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kel::test {

class MasterWindowTest : public ::testing::Test {
protected:
    // The family's registration, run once per binary.
    explicit MasterWindowTest(std::function<void()> Register)
        : m_register(std::move(Register))
    {
    }

    void SetUp() override
    {
        if (!haveCluster())
            GTEST_SKIP() << "no test cluster";
        dataModule();
        recorder().clear();
        CurrentUserId = -1;
        static bool registered = false;
        if (!registered) {
            registered = true;
            m_register();
        }
    }
    void TearDown() override
    {
        EXPECT_EQ(recorder().pendingAnswers(), 0u) << "a scripted answer was never asked for";
        recorder().clear();
    }

    db::Connection& main() { return *DM->MirtConnection; }
    void exec(const QString& sql) { main().exec(sql); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return kel::test::value(main(), sql, params); }
    int count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toInt(); }
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(main());
        return *m_md;
    }

    // The values of one field down a list's grid.
    static QStringList column(const TBaseListForm& List, const QString& Field)
    {
        QStringList out;
        for (int r = 0; r < List.QList->rowCount(); ++r)
            out << List.QList->value(r, Field).toString();
        return out;
    }
    static bool located(const TBaseListForm& List, int Id) { return List.CurrentId() == Id; }
    // The texts of the messages shown since the last clear.
    static QStringList shownTexts()
    {
        QStringList out;
        for (const RecordedMessage& m : recorder().messages())
            out << m.text();
        return out;
    }

private:
    std::function<void()> m_register;
    std::optional<MasterData> m_md;
};

// Puts a list on the row of Id.
inline bool selectRow(TBaseListForm& List, int Id)
{
    return LocateRecord(List.GridListaViewTable, QStringLiteral("id"), Id);
}

} // namespace kel::test
