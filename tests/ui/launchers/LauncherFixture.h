#pragma once
// What the launcher tests share: a company database with a user without
// rights, stub windows that record what the launcher handed them and end
// themselves, and a count of the transaction connections launchers open.
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "platform/db/Query.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/BaseEditForm.h"
#include "ui/BaseModalForm.h"
#include "ui/launchers/LauncherCatalogue.h"
#include "ui/launchers/WindowRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kel::test {

constexpr int kLauncherUser = 901;

// The row of a launcher; a test naming none fails.
inline const TLauncherRow& row(const char* Name)
{
    const TLauncherRow* r = FindLauncherRow(QString::fromLatin1(Name));
    if (!r)
        throw std::logic_error(Name);
    return *r;
}

// A window that records how it was shown and, when shown, ends itself
// with Result (0: stays open). OnShow runs first, while it is shown.
class TStubForm : public TBaseModalForm {
public:
    TStubForm(QWidget* Owner, int Result_, kel::db::Connection* Connection = nullptr)
        : TBaseModalForm(Owner, Connection)
        , Result(Result_)
    {
    }
    int Result = 0;
    std::function<void(TStubForm&)> OnShow;
    bool WasShown = false;
    bool WasModal = false;

protected:
    void FormShow() override
    {
        TBaseModalForm::FormShow();
        WasShown = true;
        WasModal = ShownModally();
        if (OnShow)
            OnShow(*this);
        if (Result != 0)
            QTimer::singleShot(0, this, [this] { done(Result); });
    }
};

// What a stub saw, whatever the kind of its row.
struct TSeen {
    int Calls = 0;
    QString Launcher;
    QWidget* Owner = nullptr;
    int AppWindow = 0;
    int Mode = -1;
    bool MultiSelect = false;
    kel::db::Connection* Connection = nullptr;
    bool ConnectionInTransaction = false;
    bool Modal = false;
    int Id = 0;
    bool IsNew = false;
    int ShowMode = -1;
    QString Caption;
    QVariantMap Values;
    kel::db::Query* Query = nullptr;
    QPointer<TStubForm> Form;
    bool WasShown() const { return Form ? Form->WasShown : Shown; }
    bool Shown = false;
    bool ShownModally = false;
    int Width = 0;  // the window's width when shown
};

// Stubs the window of a row for the length of the scope. Results is what
// the stub hands back; Result its modal result.
class TRowStub {
public:
    TRowStub(const TLauncherRow& Row, int Result, QVariantMap Results = {},
             std::function<void(TStubForm&, TSeen&)> OnShow = {});
    ~TRowStub();
    TSeen Seen;
    bool registered() const { return m_scope && m_scope->registered(); }

private:
    TWindow make(QWidget* Owner, kel::db::Connection* Connection);
    int m_result;
    QVariantMap m_results;
    std::function<void(TStubForm&, TSeen&)> m_onShow;
    std::unique_ptr<TScopedWindow> m_scope;
};

class LauncherFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString& sql) { DM->MirtConnection->exec(sql); }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return value(*DM->MirtConnection, sql, params).toInt();
    }
    // Grants rights to the test user (and loads them again).
    void grant(const QList<int>& rights);
    void revokeAll();

    // Rows built on the main connection, visible to every connection.
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(*DM->MirtConnection);
        return *m_md;
    }

    int connectionsOpened = 0;

private:
    std::optional<MasterData> m_md;
};

} // namespace kel::test
