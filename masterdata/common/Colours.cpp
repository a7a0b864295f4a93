/*
 * Converts between QColor and the stored colour number and fills combos whose item data is that
 * number, so that a stored value is found by findData.
 */
#include "masterdata/common/Colours.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>
#include <QSignalBlocker>

int ColourValue(const QColor& Colour)
{
    // Red 255, green 128 and blue 0 give 255 + 128 * 256 = 33023.
    return Colour.red() | (Colour.green() << 8) | (Colour.blue() << 16);
}

QColor ColourOf(int Value)
{
    return QColor(Value & 0xFF, (Value >> 8) & 0xFF, (Value >> 16) & 0xFF);
}

namespace {

QIcon swatch(const QColor& Colour)
{
    QPixmap p(14, 14);
    p.fill(Colour);
    return QIcon(p);
}

} // namespace

void FillColourCombo(QComboBox* Combo, bool WithNone)
{
    // Refilling would otherwise signal index changes to the combo's listeners.
    const QSignalBlocker block(Combo);
    Combo->clear();
    if (WithNone)
        Combo->addItem(QString(), QVariant());
    for (const QString& name : QColor::colorNames()) {
        const QColor c(name);
        Combo->addItem(swatch(c), name, ColourValue(c));
    }
}

void SelectColour(QComboBox* Combo, const QVariant& Value)
{
    if (Value.isNull()) {
        // A first item without data is the empty entry of FillColourCombo.
        Combo->setCurrentIndex(Combo->count() > 0 && !Combo->itemData(0).isValid() ? 0 : -1);
        return;
    }
    int at = Combo->findData(Value.toInt());
    if (at < 0) {
        const QColor c = ColourOf(Value.toInt());
        Combo->addItem(swatch(c), c.name(), Value.toInt());
        at = Combo->count() - 1;
    }
    Combo->setCurrentIndex(at);
}
