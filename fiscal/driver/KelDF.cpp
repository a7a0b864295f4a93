// The driver's exports: each copies what the caller passed for the call and
// hands it to the routes, which keep nothing afterwards.
#include "fiscal/driver/KelDF.h"

#include "fiscal/driver/Driver.h"
#include "platform/base/CodePage.h"
#include "ui/MessageSink.h"

#include <QCoreApplication>

#include <cstring>

namespace {

kel::fiscal::TDriverCall makeCall(const TDFConfig& Config, const char* Texts, uint32_t TextsSize)
{
    kel::fiscal::TDriverCall call(Config, Texts, TextsSize);
    call.ProgramFolder = QCoreApplication::applicationDirPath();
    call.DeviceFolder = kel::fiscal::DeviceFolderFromEnvironment();
    call.DataFolder = kel::fiscal::FiscalDataFolder();
    call.FiskgateTimeoutMs = kel::fiscal::FiskgateTimeoutMsFromEnvironment();
    return call;
}

// The outcome of the last PrintPF of this process (calls come from the
// window thread one at a time).
int32_t g_lastOutcome = int32_t(kel::fiscal::TPrintOutcome::NotPrinted);

} // namespace

bool CheckConnection(TDFConfig Config, const char* Texts, uint32_t TextsSize)
{
    return kel::fiscal::CheckConnection(makeCall(Config, Texts, TextsSize));
}

void NrParagonu(char* Nr, uint32_t NrSize, TDFConfig Config, const char* Texts, uint32_t TextsSize)
{
    if (!Nr || NrSize == 0)
        return;
    Nr[0] = 0;
    const QByteArray number = kel::ToCp1250Lossy(kel::fiscal::NrParagonu(makeCall(Config, Texts, TextsSize)));
    // A number that does not fit is no number.
    if (uint32_t(number.size()) < NrSize)
        std::memcpy(Nr, number.constData(), size_t(number.size()) + 1);
}

bool PrintPF(TDFConfig Config, const char* Texts, uint32_t TextsSize, const TPozycjaPF* Items, int32_t High,
             double Total, uint32_t /*Terminal*/, uint32_t Footer, double TotalDiscountPct, int32_t /*Szuflada*/,
             int32_t /*Typ*/, double Date, uint32_t SystemNo)
{
    g_lastOutcome = int32_t(kel::fiscal::TPrintOutcome::NotPrinted);
    const int64_t count = int64_t(High) + 1;
    if (!Items || count < 1 || count > kel::fiscal::kMaxReceiptLines)
        return false;
    const kel::fiscal::TDriverCall call = makeCall(Config, Texts, TextsSize);
    kel::fiscal::TPrintedReceipt receipt;
    receipt.Items.assign(Items, Items + count);
    receipt.Total = Total;
    receipt.Footer = call.Text(Footer);
    receipt.TotalDiscountPct = TotalDiscountPct;
    receipt.Date = Date;
    receipt.SystemNo = call.Text(SystemNo);
    const kel::fiscal::TPrintOutcome outcome = kel::fiscal::PrintPFOutcome(call, receipt);
    g_lastOutcome = int32_t(outcome);
    return outcome == kel::fiscal::TPrintOutcome::Printed;
}

int32_t KelDFLastPrintOutcome()
{
    return g_lastOutcome;
}

bool CancelPF(TDFConfig Config, const char* Texts, uint32_t TextsSize)
{
    return kel::fiscal::CancelPF(makeCall(Config, Texts, TextsSize));
}

void KelDFSetMessageSink(kel::ui::MessageSink* Sink)
{
    kel::ui::setMessageSink(Sink);
}
