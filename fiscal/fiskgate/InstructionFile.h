#pragma once

#include "platform/base/Decimal.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kel::fiscal {

// The grammar of an instruction file. Tags are found by exact substring
// search; line breaks mean nothing. A section is "[#NAME]" ... "[NAME#]",
// a value "[#KEY]value[KEY#]".

// Blanks and control characters off both ends (what the Windows programs'
// trim takes away; a no-break space stays).
QString TrimText(const QString& text);

// Both tags of the section occur somewhere in the text.
bool HasSection(const QString& text, const QString& name);

// The trimmed text between the first "[#KEY]" of the whole text and the
// next "[KEY#]" after it; empty when either tag is missing. Keys are not
// scoped to sections: the first occurrence anywhere wins.
QString ReadKey(const QString& text, const QString& key);

// The item texts of a receipt: the first "[#POZYCJE]" ... "[POZYCJE#]"
// block, in it each "[#POZYCJA]" ... "[POZYCJA#]" in order (text between
// items is ignored). An item whose closing tag is missing is the last one,
// with an empty text.
QStringList ReadItems(const QString& text);

// The text as the log shows it: every value after "[#HASLO]" replaced by
// "***" (up to its "[HASLO#]", or up to the next tag when that is missing).
QString MaskPasswords(const QString& text);
// The text carries a clerk password (an "[#HASLO]" tag).
bool HoldsPassword(const QString& text);

// Date by character positions: year 1-4, month 6-7, day 9-10; the
// separators are not looked at. Nothing when a field is not digits or the
// day does not exist.
std::optional<QDate> ParseInstructionDate(const QString& text);

// An amount, price or percent: "." or "," as the decimal separator, read
// exactly and rounded to four decimals (half away from zero). Nothing for
// anything else or for more than 15 whole digits.
std::optional<Decimal> ParseAmount(const QString& text);
// A quantity: as an amount, rounded to six decimals and below one billion.
std::optional<Decimal> ParseQuantity(const QString& text);
// A whole number with an optional sign that fits 32 bits.
std::optional<int> ParseInteger(const QString& text);

} // namespace kel::fiscal
