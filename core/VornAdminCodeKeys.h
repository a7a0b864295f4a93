#pragma once

// Fixed masks and key of the reversible password forms. Every program and
// library that writes or reads a scrambled password includes this one header:
// a form written with other values cannot be read back, so these values never
// change once data exists.

#include <cstdint>

namespace kel::admincode {

inline constexpr std::uint8_t K1 = 0x5B;
inline constexpr std::uint8_t K2 = 0xC6;
inline constexpr std::uint8_t K3 = 0x2D;

// Key of the hexadecimal form: nine decimal digits.
inline constexpr char HexKey[] = "472915836";
inline constexpr int HexKeyLength = 9;
static_assert(sizeof(HexKey) == HexKeyLength + 1);

} // namespace kel::admincode
