#pragma once

// Conversions between variants, numbers and texts, and numbers and amounts
// in Polish words.

#include "platform/base/Decimal.h"

#include <QString>
#include <QVariant>

// 0 for blank text or text that is no integer.
int TextToIntOrZero(const QString& Text);

// 0 for an empty or Null value or the empty string; else the converted value
// (0 when it does not convert).
int VarAsInteger(const QVariant& Value);
double VarAsFloat(const QVariant& Value);
// The empty text for an empty or Null value.
QString VarAsString(const QVariant& Value);

// The general float format (15 significant digits) with "." as the decimal
// separator, for numbers in SQL text.
QString FloatToDotStr(double Value);

QString BoolToTrueFalse(bool Value);
// Text equals "True", ignoring case.
bool IsTrueText(const QString& Text);
// "NULL" for 0, else the decimal text (optional keys in SQL text).
QString IntToStrOrNull(int Value);
// Only the characters 0 to 9, "," and "." of Text.
QString NumericCharsOnly(const QString& Text);

// Units, tens and hundreds digits of N, N div 1000 and N div 1000000.
void SplitNumber(long long N, int& Units, int& Tens, int& Hundreds, long long& Thousands, long long& Millions);

// Words of the last three digits of N, each followed by a blank.
QString ThreeDigitsInWords(long long N);
// Words of a whole number ("dwadzieścia jeden tysięcy "), each followed by a
// blank; the empty text for 0.
QString NumberInWords(long long N);

// The amount in Polish words with the grosze as a fraction:
// "jeden tysiąc dwieście piętnaście zł 50/100 ". The amount is rounded to
// whole grosze, halves away from zero.
QString AmountInWords(const QString& Currency, const kel::Decimal& Amount);
QString AmountInWords(const QString& Currency, double Amount);
