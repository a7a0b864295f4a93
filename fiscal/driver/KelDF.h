#pragma once

// The fiscal printer driver's exports, as the program calls them. Records
// travel by value or as arrays of packed records; their texts are
// references into the caller's text table (Texts, TextsSize bytes), which
// the driver copies for the call and never keeps.
//
// CheckConnection   tests the printer.
// NrParagonu        writes the printer's last receipt number into Nr (at
//                   most NrSize bytes with its zero); empty when it cannot be
//                   read.
// PrintPF           prints a receipt of High + 1 lines (1 .. 48).
// CancelPF          cancels an open transaction; always false.
// KelDFLastPrintOutcome
//                   what became of the last PrintPF: 0 printed, 1 not
//                   printed, 2 unknown (the printer may have printed it; the
//                   caller keeps the receipt pending). PrintPF is true only
//                   for 0. Posnet and Elzab prints give 0 or 1 by whether
//                   their route ran through: those receipts are judged by the
//                   printer's receipt number.

#include "core/DrukarkiGlobals.h"
#include "core/PozycjaPF.h"

#include <cstdint>

#define KEL_DF_EXPORT extern "C" __attribute__((visibility("default")))

KEL_DF_EXPORT bool CheckConnection(TDFConfig Config, const char* Texts, uint32_t TextsSize);
KEL_DF_EXPORT void NrParagonu(char* Nr, uint32_t NrSize, TDFConfig Config, const char* Texts, uint32_t TextsSize);
KEL_DF_EXPORT bool PrintPF(TDFConfig Config, const char* Texts, uint32_t TextsSize, const TPozycjaPF* Items,
                           int32_t High, double Total, uint32_t Terminal, uint32_t Footer, double TotalDiscountPct,
                           int32_t Szuflada, int32_t Typ, double Date, uint32_t SystemNo);
KEL_DF_EXPORT bool CancelPF(TDFConfig Config, const char* Texts, uint32_t TextsSize);
KEL_DF_EXPORT int32_t KelDFLastPrintOutcome();

namespace kel::ui {
class MessageSink;
}
// The driver's messages go to the program's message sink (its dialogs, or a
// test's recorder); without one the driver shows its own dialogs.
KEL_DF_EXPORT void KelDFSetMessageSink(kel::ui::MessageSink* Sink);
