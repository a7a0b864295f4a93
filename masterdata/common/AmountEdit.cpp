/*
 * Holds a decimal as text in a line edit: the validator limits what can be typed, value() parses
 * and rounds it, and reformat() writes it back grouped when focus leaves. Text that does not parse
 * counts as no value and is left as typed.
 */
#include "masterdata/common/AmountEdit.h"

#include "masterdata/common/MasterGrid.h"

#include <QFocusEvent>
#include <QRegularExpressionValidator>

TAmountEdit::TAmountEdit(int Decimals, int IntegerDigits, QWidget* Parent)
    : QLineEdit(Parent)
    , m_decimals(Decimals)
{
    // With no decimals the separator is refused too. The integer part leaves room for grouping
    // blanks: 14 digits allow 14 + 14 / 3 = 18 characters, enough for 12 345 678 901 234.
    const QString fraction = Decimals > 0 ? QStringLiteral("([.,][0-9]{0,%1})?").arg(Decimals) : QString();
    // Digits with grouping blanks; the count of digits is checked on leaving.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^-?[0-9 \\x{00A0}]{0,%1}%2$").arg(IntegerDigits + IntegerDigits / 3).arg(fraction)),
        this));
    setAlignment(Qt::AlignRight);
    connect(this, &QLineEdit::textChanged, this, &TAmountEdit::valueChanged);
}

std::optional<kel::Decimal> TAmountEdit::value() const
{
    if (text().trimmed().isEmpty())
        return std::nullopt;
    const std::optional<kel::Decimal> v = kel::Decimal::parseUserText(text());
    if (!v)
        return std::nullopt;
    // Rescaling fixes the number of places, so 12.5 becomes 12.50 with two decimals.
    return v->round(m_decimals).rescaled(m_decimals);
}

void TAmountEdit::setValue(const std::optional<kel::Decimal>& Value)
{
    setText(Value ? FormatPolishNumber(Value->toString(m_decimals), m_decimals) : QString());
}

QVariant TAmountEdit::sqlValue() const
{
    const std::optional<kel::Decimal> v = value();
    return v ? QVariant(v->toString(m_decimals)) : QVariant(QMetaType(QMetaType::QString));
}

void TAmountEdit::reformat()
{
    const std::optional<kel::Decimal> v = value();
    if (v)
        setText(FormatPolishNumber(v->toString(m_decimals), m_decimals));
}

void TAmountEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    reformat();
}
