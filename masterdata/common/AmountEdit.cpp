#include "masterdata/common/AmountEdit.h"

#include "core/MirtUtils.h"

#include <QRegularExpressionValidator>

TAmountEdit::TAmountEdit(int Decimals, int IntegerDigits, QWidget* Parent)
    : QLineEdit(Parent)
    , m_decimals(Decimals)
{
    // Digits with blanks between thousands, one decimal separator (comma or
    // point) and a minus sign in front; nothing else can be typed.
    const QString pattern = QStringLiteral("-?[0-9 \\x{00A0}]{0,%1}([.,][0-9]{0,%2})?")
                                .arg(IntegerDigits + IntegerDigits / 3)
                                .arg(Decimals);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
    connect(this, &QLineEdit::textChanged, this, [this] { emit valueChanged(); });
}

std::optional<kel::Decimal> TAmountEdit::value() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto v = kel::Decimal::parseUserText(t);
    if (!v)
        return std::nullopt;
    return v->round(m_decimals);
}

void TAmountEdit::setValue(const std::optional<kel::Decimal>& Value)
{
    setText(Value ? FormatDecimalGrouped(*Value, m_decimals) : QString());
}

QVariant TAmountEdit::sqlValue() const
{
    const auto v = value();
    return v ? QVariant(v->toString(m_decimals)) : QVariant();
}

void TAmountEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    reformat();
}

void TAmountEdit::reformat()
{
    const auto v = value();
    if (v)
        setText(FormatDecimalGrouped(*v, m_decimals));
}
