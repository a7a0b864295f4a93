// The Posnet and Elzab library routes against stand-ins of the vendor
// libraries that record every call.
#include "fiscal/driver/Driver.h"
#include "fiscal/driver/Elzab.h"
#include "fiscal/driver/PosnetLibrary.h"

#include "tests/fiscal/driver/DriverFixture.h"
#include "tests/fiscal/driver/StandInLog.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;
using kel::test::StandInLog;

namespace {

TDriverCall call(DriverSetup& S, const QString& Folder = QStringLiteral(KEL_DF_STANDIN_FOLDER))
{
    TDriverCall c(S.Config, S.Texts.Data(), S.Texts.Size());
    c.ProgramFolder = Folder;
    return c;
}

// The total is the sum of the lines after the second line's own 10 percent discount: 7.00 + 9.00 +
// 6.00 = 22. The footer and the receipt discount are set as well, yet neither appears in the calls
// expected of the two library routes.
TPrintedReceipt threeLines(DriverSetup& S)
{
    TPrintedReceipt r;
    r.Items = S.ThreeLines(true);
    r.Total = 22;
    r.Footer = QStringLiteral(".\r.\r.\r");
    r.TotalDiscountPct = 10;
    return r;
}

QStringList request(int N, const QString& Create, const QStringList& Pushes = {})
{
    const QString r = QStringLiteral("R%1").arg(N);
    QStringList calls{Create + QStringLiteral(" -> ") + r};
    for (const QString& p : Pushes)
        calls << QStringLiteral("POS_PushRequestParam(%1, %2)").arg(r, p);
    calls << QStringLiteral("POS_PostRequest(%1, 0)").arg(r) << QStringLiteral("POS_WaitForRequestCompleted(%1, 5000)").arg(r)
          << QStringLiteral("POS_GetRequestStatus(%1) -> 0").arg(r);
    return calls;
}

// Logged directly before POS_OpenDevice, also when there is no device handle, so the variable has
// to be set before the library opens anything.
const QString kShare = QStringLiteral("env POSNET_LIB_SHARE_DIR=") + QStringLiteral(KEL_DF_STANDIN_FOLDER);

// The opening calls for link 2 on COM 3, the last two arguments of DriverSetup(1, 2, 2, 3). The
// parameters go to the handle H before the open, and the requests afterwards use the device D that
// the open returns.
QStringList usbOpen()
{
    return {QStringLiteral("POS_CreateDeviceHandle(2) -> H"), QStringLiteral("POS_SetDebugLevel(H, -2)"),
            QStringLiteral("POS_SetDeviceParam(H, 0x20007, \"\")"),
            QStringLiteral("POS_SetDeviceParam(H, 0x20001, \"COM3,9600,8,N,1,N\")"), kShare,
            QStringLiteral("POS_OpenDevice(H) -> D")};
}

} // namespace

