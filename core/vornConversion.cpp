/*
 * Reads numbers out of variants and texts, with 0 as the answer for what does not convert, formats
 * numbers for SQL text, and spells numbers and amounts in Polish. The numeric variant readers sort
 * out empty values first, then decimals, then texts, before turning to QVariant's own conversion.
 * The wording routines build on threeDigits, called once per non-empty group of three digits, with
 * groupWord choosing the grammatical form of the group's name. Number words carry their own
 * trailing blank, so the parts are simply joined.
 */
#include "core/vornConversion.h"

#include "core/vornUtils.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace {

const char* const UnitWords[20] = {
    "",           "jeden",       "dwa",        "trzy",         "cztery",      "pięć",        "sześć",
    "siedem",     "osiem",       "dziewięć",   "dziesięć",     "jedenaście",  "dwanaście",   "trzynaście",
    "czternaście", "piętnaście", "szesnaście", "siedemnaście", "osiemnaście", "dziewiętnaście",
};

// Index 1 is not read: threeDigits takes 10 to 19 whole from UnitWords.
const char* const TenWords[10] = {
    "",           "dziesięć",     "dwadzieścia",    "trzydzieści",    "czterdzieści",
    "pięćdziesiąt", "sześćdziesiąt", "siedemdziesiąt", "osiemdziesiąt", "dziewięćdziesiąt",
};

const char* const HundredWords[10] = {
    "", "sto", "dwieście", "trzysta", "czterysta", "pięćset", "sześćset", "siedemset", "osiemset", "dziewięćset",
};

// Word of a power of a thousand: one, two to four (not 12 to 14), and the rest.
struct GroupWords {
    const char* one;
    const char* few;
    const char* many;
};

// Index 0 is the thousand, 1 the million, and so on up to what a long long holds.
const GroupWords Groups[] = {
    {"tysiąc", "tysiące", "tysięcy"},  {"milion", "miliony", "milionów"}, {"miliard", "miliardy", "miliardów"},
    {"bilion", "biliony", "bilionów"}, {"biliard", "biliardy", "biliardów"}, {"trylion", "tryliony", "trylionów"},
};

QString word(const char* text)
{
    return QString::fromUtf8(text);
}

// Gives 1 tysiąc and 22 tysiące, but 12, 21 and 112 tysięcy: only a count of exactly 1 takes the
// singular, and 10 to 19 are ruled out before the last digit is looked at.
const char* groupWord(const GroupWords& group, unsigned long long count)
{
    if (count == 1)
        return group.one;
    const unsigned long long lastTwo = count % 100;
    const unsigned long long last = count % 10;
    if (lastTwo >= 10 && lastTwo <= 19)
        return group.many;
    if (last >= 2 && last <= 4)
        return group.few;
    return group.many;
}

// Uses only the last three digits of n: 215 gives "dwieście piętnaście ", and 0 gives the empty
// text.
QString threeDigits(unsigned long long n)
{
    const int units = static_cast<int>(n % 10);
    const int tens = static_cast<int>(n / 10 % 10);
    const int hundreds = static_cast<int>(n / 100 % 10);
    QString text;
    if (hundreds > 0)
        text += word(HundredWords[hundreds]) + u' ';
    if (tens >= 2)
        text += word(TenWords[tens]) + u' ';
    const int lastTwo = 10 * tens + units;
    if (lastTwo >= 20) {
        if (units > 0)
            text += word(UnitWords[units]) + u' ';
    } else if (lastTwo >= 1) {
        text += word(UnitWords[lastTwo]) + u' ';
    }
    return text;
}

// Subtracting in unsigned arithmetic also works for the least long long, whose plain negation
// would overflow.
unsigned long long magnitude(long long n)
{
    return n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
}

