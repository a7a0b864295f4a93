#pragma once

// The editor of every amount, price, quantity and rate: a line of text
// that holds an exact decimal, never a binary float, so 99999999999999.99
// stays what was typed. It takes what people type in Poland ("1 234,56",
// "1234.56", "-7") and shows the value grouped with a decimal comma once
// the field is left. An empty field holds no value (NULL).

#include "platform/base/Decimal.h"

#include <QLineEdit>
#include <QValidator>

#include <optional>

// Accepts, while typing, a sign, digits (grouping blanks allowed) and at
// most the given number of decimals after "," or "."; a value outside the
// range is not yet acceptable.
class TDecimalValidator : public QValidator {
    Q_OBJECT
public:
    explicit TDecimalValidator(QObject* parent = nullptr);

    void setDecimals(int decimals) { m_decimals = decimals; }
    int decimals() const { return m_decimals; }
    // The digits before the separator (numeric(16,2) holds 14).
    void setIntegerDigits(int digits) { m_integerDigits = digits; }
    int integerDigits() const { return m_integerDigits; }
    void setRange(const std::optional<kel::Decimal>& minimum, const std::optional<kel::Decimal>& maximum);
    const std::optional<kel::Decimal>& minimum() const { return m_minimum; }
    const std::optional<kel::Decimal>& maximum() const { return m_maximum; }

    State validate(QString& input, int& pos) const override;

private:
    int m_decimals = 2;
    int m_integerDigits = 14;
    std::optional<kel::Decimal> m_minimum;
    std::optional<kel::Decimal> m_maximum;
};

class TDecimalEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDecimalEdit(QWidget* parent = nullptr);
    // decimals after the separator, integerDigits before it: the column's
    // numeric(integerDigits + decimals, decimals).
    TDecimalEdit(int decimals, int integerDigits, QWidget* parent = nullptr);

    void setDecimals(int decimals);
    int decimals() const { return m_validator->decimals(); }
    void setIntegerDigits(int digits) { m_validator->setIntegerDigits(digits); }
    void setRange(const std::optional<kel::Decimal>& minimum, const std::optional<kel::Decimal>& maximum);

    // The value typed, rounded to decimals(); empty when the field is empty
    // or holds no number yet.
    std::optional<kel::Decimal> value() const;
    // Shows the value grouped with a decimal comma; nothing clears the field.
    void setValue(const std::optional<kel::Decimal>& value);
    void clearValue() { setValue(std::nullopt); }

    // The value as the server's numeric text with decimals() decimals
    // ("1234.50"), or an invalid QVariant (NULL) when empty.
    QVariant sqlValue() const;

signals:
    // The value changed by typing or by setValue.
    void valueChanged();

private:
    void reformat();

    TDecimalValidator* m_validator;
};