// Compares the complete log, so an additional, missing or reordered call fails the test. Each
// request is destroyed before the next one is created, and the device is closed last.
TEST(PosnetLibrary, AThreeLineReceiptMakesTheseCalls)
{
    StandInLog log;
    DriverSetup s(1, 2, 2, 3);
    // The recorder is shared between tests, so it is emptied before a count of zero can mean
    // anything.
    kel::test::recorder().clear();
    ASSERT_TRUE(PrintPF(call(s), threeLines(s)));
    QStringList expected = usbOpen();
    // Prices and values go out as whole grosz and quantities with a decimal comma. The second line
    // keeps its price of 1000 while its value is 900 after the 10 percent discount; the third
    // gives 1,50 x 400 = 600. Names keep their comma and slash here, which the Thermal bodies
    // replace. Payment and closing both carry 700 + 900 + 600 = 2200.
    expected << request(1, QStringLiteral("POS_CreateRequest(D, \"trinit\")"), {QStringLiteral("\"bm\", \"1\"")})
             << QStringLiteral("POS_DestroyRequest(R1)")
             << request(2, QStringLiteral("POS_CreateRequest(D, \"trline\")"),
                        {QStringLiteral("\"na\", \"Mleko\""), QStringLiteral("\"vt\", \"A\""),
                         QStringLiteral("\"pr\", \"350\""), QStringLiteral("\"il\", \"2,00\""),
                         QStringLiteral("\"wa\", \"700\"")})
             << QStringLiteral("POS_DestroyRequest(R2)")
             << request(3, QStringLiteral("POS_CreateRequest(D, \"trline\")"),
                        {QStringLiteral("\"na\", \"Ser, żółty\""), QStringLiteral("\"vt\", \"B\""),
                         QStringLiteral("\"pr\", \"1000\""), QStringLiteral("\"il\", \"1,00\""),
                         QStringLiteral("\"wa\", \"900\"")})
             << QStringLiteral("POS_DestroyRequest(R3)")
             << request(4, QStringLiteral("POS_CreateRequest(D, \"trline\")"),
                        {QStringLiteral("\"na\", \"Chleb/razowy\""), QStringLiteral("\"vt\", \"A\""),
                         QStringLiteral("\"pr\", \"400\""), QStringLiteral("\"il\", \"1,50\""),
                         QStringLiteral("\"wa\", \"600\"")})
             << QStringLiteral("POS_DestroyRequest(R4)")
             << request(5, QStringLiteral("POS_CreateRequestEx(D, \"trpayment\", \"ty,0\\nre,0\\nwa,2200\")"))
             << QStringLiteral("POS_DestroyRequest(R5)")
             << request(6, QStringLiteral("POS_CreateRequestEx(D, \"trend\", \"to,2200\\nfp,2200\")"))
             << QStringLiteral("POS_DestroyRequest(R6)") << QStringLiteral("POS_CloseDevice(D)");
    EXPECT_EQ(log.Take(), expected);
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

// The integer overload takes ten-thousandths of a zloty, so 125000 is 12.50 and becomes 1250
// grosz. The double overload takes zlotys, so 12.5 gives the same 1250. The casts choose the
// overload.
TEST(PosnetLibrary, AmountsAndQuantity)
{
    EXPECT_EQ(PosnetGrosz(int64_t(125000)), QStringLiteral("1250"));
    EXPECT_EQ(PosnetQuantity(2), QStringLiteral("2,00"));
    EXPECT_EQ(PosnetGrosz(int64_t(250000)), QStringLiteral("2500"));
    // Halves round away from zero: 50 is half a grosz and gives 1, -50 gives -1, while 49 falls to
    // 0. The last case is one million zlotys, whose input no longer fits in 32 bits.
    const struct {
        int64_t value;
        const char* grosz;
    } cases[] = {{50, "1"}, {49, "0"}, {-50, "-1"}, {5, "0"}, {10000000000, "100000000"}};
    for (const auto& c : cases)
        EXPECT_EQ(PosnetGrosz(c.value), QString::fromLatin1(c.grosz)) << c.value;
    EXPECT_EQ(PosnetGrosz(12.5), QStringLiteral("1250"));
    EXPECT_EQ(PosnetGrosz(0.05), QStringLiteral("5"));
}

TEST(PosnetLibrary, ARefusedLineCancelsTheReceiptAndShowsTheLibrarysText)
{
    StandInLog log;
    // Makes the second trline request end with status 17. That request is R3, because trinit took
    // R1 and the first line R2.
    log.Script(QStringLiteral("status trline#2 17\ntext 17 Brak papieru\n"));
    DriverSetup s(2, 2, 2, 3);
    auto& recorder = kel::test::recorder();
    recorder.clear();
    EXPECT_FALSE(PrintPF(call(s), threeLines(s)));
    const QStringList calls = log.Take();
    ASSERT_GE(calls.size(), 6);
    // Only the part from the refusal onwards is compared. The error text is fetched before R3 is
    // destroyed, the third line and the payment are not sent, and the cancel request is posted and
    // waited for without its status being read.
    const QStringList tail = calls.mid(calls.indexOf(QStringLiteral("POS_GetRequestStatus(R3) -> 17")));
    EXPECT_EQ(tail, (QStringList{QStringLiteral("POS_GetRequestStatus(R3) -> 17"),
                                 QStringLiteral("POS_GetErrorString(17, \"pl\")"), QStringLiteral("POS_DestroyRequest(R3)"),
                                 QStringLiteral("POS_CreateRequest(D, \"prncancel\") -> R4"),
                                 QStringLiteral("POS_PostRequest(R4, 0)"),
                                 QStringLiteral("POS_WaitForRequestCompleted(R4, 5000)"),
                                 QStringLiteral("POS_DestroyRequest(R4)"), QStringLiteral("POS_CloseDevice(D)")}));
    // One box for the refusal; the cancel that follows adds none.
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().text(), QStringLiteral("Brak papieru"));
    EXPECT_EQ(recorder.last().caption(), QStringLiteral("Kel"));
    recorder.clear();
}

