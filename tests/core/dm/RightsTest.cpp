/*
 * Checks users' rights, warehouse limits and the audit log against a test database. One TDM is
 * connected and seeded once for the suite, and the rights are loaded after the seeding. The tests
 * then compare the answers of the rights functions, and the messages caught by the recorder, with
 * what the seeded grants allow. Two global switches turn warehouse limits and logging on; SetUp
 * turns them off and empties the recorder before each test, but rows a test adds outside a
 * rolled-back transaction stay for the tests after it.
 */
#include "core/MirtDM.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"
#include "core/vornNetId.h"

#include <QAction>

#include <gtest/gtest.h>

using namespace kel;

namespace {

// Users 1..4 each get right 402 one way; user 5 gets nothing.
class Rights : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dm = new TDM();
        dm->ConnectMain(test::companyDatabase());
        // User 1 holds 402 directly, user 2 through rights group 10, user 3 through user group 20,
        // and user 4 through user group 21, which holds rights group 10. For warehouses, user 1
        // gets 31 only, while groups 10 and 20 get 32. ON CONFLICT keeps catalogue rows that are
        // already there.
        dm->MirtConnection->exec(QStringLiteral(
            "INSERT INTO PRAWA (ID, WARTOSC, GRUPA) VALUES "
            "(101, 'Dostęp do wykazu dokumentów sprzedaży', 'Sprzedaż'), "
            "(402, 'Tworzenie dokumentów magazynowych', 'Magazyny'), "
            "(516, 'Ograniczenie dostępu tylko do przypisanych kontrahentów', 'Ograniczenia') "
            "ON CONFLICT (ID) DO NOTHING;"
            "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (1, 'bezposrednio', true), (2, 'grupa_praw', true), "
            "(3, 'grupa_uzytkownikow', true), (4, 'grupa_przez_grupe', true), (5, 'nikt', true);"
            "INSERT INTO GRUPAPRAW (ID, NAZWA) VALUES (10, 'Magazynierzy');"
            "INSERT INTO GRUPAUZYTKOWNIKOW (ID, NAZWA) VALUES (20, 'Zmiana A'), (21, 'Zmiana B');"
            "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (1, 402), (1, 402);"
            "INSERT INTO GRUPAPRAW_X_PRAWA (X_GRUPAPRAW, X_PRAWA) VALUES (10, 402);"
            "INSERT INTO UZYTKOWNIK_X_GRUPAPRAW (X_UZYTKOWNIK, X_GRUPAPRAW) VALUES (2, 10);"
            "INSERT INTO GRUPAUZYTKOWNIKOW_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_PRAWA) VALUES (20, 402);"
            "INSERT INTO UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW (X_UZYTKOWNIK, X_GRUPAUZYTKOWNIKOW) VALUES (3, 20), (4, 21);"
            "INSERT INTO GRUPAUZYTKOWNIKOW_X_GRUPAPRAW (X_GRUPAUZYTKOWNIKOW, X_GRUPAPRAW) VALUES (21, 10);"
            "INSERT INTO MAGAZYN (ID, NAZWA) VALUES (31, 'Główny'), (32, 'Hurtownia „Pod Lipą”');"
            "INSERT INTO MAGAZYN_X_PRAWA (X_UZYTKOWNIK, X_MAGAZYN, X_PRAWA) VALUES (1, 31, 402);"
            "INSERT INTO MAGAZYN_X_PRAWA (X_GRUPAPRAW, X_MAGAZYN, X_PRAWA) VALUES (10, 32, 402);"
            "INSERT INTO MAGAZYN_X_PRAWA (X_GRUPAUZYTKOWNIKOW, X_MAGAZYN, X_PRAWA) VALUES (20, 32, 402);"));
        // The loads come after the inserts, so the rows above exist when they run.
        LoadPrawa();
        LoadPrawaUzytkownika();
        LoadPrawaMagazyn();
    }
    static void TearDownTestSuite()
    {
        delete dm;
        dm = nullptr;
    }
    void SetUp() override
    {
        test::recorder().clear();
        // Tests below leave these globals on when they end; without the reset the next test would
        // start with limits or logging active.
        WarehouseRightsActive = false;
        AuditLogActive = false;
    }
    static TDM* dm;
};
TDM* Rights::dm = nullptr;

} // namespace

