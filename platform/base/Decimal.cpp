#include "Decimal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {
namespace {

using Units = Decimal::Units;

Units pow10(int n)
{
    Units r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

Units checkedMul(Units a, Units b)
{
    Units r;
    if (__builtin_mul_overflow(a, b, &r))
        throw DecimalOverflow("decimal overflow");
    return r;
}

Units checkedAdd(Units a, Units b)
{
    Units r;
    if (__builtin_add_overflow(a, b, &r))
        throw DecimalOverflow("decimal overflow");
    return r;
}

// Divides and rounds the quotient half away from zero.
Units divRoundHalfAway(Units num, Units den)
{
    Units q = num / den;
    Units rem = num % den;
    if (rem != 0) {
        Units absRem = rem < 0 ? -rem : rem;
        Units absDen = den < 0 ? -den : den;
        if (absRem * 2 >= absDen) {
            bool negative = (num < 0) != (den < 0);
            q += negative ? -1 : 1;
        }
    }
    return q;
}

Units divRoundHalfEven(Units num, Units den)
{
    Units q = num / den;
    Units rem = num % den;
    if (rem != 0) {
        Units absRem = rem < 0 ? -rem : rem;
        Units absDen = den < 0 ? -den : den;
        bool negative = (num < 0) != (den < 0);
        if (absRem * 2 > absDen || (absRem * 2 == absDen && (q % 2) != 0))
            q += negative ? -1 : 1;
    }
    return q;
}

QString unitsToText(Units units, int scale)
{
    bool negative = units < 0;
    // Work on the magnitude digit by digit; the minimum value has no positive twin
    // in range but cannot occur, since every operation is overflow-checked.
    Units mag = negative ? -units : units;
    QString digits;
    if (mag == 0)
        digits = QStringLiteral("0");
    while (mag > 0) {
        digits.prepend(QChar(u'0' + int(mag % 10)));
        mag /= 10;
    }
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - scale, u'.');
    }
    if (negative)
        digits.prepend(u'-');
    return digits;
}

} // namespace

Decimal Decimal::fromUnits(Units units, int scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::invalid_argument("decimal scale out of range");
    Decimal d;
    d.m_units = units;
    d.m_scale = scale;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    // A number too large for 128 bits of units is no value the program can
    // hold: the caller gets the same answer as for any other bad text
    // instead of an exception it never expected from a parse.
    try {
        return parseChecked(text);
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
}

std::optional<Decimal> Decimal::parseChecked(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (s[i] == u'-' || s[i] == u'+') {
        negative = s[i] == u'-';
        ++i;
    }
    Units units = 0;
    int scale = 0;
    bool anyDigit = false;
    bool inFraction = false;
    int droppedFraction = 0;  // digits past MaxScale are rounded away below
    Units roundDigit = 0;
    for (; i < s.size(); ++i) {
        QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            int d = c.unicode() - u'0';
            if (inFraction && scale >= MaxScale) {
                if (droppedFraction == 0)
                    roundDigit = d;
                ++droppedFraction;
                continue;
            }
            units = checkedAdd(checkedMul(units, 10), d);
            if (inFraction)
                ++scale;
        } else if (c == u'.' && !inFraction) {
            inFraction = true;
        } else if (c == u'e' || c == u'E') {
            break;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (droppedFraction > 0 && roundDigit >= 5)
        units = checkedAdd(units, 1);
    int exponent = 0;
    if (i < s.size()) {  // exponent part
        ++i;
        bool ok = false;
        exponent = s.mid(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    Decimal d = fromUnits(negative ? -units : units, scale);
    if (exponent > 0) {
        d.m_units = checkedMul(d.m_units, pow10(std::min(exponent, 38)));
        if (exponent > 38)
            throw DecimalOverflow("decimal overflow");
        d = d.normalized();
    } else if (exponent < 0) {
        // In 64 bits: the exponent may be as low as INT_MIN.
        const long long newScale = static_cast<long long>(d.m_scale) - exponent;
        if (newScale > MaxScale) {
            // Beyond 38 places every value rounds to zero; pow10 of more
            // would overflow (and a huge exponent would loop for ages).
            const long long drop = newScale - MaxScale;
            d.m_units = drop > 38 ? Units(0) : divRoundHalfAway(d.m_units, pow10(static_cast<int>(drop)));
            d.m_scale = MaxScale;
        } else {
            d.m_scale = static_cast<int>(newScale);
        }
    }
    return d;
}

std::optional<Decimal> Decimal::parseUserText(QStringView text)
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace() || c == QChar(0x00A0))
            continue;
        cleaned.append(c == u',' ? u'.' : c);
    }
    return parse(cleaned);
}

Decimal Decimal::fromDouble(double value, int maxScale)
{
    if (!std::isfinite(value))
        throw std::invalid_argument("not a finite number");
    // The shortest text that reads back as the same double ("0.1", not the
    // binary value's 0.1000000000000000055...), parsed exactly, then held
    // to maxScale decimals.
    const QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    auto d = parse(text);
    if (!d)
        throw DecimalOverflow("decimal overflow");
    const int scale = std::clamp(maxScale, 0, int(MaxScale));
    return (d->scale() > scale ? d->round(scale) : *d).normalized();
}

QString Decimal::toString() const
{
    return unitsToText(m_units, m_scale);
}

QString Decimal::toString(int decimals) const
{
    // More decimals than the value holds are zeros written as text: a value
    // near the top of the range has no room for them in its units.
    decimals = std::clamp(decimals, 0, int(MaxScale));
    const Decimal rounded = decimals < m_scale ? round(decimals) : *this;
    QString text = rounded.toString();
    if (rounded.m_scale < decimals) {
        if (rounded.m_scale == 0)
            text += u'.';
        text += QString(decimals - rounded.m_scale, u'0');
    }
    return text;
}

double Decimal::toDouble() const
{
    return toString().toDouble();
}

long long Decimal::toLongLong() const
{
    Units whole = m_units / pow10(m_scale);
    if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
        throw DecimalOverflow("decimal overflow");
    return static_cast<long long>(whole);
}

Decimal Decimal::round(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals >= m_scale)
        return *this;
    return fromUnits(divRoundHalfAway(m_units, pow10(m_scale - decimals)), decimals);
}