TEST(PosnetLibrary, AnUnknownLinkCannotOpenTheDevice)
{
    StandInLog log;
    log.Script(QStringLiteral("error - 5\ntext 5 Nie można otworzyć urządzenia\n"));
    // Link 0 matches no kind of device, so no handle is created and the later calls receive 0 in
    // its place. No device parameters are set either.
    DriverSetup s(1, 2, 0, 3);
    auto& recorder = kel::test::recorder();
    recorder.clear();
    EXPECT_FALSE(CheckConnection(call(s)));
    // The connection test reports failure through its result alone, although the log below shows
    // that it fetched the error text.
    EXPECT_EQ(recorder.count(), 0u);
    EXPECT_EQ(log.Take(), (QStringList{QStringLiteral("POS_SetDebugLevel(0, -2)"), kShare,
                                       QStringLiteral("POS_OpenDevice(0) -> 0"), QStringLiteral("POS_GetError(0) -> 5"),
                                       QStringLiteral("POS_GetErrorString(5, \"pl\")")}));
    // Printing shows the library's text; with no device there is nothing
    // to cancel or close.
    EXPECT_FALSE(PrintPF(call(s), threeLines(s)));
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().text(), QStringLiteral("Nie można otworzyć urządzenia"));
    // The log is joined into one string so that the word is found anywhere inside a call; contains
    // on the list would need a whole entry to match.
    EXPECT_FALSE(log.Take().join(QLatin1Char('\n')).contains(QStringLiteral("prncancel")));
    recorder.clear();
}

TEST(PosnetLibrary, NumberCancelAndEthernet)
{
    StandInLog log;
    DriverSetup s(1, 2, 3, 0);
    // Config holds references into the text table, so the address and port are added there and the
    // returned references stored.
    s.Config.IP4 = s.Texts.Add(QStringLiteral("10.1.2.3"));
    s.Config.PORT = s.Texts.Add(QStringLiteral("6666"));
    log.Script(QStringLiteral("value scnt.bn 318\nvalue strns.to 0\n"));
    EXPECT_EQ(NrParagonu(call(s)), QStringLiteral("318"));
    const QStringList number = log.Take();
    // On link 3 the address and port take the place of the COM string used on link 2.
    EXPECT_EQ(number.mid(0, 4), (QStringList{QStringLiteral("POS_CreateDeviceHandle(3) -> H"),
                                             QStringLiteral("POS_SetDebugLevel(H, -2)"),
                                             QStringLiteral("POS_SetDeviceParam(H, 0x20005, \"10.1.2.3\")"),
                                             QStringLiteral("POS_SetDeviceParam(H, 0x20006, \"6666\")")}));
    EXPECT_TRUE(number.contains(QStringLiteral("POS_GetResponseValue(R1, \"bn\", 250) -> 0 \"318\"")));

    // No open transaction: no cancel.
    EXPECT_FALSE(CancelPF(call(s)));
    EXPECT_FALSE(log.Take().join(QLatin1Char('\n')).contains(QStringLiteral("prncancel")));
    // An open one is cancelled.
    log.Script(QStringLiteral("value strns.to 1\n"));
    // Script overwrites the earlier rules, so only the open transaction is scripted now. The query
    // takes R1 and the cancel R2: request numbers start again although earlier driver calls in
    // this test used them.
    EXPECT_FALSE(CancelPF(call(s)));
    const QStringList cancel = log.Take();
    EXPECT_TRUE(cancel.contains(QStringLiteral("POS_CreateRequest(D, \"prncancel\") -> R2")));
    EXPECT_EQ(cancel.last(), QStringLiteral("POS_CloseDevice(D)"));

    // A failed read leaves the number empty, silently.
    log.Script(QStringLiteral("response scnt.bn 3\n"));
    kel::test::recorder().clear();
    EXPECT_EQ(NrParagonu(call(s)), QString());
    EXPECT_EQ(kel::test::recorder().count(), 0u);
}

