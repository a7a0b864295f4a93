#pragma once

// Elzab printers, driven through the port library libWinSeria.so with
// numbered sequences and byte blocks the driver builds itself.

#include "fiscal/driver/Driver.h"

#include <array>

namespace kel::fiscal {

inline constexpr const char* kElzabLibraryFile = "libWinSeria.so";

// Amounts as the printer takes them, halves to even.
uint32_t ElzabGrosz(int64_t Value10000);
uint32_t ElzabGrosz(double Amount);
uint32_t ElzabThousandths(double Quantity);
// The 49 bytes of a receipt line.
std::array<uint8_t, 49> ElzabLineBlock(const TPozycjaPF& Item, const QString& Name, const QString& Rate);

bool CheckConnectionElzab(const TDriverCall& Call);
QString NrParagonuElzab(const TDriverCall& Call);
bool PrintPFElzab(const TDriverCall& Call, const TPrintedReceipt& Receipt);

} // namespace kel::fiscal
