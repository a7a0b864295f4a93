/*
 * Watches date editors through one shared event filter and undoes a typed digit the editor
 * refuses. Each editor carries its own state in dynamic properties: the date to go back to and
 * whether a key is being handled now. The filter sets that flag around the key, and the change
 * handler reads it to tell typing from a date set by code.
 */
#include "ui/DateGuard.h"

#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolTip>

namespace {

const char* const kGuarded = "kelDateGuard";
const char* const kBeforeTyping = "kelDateBeforeTyping";
const char* const kTyping = "kelDateTyping";

class TDateGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        auto* edit = qobject_cast<QDateTimeEdit*>(Watched);
        if (!edit)
            return false;
        if (Event->type() == QEvent::FocusIn) {
            edit->setProperty(kBeforeTyping, edit->dateTime());
            return false;
        }
        if (Event->type() != QEvent::KeyPress || edit->isReadOnly() || !edit->isEnabled())
            return false;
        auto* key = static_cast<QKeyEvent*>(Event);
        const QString typed = key->text();
        // Only a plain digit is checked, from the main keys or the keypad. Separators, arrows and
        // shortcuts go to the editor as usual.
        if (typed.size() != 1 || !typed.at(0).isDigit() || (key->modifiers() & ~Qt::KeypadModifier) != 0)
            return false;
        QLineEdit* line = edit->findChild<QLineEdit*>();
        if (!line)
            return false;
        const QString before = line->text();
        const QString selected = line->selectedText();
        // The editor handles the key itself; a digit it took changes the
        // text (or retypes the selected digit).
        edit->setProperty(kTyping, true);
        // Calling event() directly skips the event filters, so this key doesn't come back here.
        // Since the editor has now had it, every path below returns true; false would deliver the
        // digit a second time.
        static_cast<QObject*>(edit)->event(Event);
        edit->setProperty(kTyping, false);
        // Typing 3 over a selected 3 leaves the text equal although the digit was taken, hence the
        // second test.
        if (line->text() != before || selected == typed)
            return true;
        const QDateTime previous = edit->property(kBeforeTyping).toDateTime();
        if (previous.isValid() && previous != edit->dateTime())
            edit->setDateTime(previous);
        edit->selectAll();
        const QString hint = ImpossibleDateHint(edit->dateTime().toString(edit->displayFormat()));
        edit->setProperty("kelDateHint", hint);
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), hint, edit);
        return true;
    }
};

TDateGuard& guard()
{
    // One guard serves all editors and is never deleted, so it outlives each editor whose filter
    // or connection refers to it.
    static TDateGuard* g = new TDateGuard;
    return *g;
}

} // namespace

void InstallDateGuard(QDateTimeEdit* Edit)
{
    if (!Edit || Edit->property(kGuarded).toBool())
        return;
    Edit->setProperty(kGuarded, true);
    Edit->installEventFilter(&guard());
    // A date set by the program (not typed) is the one a refused date goes
    // back to; so is the date the editor held when it got the focus.
    Edit->setProperty(kBeforeTyping, Edit->dateTime());
    QObject::connect(Edit, &QDateTimeEdit::dateTimeChanged, &guard(), [Edit](const QDateTime& Value) {
        if (!Edit->property(kTyping).toBool())
            Edit->setProperty(kBeforeTyping, Value);
    });
}

QString ImpossibleDateHint(const QString& Previous)
{
    return QStringLiteral("Nie ma takiej daty. Pozostawiono poprzednią datę: %1.").arg(Previous);
}
