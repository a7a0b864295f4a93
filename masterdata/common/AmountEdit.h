#pragma once

// The edit of an amount, price or weight in the master-data dialogs: an
// exact decimal typed the Polish way ("1 234,56" or "1234.56"), shown
// grouped with a decimal comma once the field is left. An empty field
// holds no value.

#include "platform/base/Decimal.h"

#include <QLineEdit>

#include <optional>

class TAmountEdit : public QLineEdit {
    Q_OBJECT
public:
    // Decimals after the separator, IntegerDigits before it (numeric(16,2): 14).
    TAmountEdit(int Decimals, int IntegerDigits, QWidget* Parent = nullptr);

    int decimals() const { return m_decimals; }
    // The value typed, rounded to decimals(); nothing for an empty field.
    std::optional<kel::Decimal> value() const;
    void setValue(const std::optional<kel::Decimal>& Value);
    // The server's numeric text ("1234.50"), or a null value when empty.
    QVariant sqlValue() const;

signals:
    void valueChanged();

protected:
    void focusOutEvent(QFocusEvent* Event) override;

private:
    void reformat();
    int m_decimals;
};
