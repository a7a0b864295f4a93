// The login's rate update against the bank's server: the rates of the
// table published for the server's date reach WALUTA_KURS in one
// transaction; a currency the table does not list gets no row.
#include "NbpTestSupport.h"

#include "core/MirtDM.h"
#include "core/MirtNbpRates.h"
#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "tests/support/CurrencyRates.h"
#include "tests/support/DataModule.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace nbp_test;
using kel::test::text;

namespace {

class NbpRateUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::recorder().clear();
        dm = &kel::test::dataModule();
        db = dm->MirtConnection;
        kel::test::ResetCurrencies(*db, {"EUR", "USD", "XYZ"});
        today = kel::test::value(*db, QStringLiteral("SELECT CURRENT_DATE")).toDate();

        resetModule(server, today);
        // As at program start: the server comes from the workstation setting.
        WriteSettingString(QStringLiteral("SERWER_NBP"), server.baseUrl());
        NbpServerAddress.clear();
        previousSource = NbpRateSource();
        InstallNbpRateSource();
    }
    void TearDown() override
    {
        SetNbpRateSource(previousSource);
        WriteSettingString(QStringLiteral("SERWER_NBP"), NbpDefaultServer);
        restoreModule();
    }

    // "EUR 4.3123 marked" rows of a date.
    QString rowsOf(const QDate& day)
    {
        return text(*db, QStringLiteral("SELECT string_agg(W.SYMBOL || ' ' || K.KURS || CASE WHEN K.DATA = CURRENT_DATE "
                                        "THEN ' marked' ELSE '' END, ', ' ORDER BY W.SYMBOL) FROM WALUTA_KURS K "
                                        "JOIN WALUTA W ON W.ID = K.X_WALUTA WHERE K.DATA_KURSU = :D"),
                    {day});
    }

    kel::test::LocalHttpServer server;
    TDM* dm = nullptr;
    kel::db::Connection* db = nullptr;
    QDate today;
    TNbpRateSource* previousSource = nullptr;
};

} // namespace

TEST_F(NbpRateUpdate, TheLoginWritesTheTableOfTheServersDateInOneTransaction)
{
    const QString name = QStringLiteral("a050z") + today.toString(QStringLiteral("yyMMdd"));
    server.serve("/kursy/xml/dir.txt", "c050z" + today.toString(QStringLiteral("yyMMdd")).toLatin1() + "\r\n" +
                                           name.toLatin1() + "\r\n");
    // USD at exactly 1 is a rate like any other.
    server.serve("/kursy/xml/" + name.toLatin1() + ".xml",
                 tableFile(today, {{"euro", 1, "EUR", "4,3123"}, {"dolar amerykański", 1, "USD", "1,0000"},
                                   {"forint (Węgry)", 100, "HUF", "1,3954"}}));
    ASSERT_EQ(NbpServerAddress, server.baseUrl());
    EXPECT_TRUE(UpdateCurrencyRatesAtLogin(*dm, 0));
    EXPECT_EQ(rowsOf(today), QStringLiteral("EUR 4.3123 marked, USD 1.0000 marked"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT COUNT(*) FROM WALUTA_KURS")), QStringLiteral("2"));
    EXPECT_EQ(text(*db, QStringLiteral("SELECT COUNT(DISTINCT xmin::text) FROM WALUTA_KURS")), QStringLiteral("1"));
    EXPECT_EQ(kel::test::recorder().count(), 0u);

    // A second login finds the table complete but for XYZ, which the bank
    // does not list: it asks again and changes nothing.
    server.clear();
    server.serve("/kursy/xml/dir.txt", name.toLatin1() + "\r\n");
    server.serve("/kursy/xml/" + name.toLatin1() + ".xml", tableFile(today, {{"euro", 1, "EUR", "4,3123"}}));
    EXPECT_TRUE(UpdateCurrencyRatesAtLogin(*dm, 0));
    EXPECT_EQ(rowsOf(today), QStringLiteral("EUR 4.3123 marked, USD 1.0000 marked"));
}

TEST_F(NbpRateUpdate, ADirectoryThatFailsReachesTheLoginAsAnError)
{
    server.serve("/kursy/xml/dir.txt", kel::test::HttpReply{500, "awaria"});
    EXPECT_THROW(UpdateCurrencyRatesAtLogin(*dm, 0), TNbpDirectoryError);
    EXPECT_EQ(text(*db, QStringLiteral("SELECT COUNT(*) FROM WALUTA_KURS")), QStringLiteral("0"));
}