QString numberInWords(unsigned long long n)
{
    QString text;
    unsigned long long scale = 1;
    int groups = 0;
    // Finds the highest group; the limit on groups keeps scale at or below 10^18, which fits. For
    // 1215 scale ends at 1000 with one group, so count 1 gives "jeden tysiąc " and the remaining
    // 215 is added after the loop.
    while (groups < static_cast<int>(std::size(Groups)) && n / scale >= 1000) {
        scale *= 1000;
        ++groups;
    }
    for (int g = groups - 1; g >= 0; --g) {
        const unsigned long long count = n / scale % 1000;
        // An empty group must not leave its name behind: 1000005 is "jeden milion pięć ".
        if (count > 0)
            text += threeDigits(count) + word(groupWord(Groups[g], count)) + u' ';
        scale /= 1000;
    }
    return text + threeDigits(n % 1000);
}

bool isDecimal(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<kel::Decimal>();
}

bool isEmptyValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return true;
    const int type = value.metaType().id();
    return (type == QMetaType::QString || type == QMetaType::QByteArray) && value.toString().isEmpty();
}

bool isText(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QString || type == QMetaType::QByteArray || type == QMetaType::QChar;
}

// A number in a text value: the Polish form first ("12,5"), then the form of
// SQL and the server ("12.5").
bool textToDouble(const QString& text, double& value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    value = PolishLocale().toDouble(trimmed, &ok);
    if (ok)
        return true;
    value = trimmed.toDouble(&ok);
    return ok;
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3. A value outside the int range gives 0, not
// the nearest limit, and is tested before the cast because such a cast is undefined.
int clampToInt(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double rounded = std::round(value);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(rounded);
}

} // namespace

// A fraction such as "12,5" or a number beyond int also gives 0; VarAsInteger would round the
// former to 13.
int TextToIntOrZero(const QString& Text)
{
    bool ok = false;
    const int value = Text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

int VarAsInteger(const QVariant& Value)
{
    if (isEmptyValue(Value))
        return 0;
    // Rounded to a whole number first. Both a thrown overflow and a result outside int become 0,
    // so the caller sees no exception from them.
    if (isDecimal(Value)) {
        try {
            const long long whole = Value.value<kel::Decimal>().round(0).toLongLong();
            if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
                return 0;
            return static_cast<int>(whole);
        } catch (const kel::DecimalOverflow&) {
            return 0;
        }
    }
    if (isText(Value)) {
        const QString text = Value.toString().trimmed();
        bool ok = false;
        // Plain integers are read first; other texts go through double, so "12,5" becomes 12.5 and
        // then 13.
        const int value = text.toInt(&ok, 10);
        if (ok)
            return value;
        double number = 0;
        return textToDouble(text, number) ? clampToInt(number) : 0;
    }
    const int type = Value.metaType().id();
    if (type == QMetaType::Double || type == QMetaType::Float)
        return clampToInt(Value.toDouble());
    // 64-bit values outside the int range become 0 rather than losing their upper bits.
    bool ok = false;
    const long long value = Value.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(value);
}

double VarAsFloat(const QVariant& Value)
{
    if (isEmptyValue(Value))
        return 0;
    if (isDecimal(Value))
        return Value.value<kel::Decimal>().toDouble();
    if (isText(Value)) {
        double number = 0;
        return textToDouble(Value.toString(), number) ? number : 0;
    }
    bool ok = false;
    const double value = Value.toDouble(&ok);
    return ok ? value : 0;
}

QString VarAsString(const QVariant& Value)
{
    if (!Value.isValid() || Value.isNull())
        return {};
    if (isDecimal(Value))
        return Value.value<kel::Decimal>().toString();
    return Value.toString();
}

QString FloatToDotStr(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NAN");
    if (std::isinf(Value))
        return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    if (Value == 0)
        return QStringLiteral("0");

    // 15 significant digits as "d.dddddddddddddde±x", then laid out the way
    // the general format does: fixed from 1E-5 up to 15 whole digits.
    const QString scientific = QString::number(std::fabs(Value), 'e', 14);
    // 1234.5 arrives as 1.23450000000000e+03, which leaves the digits 12345 and the exponent 3.
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e);
    digits.remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const int exponent = scientific.mid(e + 1).toInt();

    QString text = Value < 0 ? QStringLiteral("-") : QString();
    // Digits 12345 with exponent 3 give 1234.5; 12 with -4 gives 0.00012; 1 with 2 is padded to
    // 100. Exponents from 15 up or below -5 use the E form, as in 1E15 and 1E-6.
    if (exponent >= 15 || exponent < -5) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E' + QString::number(exponent);
    } else if (exponent < 0) {
        text += QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    } else if (digits.size() <= exponent + 1) {
        text += digits + QString(exponent + 1 - digits.size(), u'0');
    } else {
        text += digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    }
    return text;
}

