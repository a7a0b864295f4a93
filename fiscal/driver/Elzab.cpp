/*
 * Drives an Elzab printer through the vendor's port library: tests the port, reads the last
 * receipt number and prints receipts by running numbered sequences. Each route builds one local
 * TElzabPort, which loads the library, opens the port and holds the send and reply buffers. A
 * route fills the send buffer before a run and reads the reply after it. Once the port is open, a
 * route has to call Close() on each way out, since the port class declares no destructor to do it.
 */
#include "fiscal/driver/Elzab.h"

#include "fiscal/driver/ElzabApi.h"
#include "fiscal/driver/VendorLibrary.h"
#include "platform/base/CodePage.h"

#include <cstring>

namespace kel::fiscal {

namespace {

// Value / Divisor rounded to the nearest, halves to even; Value >= 0.
uint64_t halfEven(uint64_t Value, uint64_t Divisor)
{
    uint64_t q = Value / Divisor;
    const uint64_t r = Value % Divisor;
    // At an exact half an odd quotient moves up to the even one: 250 / 100 stays 2, 350 / 100
    // becomes 4.
    if (2 * r > Divisor || (2 * r == Divisor && (q & 1)))
        ++q;
    return q;
}

// A double in millionths through its decimal text, so 655.35 is 655350000
// and not one less.
uint64_t millionths(double Value)
{
    // Written as a negated test so that NaN, like zero and negative values, gives 0.
    if (!(Value > 0))
        return 0;
    QString text = QString::number(Value, 'f', 6);
    text.remove(QLatin1Char('.'));
    return text.toULongLong();
}

void putUInt32(uint8_t* Bytes, uint32_t Value)
{
    // Low byte first, whatever the machine's own order: 300 becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        Bytes[i] = uint8_t(Value >> (8 * i));
}

// One call's port: the flag, both buffers and the last sequence result.
class TElzabPort {
public:
    explicit TElzabPort(const TDriverCall& Call) : m_call(Call), m_library(Call.ProgramFolder, kElzabLibraryFile) {}

    bool Load()
    {
        if (!m_library.Loaded()) {
            ShowMissingLibrary(QString::fromLatin1(kElzabLibraryFile));
            return false;
        }
        // All three names are resolved before the first is judged; the box then names the first
        // missing one in this order.
        for (auto [ok, name] : {std::pair{m_library.Resolve(m_init, "iInitializePort"), "iInitializePort"},
                                std::pair{m_library.Resolve(m_uninit, "UnInitializePort"), "UnInitializePort"},
                                std::pair{m_library.Resolve(m_sequence, "RSSequence"), "RSSequence"}}) {
            if (!ok) {
                ShowMissingLibrary(QString::fromLatin1(kElzabLibraryFile), name);
                return false;
            }
        }
        return true;
    }

    void Open()
    {
        m_open = true;
        // Zero and negative results both count as open.
        if (m_init(m_call.Config().COM, 9600, 1, 1) > 0)
            m_open = false;
    }
    // Loads the library and opens the port; false, with the box, when
    // either fails. The print closes a port that did not open; the other
    // routes leave it.
    bool Begin(bool CloseWhenNotOpen)
    {
        if (!Load())
            return false;
        Open();
        if (m_open)
            return true;
        DriverInfo(QStringLiteral("Nie zainicjowany port"));
        if (CloseWhenNotOpen)
            Close();
        return false;
    }
    void Close()
    {
        m_open = false;
        m_uninit();
    }

    // Runs a sequence and keeps its result's low byte; true when it is 0.
    bool Run(int32_t Sequence, int32_t ReplyLength, int32_t SendLength)
    {
        // The result is narrowed before the test, so 256 counts as success and -1 is kept as 255.
        m_result = uint8_t(m_sequence(Sequence, ReplyLength, SendLength, m_reply, m_send));
        return m_result == 0;
    }

