#pragma once

// The fiscal printer functions the program calls, on this computer's
// settings record and the texts it refers to. The program installs the
// fiscal driver library's (SetFiscalPrinterDriver); tests install scripted
// ones. Until one is installed the stand-in answers that no printer is
// there and prints nothing.
//
// Every call runs on the window thread and may take seconds; callers keep
// the user's clicks away meanwhile (a busy state of their own).

#include "core/DrukarkiGlobals.h"
#include "core/PozycjaPF.h"

#include <QString>

#include <cstdint>
#include <vector>

// What became of the last PrintPF: printed, not printed, or unknown (the
// printer may have printed it, so the receipt must not be printed again
// unasked).
enum class TFiscalPrintOutcome : int { Printed = 0, NotPrinted = 1, Unknown = 2 };

class TFiscalPrinterDriver {
public:
    virtual ~TFiscalPrinterDriver();
    virtual bool CheckConnection(const TDFConfig& Config, const TDFTexts& Texts);
    // The printer's last receipt number; empty when it cannot be read (and
    // always for an Elemis printer).
    virtual QString NrParagonu(const TDFConfig& Config, const TDFTexts& Texts);
    // Prints a receipt. The lines' texts (Nazwa, Vat) and Terminal, Footer
    // and SystemNo are references into Texts, which holds the record's
    // texts too. Date: days since 1899-12-30. True when the printer's route
    // completed.
    virtual bool PrintPF(const TDFConfig& Config, const TDFTexts& Texts, const std::vector<TPozycjaPF>& Items,
                         double Total, uint32_t Terminal, uint32_t Footer, double TotalDiscountPct, int32_t Szuflada,
                         int32_t Typ, double Date, uint32_t SystemNo);
    // The outcome of the last PrintPF of this driver.
    virtual TFiscalPrintOutcome LastPrintOutcome();
    virtual bool CancelPF(const TDFConfig& Config, const TDFTexts& Texts);
};

TFiscalPrinterDriver& FiscalPrinterDriver();
// Installs a driver and returns the previous one (nullptr for the
// stand-in); the caller keeps ownership. nullptr restores the stand-in.
TFiscalPrinterDriver* SetFiscalPrinterDriver(TFiscalPrinterDriver* Driver);
