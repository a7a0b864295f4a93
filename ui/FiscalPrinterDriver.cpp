#include "ui/FiscalPrinterDriver.h"

TFiscalPrinterDriver::~TFiscalPrinterDriver() = default;

bool TFiscalPrinterDriver::CheckConnection(const TDFConfig&, const TDFTexts&)
{
    return false;
}

QString TFiscalPrinterDriver::NrParagonu(const TDFConfig&, const TDFTexts&)
{
    return {};
}

bool TFiscalPrinterDriver::PrintPF(const TDFConfig&, const TDFTexts&, const std::vector<TPozycjaPF>&, double,
                                   uint32_t, uint32_t, double, int32_t, int32_t, double, uint32_t)
{
    return false;
}

TFiscalPrintOutcome TFiscalPrinterDriver::LastPrintOutcome()
{
    return TFiscalPrintOutcome::NotPrinted;
}

bool TFiscalPrinterDriver::CancelPF(const TDFConfig&, const TDFTexts&)
{
    return false;
}

namespace {
TFiscalPrinterDriver g_standInDriver;
TFiscalPrinterDriver* g_driver = &g_standInDriver;
} // namespace

TFiscalPrinterDriver& FiscalPrinterDriver()
{
    return *g_driver;
}

TFiscalPrinterDriver* SetFiscalPrinterDriver(TFiscalPrinterDriver* Driver)
{
    TFiscalPrinterDriver* previous = g_driver;
    g_driver = Driver ? Driver : &g_standInDriver;
    return previous == &g_standInDriver ? nullptr : previous;
}
