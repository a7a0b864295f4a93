#pragma once

// How the master-data lists show their cells beyond the common grid look:
// check boxes for flags, percentages with a fixed number of decimals, and
// a background for rows the list marks (inactive accounts and users).

#include "ui/GridLook.h"

#include <QColor>
#include <QHash>

#include <functional>

enum class TColumnLook {
    Text,      // as the common grid look shows the value
    Check,     // a flag as a check box
    Check3,    // 0, 1 or 2 as an unchecked, checked or grayed check box
    Percent0,  // "23 %"
    Percent2,  // "2,50 %"
    Decimal3,  // "1,250" (weights)
    Amount,    // "1 234,50" (money the server sends as numeric text)
    Colour,    // a stored colour number as a swatch filling the cell
};

// The grey of rows that are out of use.
QColor InactiveRowColour();

// Formats Value (the server's numeric text) with Decimals decimals in the
// Polish form of the program's number masks: decimal comma, thousands
// grouped as every amount (kel::kThousandsSeparator). Text that is no number is returned as it stands.
QString FormatPolishNumber(const QVariant& Value, int Decimals);

class TMasterGridDelegate : public TGridDelegate {
    Q_OBJECT
public:
    explicit TMasterGridDelegate(QObject* Parent = nullptr);

    // Looks by field name of the list's query model (any case).
    void SetLook(const QString& Field, TColumnLook Look);
    TColumnLook Look(const QString& Field) const;
    void ClearLooks() { m_looks.clear(); }
    // The background of a row; an invalid colour keeps the common look.
    void SetRowBackground(std::function<QColor(int Row)> Background) { m_background = std::move(Background); }

    // The text a cell shows, with the looks above.
    QString CellText(const QModelIndex& Index) const;

    void initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const override;
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    TColumnLook lookOf(const QModelIndex& Index) const;

    QHash<QString, TColumnLook> m_looks;
    std::function<QColor(int)> m_background;
};
