// The bytes of the Thermal protocol: checksums, bodies, whole receipts and
// the number reply, without a port.
#include "fiscal/driver/Thermal.h"

#include "tests/fiscal/driver/DriverFixture.h"

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;
using kel::test::Fixed;
using kel::test::Frame;

// A frame is ESC P, the body, two hex digits and ESC \. The digits are the XOR of the body bytes
// starting from 0xFF: for "0$e", 30 ^ 24 ^ 65 = 71, and 71 ^ FF = 8E.
TEST(ThermalFrames, ChecksumsOfKnownBodies)
{
    const struct {
        QByteArray body;
        const char* hex;
    } cases[] = {
        {"0$e", "8E"},
        {"1$h", "82"},
        {"3$h", "80"},
        {"1$lMleko\r2.000\rA/3.50/7.00/", "85"},
        {"1;0$e   \r7.00/7.00/", "A9"},
        {"1;2$lSer\r1.000\rA/10.00/9.00/10.00/", "B2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThermalFrame(c.body), Frame(c.body, c.hex)) << c.body.constData();
    // A checksum below 0x10 keeps its leading zero.
    EXPECT_EQ(ThermalFrame(QByteArray(1, char(0xF0))), "\x1BP\xF0" "0F\x1B\\");
}

// Slashes separate the fields, so a slash or backslash in a name becomes a space, and a comma
// becomes a point. Names are cut to 40 characters and sent in code page 1250, where ą is B9.
TEST(ThermalFrames, LineBodies)
{
    DriverSetup s;
    const struct {
        QString name;
        // Zero gives the short form "1$l". Any other percentage tried here switches to "1;2$l" and
        // is appended with two decimals, a negative one with its sign. The value stays 7.00 in
        // both cases: it is taken from the item and not recalculated.
        double pct;
        QByteArray body;
    } cases[] = {
        {QStringLiteral("Mleko"), 0, "1$lMleko\r2.000\rA/3.50/7.00/"},
        {QStringLiteral("A/B\\C"), 0, "1$lA B C\r2.000\rA/3.50/7.00/"},
        {QString(45, QLatin1Char('x')), 0, "1$l" + QByteArray(40, 'x') + "\r2.000\rA/3.50/7.00/"},
        {QStringLiteral("Mąka, tortowa"), 0, "1$lM\xB9ka. tortowa\r2.000\rA/3.50/7.00/"},
        {QStringLiteral("Mleko"), -5, "1;2$lMleko\r2.000\rA/3.50/7.00/-5.00/"},
        {QStringLiteral("Mleko"), 12.5, "1;2$lMleko\r2.000\rA/3.50/7.00/12.50/"},
    };
    for (const auto& c : cases) {
        const TPozycjaPF item = s.Item(1, c.name, 2, QStringLiteral("A"), 35000, 70000, c.pct);
        EXPECT_EQ(ThermalLineBody(item, c.name, QStringLiteral("A")), c.body) << c.name.toStdString();
    }
}

// Amounts are ten-thousandths: 12350 is 123.5 grosz and gives 1.24, while 12345 gives 1.23. A
// small negative such as -40 rounds to 0.00 and loses its minus sign.
TEST(ThermalFrames, AmountsRoundHalvesAwayFromZero)
{
    const struct {
        int64_t value;
        const char* text;
    } cases[] = {{0, "0.00"}, {35000, "3.50"}, {12345, "1.23"}, {12350, "1.24"}, {-12350, "-1.24"},
                 {-40, "0.00"}, {10000000000, "1000000.00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ThermalAmount(c.value), QString::fromLatin1(c.text)) << c.value;
}

TEST(ThermalFrames, ClosingWithAndWithoutReceiptDiscount)
{
    const QString footer = QStringLiteral(".\r.\r.\r");
    EXPECT_EQ(ThermalClosingBody(QStringLiteral("   "), footer, 7, 0), "1;0$e   \r7.00/7.00/");
    EXPECT_EQ(ThermalClosingBody(QStringLiteral("   "), footer, 7, -3), "1;0$e   \r7.00/7.00/");
    EXPECT_EQ(ThermalClosingBody(QStringLiteral("   "), footer, 22, 10),
              "1;0;3;8;1;0$e   \r.\r.\r.\r22.00/22.00/10.00/");
    // A comma in the footer or terminal text goes out as a point too.
    EXPECT_EQ(ThermalClosingBody(QStringLiteral("K,1"), QStringLiteral("Dzięki, pa\r"), 1, 5),
              "1;0;3;8;1;0$eK.1\rDzi\xEAki. pa\r1.00/1.00/5.00/");
}

TEST(ThermalFrames, WholeReceiptsByteForByte)
{
    for (bool discounts : {false, true}) {
        DriverSetup s;
        TPrintedReceipt receipt;
        receipt.Items = s.ThreeLines(discounts);
        // Without discounts the lines add up to 7.00 + 10.00 + 6.00 = 23; the discount on the
        // second line takes off 1.00.
        receipt.Total = discounts ? 22 : 23;
        receipt.Footer = QStringLiteral(".\r.\r.\r");
        receipt.TotalDiscountPct = discounts ? 10 : 0;
        // Built after ThreeLines, because the call receives the address and size of the text table
        // as they are at this moment.
        const TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
        // The two receipts differ in the second line and in the closing frame, so only those two
        // checksums change. The drawer frame comes last in both.
        const QList<QByteArray> expected =
            discounts ? QList<QByteArray>{Fixed("4$d"), Frame("3$h", "80"),
                                          Frame("1$lMleko\r2.000\rA/3.50/7.00/", "85"),
                                          Frame("2;2$lSer. \xBF\xF3\xB3ty\r1.000\rB/10.00/9.00/10.00/", "4E"),
                                          Frame("3$lChleb razowy\r1.500\rA/4.00/6.00/", "AA"),
                                          Frame("1;0;3;8;1;0$e   \r.\r.\r.\r22.00/22.00/10.00/", "80"),
                                          Fixed("3$d")}
                      : QList<QByteArray>{Fixed("4$d"), Frame("3$h", "80"),
                                          Frame("1$lMleko\r2.000\rA/3.50/7.00/", "85"),
                                          Frame("2$lSer. \xBF\xF3\xB3ty\r1.000\rB/10.00/10.00/", "7F"),
                                          Frame("3$lChleb razowy\r1.500\rA/4.00/6.00/", "AA"),
                                          Frame("1;0$e   \r23.00/23.00/", "A9"), Fixed("3$d")};
        EXPECT_EQ(ThermalReceiptFrames(call, receipt), expected) << (discounts ? "with" : "without") << " discounts";
    }
}

// Only the value 1 gives "1$d"; 0 and 3 both give "3$d". The receipt has no total, since just the
// last frame is examined.
TEST(ThermalFrames, DrawerFrameFollowsTheSetting)
{
    for (int drawer : {0, 1, 3}) {
        DriverSetup s;
        s.Config.SZUFLADA = drawer;
        TPrintedReceipt receipt;
        receipt.Items = s.ThreeLines(false);
        const TDriverCall call(s.Config, s.Texts.Data(), s.Texts.Size());
        EXPECT_EQ(ThermalReceiptFrames(call, receipt).last(), Fixed(drawer == 1 ? "1$d" : "3$d")) << drawer;
    }
}

// The number is read from a bare reply as well as from one still inside its frame, where the
// checksum digits after the last slash must not be taken for it. A reply without slashes is used
// whole. The reply with -4 and 0 gives an empty number, as does an empty reply.
TEST(ThermalFrames, ReceiptNumberFromTheReply)
{
    const struct {
        QByteArray reply;
        const char* number;
    } cases[] = {
        {"x/0/125", "125"},
        {"\x1BP1#X/0/125/AB\x1B\\", "125"},
        {"\x1BP1#X/-4/0/AB\x1B\\", ""},
        {"7", "7"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ThermalReceiptNumber(c.reply), QString::fromLatin1(c.number)) << c.reply.constData();
}
