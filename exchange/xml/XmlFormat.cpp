/*
 * Turns amounts, quantities, dates and flags into XML text and reads decimals and dates back. The
 * functions share no state; each parser keeps its own pattern in a static that is compiled once.
 * Unusable input comes back as a value the caller must test: empty text for an invalid date,
 * nullopt for a decimal, a null date for date text.
 */
#include "XmlFormat.h"

#include <QRegularExpression>

namespace kel::xml {

QString FormatXmlAmount(const Decimal& Value, int Decimals)
{
    // Decimal's text has no sign when the rounded value is zero.
    return Value.toString(Decimals);
}

QString FormatXmlNumber(const Decimal& Value)
{
    return Value.normalized().toString();
}

QString FormatXmlQuantity(const Decimal& Value, int MaxDecimals)
{
    // Rounding comes first so that the zeros it leaves are dropped too: 2.4999999 at 6 places
    // becomes 2.500000, then "2.5".
    return Value.round(MaxDecimals).normalized().toString();
}

QString FormatXmlDate(const QDate& Value)
{
    return Value.isValid() ? Value.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

QString FormatXmlDateTime(const QDateTime& Value)
{
    return Value.isValid() ? Value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

QString FormatXmlBool(bool Value)
{
    return Value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<Decimal> ParseXmlDecimal(const QString& Text)
{
    static const QRegularExpression plain(QStringLiteral("^[-+]?(\\d+([.,]\\d*)?|[.,]\\d+)$"));
    const QString t = Text.trimmed();
    if (!plain.match(t).hasMatch())
        return std::nullopt;
    QString dotted = t;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    if (dotted.endsWith(QLatin1Char('.')))
        dotted.chop(1);
    // The zero goes in at the dot's index, behind a sign: "-,5" is "-.5" by now and becomes
    // "-0.5".
    if (dotted.startsWith(QLatin1Char('.')) || dotted.startsWith(QLatin1String("-.")) || dotted.startsWith(QLatin1String("+.")))
        dotted.insert(dotted.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    try {
        return Decimal::parse(dotted);
    } catch (const DecimalOverflow&) {
        return std::nullopt;  // more digits than any value of a file can have
    }
}

QDate ParseXmlDate(const QString& Text)
{
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QString t = Text.trimmed();
    if (!iso.match(t).hasMatch())
        return QDate();
    // The pattern checks only the shape; 2023-02-30 passes it and becomes the null date here.
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

} // namespace kel::xml
