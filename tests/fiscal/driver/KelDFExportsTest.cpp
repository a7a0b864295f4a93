// The driver as the program links it: records and texts cross into
// libKelDF.so as bytes, and the frames come out on a serial pair.
#include "fiscal/driver/KelDF.h"

#include "tests/fiscal/driver/DriverFixture.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using kel::test::DriverSetup;
using kel::test::Fixed;
using kel::test::Frame;
using kel::test::ThermalRig;

namespace {

// Joins the library to a simulated printer. The rig's COM number goes into the record, the device
// folder into the environment and the recorder into the library as its message sink. All three
// must be set before a test calls an export.
class KelDFExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(rig.Ready());
        // The rig's device lies in a temporary folder; this tells the driver to look there for the
        // COM number's device.
        qputenv("KEL_COM_DEVICE_FOLDER", QFile::encodeName(rig.Folder()));
        KelDFSetMessageSink(&kel::test::recorder());
        kel::test::recorder().clear();
        s.Config.COM = rig.Com;
    }
    void TearDown() override
    {
        // The library keeps the sink between calls, so it is detached after each test.
        KelDFSetMessageSink(nullptr);
        qunsetenv("KEL_COM_DEVICE_FOLDER");
        kel::test::recorder().clear();
    }

    // The simulator starts with 41 as its last receipt number, so the first printed receipt
    // becomes 42.
    ThermalRig rig{41};
    DriverSetup s;
};

} // namespace

