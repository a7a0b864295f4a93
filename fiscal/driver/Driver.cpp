/*
 * Carries out one fiscal printer request by handing it to the routine of the printer family,
 * picked by TYP and, outside Elzab and Elemis, by PROTOKOL. A TDriverCall goes by const reference
 * into each route, which takes the settings, texts and folders it needs from there. Its folders
 * and time limit are public fields that the constructor does not fill from the environment, so
 * whoever creates the call assigns them before the first request. An Elemis print, for one, is
 * refused while DataFolder is empty.
 */
#include "fiscal/driver/Driver.h"

#include "fiscal/driver/Elemis.h"
#include "fiscal/driver/Elzab.h"
#include "fiscal/driver/PosnetLibrary.h"
#include "fiscal/driver/Thermal.h"
#include "platform/serial/ComPorts.h"
#include "ui/MessageSink.h"
#include "ui/MirtDialog.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace kel::fiscal {

TDriverCall::TDriverCall(const TDFConfig& Config, const char* Texts, uint32_t TextsSize)
    : m_config(Config)
{
    // The bytes are copied, so the caller may free its table once the constructor returns. A null
    // pointer or zero size leaves an empty table, and the lookups below then get size 0.
    if (Texts && TextsSize > 0)
        m_texts = QByteArray(Texts, qsizetype(TextsSize));
}

QByteArray TDriverCall::Raw(uint32_t Ref) const
{
    return TDFTexts::RawText(m_texts.constData(), uint32_t(m_texts.size()), Ref);
}

QString TDriverCall::Text(uint32_t Ref) const
{
    return TDFTexts::Text(m_texts.constData(), uint32_t(m_texts.size()), Ref);
}

QString TDriverCall::ComDevice() const
{
    return kel::serial::ComPortDevice(m_config.COM, DeviceFolder.isEmpty() ? QStringLiteral("/dev") : DeviceFolder);
}

QString DeviceFolderFromEnvironment()
{
    const QString folder = qEnvironmentVariable(kDeviceFolderVariable);
    return folder.isEmpty() ? QStringLiteral("/dev") : folder;
}

int FiskgateTimeoutMsFromEnvironment()
{
    bool ok = false;
    // An unset variable reads as empty text, which leaves ok false and so gives the default; "90"
    // gives 90000. The largest accepted value gives 86400000, which fits an int.
    const int seconds = qEnvironmentVariable(kFiskgateTimeoutVariable).toInt(&ok);
    // Above a day is no limit anyone meant; it would also overflow.
    return ok && seconds >= 1 && seconds <= 86400 ? seconds * 1000 : kDefaultFiskgateTimeoutS * 1000;
}

QString FiscalDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/VORN/KEL/fiskgate");
}

int64_t GroszHalfAwayFromZero(int64_t Value10000)
{
    const bool negative = Value10000 < 0;
    // Negating in unsigned arithmetic stays defined even for the smallest int64_t. Adding 50
    // before the division rounds the magnitude: 12350 gives 124, 12349 gives 123, and -12350 gives
    // -124 once the sign is back.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(Value10000) : uint64_t(Value10000);
    const int64_t grosz = int64_t((magnitude + 50) / 100);
    return negative ? -grosz : grosz;
}

namespace {

void box(const QString& Text, ui::DialogIcon Icon)
{
    RegisterMirtDialogSink();
    ui::DialogRequest request;
    request.kind = ui::DialogKind::SystemBox;
    request.icon = Icon;
    request.caption = QStringLiteral("Kel");
    request.text = Text;
    request.showOk = true;
    ui::messageSink().show(request);
}

// Families by TYP: 2 or less (0, a computer without settings, included)
// are Posnet printers.
bool isPosnet(int32_t Typ) { return Typ <= 2; }
constexpr int32_t kElzab = 3;
constexpr int32_t kElemis = 4;

} // namespace

void DriverBox(const QString& Text) { box(Text, ui::DialogIcon::None); }
void DriverError(const QString& Text) { box(Text, ui::DialogIcon::Error); }
void DriverInfo(const QString& Text) { box(Text, ui::DialogIcon::Information); }

bool CheckConnection(const TDriverCall& Call)
{
    // Tested before TYP and PROTOKOL are read, so with the file present the result is true
    // whatever the printer settings.
    if (Call.HonourDebugFile && QFile::exists(QDir::current().absoluteFilePath(QString::fromLatin1(kDebugFileName))))
        return true;
    const TDFConfig& c = Call.Config();
    if (c.TYP == kElzab)
        return CheckConnectionElzab(Call);
    if (c.TYP == kElemis)
        return CheckConnectionElemis(Call);
    switch (c.PROTOKOL) {
    case 1:
        return CheckConnectionThermal(Call);
    case 2:
        return CheckConnectionPosnetLibrary(Call);
    default:
        return false;
    }
}

QString NrParagonu(const TDriverCall& Call)
{
    const TDFConfig& c = Call.Config();
    if (c.TYP == kElzab)
        return NrParagonuElzab(Call);
    if (c.TYP == kElemis)
        return QString();  // the program numbers these receipts itself
    switch (c.PROTOKOL) {
    case 1:
        return NrParagonuThermal(Call);
    case 2:
        return NrParagonuPosnetLibrary(Call);
    default:
        return QString();
    }
}

bool PrintPF(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    // Unknown turns into false here as well, so false does not prove that nothing was printed; a
    // caller that may print again needs PrintPFOutcome.
    return PrintPFOutcome(Call, Receipt) == TPrintOutcome::Printed;
}

TPrintOutcome PrintPFOutcome(const TDriverCall& Call, const TPrintedReceipt& Receipt)
{
    const auto outcome = [](bool Printed) { return Printed ? TPrintOutcome::Printed : TPrintOutcome::NotPrinted; };
    // 48 lines pass and 49 are refused, before any route opens a port or library.
    if (Receipt.Items.empty() || Receipt.Items.size() > size_t(kMaxReceiptLines))
        return TPrintOutcome::NotPrinted;
    const TDFConfig& c = Call.Config();
    // The Posnet and Elzab routes say only whether they ran through; the
    // caller judges those receipts by the printer's receipt number.
    if (isPosnet(c.TYP))
        return outcome(c.PROTOKOL == 1 ? PrintPFThermal(Call, Receipt) : PrintPFPosnetLibrary(Call, Receipt));
    if (c.TYP == kElzab)
        return outcome(PrintPFElzab(Call, Receipt));
    // Passed on unconverted because this route can also answer Unknown, when fiskgate is killed at
    // the time limit; a bool could not carry that.
    if (c.TYP == kElemis)
        return PrintPFElemis(Call, Receipt);
    return TPrintOutcome::NotPrinted;
}

bool CancelPF(const TDriverCall& Call)
{
    const TDFConfig& c = Call.Config();
    if (isPosnet(c.TYP)) {
        // Only the two known protocols cancel; any other value sends nothing.
        if (c.PROTOKOL == 1)
            CancelPFThermal(Call, QStringLiteral("CancelPF:"));
        else if (c.PROTOKOL == 2)
            CancelPFPosnetLibrary(Call);
    } else if (c.TYP == kElzab) {
        // An Elzab printer takes the Thermal cancel frame on its port.
        CancelPFThermal(Call, QStringLiteral("CancelPF:"));
    }
    return false;
}

} // namespace kel::fiscal
