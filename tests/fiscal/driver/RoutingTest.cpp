// Which route each request takes, the checks before any route, and the
// records as the driver reads them.
#include "fiscal/driver/Driver.h"

#include "tests/fiscal/driver/DriverFixture.h"
#include "tests/fiscal/driver/StandInLog.h"
#include "tests/support/MessageRecorder.h"

#include <QDir>
#include <QFile>

#include <cstring>

#include <gtest/gtest.h>

using namespace kel::fiscal;
using kel::test::DriverSetup;
using kel::test::StandInLog;

namespace {

// No serial device exists in the device folder, so a route that opens a
// port says so instead of reaching a real port of the machine.
QTemporaryDir& noDevices()
{
    static QTemporaryDir dir;
    return dir;
}

TDriverCall callWithoutDevices(DriverSetup& S)
{
    TDriverCall c(S.Config, S.Texts.Data(), S.Texts.Size());
    c.ProgramFolder = QStringLiteral(KEL_DF_STANDIN_FOLDER);
    c.DeviceFolder = noDevices().path();
    return c;
}

TPrintedReceipt lines(DriverSetup& S, int Count)
{
    TPrintedReceipt r;
    for (int i = 1; i <= Count; ++i)
        r.Items.push_back(S.Item(i, QStringLiteral("Towar %1").arg(i), 1, QStringLiteral("A"), 10000, 10000));
    r.Total = Count;
    return r;
}

// The vendor library each request reached, by the first call it logged.
QString reached(const QStringList& Calls)
{
    if (Calls.isEmpty())
        return QStringLiteral("none");
    return Calls.first().startsWith(QLatin1String("POS_")) ? QStringLiteral("posnet") : QStringLiteral("elzab");
}

} // namespace

TEST(Routing, EachRequestGoesToItsFamily)
{
    StandInLog log;
    log.Script(QStringLiteral("value scnt.bn 5\nreply 102 05 00\n"));
    const struct {
        int typ;
        int protokol;
        const char* check;
        const char* number;
        const char* print;
        const char* cancel;
    } cases[] = {
        // A computer without settings (TYP 0) is a Posnet printer.
        {0, 2, "posnet", "posnet", "posnet", "posnet"},
        {1, 2, "posnet", "posnet", "posnet", "posnet"},
        {2, 2, "posnet", "posnet", "posnet", "posnet"},
        // An unknown protocol prints through the library and does nothing else.
        {1, 0, "none", "none", "posnet", "none"},
        {2, 3, "none", "none", "posnet", "none"},
        // Elzab cancels with a Thermal frame on its port (the one box below).
        {3, 0, "elzab", "elzab", "elzab", "none"},
        // Elemis reaches neither library (its own are not in this folder: two boxes below).
        {4, 2, "none", "none", "none", "none"},
        // Unknown families: tested and numbered as Posnet, never printed or cancelled.
        {5, 2, "posnet", "posnet", "none", "none"},
    };
    auto& recorder = kel::test::recorder();
    for (const auto& c : cases) {
        DriverSetup s(c.typ, c.protokol, 2, 3);
        const QString at = QStringLiteral("TYP %1 PROTOKOL %2").arg(c.typ).arg(c.protokol);
        recorder.clear();
        log.Take();
        CheckConnection(callWithoutDevices(s));
        EXPECT_EQ(reached(log.Take()), QLatin1String(c.check)) << at.toStdString() << " check";
        const QString number = NrParagonu(callWithoutDevices(s));
        EXPECT_EQ(reached(log.Take()), QLatin1String(c.number)) << at.toStdString() << " number";
        EXPECT_EQ(number.isEmpty(), QLatin1String(c.number) == QLatin1String("none")) << at.toStdString();
        const bool printed = PrintPF(callWithoutDevices(s), lines(s, 2));
        EXPECT_EQ(reached(log.Take()), QLatin1String(c.print)) << at.toStdString() << " print";
        EXPECT_EQ(printed, QLatin1String(c.print) != QLatin1String("none")) << at.toStdString();
        EXPECT_FALSE(CancelPF(callWithoutDevices(s)));
        EXPECT_EQ(reached(log.Take()), QLatin1String(c.cancel)) << at.toStdString() << " cancel";
        ASSERT_EQ(recorder.count(), c.typ == 3 ? 1u : c.typ == 4 ? 2u : 0u) << at.toStdString();
        if (c.typ == 3) {
            EXPECT_TRUE(recorder.last().text().contains(QStringLiteral("\nCancelPF:\n")));
        }
    }
}

