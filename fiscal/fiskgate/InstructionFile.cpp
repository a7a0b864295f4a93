/*
 * Reads values out of the tagged instruction text and turns them into dates, decimals and
 * integers. Sections, keys and items are all found by searching for the exact opening tag and then
 * for the closing tag after it. The parsers return nothing for input they refuse, so the caller
 * can word its own message. No state is kept between calls.
 */
#include "fiscal/fiskgate/InstructionFile.h"

#include <limits>

namespace kel::fiscal {

namespace {

// The brackets are part of the search text, so a key is not found inside a longer one: "[#AKCJA]"
// does not match "[#AKCJA_PROCENT]".
QString openTag(const QString& name)
{
    return QStringLiteral("[#") + name + QLatin1Char(']');
}

QString closeTag(const QString& name)
{
    return QLatin1Char('[') + name + QStringLiteral("#]");
}

// The text between the first opening tag and the next closing tag, untrimmed;
// nothing when either is missing.
std::optional<QString> between(const QString& text, const QString& name)
{
    const QString open = openTag(name);
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + open.size();
    // The search starts behind the opening tag, so a stray closing tag earlier in the text is
    // ignored.
    const qsizetype end = text.indexOf(closeTag(name), from);
    if (end < 0)
        return std::nullopt;
    return text.mid(from, end - from);
}

std::optional<Decimal> parseNumber(const QString& raw, int scale, const Decimal& limit)
{
    QString text = TrimText(raw);
    // The writer's decimal separator is "."; a "," is read the same way.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    // Blanks inside the number refuse it: "1 000" is not read as 1000.
    for (QChar c : text)
        if (c.isSpace())
            return std::nullopt;
    try {
        auto value = Decimal::parse(text);
        if (!value)
            return std::nullopt;
        Decimal rounded = value->rescaled(scale);
        // The limit is checked after rounding, because rounding can reach it:
        // 999999999999999.99995 becomes 1000000000000000.0000 as an amount and is refused.
        if (rounded.abs() >= limit)
            return std::nullopt;
        return rounded;
    } catch (const std::exception&) {
        return std::nullopt;  // an exponent beyond any amount
    }
}

} // namespace

QString TrimText(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start].unicode() <= 0x20)
        ++start;
    while (end > start && text[end - 1].unicode() <= 0x20)
        --end;
    return text.mid(start, end - start);
}

bool HasSection(const QString& text, const QString& name)
{
    return text.contains(openTag(name)) && text.contains(closeTag(name));
}

QString ReadKey(const QString& text, const QString& key)
{
    return TrimText(between(text, key).value_or(QString()));
}

QStringList ReadItems(const QString& text)
{
    QStringList items;
    // Without a complete block the text is empty and so is the list.
    QString rest = between(text, QStringLiteral("POZYCJE")).value_or(QString());
    const QString open = openTag(QStringLiteral("POZYCJA"));
    const QString close = closeTag(QStringLiteral("POZYCJA"));
    for (;;) {
        const qsizetype start = rest.indexOf(open);
        if (start < 0)
            break;
        const qsizetype from = start + open.size();
        const qsizetype end = rest.indexOf(close, from);
        if (end < 0) {
            // The empty entry keeps the broken item in the count and makes its own checks fail.
            // "[#POZYCJA]a[POZYCJA#][#POZYCJA]b" gives "a" and "".
            items.append(QString());
            break;
        }
        items.append(rest.mid(from, end - from));
        rest = rest.mid(end + close.size());
    }
    return items;
}

QString MaskPasswords(const QString& text)
{
    const QString open = openTag(QStringLiteral("HASLO"));
    const QString close = closeTag(QStringLiteral("HASLO"));
    QString masked;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype start = text.indexOf(open, pos);
        if (start < 0)
            break;
        const qsizetype from = start + open.size();
        qsizetype end = text.indexOf(close, from);
        // An unclosed value must not reach the log either, so more text is hidden rather than
        // less.
        if (end < 0) {
            // No closing tag: hide everything up to the next tag.
            end = text.indexOf(QLatin1Char('['), from);
            if (end < 0)
                end = text.size();
        }
        // The opening tag is copied and the value is not; copying resumes at the closing tag.
        // "[#HASLO]123[HASLO#]" becomes "[#HASLO]***[HASLO#]", and the stars do not show the
        // value's length.
        masked += QStringView(text).mid(pos, from - pos);
        masked += QStringLiteral("***");
        pos = end;
    }
    masked += QStringView(text).mid(pos);
    return masked;
}

bool HoldsPassword(const QString& text)
{
    return text.contains(openTag(QStringLiteral("HASLO")));
}

std::optional<QDate> ParseInstructionDate(const QString& text)
{
    // Ten characters are needed for the fixed positions below; anything after them is ignored, so
    // "2016-05-31 12:00" is read as 31 May 2016.
    if (text.size() < 10)
        return std::nullopt;
    auto field = [&](qsizetype from, qsizetype length) -> std::optional<int> {
        int value = 0;
        for (qsizetype i = from; i < from + length; ++i) {
            const QChar c = text[i];
            // Compared with the ASCII digits, since QChar's own digit test also accepts those of
            // other scripts.
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
            value = value * 10 + (c.unicode() - u'0');
        }
        return value;
    };
    const auto year = field(0, 4);
    const auto month = field(5, 2);
    const auto day = field(8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<Decimal> ParseAmount(const QString& text)
{
    static const Decimal limit = *Decimal::parse(u"1000000000000000");
    return parseNumber(text, 4, limit);
}

std::optional<Decimal> ParseQuantity(const QString& text)
{
    static const Decimal limit(1000000000);
    return parseNumber(text, 6, limit);
}

std::optional<int> ParseInteger(const QString& raw)
{
    const QString text = TrimText(raw);
    qsizetype i = 0;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    // Empty text and a lone sign hold no number.
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < QLatin1Char('0') || text[j] > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    // Read in 64 bits so that 2147483648 is seen as out of range for int; still longer numbers
    // clear ok.
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace kel::fiscal