TEST_F(KelDFExports, AReceiptAndItsNumberAcrossTheBoundary)
{
    const std::vector<TPozycjaPF> items = s.ThreeLines(true);
    const uint32_t footer = s.Texts.Add(QStringLiteral(".\r.\r.\r"));
    const uint32_t unused = s.Texts.Add(QStringLiteral("nie czytany"));
    // The count is passed as the highest index, 2 for three lines. The total of 22 is 7 + 9 + 6.
    ASSERT_TRUE(PrintPF(s.Config, s.Texts.Data(), s.Texts.Size(), items.data(), int32_t(items.size()) - 1, 22, unused,
                        footer, 10, 1, 4, 46000.5, unused));
    // The checksum is the XOR of the body's bytes, starting from FF: for "3$h" that is FF, 33, 24
    // and 68, giving 80. In names, a comma becomes a full stop and a slash a space, since the
    // slash separates fields. The discounted line carries its price 10.00, value 9.00 and
    // percentage 10.00.
    const QByteArray frames = Fixed("4$d") + Frame("3$h", "80") + Frame("1$lMleko\r2.000\rA/3.50/7.00/", "85")
                              + Frame("2;2$lSer. \xBF\xF3\xB3ty\r1.000\rB/10.00/9.00/10.00/", "4E")
                              + Frame("3$lChleb razowy\r1.500\rA/4.00/6.00/", "AA")
                              + Frame("1;0;3;8;1;0$e   \r.\r.\r.\r22.00/22.00/10.00/", "80") + Fixed("3$d");
    rig.Printer->WaitForBytes(frames.size() + 2, 2000);
    // Compared as a prefix, because more bytes than these frames are awaited.
    EXPECT_TRUE(rig.Printer->Received().startsWith(frames));
    EXPECT_TRUE(rig.Printer->Faults().isEmpty());

    // Filled beforehand to show that the call really overwrites the buffer.
    char number[16] = "stale";
    NrParagonu(number, sizeof number, s.Config, s.Texts.Data(), s.Texts.Size());
    EXPECT_STREQ(number, "42");
    // A number that does not fit the caller's buffer is no number.
    char small[2] = "x";
    // Two bytes hold one digit and the terminator. The answer is an empty text rather than a
    // shortened "4", which would look like a valid number.
    NrParagonu(small, sizeof small, s.Config, s.Texts.Data(), s.Texts.Size());
    EXPECT_STREQ(small, "");
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(KelDFExports, RefusedCallsTouchNoPort)
{
    std::vector<TPozycjaPF> items;
    for (int i = 1; i <= 49; ++i)
        items.push_back(s.Item(i, QStringLiteral("T"), 1, QStringLiteral("A"), 10000, 10000));
    const uint32_t footer = s.Texts.Add(QStringLiteral(".\r.\r.\r"));
    // The index is that of the last line, so -1 means no lines and 48 means all 49, too many for
    // one receipt.
    for (int32_t high : {-1, 48})
        EXPECT_FALSE(PrintPF(s.Config, s.Texts.Data(), s.Texts.Size(), items.data(), high, 1, 0, footer, 0, 0, 0, 0, 0))
            << high;
    EXPECT_FALSE(PrintPF(s.Config, s.Texts.Data(), s.Texts.Size(), nullptr, 0, 1, 0, footer, 0, 0, 0, 0, 0));
    TDFConfig other = s.Config;
    other.TYP = 5;
    EXPECT_FALSE(PrintPF(other, s.Texts.Data(), s.Texts.Size(), items.data(), 0, 1, 0, footer, 0, 0, 0, 0, 0));
    EXPECT_FALSE(CancelPF(other, s.Texts.Data(), s.Texts.Size()));
    // Type 4 is the Elemis route, which gives no receipt number: the buffer is emptied.
    other.TYP = 4;
    char number[16] = "stale";
    NrParagonu(number, sizeof number, other, s.Texts.Data(), s.Texts.Size());
    EXPECT_STREQ(number, "");
    // Gives bytes sent by mistake time to reach the simulator; checking at once could miss them.
    QThread::msleep(100);
    EXPECT_EQ(rig.Printer->Received(), QByteArray());
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

TEST_F(KelDFExports, TheLibrarysBoxesReachTheProgramsSink)
{
    TDFConfig missing = s.Config;
    // The rig's folder has no device of this number, since rig numbers start above a million.
    missing.COM = 99999;
    EXPECT_FALSE(CheckConnection(missing, s.Texts.Data(), s.Texts.Size()));
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_TRUE(kel::test::recorder().last().text().startsWith(
        QStringLiteral("Błąd przy otwieraniu portu drukarki\n\nCheckConnection:\n")));
    // A failed attempt on one port doesn't keep the next call from opening another.
    EXPECT_TRUE(CheckConnection(s.Config, s.Texts.Data(), s.Texts.Size()));
}

TEST_F(KelDFExports, TheOutcomeOfTheLastPrint)
{
    const std::vector<TPozycjaPF> items = s.ThreeLines(false);
    const uint32_t footer = s.Texts.Add(QStringLiteral(".\r.\r.\r"));
    ASSERT_TRUE(PrintPF(s.Config, s.Texts.Data(), s.Texts.Size(), items.data(), 2, 23, 0, footer, 0, 0, 0, 0, 0));
    EXPECT_EQ(KelDFLastPrintOutcome(), 0);
    // A refused print also sets the outcome, replacing the 0 of the receipt before it.
    EXPECT_FALSE(PrintPF(s.Config, s.Texts.Data(), s.Texts.Size(), items.data(), -1, 23, 0, footer, 0, 0, 0, 0, 0));
    EXPECT_EQ(KelDFLastPrintOutcome(), 1);

    // An Elemis receipt: the instruction file goes to the user's data
    // folder, and the fiskgate built beside this program runs there (and
    // refuses the receipt's date, with no printer library to reach).
    QTemporaryDir home;
    // Moves the user's data folder into a temporary one, so the test leaves the real one alone.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    TDFConfig elemis = s.Config;
    elemis.TYP = 4;
    const uint32_t systemNo = s.Texts.Add(QStringLiteral("FS 1/2026"));
    // Day 46000 is 9 December 2025, which is not the current date, so fiskgate turns the receipt
    // down before it needs a library.
    EXPECT_FALSE(PrintPF(elemis, s.Texts.Data(), s.Texts.Size(), items.data(), 2, 23, 0, footer, 0, 0, 0, 46000,
                         systemNo));
    EXPECT_EQ(KelDFLastPrintOutcome(), 1);
    qunsetenv("XDG_DATA_HOME");
    const QString folder = home.path() + QStringLiteral("/VORN/KEL/fiskgate");
    QFile file(folder + QStringLiteral("/kelelemis.df"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[#DATA_SYSTEMOWA]2025-12-09[DATA_SYSTEMOWA#]\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("[#NR_SYSTEMOWY]FS 1/2026[NR_SYSTEMOWY#]\r\n")) << text.constData();
    // Receipts are private to the user: neither the group nor others may list the folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    // The refused print above showed no box, so the only one is from the Elemis receipt.
    ASSERT_EQ(kel::test::recorder().count(), 1u);
    EXPECT_EQ(kel::test::recorder().last().text(), QStringLiteral("1\nDATA NIE ZGADZA SIE Z DATA SYSTEMOWA"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/fiskgate_wynik.txt")));
    EXPECT_FALSE(QFile::exists(QDir::current().absoluteFilePath(QStringLiteral("kelelemis.df"))));
}
