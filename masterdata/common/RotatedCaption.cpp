/*
 * Paints one line of bold text turned a quarter to the left, so that it reads upwards from the
 * bottom of a narrow strip.
 */
#include "masterdata/common/RotatedCaption.h"

#include <QPainter>

#include <algorithm>

TRotatedCaption::TRotatedCaption(const QString& Text, QWidget* Parent)
    : QWidget(Parent)
    , m_text(Text)
{
    setFixedWidth(26);
    QFont f = font();
    f.setBold(true);
    // A font given in pixels has no point size (-1).
    f.setPointSizeF(std::max(f.pointSizeF(), 9.0) + 3);
    setFont(f);
}

void TRotatedCaption::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Mid));
    p.setPen(palette().color(QPalette::Light));
    // The origin moves before the turn: half the ascent centres the letters across the width.
    p.translate(width() / 2 + fontMetrics().ascent() / 2 - 1, height() - 12);
    p.rotate(-90);
    p.drawText(0, 0, m_text);
}
