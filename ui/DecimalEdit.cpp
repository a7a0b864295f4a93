/*
 * Checks, reads and shows exact decimals in a line edit. The validator judges each keystroke,
 * value() parses the text and brings it to the set number of decimals, and reformat() writes that
 * value back in grouped form when editing ends. Nothing but the text holds the value, so value()
 * and sqlValue() follow what is in the field at that moment.
 */
#include "ui/DecimalEdit.h"

#include "platform/base/NumberFormat.h"

namespace {

bool isGroupBlank(QChar c)
{
    return c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
}

// Grouped as every amount, with a no-break space, so it never wraps in two.
QString shownText(const kel::Decimal& value, int decimals)
{
    return kel::FormatAmount(value, decimals);
}

} // namespace

TDecimalValidator::TDecimalValidator(QObject* parent)
    : QValidator(parent)
{
}

void TDecimalValidator::setRange(const std::optional<kel::Decimal>& minimum, const std::optional<kel::Decimal>& maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

QValidator::State TDecimalValidator::validate(QString& input, int& /*pos*/) const
{
    // Without a minimum a minus is allowed; a minimum of zero or more rejects the sign as soon as
    // it is typed.
    const bool negativeAllowed = !m_minimum || m_minimum->sign() < 0;
    int integerDigits = 0;
    int fractionDigits = 0;
    bool separator = false;
    bool sign = false;
    bool anyDigit = false;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (isGroupBlank(c)) {
            if (separator)
                return Invalid;  // blanks group only the whole part
            continue;
        }
        if (c == u'-') {
            if (sign || anyDigit || separator || !negativeAllowed)
                return Invalid;
            sign = true;
        } else if (c == u',' || c == u'.') {
            if (separator || m_decimals == 0)
                return Invalid;
            // isDigit() also accepts digits of other scripts, so the code limit keeps just 0 to 9.
            separator = true;
        } else if (c.isDigit() && c.unicode() < 128) {
            anyDigit = true;
            if (separator)
                ++fractionDigits;
            else
                ++integerDigits;
        } else {
            return Invalid;
        }
    }
    if (fractionDigits > m_decimals)
        return Invalid;
    if (!anyDigit)
        return (sign || separator) ? Intermediate : Acceptable;  // empty is no value
    // Leading zeros do not count against the column's width.
    const std::optional<kel::Decimal> value = kel::Decimal::parseUserText(input);
    if (!value)
        return Invalid;
    // With a width of 14, fifteen typed digits such as 000000000000001 pass, because the whole
    // part reads back as "1"; fifteen digits without a leading zero are refused.
    if (integerDigits > m_integerDigits) {
        const QString whole = value->abs().truncate(0).toString();
        if (whole.size() > m_integerDigits)
            return Invalid;
    }
    // Out of range is Intermediate, not Invalid: with a minimum of 10, the "1" on the way to "15"
    // must be typable.
    if ((m_minimum && *value < *m_minimum) || (m_maximum && *value > *m_maximum))
        return Intermediate;
    return Acceptable;
}

TDecimalEdit::TDecimalEdit(QWidget* parent)
    : TDecimalEdit(2, 14, parent)
{
}

TDecimalEdit::TDecimalEdit(int decimals, int integerDigits, QWidget* parent)
    : QLineEdit(parent)
    , m_validator(new TDecimalValidator(this))
{
    m_validator->setDecimals(decimals);
    m_validator->setIntegerDigits(integerDigits);
    setValidator(m_validator);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited fires for the user's typing only, so the setText() in reformat() reports no
    // change, and setValue() has to emit the signal itself.
    connect(this, &QLineEdit::textEdited, this, &TDecimalEdit::valueChanged);
    connect(this, &QLineEdit::editingFinished, this, &TDecimalEdit::reformat);
}

void TDecimalEdit::setDecimals(int decimals)
{
    m_validator->setDecimals(decimals);
    reformat();
}

void TDecimalEdit::setRange(const std::optional<kel::Decimal>& minimum, const std::optional<kel::Decimal>& maximum)
{
    m_validator->setRange(minimum, maximum);
}

std::optional<kel::Decimal> TDecimalEdit::value() const
{
    const std::optional<kel::Decimal> typed = kel::Decimal::parseUserText(text());
    if (!typed)
        return std::nullopt;
    // Rescaling after the rounding fixes the number of decimals: with 2 of them, a typed "7"
    // becomes 7.00, the form sqlValue() sends.
    return typed->round(decimals()).rescaled(decimals());
}

void TDecimalEdit::setValue(const std::optional<kel::Decimal>& value)
{
    const QString shown = value ? shownText(*value, decimals()) : QString();
    // An unchanged text emits nothing, which keeps two fields that set each other from signalling
    // in a circle.
    if (shown == text())
        return;
    setText(shown);
    emit valueChanged();
}

QVariant TDecimalEdit::sqlValue() const
{
    const std::optional<kel::Decimal> v = value();
    return v ? QVariant(v->toString()) : QVariant();
}

void TDecimalEdit::reformat()
{
    // The same value, written the way it is read back.
    const std::optional<kel::Decimal> v = value();
    const QString shown = v ? shownText(*v, decimals()) : QString();
    if (shown != text())
        setText(shown);
}
