#pragma once

// What the report tests share: the data module on this binary's company
// database, the administrator as the user, the audit log on, the report
// windows registered, a clean message recorder, and a way to answer the
// parameter dialog a report opens modally.

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "reports/base/ReportParamDialog.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace kel::test {

// Waits for the next parameter dialog, lets Prepare look at it or change
// it, then presses "Wykonaj" (Ok) or Cancel. Seen counts the dialogs met.
class DialogAnswerer {
public:
    using Prepare = std::function<void(TReportParamDialog&)>;
    void next(bool Ok, Prepare Before = {})
    {
        m_queue.push_back({Ok, std::move(Before)});
        m_waited.start();
        arm();
    }
    int seen = 0;
    QWidget* lastOwner = nullptr;
    bool pending() const { return !m_queue.empty(); }

private:
    struct Step {
        bool Ok;
        Prepare Before;
    };
    void arm()
    {
        QTimer::singleShot(10, [this] { poll(); });
    }
    void poll()
    {
        if (m_queue.empty())
            return;
        auto* dialog = qobject_cast<TReportParamDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()
            || (!readyForInput(dialog) && m_waited.elapsed() < kActivationWaitMs)) {
            arm();
            return;
        }
        m_waited.start();
        Step step = m_queue.front();
        m_queue.erase(m_queue.begin());
        ++seen;
        lastOwner = dialog->parentWidget();
        if (step.Before)
            step.Before(*dialog);
        if (step.Ok)
            dialog->btnOK->click();
        else
            dialog->btnCancel->click();
        if (!m_queue.empty())
            arm();
    }
    std::vector<Step> m_queue;
    QElapsedTimer m_waited;
};

// Ticks the date range of the dialog's period panel and sets its days.
inline void choosePeriod(TReportParamDialog& Dialog, const QDate& From, const QDate& To)
{
    Dialog.OkresPanel->SetCRokChecked(false);
    Dialog.OkresPanel->SetCOkresChecked(true);
    Dialog.OkresPanel->SetCDataOdValue(From);
    Dialog.OkresPanel->SetCDataDoValue(To);
}

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveCluster())
            GTEST_SKIP() << "no test cluster";
        dataModule();
        recorder().clear();
        CurrentUserId = -1;
        AuditLogActive = true;
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
        registerWindows();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(recorder().pendingAnswers(), 0u) << "a scripted answer was never asked for";
        recorder().clear();
    }
    virtual void registerWindows() { RegisterBaseReportParamDialog(); }

    db::Connection& main() { return *DM->MirtConnection; }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return kel::test::value(main(), sql, params); }
    int exec(const QString& sql, const QVariantList& params = {}) { return kel::test::exec(main(), sql, params); }
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(main());
        return *m_md;
    }
    // Audit entries of the reports written since the test began.
    QString lastAudit()
    {
        return value(QStringLiteral("SELECT OPIS FROM KELLOG WHERE X_PRAWA = 606 AND GRUPA = 'Zestawienia' "
                                    "ORDER BY ID DESC LIMIT 1"))
            .toString();
    }
    // Waits until Done is true (or about five seconds passed).
    static bool waitFor(const std::function<bool()>& Done)
    {
        for (int i = 0; i < 500 && !Done(); ++i)
            processEvents(10);
        return Done();
    }

    DialogAnswerer dialogs;

private:
    std::optional<MasterData> m_md;
};

// A report test whose rows are written inside a transaction rolled back at
// the test's end, on the connection the reports read: a report that sums
// over the whole company sees the test's rows only.
class RolledBackReportFixture : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        if (IsSkipped())
            return;
        exec(QStringLiteral("BEGIN"));
    }
    void TearDown() override
    {
        if (DM && DM->MirtConnection && DM->MirtConnection->inTransaction())
            exec(QStringLiteral("ROLLBACK"));
        ReportFixture::TearDown();
    }
    // The cost row of an issue line, as the cost allocation leaves it.
    void issueCost(int IssueLine, int Goods, const QString& Qty, const QString& Price)
    {
        exec(QStringLiteral("INSERT INTO KOSZT (X_WYD_X_TOWAR, WYD_TYP, X_TOWAR, ILOSC, CENAZAKUPU, KOSZT) "
                            "VALUES (:L, 11, :T, CAST(:I AS numeric), CAST(:C AS numeric), "
                            "round(CAST(:I AS numeric) * CAST(:C AS numeric), 2))"),
             {IssueLine, Goods, Qty, Price});
    }
};

} // namespace kel::test
