#pragma once
// What the tests of user administration share: the data module on this
// binary's company database, the built-in administrator logged in, the
// rights loaded, names no other test uses, and a way to act on a window
// once it runs modally.
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtPassword.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "masterdata/users/AkceptacjaLogic.h"
#include "tests/support/DataModule.h"
#include "tests/support/MasterData.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kel::test {

class UsersFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!haveCluster())
            GTEST_SKIP() << "no test cluster";
        recorder().clear();
        db = dataModule().MirtConnection;
        CurrentUserId = -1;
        WarehouseRightsActive = false;
        TAkceptacjaLogic::ResetWaits();
        TAkceptacjaLogic::SetClock({});
        reloadRights();
    }
    void TearDown() override
    {
        TAkceptacjaLogic::SetClock({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static void reloadRights()
    {
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
    }

    // A name no other test of the binary has used.
    static QString unique(const QString& Base)
    {
        static int counter = 0;
        return QStringLiteral("%1_%2").arg(Base).arg(++counter);
    }

    // A committed account; with a password its one-way form is stored.
    int user(const QString& Login, const QString& FirstName, const QString& Surname, const QString& Password = {},
             bool Active = true)
    {
        return insertId(*db,
                        QStringLiteral("INSERT INTO UZYTKOWNIK (LOGIN, IMIE, NAZWISKO, HASLO_128, B_AKTYWNY) "
                                       "VALUES (:L, :I, :N, :H, :A)"),
                        {Login, FirstName, Surname, Password.isEmpty() ? QVariant(QString()) : HashUserPassword(Password),
                         Active});
    }
    int userGroup(const QString& Name)
    {
        return insertId(*db, QStringLiteral("INSERT INTO GRUPAUZYTKOWNIKOW (NAZWA) VALUES (:N)"), {Name});
    }
    int rightsGroup(const QString& Name)
    {
        return insertId(*db, QStringLiteral("INSERT INTO GRUPAPRAW (NAZWA) VALUES (:N)"), {Name});
    }
    int count(const QString& Sql, const QVariantList& Params = {}, db::Connection* On = nullptr)
    {
        return value(On ? *On : *db, Sql, Params).toInt();
    }
    MasterData& md()
    {
        if (!m_md)
            m_md.emplace(*db);
        return *m_md;
    }
    // A transaction connection like the launchers open.
    std::unique_ptr<db::Connection> transaction() { return std::unique_ptr<db::Connection>(OpenTransactionConnection(nullptr, true)); }

    db::Connection* db = nullptr;

private:
    std::optional<MasterData> m_md;
};

// Runs Action on the first modal window of type Form once it shows.
template <class Form>
void whenModal(std::function<void(Form&)> Action)
{
    auto* timer = new QTimer(qApp);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(timer, &QTimer::timeout, [timer, Action, waited] {
        auto* form = qobject_cast<Form*>(QApplication::activeModalWidget());
        if (!form)
            return;
        if (!readyForInput(form) && waited.elapsed() < kActivationWaitMs)
            return;
        timer->stop();
        timer->deleteLater();
        Action(*form);
    });
    timer->start(10);
}

} // namespace kel::test
