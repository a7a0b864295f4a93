#include "core/DrukarkiGlobals.h"

#include "core/MirtDM.h"
#include "tests/support/DataModule.h"
#include "core/vornNetId.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using kel::test::recorder;
using kel::ui::DialogKind;

namespace {

class LoadDFConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kel::test::haveCluster()) << "no test cluster";
        kel::test::dataModule();
        recorder().clear();
        exec(QStringLiteral("DELETE FROM DF"));
    }

    void exec(const QString& sql, const QVariantList& params = {}) { kel::test::exec(*DM->MirtConnection, sql, params); }

    QString host() const { return GetLocalComputerName(); }
};

// Every field at its offset, every text at its reference: the bytes the
// fiscal printer driver reads. The expected bytes were worked out apart
// from the code, field by field.
TEST_F(LoadDFConfigTest, KnownRowGivesGoldenRecordAndTexts)
{
    exec(QStringLiteral("INSERT INTO DF (HOST, COM, IP4, PORT, TYP_PODLACZENIA, PROTOKOL, A, B, C, D, E, F, G, "
                        "TERMINAL, L1, L2, L3, SZUFLADA, TYP, NRDF) VALUES (:H, 3, '192.168.1.20', '6666', 3, 258, "
                        "1, 2, 3, 4, 5, 0, -6, 'Kasa 1', 'Zapraszamy', NULL, 'Sklep Żółw', 1, 2, 'ABC12345678')"),
         {host()});
    ASSERT_TRUE(LoadDFConfig(true));
    EXPECT_EQ(recorder().count(), 0u);
    EXPECT_EQ(DFConfigBytes(DFConfig).toHex(),
              QByteArray("03000000"                    // COM 3
                         "01000000" "0e000000"         // IP4, PORT
                         "03" "02"                     // Ethernet; PROTOKOL 258 keeps its low byte
                         "01000000" "02000000" "03000000" "04000000" "05000000" "00000000" "faffffff"
                         "13000000" "1a000000" "25000000" "27000000"  // TERMINAL, L1, L2, L3
                         "01000000"                    // SZUFLADA
                         "02000000"                    // TYP
                         "32000000"));                 // NRDF
    EXPECT_EQ(DFTexts.Bytes().toHex(),
              QByteArray("00" "3139322e3136382e312e323000" "3636363600" "4b617361203100" "5a61707261737a616d7900"
                         "2e00" "536b6c657020aff3b37700" "414243313233343536373800"));
    EXPECT_EQ(DFConfig.TYP, 2);
    EXPECT_EQ(DFConfig.PROTOKOL, 2);
    EXPECT_EQ(DFTexts.Text(DFConfig.L3), QStringLiteral("Sklep Żółw"));
}

TEST_F(LoadDFConfigTest, NullTextsGiveDotsAndThreeBlanks)
{
    exec(QStringLiteral("INSERT INTO DF (HOST, COM) VALUES (:H, 1)"), {host()});
    ASSERT_TRUE(LoadDFConfig(false));
    EXPECT_EQ(DFTexts.Text(DFConfig.L1), QStringLiteral("."));
    EXPECT_EQ(DFTexts.Text(DFConfig.L2), QStringLiteral("."));
    EXPECT_EQ(DFTexts.Text(DFConfig.L3), QStringLiteral("."));
    EXPECT_EQ(DFTexts.Text(DFConfig.TERMINAL), QStringLiteral("   "));
    // The other texts stay empty: reference 0.
    EXPECT_EQ(DFConfig.IP4, 0u);
    EXPECT_EQ(DFConfig.NRDF, 0u);
    EXPECT_EQ(DFConfig.TYP, 0);
    // The schema's defaults for a row written without them.
    EXPECT_EQ(DFConfig.SZUFLADA, 3);
}

TEST_F(LoadDFConfigTest, NoRowZeroFillsAndTellsOnlyWhenAsked)
{
    // A row of another computer is not this one's.
    exec(QStringLiteral("INSERT INTO DF (HOST, COM, TYP) VALUES (:H, 5, 3)"), {host() + QStringLiteral("-inny")});
    DFConfig.COM = 9;
    EXPECT_FALSE(LoadDFConfig(false));
    EXPECT_EQ(DFConfigBytes(DFConfig), QByteArray(70, '\0'));
    EXPECT_EQ(recorder().count(), 0u);

    EXPECT_FALSE(LoadDFConfig(true));
    EXPECT_EQ(DFConfigBytes(DFConfig), QByteArray(70, '\0'));
    ASSERT_EQ(recorder().count(), 1u);
    EXPECT_EQ(recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(recorder().last().caption(), QStringLiteral("Kel"));
    EXPECT_EQ(recorder().last().text(),
              QStringLiteral("Brak drukarki fiskalnej.\r\nProszę skonfigurować poprawnie ustawienia drukarki fiskalnej"));
}

TEST_F(LoadDFConfigTest, TwoRowsGiveTheLowerId)
{
    exec(QStringLiteral("INSERT INTO DF (ID, HOST, COM, NRDF) VALUES (20, :H, 7, 'drugi')"), {host()});
    exec(QStringLiteral("INSERT INTO DF (ID, HOST, COM, NRDF) VALUES (10, :H, 4, 'pierwszy')"), {host()});
    ASSERT_TRUE(LoadDFConfig(false));
    EXPECT_EQ(DFConfig.COM, 4);
    EXPECT_EQ(DFTexts.Text(DFConfig.NRDF), QStringLiteral("pierwszy"));
}

TEST(DFTextsTest, ReferencesOutsideTheTableReadEmpty)
{
    TDFTexts texts;
    const uint32_t ref = texts.Add(QStringLiteral("Łódź"));
    EXPECT_EQ(ref, 1u);
    EXPECT_EQ(texts.Add(QString()), 0u);
    EXPECT_EQ(texts.Text(ref), QStringLiteral("Łódź"));
    EXPECT_EQ(texts.Text(0), QString());
    EXPECT_EQ(texts.Text(texts.Size()), QString());
    EXPECT_EQ(texts.Text(0xFFFFFFFFu), QString());
    // A table cut before the text's zero gives nothing rather than reading on.
    EXPECT_TRUE(TDFTexts::RawText(texts.Data(), texts.Size() - 1, ref).isEmpty());
    EXPECT_TRUE(TDFTexts::RawText(nullptr, 10, 1).isEmpty());
    // Characters the code page lacks, and a zero, do not shift the texts after them.
    const uint32_t odd = texts.Add(QStringLiteral("a\u20ACb\u4E2D") + QChar(0) + QStringLiteral("c"));
    const uint32_t after = texts.Add(QStringLiteral("dalej"));
    EXPECT_EQ(TDFTexts::RawText(texts.Data(), texts.Size(), odd), QByteArray("a\x80" "b??c"));
    EXPECT_EQ(texts.Text(after), QStringLiteral("dalej"));
}

} // namespace