TEST_F(Rights, EveryGrantPathGivesTheRight)
{
    struct Case { int user; bool holds; const char* path; };
    for (const Case& c : {Case{1, true, "direct (twice)"}, Case{2, true, "rights group"}, Case{3, true, "user group"},
                          Case{4, true, "rights group of a user group"}, Case{5, false, "none"},
                          Case{0, false, "no one logged in"}}) {
        EXPECT_EQ(HasRight(c.user, Right::CreateWarehouseDocuments, false), c.holds) << c.path;
        // No seeded grant covers this right, so a true here would mean that a grant of 402 leaks
        // into other rights.
        EXPECT_FALSE(HasRight(c.user, Right::ViewSalesDocuments, false)) << c.path;
    }
    // The refusals above passed false as the last argument, which keeps them silent.
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(Rights, BuiltInAdministratorHoldsEverythingButTheRestriction)
{
    EXPECT_TRUE(HasRight(-1, Right::CreateWarehouseDocuments, true));
    EXPECT_TRUE(HasRight(-1, static_cast<Right>(999999), true)); // even a right the catalogue does not know
    // Holding this right narrows what a user may see, so user -1 must not have it. The false
    // answer brings no message, although the last argument asks for one.
    EXPECT_FALSE(HasRight(-1, Right::OnlyAssignedCustomers, true));
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(Rights, RefusalNamesTheRight)
{
    EXPECT_FALSE(HasRight(5, Right::ViewSalesDocuments, true));
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().kind(), ui::DialogKind::Error);
    EXPECT_EQ(test::recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("Brak wystarczających uprawnień do wykonania tej czynności.\nWymagane uprawnienie "
                             "\"Dostęp do wykazu dokumentów sprzedaży\".\nSkontaktuj się z administratorem programu."));
    test::recorder().clear();
    // A number without a catalogue row is still refused with a message, with nothing between the
    // quotes where the name would stand.
    EXPECT_FALSE(HasRight(5, static_cast<Right>(999999), true));
    EXPECT_TRUE(test::recorder().last().text().contains(QStringLiteral("Wymagane uprawnienie \"\".")));
}

TEST_F(Rights, WarehouseLimitsApplyOnlyWhenSwitchedOn)
{
    // User 5 has no grant of any kind, so only the switch being off can let this pass.
    EXPECT_TRUE(HasWarehouseRight(5, Right::CreateWarehouseDocuments, 31, true)); // limits off: everything passes
    WarehouseRightsActive = true;
    EXPECT_TRUE(HasWarehouseRight(1, Right::CreateWarehouseDocuments, 31, false));
    // User 1 holds 402 in general but has a warehouse row for 31 only; the general right does not
    // open warehouse 32.
    EXPECT_FALSE(HasWarehouseRight(1, Right::CreateWarehouseDocuments, 32, false));
    EXPECT_TRUE(HasWarehouseRight(2, Right::CreateWarehouseDocuments, 32, false)); // through the rights group
    EXPECT_TRUE(HasWarehouseRight(3, Right::CreateWarehouseDocuments, 32, false)); // through the user group
    EXPECT_TRUE(HasWarehouseRight(-1, Right::CreateWarehouseDocuments, 32, false));
    EXPECT_EQ(test::recorder().count(), 0u);
    EXPECT_FALSE(HasWarehouseRight(1, Right::CreateWarehouseDocuments, 32, true));
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("Brak wystarczających uprawnień do wykonania tej czynności.\nWymagane uprawnienie "
                             "\"Tworzenie dokumentów magazynowych\" dla magazynu \"Hurtownia „Pod Lipą”\".\n"
                             "Skontaktuj się z administratorem programu."));
}

TEST_F(Rights, AMoveNeedsBothWarehousesAndOtherKindsAreRefused)
{
    // The rows fill only three columns, so the table's user triggers are kept from running on
    // them. Document 901 moves goods from 31 to 32; 902 has 31 at both ends.
    dm->MirtConnection->exec(QStringLiteral(
        "ALTER TABLE MM DISABLE TRIGGER USER; "
        "INSERT INTO MM (ID, X_MAGAZYN1, X_MAGAZYN2) VALUES (901, 31, 32), (902, 31, 31); "
        "ALTER TABLE MM ENABLE TRIGGER USER"));
    WarehouseRightsActive = true;
    EXPECT_TRUE(HasDocumentWarehouseRight(1, Right::CreateWarehouseDocuments, 9, 902, *dm->MirtConnection, true));
    // User 1 passes for 31 and fails for 32, so one end is not enough. The single message names
    // the warehouse that failed.
    EXPECT_FALSE(HasDocumentWarehouseRight(1, Right::CreateWarehouseDocuments, 9, 901, *dm->MirtConnection, true));
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(test::recorder().last().text().contains(QStringLiteral("dla magazynu \"Hurtownia „Pod Lipą”\"")));
    test::recorder().clear();
    EXPECT_TRUE(HasDocumentWarehouseRight(1, Right::CreateWarehouseDocuments, 9, 0, *dm->MirtConnection,
                                          true)); // not saved yet
    // With limits on, kind 3 is refused silently even though a message was asked for.
    EXPECT_FALSE(HasDocumentWarehouseRight(1, Right::CreateWarehouseDocuments, 3, 901, *dm->MirtConnection, true));
    EXPECT_EQ(test::recorder().count(), 0u);
    WarehouseRightsActive = false;
    // The same call passes once limits are off: the switch outweighs the kind of document.
    EXPECT_TRUE(HasDocumentWarehouseRight(1, Right::CreateWarehouseDocuments, 3, 901, *dm->MirtConnection, true));
}

