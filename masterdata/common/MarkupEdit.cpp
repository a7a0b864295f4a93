#include "masterdata/common/MarkupEdit.h"

#include "core/MirtUtils.h"
#include "core/vornUtils.h"
#include "platform/base/Decimal.h"
#include "ui/MirtDialog.h"

#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

#include <limits>

namespace {

bool isGroupSeparator(QChar C)
{
    return C == QLatin1Char(' ') || C == QChar(0x00A0) || C == QChar(0x202F);
}

// Brings forward every tab page the edit sits on, innermost last.
void showPagesOf(QWidget* Edit)
{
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
    QString digits;
    for (QChar c : Text.trimmed()) {
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (!isGroupSeparator(c))
            break;
    }
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok);
    if (!ok || v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(v);
}

QString TMarkupEdit::FormatMarkup(int Value)
{
    return FormatDecimalGrouped(kel::Decimal(Value), 0) + QStringLiteral(" %");
}

void TMarkupEdit::SetMarkup(std::optional<int> Value)
{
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
    const QString t = Event->text();
    const bool typed = !t.isEmpty() && t.at(0).isPrint();
    if (typed && !(t.size() == 1 && t.at(0).isDigit() && t.at(0).unicode() < 128)) {
        Event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(Event);
}

void TMarkupEdit::focusInEvent(QFocusEvent* Event)
{
    // While typing the edit holds only the number's digits.
    QString digits;
    for (QChar c : text()) {
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (!isGroupSeparator(c))
            break;
    }
    if (digits != text())
        setText(digits);
    QLineEdit::focusInEvent(Event);
}

void TMarkupEdit::focusOutEvent(QFocusEvent* Event)
{
    QLineEdit::focusOutEvent(Event);
    if (m_reporting || text().trimmed().isEmpty())
        return;
    const auto value = Markup();
    if (value) {
        setText(FormatMarkup(*value));
        return;
    }
    m_reporting = true;
    showPagesOf(this);
    setFocus();
    ShowError(InvalidNumberMessage(), window(), QStringLiteral("Kel"), 400, 180);
    m_reporting = false;
}
