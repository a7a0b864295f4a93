#pragma once

// Posnet printers driven through the vendor library libposcmbth.so, which
// reaches the printer over a serial port, USB or the network.

#include "fiscal/driver/Driver.h"

namespace kel::fiscal {

inline constexpr const char* kPosnetLibraryFile = "libposcmbth.so";

// Grosz as the library takes them: the amount times 100 as a decimal
// integer, halves away from zero.
QString PosnetGrosz(int64_t Value10000);
QString PosnetGrosz(double Amount);
// The quantity "#0.00" with a decimal comma, as the workstation writes it.
QString PosnetQuantity(double Quantity);

bool CheckConnectionPosnetLibrary(const TDriverCall& Call);
bool PrintPFPosnetLibrary(const TDriverCall& Call, const TPrintedReceipt& Receipt);
QString NrParagonuPosnetLibrary(const TDriverCall& Call);
void CancelPFPosnetLibrary(const TDriverCall& Call);

} // namespace kel::fiscal