// Both library families are pointed at an empty folder. Printing, the connection test and the
// number query each show one box, unlike a device that fails to open, where the connection test
// stays silent.
TEST(VendorLibraries, AMissingLibraryFailsTheRouteNamingTheFile)
{
    QTemporaryDir empty;
    auto& recorder = kel::test::recorder();
    const struct {
        int typ;
        int protokol;
        const char* file;
    } cases[] = {{1, 2, "libposcmbth.so"}, {3, 1, "libWinSeria.so"}};
    for (const auto& c : cases) {
        DriverSetup s(c.typ, c.protokol);
        recorder.clear();
        EXPECT_FALSE(PrintPF(call(s, empty.path()), threeLines(s)));
        ASSERT_EQ(recorder.count(), 1u);
        EXPECT_TRUE(recorder.last().text().contains(QLatin1String(c.file))) << recorder.last().text().toStdString();
        recorder.clear();
        EXPECT_FALSE(CheckConnection(call(s, empty.path())));
        EXPECT_EQ(NrParagonu(call(s, empty.path())), QString());
        // One box from CheckConnection and one from NrParagonu, since the recorder was emptied
        // after printing.
        EXPECT_EQ(recorder.count(), 2u);
    }
    recorder.clear();
}

TEST(Elzab, AmountsAndLineBlocks)
{
    // Halves go to the even grosz here, not away from zero as in PosnetGrosz: 0.125 is 12.5 grosz
    // and gives 12, 0.135 is 13.5 and gives 14. The first two cases show that the result may fill
    // 16 bits and go beyond them.
    const struct {
        double amount;
        uint32_t grosz;
    } totals[] = {{655.35, 0xFFFF}, {1000000.00, 0x05F5E100}, {0.125, 12}, {0.135, 14}, {12.5, 1250}};
    for (const auto& t : totals)
        EXPECT_EQ(ElzabGrosz(t.amount), t.grosz) << t.amount;
    EXPECT_EQ(ElzabGrosz(int64_t(1250)), 12u);  // 0.125: the half goes to the even grosz
    EXPECT_EQ(ElzabGrosz(int64_t(1350)), 14u);
    EXPECT_EQ(ElzabThousandths(0.0005), 0u);
    EXPECT_EQ(ElzabThousandths(2), 2000u);

    DriverSetup s;
    const TPozycjaPF abc = s.Item(1, QStringLiteral("ABC"), 2, QStringLiteral("01"), 125000, 250000);
    const auto block = ElzabLineBlock(abc, QStringLiteral("ABC"), QStringLiteral("01"));
    // The 49 bytes hold a space, the name padded to 28 bytes, then numbers with the low byte
    // first. D0 07 00 00 at 30 is the quantity 2000 in thousandths, E2 04 00 00 at 39 the price
    // 1250, 01 at 44 the VAT code and C4 09 00 00 at 45 the value 2500.
    QByteArray expected = QByteArray::fromHex("20414243") + QByteArray(25, ' ')
                          + QByteArray::fromHex("30D007000003200000" "00E20400001B01C4090000");
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(block.data()), 49).toHex(' '), expected.toHex(' '));

    // A name of 30 characters is cut to 28, so the fixed byte at 29 keeps its place. The VAT text
    // "05" becomes the single byte 0x05.
    const auto longName = ElzabLineBlock(abc, QString(30, QLatin1Char('z')), QStringLiteral("05"));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(longName.data()) + 1, 28), QByteArray(28, 'z'));
    EXPECT_EQ(longName[29], '0');
    EXPECT_EQ(longName[44], 0x05);
}

