#pragma once

#include "platform/base/Decimal.h"

#include <QString>
#include <QStringView>

namespace kel {

// The thousands separator of every number the program shows or prints: a
// no-break space, so that an amount is never broken across two lines of a
// printout or a label, and the same character on the screen, in printouts,
// raw text and exports.
inline constexpr QChar kThousandsSeparator = QChar(0x00A0);

// An amount (or a quantity) as the program shows and prints it: Decimals
// decimals, halves away from zero, thousands grouped with
// kThousandsSeparator, a decimal comma: "-1 234 567,50".
QString FormatAmount(const Decimal& Value, int Decimals = 2);

// Formats Value by a number mask of the kind printouts and grids use, with
// the Polish separators: "," between whole part and decimals,
// kThousandsSeparator between thousands.
//
// - Sections "positive;negative;zero": the negative section formats the
//   absolute value and prints no minus of its own ("-,0.00" writes the
//   minus as text); the zero section is used when the rounded value is 0.
//   An empty or missing section falls back to the first one.
// - The number is the first run of the characters 0 # , . that holds a 0
//   or #: "0" a digit always printed, "#" a digit printed when needed,
//   "." the place of the decimal separator, "," anywhere before it turns
//   on the thousands groups.
// - Every other character is printed as it stands around the number
//   ("Kwota: ,#0.00 zł"); text in '...' or "..." is printed without its
//   quotes even when it holds mask characters.
// - Halves round away from zero; a value that rounds to zero prints no
//   minus.
QString FormatNumber(const Decimal& Value, QStringView Mask);

} // namespace kel
