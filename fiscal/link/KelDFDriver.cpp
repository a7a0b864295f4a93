/*
 * Passes the program's fiscal printer calls on to the library functions of the same names and
 * converts the arguments and results between the two. The calls that work with a printer
 * configuration run prepareCall() first, so that a changed setting takes effect at the next call.
 * LastPrintOutcome only asks for the result of an earlier print.
 */
#include "fiscal/link/KelDFDriver.h"

#include "core/MirtSettings.h"
#include "fiscal/driver/KelDF.h"
#include "ui/MessageSink.h"

#include <QByteArray>
#include <QFile>

namespace {

// What the driver reads of the program's settings, set before every call:
// the settings may change while the program runs.
void prepareCall()
{
    KelDFSetMessageSink(&kel::ui::messageSink());
    // Environment variables belong to the whole process, so the values stay set after the call
    // until the next one overwrites them.
    qputenv("KEL_COM_DEVICE_FOLDER", QFile::encodeName(ReadSettingString(QStringLiteral("COM_DEVICE_FOLDER"))));
    qputenv("KEL_FISKGATE_TIMEOUT", QByteArray::number(ReadSettingInt(QStringLiteral("FISKGATE_TIMEOUT"))));
}

} // namespace

bool TKelDFDriver::CheckConnection(const TDFConfig& Config, const TDFTexts& Texts)
{
    prepareCall();
    return ::CheckConnection(Config, Texts.Data(), Texts.Size());
}

QString TKelDFDriver::NrParagonu(const TDFConfig& Config, const TDFTexts& Texts)
{
    prepareCall();
    // Zeroed so that the text is empty if the library writes nothing; fromLatin1 reads up to the
    // first zero byte.
    char number[64] = {};
    ::NrParagonu(number, sizeof number, Config, Texts.Data(), Texts.Size());
    return QString::fromLatin1(number);
}

bool TKelDFDriver::PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items,
                           double Total, uint32_t Terminal, uint32_t Footer, double TotalDiscountPct,
                           int32_t Szuflada, int32_t Typ, double Date, uint32_t SystemNo)
{
    prepareCall();
    // The library takes the index of the last item, not the count: three items pass 2, and an
    // empty list passes a null pointer with -1.
    return ::PrintPF(Config, Texts.Data(), Texts.Size(), Items.empty() ? nullptr : Items.data(),
                     int32_t(Items.size()) - 1, Total, Terminal, Footer, TotalDiscountPct, Szuflada, Typ, Date,
                     SystemNo);
}

TFiscalPrintOutcome TKelDFDriver::LastPrintOutcome()
{
    switch (KelDFLastPrintOutcome()) {
    case 0: return TFiscalPrintOutcome::Printed;
    case 1: return TFiscalPrintOutcome::NotPrinted;
    // A code not listed here is reported as unknown, never as printed or not printed.
    default: return TFiscalPrintOutcome::Unknown;
    }
}

bool TKelDFDriver::CancelPF(const TDFConfig& Config, const TDFTexts& Texts)
{
    prepareCall();
    return ::CancelPF(Config, Texts.Data(), Texts.Size());
}

TKelDFDriver& InstallKelDFDriver()
{
    // Static, since the installed pointer must stay valid after this function returns; a second
    // call installs the same object again.
    static TKelDFDriver driver;
    SetFiscalPrinterDriver(&driver);
    return driver;
}
