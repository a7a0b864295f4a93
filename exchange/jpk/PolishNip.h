#pragma once

// The check of a Polish tax number (NIP) the tax files rely on: a number
// that fails it is refused by the tax office, so the file is not written.

#include <QString>

namespace kel::jpk {

// True when Nip, with its blanks and dashes dropped, is ten digits whose
// last one is the check digit of the first nine (weights 6 5 7 2 3 4 5 6 7,
// sum modulo 11; a remainder of 10 is never a valid number).
bool IsValidPolishNip(const QString& Nip);

// True when Digits is a taxpayer's NIP as the file's header takes it: ten
// digits in the published form (no leading 0, not 0 in both the second and
// third place) with a valid check digit.
bool IsValidTaxpayerNip(const QString& Digits);

} // namespace kel::jpk
