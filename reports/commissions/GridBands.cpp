/*
 * Paints captions above groups of grid columns by asking the grid's header where each column
 * currently stands. No position is cached: header and scroll bar signals only request a repaint,
 * and painting works out each span afresh from the field names through the column lookup. The view
 * is held by a plain pointer, so it must be alive whenever this widget paints.
 */
#include "reports/commissions/GridBands.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TGridBands::TGridBands(QTableView* View, QVector<Band> Bands, std::function<int(const QString& Field)> Column,
                       QWidget* Parent)
    : QWidget(Parent)
    , m_view(View)
    , m_bands(std::move(Bands))
    , m_column(std::move(Column))
{
    setObjectName(QStringLiteral("GridBands"));
    QHeaderView* header = View->horizontalHeader();
    const auto again = [this] { update(); };
    connect(header, &QHeaderView::sectionResized, this, again);
    connect(header, &QHeaderView::sectionMoved, this, again);
    connect(header, &QHeaderView::geometriesChanged, this, again);
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, this, again);
}

QSize TGridBands::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

QPair<int, int> TGridBands::Span(int Index) const
{
    if (Index < 0 || Index >= m_bands.size())
        return {0, 0};
    QHeaderView* header = m_view->horizontalHeader();
    int left = -1;
    int right = -1;
    // The span runs from the leftmost to the rightmost shown column, so columns at 0 to 80 and 80
    // to 140 give (0, 140). Hidden columns and fields the model does not have add nothing.
    for (const QString& field : m_bands[Index].Fields) {
        const int logical = m_column(field);
        if (logical < 0 || logical >= header->count() || header->isSectionHidden(logical))
            continue;
        const int x = header->sectionViewportPosition(logical);
        const int end = x + header->sectionSize(logical);
        left = left < 0 ? x : std::min(left, x);
        right = std::max(right, end);
    }
    if (left < 0)
        return {0, 0};
    return {left, right - left};
}

void TGridBands::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The header's columns start after the row header and the frame.
    // The header is no child of the bands: both go through the screen.
    const int offset = mapFromGlobal(m_view->horizontalHeader()->mapToGlobal(QPoint(0, 0))).x();
    for (int i = 0; i < m_bands.size(); ++i) {
        const auto [x, width] = Span(i);
        if (width <= 0)
            continue;
        // An outline drawn with a one-pixel pen reaches one pixel past its rectangle. For a span
        // of 140 the rectangle is 139 wide, so the border stays clear of the next band.
        const QRect r(offset + x, 0, width - 1, height() - 1);
        p.fillRect(r, palette().button());
        p.setPen(palette().mid().color());
        p.drawRect(r);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(palette().buttonText().color());
        p.drawText(r, Qt::AlignCenter, m_bands[i].Caption);
    }
}
