/*
 * Converts column values to the texts of a work document and back. Writing picks the form by the
 * column type first and then by what the QVariant really holds, since a value may arrive as text,
 * a Decimal or a native type. Reading goes by the column type alone, accepts more forms than are
 * written and ends in refuse when a text does not fit. Both directions handle integer and floating
 * columns before their switch, and share the date, time and decimal parsers.
 */
#include "exchange/workdoc/WorkDocumentValues.h"

#include "core/KelException.h"
#include "exchange/xml/XmlFormat.h"
#include "platform/base/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

using kel::Decimal;

namespace {

// The position in the table is the type code, so an entry can be neither moved nor inserted. Too
// many names fail to compile, but too few would leave null pointers at the end.
const char* const TypeNames[WorkDocumentTypeCount] = {
    "Unknown",      "String",     "SmallInt",    "Integer",       "Word",        "Boolean",  "Float",
    "Currency",     "BCD",        "Date",        "Time",          "DateTime",    "Bytes",    "VarBytes",
    "AutoInc",      "Blob",       "Memo",        "Graphic",       "FmtMemo",     "ParadoxOle", "dBaseOle",
    "TypedBinary",  "Cursor",     "FixedChar",   "WideString",    "LargeInt",    "ADT",      "Array",
    "Reference",    "DataSet",    "HugeBlob",    "HugeClob",      "Variant",     "Interface", "Dispatch",
    "Guid",         "SQLTimeStamp", "FMTBcdField", "FixedWideChar", "WideMemo",  "SQLTimeStamp", "String",
};

// Positions in TypeNames, which have to stay in step with it: 25, for example, is the entry
// "LargeInt".
enum Code { ftUnknown = 0, ftString = 1, ftSmallInt = 2, ftInteger = 3, ftBoolean = 5, ftFloat = 6, ftDate = 9,
            ftTime = 10, ftDateTime = 11, ftBlob = 15, ftLargeInt = 25 };

bool isInteger(QMetaType::Type t)
{
    switch (t) {
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isNumber(QMetaType::Type t)
{
    return t == QMetaType::Double || t == QMetaType::Float;
}

// parseUserText gets its turn only when parse finds nothing, so a text that parse understands is
// not given a second reading. An overflow in either counts as "no number" instead of passing the
// exception on.
std::optional<Decimal> decimalOf(const QString& text)
{
    const QString t = text.trimmed();
    try {
        if (auto d = Decimal::parse(t))
            return d;
        return Decimal::parseUserText(t);
    } catch (const kel::DecimalOverflow&) {
        return std::nullopt;
    }
}

// Goes from the exact to the approximate: a Decimal keeps its digits, while a double is cut to 15
// significant digits to hide its binary tail (1.1 * 3 gives 3.3, not 3.3000000000000003). Text
// that is no number is returned unchanged.
QString numberText(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<Decimal>())
        return kel::xml::FormatXmlNumber(value.value<Decimal>());
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', 15);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // numeric columns arrive as the server's exact text
    const QString text = value.toString();
    if (auto d = decimalOf(text))
        return kel::xml::FormatXmlNumber(*d);
    return text;
}

bool truthOf(const QVariant& value)
{
    // Texts are compared here because QVariant::toBool takes a string such as "f" for true. A text
    // not listed counts as false.
    if (value.typeId() == QMetaType::QString) {
        const QString s = value.toString().trimmed().toLower();
        return s == QLatin1String("t") || s == QLatin1String("true") || s == QLatin1String("1") ||
               s == QLatin1String("-1") || s == QLatin1String("y");
    }
    return value.toBool();
}

// Fractions of a second are dropped: 14:05:07.250 is written as 14:05:07.
QString timeText(const QTime& t)
{
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// Dates as the program writes them and as Polish regional settings show
// them.
QDate dateOf(const QString& text)
{
    // The place of the four-digit year tells the forms apart: 2017-05-10 and 10.05.2017 are both
    // 10 May 2017. A text such as 31.02.2017 fits the pattern but gives an invalid QDate, so
    // callers have to test isValid.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})$"));
    static const QRegularExpression polish(QStringLiteral("^(\\d{1,2})[.\\-](\\d{1,2})[.\\-](\\d{4})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = polish.match(text); m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return QDate();
}

// "14:05:00", "14:05", "9:05:07", with an optional fraction of a second.
std::optional<QTime> timeOf(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,3}))?)?$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The fraction is padded on the right before it is read as milliseconds: ".5" becomes 500 and
    // ".05" becomes 50. Missing seconds are an empty capture, which toInt turns into 0.
    const int ms = m.captured(4).isEmpty() ? 0 : m.captured(4).leftJustified(3, QLatin1Char('0')).toInt();
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), ms);
    // The pattern limits only the number of digits, so 25:00 gets this far and is turned down
    // here.
    if (!t.isValid())
        return std::nullopt;
    return t;
}

