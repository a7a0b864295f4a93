#pragma once

// Values in XML files the program writes for the tax office and its peers:
// the same bytes whatever the workstation's regional settings. Decimal
// numbers use "." and no grouping; amounts are exact (never a binary
// float) and rounded half away from zero; dates are yyyy-MM-dd.

#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kel::xml {

// Exactly Decimals fraction digits: 1234.5 → "1234.50", -12 → "-12.00";
// a value that rounds to zero is "0.00", never "-0.00".
QString FormatXmlAmount(const Decimal& Value, int Decimals = 2);
// The shortest exact form: 587.50 → "587.5", 2 → "2", no exponent.
QString FormatXmlNumber(const Decimal& Value);
// A quantity: rounded half away from zero to at most MaxDecimals places,
// trailing zeros dropped: 2.500000 → "2.5", 3.000000 → "3", -0.0000001
// → "0" (never "-0").
QString FormatXmlQuantity(const Decimal& Value, int MaxDecimals = 6);
// yyyy-MM-dd; the empty text for a null date.
QString FormatXmlDate(const QDate& Value);
// yyyy-MM-ddTHH:mm:ss in local time, no fraction and no zone; empty for null.
QString FormatXmlDateTime(const QDateTime& Value);
QString FormatXmlBool(bool Value);

// A decimal number written with "." or "," (blanks around it ignored):
// nothing for empty text or anything else.
std::optional<Decimal> ParseXmlDecimal(const QString& Text);
// yyyy-MM-dd exactly; the null date otherwise.
QDate ParseXmlDate(const QString& Text);

} // namespace kel::xml