    uint8_t m_reply[256] = {};
    uint8_t m_send[256] = {};

private:
    const TDriverCall& m_call;
    TVendorLibrary m_library;
    decltype(&::iInitializePort) m_init = nullptr;
    decltype(&::UnInitializePort) m_uninit = nullptr;
    decltype(&::RSSequence) m_sequence = nullptr;
    bool m_open = false;
    uint8_t m_result = 0;
};

} // namespace

uint32_t ElzabGrosz(int64_t Value10000)
{
    // Ten-thousandths to hundredths: 12250 gives 122 and 12350 gives 124; zero and negative
    // amounts give 0.
    return Value10000 > 0 ? uint32_t(halfEven(uint64_t(Value10000), 100)) : 0;
}

uint32_t ElzabGrosz(double Amount)
{
    // 0.125 is 125000 millionths, exactly halfway between 12 and 13, and gives 12.
    return uint32_t(halfEven(millionths(Amount), 10000));
}

uint32_t ElzabThousandths(double Quantity)
{
    return uint32_t(halfEven(millionths(Quantity), 1000));
}

std::array<uint8_t, 49> ElzabLineBlock(const TPozycjaPF& Item, const QString& Name, const QString& Rate)
{
    // Bytes 36 to 38 are not set below and stay zero.
    std::array<uint8_t, 49> block{};
    block[0] = 0x20;
    // Cut to 28 characters before the conversion, then padded or cut to 28 bytes after it, so the
    // copy below finds exactly the bytes it reads.
    const QByteArray name = ToCp1250Lossy(Name.left(28)).leftJustified(28, ' ', true);
    std::memcpy(&block[1], name.constData(), 28);
    block[29] = '0';
    putUInt32(&block[30], ElzabThousandths(Item.Ilosc));
    block[34] = 0x03;
    block[35] = 0x20;
    putUInt32(&block[39], ElzabGrosz(Item.Cena));
    block[43] = 0x1B;
    // A rate text that is not a whole number gives 0 here.
    block[44] = uint8_t(Rate.trimmed().toInt());
    putUInt32(&block[45], ElzabGrosz(Item.Wartosc));
    return block;
}

bool CheckConnectionElzab(const TDriverCall& Call)
{
    TElzabPort port(Call);
    if (!port.Begin(false))
        return false;
    port.Close();
    return true;
}

QString NrParagonuElzab(const TDriverCall& Call)
{
    TElzabPort port(Call);
    if (!port.Begin(false))
        return QString();
    std::memset(port.m_reply, 0, sizeof port.m_reply);
    std::memset(port.m_send, 0, sizeof port.m_send);
    QString number;
    // The number arrives low byte first: 2C 01 reads as 44 + 256 * 1 = 300.
    if (port.Run(102, 2, 0))
        number = QString::number(port.m_reply[0] + 256 * port.m_reply[1]);
    else
        DriverInfo(QStringLiteral("Nie mozna pobrać numeru paragonu"));
    port.Close();
    return number;
}

// True means that the sequence with the total and the one for each line returned success; the
// first failure closes the port and ends the route.
bool PrintPFElzab(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    TElzabPort port(Call);
    if (!port.Begin(true))
        return false;
    std::memset(port.m_send, 0, sizeof port.m_send);
    putUInt32(port.m_send, ElzabGrosz(Receipt.Total));
    std::memset(port.m_reply, 0, sizeof port.m_reply);
    if (!port.Run(32, 1, 4)) {
        DriverInfo(QStringLiteral("Paragon nie może być wystawiony"));
        port.Close();
        return false;
    }
    for (const TPozycjaPF& item : Receipt.Items) {
        const auto block = ElzabLineBlock(item, Call.Text(item.Nazwa), Call.Text(item.Vat));
        std::memcpy(port.m_send, block.data(), block.size());
        if (!port.Run(6, 0, 49)) {
            DriverInfo(QStringLiteral("Błędny wynik posłania sekwecji"));
            port.Close();
            return false;
        }
    }
    // The two closing sequences; what they answer is not judged.
    port.Run(7, 0, 0);
    std::memset(port.m_reply, 0, sizeof port.m_reply);
    port.Run(36, 1, 0);
    port.Close();
    return true;
}

} // namespace kel::fiscal
