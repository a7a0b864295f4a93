#pragma once

// Values, errors and the small property types the report engine shares
// between its template model, its expressions and its output.

#include "platform/base/Decimal.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace kel::report {

// An error of a template, an expression or a prepare run. A template error
// names the file and the line and column in it; a run error names the
// object whose expression failed.
struct ReportError {
    QString message;
    QString file;
    int line = 0;
    int column = 0;

    bool isSet() const { return !message.isEmpty(); }
    // "file:line:column: message" (the parts that are known).
    QString text() const;
};

class ReportException : public std::runtime_error {
public:
    explicit ReportException(ReportError error);
    const ReportError& error() const { return m_error; }

private:
    ReportError m_error;
};

// Values of the engine are QVariants holding one of: nothing (an invalid
// QVariant, the null of a field), bool, kel::Decimal (every number),
// QString, QDate, QDateTime, QByteArray or QImage. NormalizeValue brings
// what callers hand in to that set: integers become Decimals, doubles
// become the shortest Decimal that reads back as the same double.
QVariant NormalizeValue(const QVariant& value);
bool IsNull(const QVariant& value);
bool IsNumber(const QVariant& value);
bool IsText(const QVariant& value);
bool IsDate(const QVariant& value);
// A number value (null as 0); false when the value is no number.
bool ToDecimal(const QVariant& value, Decimal& out);
// The text a value prints as without a display format: numbers with ","
// and the decimals they carry, dates "yyyy-MM-dd", time stamps
// "yyyy-MM-dd HH:mm:ss", booleans "True"/"False", null the empty text.
QString ValueText(const QVariant& value);

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };
// Memo growth: None keeps the designed height, Grow makes the memo as tall
// as its text (never shorter than designed), Max stretches the object to
// the bottom of its band after the band's height is known.
enum class StretchMode { None, Grow, Max };
// Moving down when objects above grow: Always by any growing object
// above, WhenOverlapped only by those it overlaps horizontally.
enum class ShiftMode { None, Always, WhenOverlapped };

struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    QColor color = Qt::black;

    bool operator==(const Font&) const = default;
};

// The installed family a template's font name prints with: Arial and the
// other sans families map to Liberation Sans, Times to Liberation Serif,
// Courier to Liberation Mono; a Liberation name stays; anything else
// prints as Liberation Sans, so a printout looks alike everywhere.
QString MapFontFamily(const QString& family);
// The QFont of a Font (mapped family, no hinting, so that measures agree
// on every device).
QFont ToQFont(const Font& font);

struct Frame {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double width = 0.2;  // mm
    QColor color = Qt::black;

    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
};

// How a memo prints the numbers and dates of its expressions.
struct DisplayFormat {
    enum class Kind { None, Number, Date, DateTime };
    Kind kind = Kind::None;
    QString mask;  // number mask, or a Qt date pattern (empty: short date)

    bool isSet() const { return kind != Kind::None; }
    // "number:<mask>", "date", "date:<pattern>", "datetime[:<pattern>]",
    // or "" for none. False for any other text.
    static bool parse(const QString& text, DisplayFormat& out);
    static DisplayFormat number(const QString& mask) { return {Kind::Number, mask}; }
    static DisplayFormat shortDate() { return {Kind::Date, QString()}; }
    QString toString() const;
    // The value's text under this format (values the format does not
    // apply to print as ValueText).
    QString apply(const QVariant& value) const;
};

// Colour of a template: "#RRGGBB", a whole number in the form the old
// templates stored (blue, green, red from the high byte down, so 15790320
// is light grey 0xF0F0F0), or "none" (no colour, an invalid QColor).
bool ParseColor(const QString& text, QColor& out);

// Lengths of the engine are millimetres.
constexpr double MmPerInch = 25.4;

} // namespace kel::report