TEST_F(Rights, ActionsWithoutTheRightAreDisabled)
{
    QAction allowed, refused;
    int fired = 0;
    // Connected before the rights call, since the test must show that a handler already attached
    // is removed.
    QObject::connect(&refused, &QAction::triggered, [&] { ++fired; });
    DisableActionWithoutRight(1, Right::CreateWarehouseDocuments, &allowed);
    DisableActionWithoutRight(1, Right::ViewSalesDocuments, &refused);
    EXPECT_TRUE(allowed.isEnabled());
    EXPECT_FALSE(refused.isEnabled());
    // A disabled QAction ignores trigger(), so without enabling it again a count of 0 would not
    // prove that the handler is gone.
    refused.setEnabled(true);
    refused.trigger();
    EXPECT_EQ(fired, 0);  // its handler is gone too
}

TEST_F(Rights, ExternalSalesUserIsTheMemberOfGroupMinusOne)
{
    EXPECT_FALSE(IsExternalSalesUser(5, *dm->MirtConnection));
    dm->MirtConnection->exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_GRUPAPRAW (X_UZYTKOWNIK, X_GRUPAPRAW) VALUES (5, -1)"));
    // Nothing is reloaded after the insert, so the check has to notice a membership added since
    // the suite's loads.
    EXPECT_TRUE(IsExternalSalesUser(5, *dm->MirtConnection));
}

TEST_F(Rights, AuditLogFollowsTheSwitchAndTheCallersTransaction)
{
    auto rows = [&] { return dm->QueryValue(QStringLiteral("SELECT COUNT(*) FROM KELLOG"), TNullAs::Zero).toInt(); };
    // Counts are compared with this starting value, so entries already in the table do not matter.
    const int before = rows();
    LogUserAction(Right::CreateSalesDocuments, QStringLiteral("Dokumenty sprzedaży"), 1,
                  QStringLiteral("Utworzenie \"FS 1/2017\""), *dm->MirtConnection);
    EXPECT_EQ(rows(), before);  // logging off

    AuditLogActive = true;
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    // The entry is written on tx, the caller's own connection. Written on another one, it would
    // outlive the rollback and make the count before + 1.
    LogUserAction(Right::CreateSalesDocuments, QStringLiteral("Dokumenty sprzedaży"), 1, QStringLiteral("wycofane"),
                  *tx);
    RollbackTransaction(*tx);
    EXPECT_EQ(rows(), before);  // rolled back with the caller's work

    LogUserAction(Right::ArchiveData, QStringLiteral("Administracja"), 1,
                  QStringLiteral("Utworzenie archiwum bazy danych \"firma\""), *dm->MirtConnection);
    // The highest ID picks out the entry just written; the rolled-back one left no row to be
    // found.
    db::Query q(*dm->MirtConnection, QStringLiteral("SELECT * FROM KELLOG ORDER BY ID DESC LIMIT 1"));
    q.open();
    EXPECT_EQ(q[QStringLiteral("X_PRAWA")].asInteger(), 1003);
    EXPECT_EQ(q[QStringLiteral("GRUPA")].asString(), QStringLiteral("Administracja"));
    EXPECT_EQ(q[QStringLiteral("OPIS")].asString(), QStringLiteral("Utworzenie archiwum bazy danych \"firma\""));
    EXPECT_EQ(q[QStringLiteral("STANOWISKO")].asString(), GetLocalComputerName());
    EXPECT_TRUE(q[QStringLiteral("CZAS")].asDateTime().isValid());
    EXPECT_EQ(test::recorder().count(), 0u);
}

// Logic inside a transaction shows nothing: an audit entry that cannot be
// written throws, and the caller's transaction stores nothing of it.
TEST_F(Rights, AnAuditEntryThatCannotBeWrittenThrowsAndShowsNothing)
{
    AuditLogActive = true;
    QObject owner;
    db::Connection* tx = OpenTransactionConnection(&owner, true);
    // PostgreSQL aborts a transaction when a statement in it fails and rejects further ones until
    // rollback. This deliberate error therefore makes the following log insert fail.
    EXPECT_THROW(tx->exec(QStringLiteral("SELECT no_such_column FROM KELLOG")), db::DbError);
    // Cleared here so that the count below covers the LogUserAction call alone.
    test::recorder().clear();
    EXPECT_THROW(LogUserAction(Right::CreateSalesDocuments, QStringLiteral("Dokumenty sprzedaży"), 1, QStringLiteral("po błędzie"), *tx),
                 db::DbError);
    EXPECT_EQ(test::recorder().count(), 0u);
    RollbackTransaction(*tx);
    AuditLogActive = false;
}
