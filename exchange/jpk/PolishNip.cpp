/*
 * Checks Polish tax numbers in two layers: the taxpayer check first matches the raw text,
 * separators not allowed, then relies on the general check digit test.
 */
#include "exchange/jpk/PolishNip.h"

#include <QRegularExpression>

namespace kel::jpk {

bool IsValidPolishNip(const QString& Nip)
{
    QString digits = Nip;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('-'));
    if (digits.size() != 10)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    static constexpr int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * (digits.at(i).unicode() - '0');
    // The digits 123456789 sum to 230, which leaves 10, so no tenth digit can complete them.
    const int check = sum % 11;
    return check != 10 && check == digits.at(9).unicode() - '0';
}

bool IsValidTaxpayerNip(const QString& Digits)
{
    static const QRegularExpression form(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    return form.match(Digits).hasMatch() && IsValidPolishNip(Digits);
}

} // namespace kel::jpk
