// The Thermal routes over a serial pair against the printer simulator.
#include "fiscal/driver/Driver.h"
#include "fiscal/driver/Thermal.h"

#include "tests/fiscal/driver/DriverFixture.h"
#include "tests/support/MessageRecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;
using kel::test::Fixed;
using kel::test::Frame;
using kel::test::ThermalRig;

namespace {

// Changes the Config of S to the port of the rig, and points the device folder at the rig so that
// this port number leads to the simulated printer. Texts and settings belong in S before this
// runs, since the call is built from them here.
TDriverCall callOn(const ThermalRig& Rig, DriverSetup& S)
{
    S.Config.COM = Rig.Com;
    TDriverCall call(S.Config, S.Texts.Data(), S.Texts.Size());
    call.DeviceFolder = Rig.Folder();
    return call;
}

QByteArray enq(int Count) { return QByteArray(Count, char(0x05)); }

} // namespace

TEST(ThermalPort, AReceiptGoesOutFrameByFrameAndWaitsForThePrinter)
{
    ThermalRig rig(41);
    ASSERT_TRUE(rig.Ready());
    rig.Printer->SetBusyAnswers(3);
    DriverSetup s;
    s.Config.SZUFLADA = 1;
    // No footer or receipt discount is set, so the closing frame expected below is the short one.
    TPrintedReceipt receipt;
    receipt.Items = s.ThreeLines(false);
    receipt.Total = 23;
    const TDriverCall call = callOn(rig, s);
    kel::test::recorder().clear();

    ASSERT_TRUE(PrintPF(call, receipt));

    // ENQ once, and again after each of the three busy answers and after
    // the ready one.
    const QByteArray expected = Fixed("4$d") + Frame("3$h", "80") + Frame("1$lMleko\r2.000\rA/3.50/7.00/", "85")
                                + Frame("2$lSer. \xBF\xF3\xB3ty\r1.000\rB/10.00/10.00/", "7F")
                                + Frame("3$lChleb razowy\r1.500\rA/4.00/6.00/", "AA")
                                + Frame("1;0$e   \r23.00/23.00/", "A9") + Fixed("1$d") + enq(5);
    // Lets the simulator take in the whole expected length before the comparison, so that bytes
    // still on their way do not fail the test.
    rig.Printer->WaitForBytes(expected.size(), 2000);
    EXPECT_EQ(rig.Printer->Received(), expected);
    EXPECT_TRUE(rig.Printer->Faults().isEmpty());
    ASSERT_EQ(rig.Printer->Receipts().size(), 1);
    EXPECT_EQ(rig.Printer->Receipts()[0].Lines.size(), 3);
    EXPECT_EQ(kel::test::recorder().count(), 0u);

    // The printer's number moved on, and the query reads it.
    EXPECT_EQ(NrParagonu(call), QStringLiteral("42"));
}

TEST(ThermalPort, ConnectionAndNumberAgainstASilentPrinter)
{
    ThermalRig rig(7);
    ASSERT_TRUE(rig.Ready());
    DriverSetup s;
    const TDriverCall call = callOn(rig, s);
    EXPECT_TRUE(CheckConnection(call));
    EXPECT_EQ(NrParagonu(call), QStringLiteral("7"));

    rig.Printer->SetSilent(true);
    EXPECT_FALSE(CheckConnection(call));
    QElapsedTimer clock;
    // Started after the connection test, so that the time covers the number query alone.
    clock.start();
    EXPECT_EQ(NrParagonu(call), QString());
    // 200 + 100 ms before the query, then the two-second limit.
    EXPECT_LT(clock.elapsed(), 3500);
    EXPECT_GE(clock.elapsed(), kNumberQueryTimeoutMs);
    EXPECT_TRUE(rig.Printer->Faults().isEmpty());
}

// CancelPF returns false even when it sends the frame, so the received bytes decide. Protocol 1
// sends it for TYP 0 and 1 but not for 4 and 5; TYP 3 sends it with protocol 0.
TEST(ThermalPort, CancelSendsTheCancelFrameForThermalAndElzabOnly)
{
    const struct {
        int typ;
        int protokol;
        bool sent;
    } cases[] = {{1, 1, true}, {0, 1, true}, {3, 0, true}, {2, 0, false}, {1, 3, false}, {4, 1, false}, {5, 1, false}};
    for (const auto& c : cases) {
        // A new rig for each case keeps the bytes of one case out of the next.
        ThermalRig rig;
        ASSERT_TRUE(rig.Ready());
        DriverSetup s(c.typ, c.protokol);
        const TDriverCall call = callOn(rig, s);
        EXPECT_FALSE(CancelPF(call));
        const QByteArray expected = c.sent ? Frame("0$e", "8E") : QByteArray();
        // Waits for one byte more than expected, so that a surplus byte has time to arrive and be
        // seen. With nothing expected, this is what gives an unwanted frame its chance to show up.
        rig.Printer->WaitForBytes(expected.size() + 1, 300);
        EXPECT_EQ(rig.Printer->Received(), expected) << "TYP " << c.typ << " PROTOKOL " << c.protokol;
    }
}

TEST(ThermalPort, AnUnopenablePortIsReportedByEveryRoute)
{
    QTemporaryDir empty;
    DriverSetup s;
    s.Config.COM = 7;
    TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
    // COM 7 has no device in the empty folder, so opening fails without touching a real port of
    // the machine.
    call.DeviceFolder = empty.path();
    TPrintedReceipt receipt;
    receipt.Items = s.ThreeLines(false);
    auto& recorder = kel::test::recorder();

    // Each box names the route that failed, and NrParagonu calls itself "NrPar:" there. Its result
    // is text, so the lambda turns an empty number into false to fit the common check.
    const struct {
        const char* route;
        std::function<bool()> run;
    } cases[] = {
        {"CheckConnection:", [&] { return CheckConnection(call); }},
        {"PrintPF:", [&] { return PrintPF(call, receipt); }},
        {"NrPar:", [&] { return !NrParagonu(call).isEmpty(); }},
        {"CancelPF:", [&] { return CancelPF(call); }},
    };
    for (const auto& c : cases) {
        recorder.clear();
        EXPECT_FALSE(c.run()) << c.route;
        ASSERT_EQ(recorder.count(), 1u) << c.route;
        EXPECT_EQ(recorder.last().caption(), QStringLiteral("Kel"));
        // Only the beginning is compared, up to the line break after the route name; what follows
        // it is left open.
        EXPECT_TRUE(recorder.last().text().startsWith(
            QStringLiteral("Błąd przy otwieraniu portu drukarki\n\n") + QLatin1String(c.route) + QLatin1Char('\n')))
            << recorder.last().text().toStdString();
    }
    recorder.clear();
}

TEST(ThermalPort, AClickDuringTheNumberQueryIsNotDelivered)
{
    ThermalRig rig(12);
    ASSERT_TRUE(rig.Ready());
    rig.Printer->SetNumberReplyDelayMs(500);
    DriverSetup s;
    const TDriverCall call = callOn(rig, s);

    QPushButton button(QStringLiteral("Drukuj"));
    button.resize(120, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // The click arrives while the driver waits for the reply.
    QTimer::singleShot(100, &button, [&] { QTest::mouseClick(&button, Qt::LeftButton); });

    EXPECT_EQ(NrParagonu(call), QStringLiteral("12"));
    EXPECT_EQ(clicks, 0);
    // Runs whatever events were held back. A click that was merely postponed by the query, or a
    // timer that had not fired yet, would raise the count here; it has to stay at zero.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    // The same click outside a query does reach the button.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}