// A date alone stands for midnight. A date followed by a time that cannot be read gives nothing,
// rather than the date with its time lost.
std::optional<QDateTime> dateTimeOf(const QString& text)
{
    static const QRegularExpression split(QStringLiteral("^(\\S+)(?:[ T]+(\\S+))?$"));
    const auto m = split.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d = dateOf(m.captured(1));
    if (!d.isValid())
        return std::nullopt;
    if (m.captured(2).isEmpty())
        return QDateTime(d, QTime(0, 0));
    const auto t = timeOf(m.captured(2));
    if (!t)
        return std::nullopt;
    return QDateTime(d, *t);
}

// Being noreturn, it lets callers use an optional right after their check and lets the truth-value
// case end without a break. Both arguments go into one arg call, so a "%2" inside the text is not
// taken for a placeholder.
[[noreturn]] void refuse(const QString& text, const QString& field)
{
    throw kel::KelException(
        QStringLiteral("Nieprawidłowa wartość „%1” pola %2 w dokumencie roboczym.").arg(text, field));
}

} // namespace

QString WorkDocumentTypeName(int Code)
{
    if (Code < 0 || Code >= WorkDocumentTypeCount)
        return QString::fromLatin1(TypeNames[ftUnknown]);
    return QString::fromLatin1(TypeNames[Code]);
}

int WorkDocumentTypeCode(QMetaType::Type ColumnType)
{
    switch (ColumnType) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return ftString;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return ftSmallInt;
    case QMetaType::Int:
        return ftInteger;
    // The width of long differs between platforms (32 bits on Windows, 64 on 64-bit Linux), so it
    // shares the wider code and a file names the same type everywhere.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeInt;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftUnknown;
    }
}

QString WorkDocumentValueText(const QVariant& Value, QMetaType::Type ColumnType)
{
    if (Value.isNull() || !Value.isValid())
        return QString();
    if (isInteger(ColumnType)) {
        bool ok = false;
        const qlonglong n = Value.toLongLong(&ok);
        // A value that does not convert to an integer is not lost: the text "12.50" in an integer
        // column goes through numberText and is written as 12.5.
        return ok ? QString::number(n) : numberText(Value);
    }
    if (isNumber(ColumnType))
        return numberText(Value);
    switch (ColumnType) {
    case QMetaType::Bool:
        return truthOf(Value) ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: {
        // A time stamp loses its time here. From a text only the first ten characters are read,
        // enough for "2017-05-10" out of "2017-05-10 14:05:00".
        const QDate d = Value.typeId() == QMetaType::QDateTime ? Value.toDateTime().date()
                        : Value.typeId() == QMetaType::QDate   ? Value.toDate()
                                                               : dateOf(Value.toString().left(10));
        return kel::xml::FormatXmlDate(d);
    }
    case QMetaType::QDateTime: {
        QDateTime dt = Value.typeId() == QMetaType::QDateTime ? Value.toDateTime()
                       : Value.typeId() == QMetaType::QDate
                           ? QDateTime(Value.toDate(), QTime(0, 0))
                           : dateTimeOf(Value.toString().trimmed()).value_or(QDateTime());
        // A text that is no known date form is written as it stands instead of becoming empty.
        if (!dt.isValid())
            return Value.toString();
        const QTime t = dt.time();
        const QString date = dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        // Milliseconds are not looked at, so 00:00:00.500 is also written as the date alone and
        // reads back as midnight.
        if (t.hour() == 0 && t.minute() == 0 && t.second() == 0)
            return date;
        return date + QLatin1Char(' ') + timeText(t);
    }
    case QMetaType::QTime:
        return Value.typeId() == QMetaType::QTime ? timeText(Value.toTime()) : Value.toString();
    case QMetaType::QByteArray:
        return QString::fromLatin1(Value.toByteArray().toBase64());
    default:
        if (Value.metaType() == QMetaType::fromType<Decimal>())
            return kel::xml::FormatXmlNumber(Value.value<Decimal>());
        if (Value.typeId() == QMetaType::Bool)
            return Value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return Value.toString();
    }
}