QString BoolToTrueFalse(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

bool IsTrueText(const QString& Text)
{
    return Text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

QString IntToStrOrNull(int Value)
{
    return Value == 0 ? QStringLiteral("NULL") : QString::number(Value);
}

// A minus sign and blanks are dropped as well: "-1 234,50" gives "1234,50".
QString NumericCharsOnly(const QString& Text)
{
    QString result;
    for (QChar ch : Text) {
        if ((ch >= u'0' && ch <= u'9') || ch == u',' || ch == u'.')
            result.append(ch);
    }
    return result;
}

// The three digits come from the magnitude, while the two quotients keep the sign: -1234567 gives
// 7, 6, 5, -1234 and -1.
void SplitNumber(long long N, int& Units, int& Tens, int& Hundreds, long long& Thousands, long long& Millions)
{
    const unsigned long long n = magnitude(N);
    Units = static_cast<int>(n % 10);
    Tens = static_cast<int>(n / 10 % 10);
    Hundreds = static_cast<int>(n / 100 % 10);
    Thousands = N / 1000;
    Millions = N / 1000000;
}

QString ThreeDigitsInWords(long long N)
{
    return threeDigits(magnitude(N) % 1000);
}

QString NumberInWords(long long N)
{
    if (N < 0)
        return QStringLiteral("minus ") + numberInWords(magnitude(N));
    return numberInWords(magnitude(N));
}

// 1215.50 becomes 121550 grosze, then whole 1215 and fraction 50. The sign is taken from the
// grosze, so -0.05 starts with "minus " although its whole part is 0, while -0.004 rounds to 0 and
// gets none.
QString AmountInWords(const QString& Currency, const kel::Decimal& Amount)
{
    const bool polish = Currency.compare(QStringLiteral("zł"), Qt::CaseInsensitive) == 0
        || Currency.compare(QStringLiteral("PLN"), Qt::CaseInsensitive) == 0;

    // Whole grosze of the amount rounded the way money is rounded everywhere
    // else, so the words always match the printed figure.
    const kel::Decimal::Units grosze = Amount.round(2).rescaled(2).units();
    QString text;
    if (grosze < 0)
        text = QStringLiteral("minus ");
    // Split before taking the magnitude: the least value of the units has no
    // positive counterpart, its quotient by 100 has.
    kel::Decimal::Units whole = grosze / 100;
    // Division truncates toward zero, so neither part of a negative amount is positive, and both
    // are negated below.
    int fraction = static_cast<int>(grosze % 100);
    if (grosze < 0) {
        whole = -whole;
        fraction = -fraction;
    }
    // NumberInWords takes a long long, so a larger whole part throws instead of being cut by the
    // cast.
    if (whole > std::numeric_limits<long long>::max())
        throw kel::DecimalOverflow("amount too large for words");

    // NumberInWords gives the empty text for 0, so zero needs its own word here.
    if (whole > 0)
        text += NumberInWords(static_cast<long long>(whole)) + Currency + u' ';
    else
        text += QStringLiteral("zero ") + Currency + u' ';

    const QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    // Only 00, 01 and 10 to 19 can add the word for grosze, and only for zł and PLN; other
    // fractions end in "/100 ".
    if (fraction == 0)
        text += polish ? QStringLiteral(" 00/100 groszy") : QStringLiteral(" 00/100");
    else if (fraction == 1)
        text += polish ? QStringLiteral("01/100 grosz") : QStringLiteral("01/100");
    else if (fraction >= 10 && fraction <= 19)
        text += digits + (polish ? QStringLiteral("/100 groszy") : QStringLiteral("/100"));
    else
        text += digits + QStringLiteral("/100 ");
    return text;
}

QString AmountInWords(const QString& Currency, double Amount)
{
    return AmountInWords(Currency, kel::Decimal::fromDouble(Amount));
}
