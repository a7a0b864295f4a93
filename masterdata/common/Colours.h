#pragma once

// Colours as the database keeps them (goods, card elements): the
// platform's colour number with red in the low byte, green in the second
// and blue in the third. The colour combos list the named colours with
// their swatch, the stored number as each item's data.

#include <QColor>
#include <QVariant>

class QComboBox;

int ColourValue(const QColor& Colour);
QColor ColourOf(int Value);

// Fills Combo with the named colours; WithNone puts an empty entry (no
// colour, a null item data) first.
void FillColourCombo(QComboBox* Combo, bool WithNone);
// Selects the entry of a stored Value, adding one for a number no named
// colour has; a null Value selects the empty entry (or none).
void SelectColour(QComboBox* Combo, const QVariant& Value);