// An empty text does not give a null: integer, truth, date and time columns refuse it, so a field
// that may hold a written null has to be dealt with before the call.
QVariant WorkDocumentValueFromText(const QString& Text, QMetaType::Type ColumnType, const QString& FieldName)
{
    const QString t = Text.trimmed();
    if (isInteger(ColumnType)) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (!ok)
            refuse(Text, FieldName);
        // Parsed in 64 bits first and then held to the column's own range, so 40000 is accepted
        // for an Int column and refused for a Short one instead of wrapping round.
        if (ColumnType == QMetaType::Int || ColumnType == QMetaType::Short) {
            const qlonglong lo = ColumnType == QMetaType::Int ? std::numeric_limits<qint32>::min() : -32768;
            const qlonglong hi = ColumnType == QMetaType::Int ? std::numeric_limits<qint32>::max() : 32767;
            if (n < lo || n > hi)
                refuse(Text, FieldName);
            return QVariant(int(n));
        }
        return QVariant(n);
    }
    if (isNumber(ColumnType)) {
        const auto d = decimalOf(t);
        if (!d)
            refuse(Text, FieldName);
        // Numeric columns hold the exact text the server gives them.
        return QVariant(d->toString());
    }
    switch (ColumnType) {
    case QMetaType::Bool: {
        const QString s = t.toLower();
        if (s == QLatin1String("true") || s == QLatin1String("t") || s == QLatin1String("1") || s == QLatin1String("-1"))
            return QVariant(true);
        if (s == QLatin1String("false") || s == QLatin1String("f") || s == QLatin1String("0"))
            return QVariant(false);
        refuse(Text, FieldName);
    }
    case QMetaType::QDate: {
        // A full time stamp is accepted for a date column and its time dropped: "10.05.2017
        // 14:05:00" gives 10 May 2017.
        const auto dt = dateTimeOf(t);
        if (!dt)
            refuse(Text, FieldName);
        return QVariant(dt->date());
    }
    case QMetaType::QDateTime: {
        const auto dt = dateTimeOf(t);
        if (!dt)
            refuse(Text, FieldName);
        return QVariant(*dt);
    }
    case QMetaType::QTime: {
        const auto tm = timeOf(t);
        if (!tm)
            refuse(Text, FieldName);
        return QVariant(*tm);
    }
    case QMetaType::QByteArray: {
        // Without the abort option Qt skips characters that are not Base64, and a damaged text
        // would come back as wrong bytes instead of being refused.
        const auto decoded = QByteArray::fromBase64Encoding(t.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            refuse(Text, FieldName);
        return QVariant(*decoded);
    }
    default:
        // Text and not the trimmed copy, because blanks at either end belong to a character value.
        return QVariant(Text);
    }
}
