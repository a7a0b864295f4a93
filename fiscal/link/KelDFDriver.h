#pragma once

// The program's fiscal printer driver: the exports of libKelDF.so, which
// the program links, behind the driver interface the windows call. Each
// call first hands the driver what it reads from the program: the message
// sink in use (so its boxes appear as the program's, or reach a test's
// recorder), the folder of the serial devices (workstation setting
// COM_DEVICE_FOLDER, the one the settings window scans) and the wait for
// the Elemis bridge program (FISKGATE_TIMEOUT).

#include "ui/FiscalPrinterDriver.h"

class TKelDFDriver : public TFiscalPrinterDriver {
public:
    bool CheckConnection(const TDFConfig& Config, const TDFTexts& Texts) override;
    QString NrParagonu(const TDFConfig& Config, const TDFTexts& Texts) override;
    bool PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items, double Total,
                 uint32_t Terminal, uint32_t Footer, double TotalDiscountPct, int32_t Szuflada, int32_t Typ,
                 double Date, uint32_t SystemNo) override;
    TFiscalPrintOutcome LastPrintOutcome() override;
    bool CancelPF(const TDFConfig& Config, const TDFTexts& Texts) override;
};

// Installs the library's driver for the whole run (the program calls it
// once at start). Returns it.
TKelDFDriver& InstallKelDFDriver();