TEST(Elzab, AThreeLineReceiptMakesTheseCalls)
{
    StandInLog log;
    DriverSetup s(3, 0, 1, 4);
    TPrintedReceipt r = threeLines(s);
    ASSERT_TRUE(PrintPF(call(s), r));
    // The expected blocks come from ElzabLineBlock itself, so this test pins the order and
    // arguments of the calls; the layout is pinned by the test above.
    auto line = [&](int i) {
        const TPozycjaPF& item = r.Items[size_t(i)];
        const auto b = ElzabLineBlock(item, s.Texts.Text(item.Nazwa), s.Texts.Text(item.Vat));
        return QStringLiteral("RSSequence(6, 0, 49) [%1] -> 0")
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(b.data()), 49).toHex(' ').toUpper()));
    };
    // 98 08 00 00 is 0x0898 with the low byte first, the total of 2200 grosz, and it is sent
    // before the lines.
    EXPECT_EQ(log.Take(), (QStringList{QStringLiteral("iInitializePort(4, 9600, 1, 1) -> 0"),
                                       QStringLiteral("RSSequence(32, 1, 4) [98 08 00 00] -> 0"), line(0), line(1),
                                       line(2), QStringLiteral("RSSequence(7, 0, 0) [] -> 0"),
                                       QStringLiteral("RSSequence(36, 1, 0) [] -> 0"),
                                       QStringLiteral("UnInitializePort()")}));
    // The second line's block, in full: the name in code page 1250.
    EXPECT_TRUE(line(1).contains(QStringLiteral("[20 53 65 72 2C 20 BF F3 B3 74 79 20")));
}

TEST(Elzab, RefusalsAndNumber)
{
    StandInLog log;
    auto& recorder = kel::test::recorder();
    DriverSetup s(3, 0, 1, 4);

    // The second sequence 6 returns 1. That leaves five calls: port, sequence 32, the accepted
    // line, the refused line and the port release. No cancel sequence is sent.
    log.Script(QStringLiteral("seq 6#2 1\n"));
    recorder.clear();
    EXPECT_FALSE(PrintPF(call(s), threeLines(s)));
    const QStringList calls = log.Take();
    ASSERT_EQ(calls.size(), 5);
    EXPECT_TRUE(calls[3].endsWith(QStringLiteral("-> 1")));
    EXPECT_EQ(calls[4], QStringLiteral("UnInitializePort()"));
    ASSERT_EQ(recorder.count(), 1u);
    EXPECT_EQ(recorder.last().text(), QStringLiteral("Błędny wynik posłania sekwecji"));

    const struct {
        QString script;
        QString message;
    } refusals[] = {{QStringLiteral("seq 32 2\n"), QStringLiteral("Paragon nie może być wystawiony")},
                    {QStringLiteral("init - 1\n"), QStringLiteral("Nie zainicjowany port")}};
    for (const auto& c : refusals) {
        log.Script(c.script);
        recorder.clear();
        EXPECT_FALSE(PrintPF(call(s), threeLines(s)));
        ASSERT_EQ(recorder.count(), 1u);
        EXPECT_EQ(recorder.last().text(), c.message);
        // The port is released even when opening it was what failed.
        EXPECT_EQ(log.Take().last(), QStringLiteral("UnInitializePort()"));
    }
    recorder.clear();
    // The failing init rule from the last pass of the loop is still in force, because a script
    // stays until the next one replaces it.
    EXPECT_FALSE(CheckConnection(call(s)));
    EXPECT_EQ(recorder.last().text(), QStringLiteral("Nie zainicjowany port"));

    // The reply bytes have the low byte first: 3E 01 is 0x013E, or 318.
    log.Script(QStringLiteral("reply 102 3E 01\n"));
    log.Take();
    recorder.clear();
    EXPECT_TRUE(CheckConnection(call(s)));
    EXPECT_EQ(NrParagonu(call(s)), QStringLiteral("318"));
    EXPECT_EQ(recorder.count(), 0u);
    // This replaces the reply rule too. A failed number query shows a box here, whereas the Posnet
    // library route stays silent.
    log.Script(QStringLiteral("seq 102 4\n"));
    EXPECT_EQ(NrParagonu(call(s)), QString());
    EXPECT_EQ(recorder.last().text(), QStringLiteral("Nie mozna pobrać numeru paragonu"));
    recorder.clear();
}
