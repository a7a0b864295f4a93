/*
 * Groups adjacent grid columns under shared captions and paints those captions in a header of
 * double height. The model supplies each column's caption, and an empty one means no band.
 * GridBands groups a caller's list of columns, while the header view groups by its own visual
 * order each time it paints. For painting, the sections come first with their captions pushed to
 * the lower half, then the bands go over the upper half.
 */
#include "ui/BandedHeader.h"

#include <QAbstractItemModel>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>

namespace {

QString bandText(const QAbstractItemModel* Model, int Column)
{
    // A null model and a column without a value both give an empty string, so callers need one
    // test only.
    return Model ? Model->headerData(Column, Qt::Horizontal, GridBandRole).toString() : QString();
}

} // namespace

QList<TGridBand> GridBands(const QTableView* View, const QList<int>& Columns)
{
    QList<TGridBand> bands;
    const QAbstractItemModel* model = View ? View->model() : nullptr;
    if (!GridHasBands(model))
        return bands;
    for (int i = 0; i < Columns.size(); ++i) {
        const QString caption = bandText(model, Columns[i]);
        if (caption.isEmpty())
            continue;
        // The position test keeps equal captions apart when an unbanded column lies between them.
        // Captions "I", "I", "", "I" give {I, 0, 2}; at i = 3 the sum 0 + 2 is not 3, so a second
        // band {I, 3, 1} starts.
        if (!bands.isEmpty() && bands.last().Caption == caption && bands.last().First + bands.last().Count == i)
            ++bands.last().Count;
        else
            bands.append({caption, int(i), 1});
    }
    return bands;
}

bool GridHasBands(const QAbstractItemModel* Model)
{
    if (!Model)
        return false;
    for (int c = 0; c < Model->columnCount(); ++c)
        if (!bandText(Model, c).isEmpty())
            return true;
    return false;
}

TBandedHeaderView::TBandedHeaderView(QWidget* Parent)
    : QHeaderView(Qt::Horizontal, Parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QSize TBandedHeaderView::sizeHint() const
{
    // Two rows of the height one row of captions would take, when the
    // columns have bands; one row otherwise.
    QSize size = QHeaderView::sizeHint();
    if (GridHasBands(model()))
        size.setHeight(size.height() * 2);
    return size;
}

QString TBandedHeaderView::BandOf(int LogicalIndex) const
{
    return bandText(model(), LogicalIndex);
}

QRect TBandedHeaderView::BandRect(int FirstVisual, int LastVisual) const
{
    const int first = logicalIndex(FirstVisual);
    const int last = logicalIndex(LastVisual);
    // Viewport positions already include the scroll offset. Both ends should be visible sections,
    // because Qt gives no usable position for a hidden one; paintEvent passes only such ends.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    return QRect(left, 0, right - left, height() / 2);
}

void TBandedHeaderView::paintSection(QPainter* Painter, const QRect& Rect, int LogicalIndex) const
{
    // A banded column's caption takes the lower row; the band is painted
    // over the upper one afterwards.
    QRect rect = Rect;
    // setTop keeps the bottom edge, so a section 40 high from 0 becomes one 20 high from 20.
    if (!BandOf(LogicalIndex).isEmpty())
        rect.setTop(Rect.top() + Rect.height() / 2);
    QHeaderView::paintSection(Painter, rect, LogicalIndex);
}

void TBandedHeaderView::paintEvent(QPaintEvent* Event)
{
    QHeaderView::paintEvent(Event);
    if (count() == 0)
        return;
    // Created after the base call because that call uses its own painter on the viewport, and a
    // widget takes one active painter at a time.
    QPainter painter(viewport());
    int visual = 0;
    while (visual < count()) {
        const int logical = logicalIndex(visual);
        const QString caption = isSectionHidden(logical) ? QString() : BandOf(logical);
        if (caption.isEmpty()) {
            ++visual;
            continue;
        }
        int last = visual;
        for (int next = visual + 1; next < count(); ++next) {
            const int l = logicalIndex(next);
            // A hidden column neither ends the run nor becomes its end. With "I", a hidden column,
            // "I" and then another caption, last becomes 2 and the scan resumes at 3.
            if (isSectionHidden(l))
                continue;
            if (BandOf(l) != caption)
                break;
            last = next;
        }
        const QRect rect = BandRect(visual, last);
        if (rect.intersects(Event->rect())) {
            QStyleOptionHeader option;
            initStyleOption(&option);
            option.rect = rect;
            option.text = caption;
            option.textAlignment = Qt::AlignCenter;
            option.section = logical;
            option.position = QStyleOptionHeader::Middle;
            option.state |= QStyle::State_Enabled;
            style()->drawControl(QStyle::CE_Header, &option, &painter, this);
        }
        visual = last + 1;
    }
}
