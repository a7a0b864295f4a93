/*
 * Values entering a report are reduced by NormalizeValue to a small set of types: Decimal for
 * numbers, plus text, dates, booleans, bytes and images. The type tests, ToDecimal, ValueText and
 * DisplayFormat::apply all rely on that reduction, so normalisation has to come first. The rest
 * turns template text into display formats and colours, maps font names to a fixed set of
 * families, and words errors with their position. Apart from one font table and one pattern, each
 * built on first use, no state is shared.
 */
#include "platform/report/ReportTypes.h"

#include "platform/base/NumberFormat.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QRegularExpression>

namespace kel::report {

// Gives "a.xml:12:5: message", dropping what is unknown: a column is shown only with a line, and
// without a file the message stands alone.
QString ReportError::text() const
{
    if (file.isEmpty())
        return message;
    QString where = file;
    if (line > 0) {
        where += QLatin1Char(':') + QString::number(line);
        if (column > 0)
            where += QLatin1Char(':') + QString::number(column);
    }
    return where + QStringLiteral(": ") + message;
}

// The base class is initialised before m_error, so the text is built while error is still intact;
// only then is it moved.
ReportException::ReportException(ReportError error)
    : std::runtime_error(error.text().toStdString())
    , m_error(std::move(error))
{
}

// Every integer and floating type becomes a Decimal, so later code has one numeric type to test. A
// null of any type becomes an invalid QVariant and loses its type.
QVariant NormalizeValue(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant::fromValue(Decimal(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant::fromValue(Decimal::fromDouble(value.toDouble()));
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray:
    case QMetaType::QImage:
        return value;
    default:
        // Decimal is a custom type whose id is assigned at run time, so it can't be a case label
        // and is tested here. Any other type is kept only as its text.
        if (value.metaType() == QMetaType::fromType<Decimal>())
            return value;
        return value.toString();
    }
}

bool IsNull(const QVariant& value)
{
    return !value.isValid() || value.isNull();
}

// True for Decimal alone: a QVariant holding a plain int is no number until NormalizeValue has
// converted it.
bool IsNumber(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Decimal>();
}

bool IsText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool IsDate(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime;
}

// Null counts as a default Decimal and true as 1. Text is never parsed, so "12" gives false and
// leaves out untouched.
bool ToDecimal(const QVariant& value, Decimal& out)
{
    if (IsNull(value)) {
        out = Decimal();
        return true;
    }
    if (IsNumber(value)) {
        out = value.value<Decimal>();
        return true;
    }
    if (value.typeId() == QMetaType::Bool) {
        out = Decimal(value.toBool() ? 1 : 0);
        return true;
    }
    return false;
}

QString ValueText(const QVariant& value)
{
    if (IsNull(value))
        return QString();
    // Decimal comma: 1.5 prints as "1,5".
    if (IsNumber(value))
        return value.value<Decimal>().toString().replace(QLatin1Char('.'), QLatin1Char(','));
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Bytes and images have no textual form and print as nothing.
    case QMetaType::QByteArray:
    case QMetaType::QImage:
        return QString();
    default:
        return value.toString();
    }
}

QString MapFontFamily(const QString& family)
{
    // Built once, on first call. Keys must be lower case because the lookup lowers the name; an
    // unlisted family falls back to Liberation Sans.
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        const QString sans = QStringLiteral("Liberation Sans");
        const QString serif = QStringLiteral("Liberation Serif");
        const QString mono = QStringLiteral("Liberation Mono");
        for (const char* name : {"arial", "arial narrow", "helvetica", "tahoma", "verdana", "ms sans serif",
                                 "microsoft sans serif", "segoe ui", "calibri", "sans", "sans-serif"})
            m.insert(QString::fromLatin1(name), sans);
        for (const char* name : {"times new roman", "times", "georgia", "serif"})
            m.insert(QString::fromLatin1(name), serif);
        for (const char* name : {"courier new", "courier", "lucida console", "consolas", "monospace"})
            m.insert(QString::fromLatin1(name), mono);
        // The target families map to themselves; without these entries the serif and mono ones
        // would fall back to sans.
        m.insert(QStringLiteral("liberation sans"), sans);
        m.insert(QStringLiteral("liberation serif"), serif);
        m.insert(QStringLiteral("liberation mono"), mono);
        return m;
    }();
    return map.value(family.trimmed().toLower(), QStringLiteral("Liberation Sans"));
}

QFont ToQFont(const Font& font)
{
    QFont f(MapFontFamily(font.family));
    // QFont accepts only sizes above zero, hence the 10 point fallback.
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikeout);
    // Hinting would fit glyphs to the pixel grid and let text widths vary with the device
    // resolution.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

// Reads "kind" or "kind:mask". The result is reset first, so a failed parse leaves the default
// format, not the previous one.
bool DisplayFormat::parse(const QString& text, DisplayFormat& out)
{
    out = DisplayFormat();
    if (text.isEmpty())
        return true;
    // Only the first colon separates, so "datetime:HH:mm" keeps the mask "HH:mm". The kind is
    // trimmed and lowered, the mask taken as written.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString kind = (colon < 0 ? text : text.left(colon)).trimmed().toLower();
    const QString mask = colon < 0 ? QString() : text.mid(colon + 1);
    if (kind == QLatin1String("number")) {
        // A number has no default mask, unlike the date kinds, so "number" and "number:" are both
        // refused.
        if (mask.isEmpty())
            return false;
        out = {Kind::Number, mask};
        return true;
    }
    if (kind == QLatin1String("date")) {
        out = {Kind::Date, mask};
        return true;
    }
    if (kind == QLatin1String("datetime")) {
        out = {Kind::DateTime, mask};
        return true;
    }
    return false;
}

// Writes the form parse reads; a date kind without a mask is written without the colon.
QString DisplayFormat::toString() const
{
    switch (kind) {
    case Kind::None:
        return QString();
    case Kind::Number:
        return QStringLiteral("number:") + mask;
    case Kind::Date:
        return mask.isEmpty() ? QStringLiteral("date") : QStringLiteral("date:") + mask;
    case Kind::DateTime:
        return mask.isEmpty() ? QStringLiteral("datetime") : QStringLiteral("datetime:") + mask;
    }
    return QString();
}

// A format that doesn't suit the value's type is ignored: text under a number format prints
// through ValueText.
QString DisplayFormat::apply(const QVariant& value) const
{
    if (IsNull(value))
        return QString();
    switch (kind) {
    case Kind::Number:
        if (IsNumber(value))
            return FormatNumber(value.value<Decimal>(), mask);
        break;
    case Kind::Date:
    case Kind::DateTime: {
        const QString pattern = !mask.isEmpty()                ? mask
                                : kind == Kind::Date          ? QStringLiteral("yyyy-MM-dd")
                                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(pattern);
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().toString(pattern);
        break;
    }
    case Kind::None:
        break;
    }
    return ValueText(value);
}

// Takes "none" or blank (an invalid colour, meaning no fill), "#RRGGBB", or a decimal integer. On
// false, out is unchanged.
bool ParseColor(const QString& text, QColor& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 || t.isEmpty()) {
        out = QColor();
        return true;
    }
    static const QRegularExpression hex(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (hex.match(t).hasMatch()) {
        out = QColor(t);
        return true;
    }
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok || n < 0 || n > 0xFFFFFF)
        return false;
    // The integer form holds red in its lowest byte, the reverse of the hex form: 255 is red,
    // 16711680 (0xFF0000) is blue.
    out = QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    return true;
}

} // namespace kel::report
