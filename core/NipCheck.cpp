/*
 * Reduces a typed tax number to bare digits and verifies its length and check digit; the taxpayer
 * variant first demands a stricter form.
 */
#include "core/NipCheck.h"

#include <QRegularExpression>

namespace kel {

QString PolishNipDigits(const QString& Text)
{
    QString s = Text.trimmed();
    if (s.startsWith(QLatin1String("PL"), Qt::CaseInsensitive))
        s = s.mid(2);
    QString digits;
    for (QChar ch : s) {
        // One foreign character empties the whole result, which then fails the ten-digit test.
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            digits += ch;
        else if (ch != QLatin1Char('-') && ch != QLatin1Char(' ') && ch != QChar(0x00A0))
            return {};
    }
    return digits;
}

bool IsValidPolishNip(const QString& Text)
{
    const QString d = PolishNipDigits(Text);
    if (d.size() != 10)
        return false;
    static constexpr int weights[9] = {6, 5, 7, 2, 3, 4, 5, 6, 7};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * d[i].digitValue();
    // 123456321 sums to 118, remainder 8, so 1234563218 passes.
    const int check = sum % 11;
    return check != 10 && check == d[9].digitValue();
}

bool IsValidTaxpayerNip(const QString& Digits)
{
    // Tests the text as given, so dashes or a prefix fail here.
    static const QRegularExpression form(QStringLiteral("^[1-9]((\\d[1-9])|([1-9]\\d))\\d{7}$"));
    return form.match(Digits).hasMatch() && IsValidPolishNip(Digits);
}

} // namespace kel
