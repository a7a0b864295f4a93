#pragma once

// A date edit that may hold no date: an open end of a period. The empty
// state shows a blank field; Delete empties it; the calendar or a typed
// digit gives it a date again.

#include <QDateEdit>

#include <optional>

class TNullableDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TNullableDateEdit(QWidget* Parent = nullptr);

    std::optional<QDate> Date() const;
    // A null or invalid date empties the field.
    void SetDate(const std::optional<QDate>& Value);
    bool IsEmpty() const { return !Date().has_value(); }
    // The date, or a null value for none (for binding to a query field).
    QVariant Value() const;

signals:
    // The date was set, changed or emptied.
    void DateValueChanged();

protected:
    void keyPressEvent(QKeyEvent* Event) override;

private:
    static QDate emptyMarker();
};
