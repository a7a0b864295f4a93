/*
 * Shows the text of one model field as a red line of its own beneath the cells of a grid row.
 * Three parts have to agree: applyHeights doubles the row's height, the delegate's margin keeps
 * the cells in the upper half, and the overlay paints the text in the lower half. They all rely on
 * Text() to tell whether a row has a line and on LineHeight() for its size.
 */
#include "lists/orders/RowPreview.h"

#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"
#include "ui/GridOverlay.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

const QColor kPreviewColour(Qt::red);

} // namespace

TRowPreview::TRowPreview(QTableView* View, kel::db::QueryModel* Model, TDocumentGridDelegate* Delegate,
                         const QString& Field, QObject* Parent)
    : QObject(Parent)
    , m_view(View)
    , m_model(Model)
    , m_field(Field)
{
    m_overlay = new TGridOverlay(View, [this](QPainter& P, int First, int Last) { paintLines(P, First, Last); });
    // Both delegate hooks capture this object, so it has to live as long as the delegate may still
    // call them.
    Delegate->CellMargins = [this](const QModelIndex& Index) {
        return Text(Index.row()).isEmpty() ? QMargins() : QMargins(0, 0, 0, LineHeight());
    };
    Delegate->CellLook = [this](QStyleOptionViewItem* Option, const QModelIndex& Index) {
        if (!Text(Index.row()).isEmpty())
            Option->palette.setColor(QPalette::Text, kPreviewColour);
    };
    connect(Model, &QAbstractItemModel::modelReset, this, [this] { applyHeights(0, m_model->rowCount() - 1); });
    // Rows read later in blocks get their line as they come.
    connect(Model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int First, int Last) { applyHeights(First, Last); });
    connect(Model, &QAbstractItemModel::layoutChanged, this, [this] { applyHeights(0, m_model->rowCount() - 1); });
}

void TRowPreview::paintLines(QPainter& P, int First, int Last) const
{
    const int line = LineHeight();
    const int width = m_overlay->width();
    P.setPen(kPreviewColour);
    for (int r = First; r <= Last; ++r) {
        const QString text = Text(r);
        if (text.isEmpty())
            continue;
        // The line sits at the bottom of the row: a row at 100 with height 48 and a line of 24
        // gives 124.
        const int y = m_view->rowViewportPosition(r) + m_view->rowHeight(r) - line;
        P.drawText(QRect(6, y, width - 12, line), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
}

// A field of blanks alone is trimmed to nothing and gets no line; a row out of range also gives an
// empty text.
QString TRowPreview::Text(int Row) const
{
    if (Row < 0 || Row >= m_model->rowCount())
        return QString();
    return m_model->value(Row, m_field).toString().trimmed();
}

int TRowPreview::LineHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void TRowPreview::applyHeights(int First, int Last)
{
    QHeaderView* vh = m_view->verticalHeader();
    const int base = LineHeight();
    // An empty model passes Last as -1 and the loop does not run. With a base of 24 a row with
    // text gets 48, and one that lost its text returns to 24. Rows already at the wanted height
    // are skipped to spare the header needless resizing.
    for (int r = First; r <= Last; ++r) {
        const int wanted = Text(r).isEmpty() ? base : 2 * base;
        if (vh->sectionSize(r) != wanted)
            vh->resizeSection(r, wanted);
    }
    m_overlay->update();
}
