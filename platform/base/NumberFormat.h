#pragma once

#include "platform/base/Decimal.h"

#include <QString>
#include <QStringView>

namespace kel {

// Formats Value by a number mask of the kind printouts and grids use, with
// the Polish separators: "," between whole part and decimals, a blank
// between thousands.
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
