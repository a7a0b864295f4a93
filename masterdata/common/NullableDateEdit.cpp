/*
 * A date edit that can also be empty. The date 1900-01-01 is the lowest allowed and stands for no
 * date; Date, SetDate and Value translate between it and an absent value, so callers never handle
 * the marker.
 */
#include "masterdata/common/NullableDateEdit.h"

#include <QKeyEvent>

QDate TNullableDateEdit::emptyMarker()
{
    return QDate(1900, 1, 1);
}

TNullableDateEdit::TNullableDateEdit(QWidget* Parent)
    : QDateEdit(Parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(emptyMarker());
    // The lowest date is no date: it shows a blank field.
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMarker());
    connect(this, &QDateEdit::dateChanged, this, &TNullableDateEdit::DateValueChanged);
}

std::optional<QDate> TNullableDateEdit::Date() const
{
    const QDate d = date();
    if (!d.isValid() || d == emptyMarker())
        return std::nullopt;
    return d;
}

void TNullableDateEdit::SetDate(const std::optional<QDate>& Value)
{
    // Invalid dates and those up to the marker empty the field; 1899-12-31 is not raised to the
    // minimum.
    setDate(Value && Value->isValid() && *Value > emptyMarker() ? *Value : emptyMarker());
}

QVariant TNullableDateEdit::Value() const
{
    const std::optional<QDate> d = Date();
    // The empty result is null but keeps the date type.
    return d ? QVariant(*d) : QVariant(QMetaType(QMetaType::QDate));
}

void TNullableDateEdit::keyPressEvent(QKeyEvent* Event)
{
    if (Event->key() == Qt::Key_Delete && Event->modifiers() == Qt::NoModifier) {
        SetDate(std::nullopt);
        return;
    }
    // Typing into the empty field starts from today.
    if (IsEmpty() && Event->text().size() == 1 && Event->text().at(0).isDigit()) {
        // The year is selected after the date is set, so the digit passed on below starts a new
        // year.
        setDate(QDate::currentDate());
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(Event);
}