TEST(Routing, ALineCountOutsideOneTo48IsRefusedUntouched)
{
    StandInLog log;
    DriverSetup s(1, 2);
    const struct {
        int count;
        bool printed;
    } cases[] = {{0, false}, {1, true}, {48, true}, {49, false}};
    for (const auto& c : cases) {
        log.Take();
        EXPECT_EQ(PrintPF(callWithoutDevices(s), lines(s, c.count)), c.printed) << c.count;
        EXPECT_EQ(log.Take().isEmpty(), !c.printed) << c.count;
    }
}

TEST(Routing, TheDebugFilePassesTheConnectionTestOnlyWhenHonoured)
{
    QTemporaryDir work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    QFile file(QStringLiteral("KelDF_Debug.asc"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    StandInLog log;
    log.Script(QStringLiteral("open - 0\n"));
    DriverSetup s(1, 2);
    TDriverCall debug = callWithoutDevices(s);
    debug.HonourDebugFile = true;
    EXPECT_TRUE(CheckConnection(debug));
    EXPECT_TRUE(log.Take().isEmpty());
    // The other requests still go to the printer.
    EXPECT_EQ(NrParagonu(debug), QString());
    EXPECT_FALSE(log.Take().isEmpty());

    TDriverCall release = callWithoutDevices(s);
    release.HonourDebugFile = false;
    EXPECT_FALSE(CheckConnection(release));
    EXPECT_FALSE(log.Take().isEmpty());
    // A build for the tills ignores the file.
    EXPECT_EQ(TDriverCall(s.Config, nullptr, 0).HonourDebugFile, kDebugBuild);
    QDir::setCurrent(before);
}

TEST(Records, GoldenBytesOnBothSides)
{
    TDFRow row;
    row.COM = 3;
    row.IP4 = QStringLiteral("10.0.0.9");
    row.TYP_PODLACZENIA = 258;  // the low byte is 2
    row.PROTOKOL = 1;
    row.A = 1;
    row.G = 7;
    row.TERMINAL = QString();
    row.L1 = QStringLiteral("Dziękujemy");
    row.SZUFLADA = 1;
    row.TYP = 4;
    row.NRDF = QStringLiteral("ABC123");
    TDFConfig config{};
    TDFTexts texts;
    FillDFConfig(row, config, texts);
    const QByteArray bytes = DFConfigBytes(config);
    // Texts in order of the record's fields: IP4 at 1, TERMINAL "   " at 10,
    // L1 at 14, L2 "." at 25, L3 "." at 27, NRDF at 29.
    const QByteArray expected = QByteArray::fromHex(
        "03000000" "01000000" "00000000" "02" "01" "01000000" "00000000" "00000000" "00000000" "00000000"
        "00000000" "07000000" "0A000000" "0E000000" "19000000" "1B000000" "01000000" "04000000" "1D000000");
    ASSERT_EQ(bytes.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(texts.Bytes(), QByteArray("\0" "10.0.0.9\0" "   \0" "Dzi\xEAkujemy\0" ".\0" ".\0" "ABC123\0", 36));

    // The driver reads the record from the bytes alone.
    TDFConfig received;
    std::memcpy(&received, bytes.constData(), sizeof received);
    const TDriverCall call(received, texts.Data(), texts.Size());
    EXPECT_EQ(call.Config().TYP, 4);
    EXPECT_EQ(call.Config().PROTOKOL, 1);
    EXPECT_EQ(call.Config().SZUFLADA, 1);
    EXPECT_EQ(call.Text(call.Config().L1), QStringLiteral("Dziękujemy"));
    EXPECT_EQ(call.Text(call.Config().TERMINAL), QStringLiteral("   "));
    EXPECT_EQ(call.Text(call.Config().NRDF), QStringLiteral("ABC123"));
    // A reference past the table reads empty.
    EXPECT_EQ(call.Text(1000), QString());

    TPozycjaPF item{};
    item.Lp = 2;
    item.Nazwa = 14;
    item.Ilosc = 1.5;
    item.Vat = 1;
    item.Cena = 35000;
    item.Wartosc = 52500;
    item.RabatProc = -5;
    const QByteArray line(reinterpret_cast<const char*>(&item), sizeof item);
    EXPECT_EQ(line.toHex(' '), QByteArray::fromHex("02000000" "0E000000" "000000000000F83F" "01000000"
                                                   "B888000000000000" "14CD000000000000" "00000000000014C0")
                                   .toHex(' '));
}
