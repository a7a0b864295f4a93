#pragma once

// The edit of a percentage markup on a purchase price: whole percent, shown
// "1 250 %" while the user is elsewhere and cut back to its digits while he
// types. Used wherever a price can be given by markup (goods editor, special
// and sales prices).

#include <QLineEdit>

#include <optional>

class TMarkupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TMarkupEdit(QWidget* Parent = nullptr);

    // The number of the text's leading digits, group separators (blanks and
    // no-break spaces) skipped: "1 250 %" and "15 %" give 1250 and 15.
    // Nothing when the text starts with no digit or the number does not fit
    // an int.
    static std::optional<int> ParseMarkup(const QString& Text);
    // "1 250 %": the number with the Polish group separator, a blank and "%".
    static QString FormatMarkup(int Value);

    std::optional<int> Markup() const { return ParseMarkup(text()); }
    // A stored markup as the record shows it on opening ("1250 %"); nothing
    // empties the edit.
    void SetMarkup(std::optional<int> Value);
    // Empty, or a number the markup can hold.
    bool HasValidText() const;

    static QString InvalidNumberMessage();

protected:
    // Only digits (and Backspace) are typed in.
    void keyPressEvent(QKeyEvent* Event) override;
    void focusInEvent(QFocusEvent* Event) override;
    // A text that is no number keeps the focus and is reported.
    void focusOutEvent(QFocusEvent* Event) override;

private:
    bool m_reporting = false;
};
