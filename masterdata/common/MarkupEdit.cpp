/*
 * A right-aligned edit of a whole percentage that swaps its text with the focus: plain digits
 * while being edited, a grouped number with a percent sign afterwards. The focus handlers and
 * HasValidText rely on ParseMarkup, so they agree on what counts as a number. Text that does not
 * parse is reported on leaving and the focus is taken back, with m_reporting guarding against the
 * focus events this causes.
 */
#include "masterdata/common/MarkupEdit.h"

#include "platform/base/NumberFormat.h"
#include "ui/MirtDialog.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <limits>

namespace {

bool isGroupSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// The leading digits, separators between them dropped.
QString leadingDigits(const QString& Text)
{
    // Separators are skipped only after a first digit, so "1 250 %" gives "1250" while a text with
    // a leading blank gives nothing.
    QString digits;
    for (QChar c : Text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (isGroupSeparator(c) && !digits.isEmpty())
            continue;
        else
            break;
    }
    return digits;
}

// Brings forward every tab page the edit sits on, innermost last.
void showPagesOf(QWidget* Edit)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so w is a page when its parent is
    // such a stack and its grandparent the tab widget. The walk goes outwards and prepends, which
    // puts the outer tabs first.
    QList<QPair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = Edit; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                pages.prepend({tabs, w});
    for (const auto& [tabs, page] : pages)
        tabs->setCurrentWidget(page);
}

} // namespace

TMarkupEdit::TMarkupEdit(QWidget* Parent)
    : QLineEdit(Parent)
{
    setAlignment(Qt::AlignRight);
}

std::optional<int> TMarkupEdit::ParseMarkup(const QString& Text)
{
    const QString digits = leadingDigits(Text);
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    // The conversion itself fails only beyond 64 bits; the comparison stops values in between,
    // such as 2147483648.
    if (!ok || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

QString TMarkupEdit::FormatMarkup(int Value)
{
    return kel::FormatNumber(kel::Decimal(Value), QStringLiteral(",#0 %"));
}

void TMarkupEdit::SetMarkup(std::optional<int> Value)
{
    // Unlike FormatMarkup this puts in no group separator; ParseMarkup reads both forms as the
    // same number.
    setText(Value ? QStringLiteral("%1 %").arg(*Value) : QString());
}

bool TMarkupEdit::HasValidText() const
{
    return text().trimmed().isEmpty() || Markup().has_value();
}

QString TMarkupEdit::InvalidNumberMessage()
{
    return QStringLiteral("Błędnie zdefiniowana liczba");
}

void TMarkupEdit::keyPressEvent(QKeyEvent* Event)
{
    const QString typed = Event->text();
    const bool character = typed.size() == 1 && typed.at(0).isPrint();
    // Keys whose text is not printable, such as Backspace or the paste shortcut, go on to the
    // base. Pasted text is therefore not filtered here but judged when the focus leaves.
    if (character && !(typed.at(0) >= QLatin1Char('0') && typed.at(0) <= QLatin1Char('9'))) {
        Event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TMarkupEdit::focusInEvent(QFocusEvent* Event)
{
    QLineEdit::focusInEvent(Event);
    if (m_reporting)
        return;
    // A text that is no number stays as it is, for the user to mend.
    if (const std::optional<int> value = Markup(); value && text() != QString::number(*value))
        setText(QString::number(*value));
}

void TMarkupEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    // Another window taking the focus (the error box itself, a menu) is no leaving.
    if (m_reporting || Event->reason() == Qt::ActiveWindowFocusReason || Event->reason() == Qt::PopupFocusReason)
        return;
    if (text().trimmed().isEmpty()) {
        clear();
        return;
    }
    if (const std::optional<int> value = Markup()) {
        setText(FormatMarkup(*value));
        return;
    }
    // Set before the error box opens and cleared after setFocus, so that neither handler reacts to
    // the focus moving to the box and back.
    m_reporting = true;
    showPagesOf(this);
    ShowError(InvalidNumberMessage(), window());
    setFocus(Qt::OtherFocusReason);
    m_reporting = false;
}