Decimal Decimal::roundHalfEven(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals >= m_scale)
        return *this;
    return fromUnits(divRoundHalfEven(m_units, pow10(m_scale - decimals)), decimals);
}

Decimal Decimal::truncate(int decimals) const
{
    if (decimals < 0)
        decimals = 0;
    if (decimals >= m_scale)
        return *this;
    return fromUnits(m_units / pow10(m_scale - decimals), decimals);
}

Decimal Decimal::rescaled(int newScale) const
{
    if (newScale > MaxScale)
        newScale = MaxScale;
    if (newScale < 0)
        newScale = 0;
    if (newScale <= m_scale)
        return round(newScale);
    return fromUnits(checkedMul(m_units, pow10(newScale - m_scale)), newScale);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.m_scale > 0 && d.m_units % 10 == 0) {
        d.m_units /= 10;
        --d.m_scale;
    }
    return d;
}

Decimal Decimal::operator-() const
{
    return fromUnits(-m_units, m_scale);
}

Decimal Decimal::operator+(const Decimal& o) const
{
    int s = std::max(m_scale, o.m_scale);
    Decimal a = rescaled(s), b = o.rescaled(s);
    return fromUnits(checkedAdd(a.m_units, b.m_units), s);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const
{
    // Trailing zeros carry no information; dropping them first keeps the
    // product inside 128 bits for large operands.
    Decimal a = normalized(), b = o.normalized();
    Units u = checkedMul(a.m_units, b.m_units);
    int s = a.m_scale + b.m_scale;
    if (s > MaxScale) {
        u = divRoundHalfAway(u, pow10(s - MaxScale));
        s = MaxScale;
    }
    Decimal r = fromUnits(u, s);
    // Keep the natural scale of the operands where possible ("2.50" * "3" = "7.50").
    int natural = std::min(MaxScale, m_scale + o.m_scale);
    return natural > s ? r.rescaled(natural) : r;
}

Decimal Decimal::divided(const Decimal& divisor, int scale) const
{
    if (divisor.m_units == 0)
        throw std::domain_error("division by zero");
    scale = std::clamp(scale, 0, MaxScale);
    // this/divisor = (u1 / 10^s1) / (u2 / 10^s2); scaled to 10^scale:
    // u1 * 10^(scale + s2 - s1) / u2
    int shift = scale + divisor.m_scale - m_scale;
    Units num = m_units;
    Units den = divisor.m_units;
    if (shift >= 0)
        num = checkedMul(num, pow10(shift));
    else
        den = checkedMul(den, pow10(-shift));
    return fromUnits(divRoundHalfAway(num, den), scale);
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    int s = std::max(m_scale, o.m_scale);
    Units a = checkedMul(m_units, pow10(s - m_scale));
    Units b = checkedMul(o.m_units, pow10(s - o.m_scale));
    if (a < b)
        return std::strong_ordering::less;
    if (a > b)
        return std::strong_ordering::greater;
    return std::strong_ordering::equal;
}

QString formatGrouped(const Decimal& value, int decimals, QStringView groupSeparator, QStringView decimalPoint)
{
    const QString plain = value.toString(decimals);  // "-1234567.89"
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QStringView digits = QStringView(plain).mid(negative ? 1 : 0);
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? digits : digits.left(dot);
    QString text = negative ? QStringLiteral("-") : QString();
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            text += groupSeparator;
        text += whole[i];
    }
    if (dot >= 0) {
        text += decimalPoint;
        text += digits.mid(dot + 1);
    }
    return text;
}

} // namespace kel
