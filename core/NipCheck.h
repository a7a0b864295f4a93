#pragma once

// The Polish tax number (NIP): ten digits whose last is the check digit of
// the first nine (weights 6, 5, 7, 2, 3, 4, 5, 6, 7, sum modulo 11; a sum
// giving 10 has no valid number). One rule for the customer windows and
// for the tax files.

#include <QString>

namespace kel {

// The digits of Text, separators (blanks, dashes) and an optional "PL"
// prefix left out; empty when anything else is in the text.
QString PolishNipDigits(const QString& Text);
// Text is a Polish NIP with a right check digit.
bool IsValidPolishNip(const QString& Text);
// Digits is a taxpayer's NIP as a tax file's header takes it: ten digits in
// the published form (no leading 0, not 0 in both the second and third
// place) with a right check digit.
bool IsValidTaxpayerNip(const QString& Digits);

} // namespace kel
