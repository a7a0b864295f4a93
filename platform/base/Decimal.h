#pragma once

#include <QMetaType>
#include <QString>
#include <QStringView>

#include <compare>
#include <optional>
#include <stdexcept>

namespace kel {

// Exact decimal number for money, quantities, prices and rates.
// A value is units * 10^-scale with a 128-bit integer of units, so every
// numeric(16,2) amount, numeric(15,5) quantity and their products stay exact.
// Rounding is half away from zero unless a caller asks otherwise.
class Decimal {
public:
    __extension__ typedef __int128 Units;
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    constexpr Decimal(int value) : m_units(value) {}
    constexpr Decimal(long value) : m_units(value) {}
    constexpr Decimal(long long value) : m_units(value) {}
    Decimal(double) = delete;  // binary floats never become money silently

    static Decimal fromUnits(Units units, int scale);
    // Strict parse of the server's numeric text: [-+]digits[.digits], also
    // exponent forms ("1.5E+3"). Returns nothing for anything else, a value
    // too large for a Decimal included.
    static std::optional<Decimal> parse(QStringView text);
    // Lenient parse for user input: blanks ignored, "," accepted as the
    // decimal separator, grouping blanks removed.
    static std::optional<Decimal> parseUserText(QStringView text);
    // For values that arrive as double (never for a rule): the shortest
    // decimal text that reads back as the same double (0.1 is 0.1, 1e-7 is
    // 0.0000001), rounded to at most maxScale decimals. A value too large
    // for a Decimal throws DecimalOverflow, a NaN or infinity
    // std::invalid_argument.
    static Decimal fromDouble(double value, int maxScale = 10);

    Units units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    int sign() const { return m_units < 0 ? -1 : (m_units > 0 ? 1 : 0); }

    // Text with '.' as separator and exactly scale() decimals ("12.50").
    QString toString() const;
    // Text rounded (half away from zero) to the given number of decimals.
    QString toString(int decimals) const;
    double toDouble() const;
    // Whole part, truncated towards zero.
    long long toLongLong() const;

    Decimal round(int decimals) const;      // half away from zero
    Decimal roundHalfEven(int decimals) const;
    Decimal truncate(int decimals) const;   // towards zero
    Decimal rescaled(int newScale) const;   // rounds half away when shrinking
    Decimal normalized() const;             // trailing zeros removed
    Decimal abs() const { return m_units < 0 ? -*this : *this; }

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    // Quotient rounded half away from zero to `scale` decimals.
    Decimal divided(const Decimal& divisor, int scale = 10) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    std::strong_ordering operator<=>(const Decimal& o) const;
    bool operator==(const Decimal& o) const { return (*this <=> o) == 0; }

private:
    // parse, throwing DecimalOverflow for a value too large.
    static std::optional<Decimal> parseChecked(QStringView text);

    Units m_units = 0;
    int m_scale = 0;
};

// The value rounded half away from zero to `decimals` places, its whole part
// in groups of three: formatGrouped(-1234.5, 2, " ", ",") gives "-1 234,50".
QString formatGrouped(const Decimal& value, int decimals, QStringView groupSeparator, QStringView decimalPoint);

class DecimalOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

} // namespace kel

Q_DECLARE_METATYPE(kel::Decimal)
