#include "lists/orders/RowPreview.h"

#include "platform/db/QueryModel.h"
#include "ui/DocumentGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>

namespace {

const QColor kPreviewColour(Qt::red);

} // namespace

class TRowPreviewOverlay : public QWidget {
public:
    TRowPreviewOverlay(QWidget* Viewport, TRowPreview* Preview)
        : QWidget(Viewport)
        , m_preview(Preview)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(Viewport->size());
        Viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == parentWidget() && Event->type() == QEvent::Resize)
            resize(parentWidget()->size());
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QTableView* v = m_preview->m_view;
        const int top = v->rowAt(0);
        if (top < 0)
            return;
        int bottom = v->rowAt(height() - 1);
        if (bottom < 0)
            bottom = m_preview->m_model->rowCount() - 1;
        const int line = m_preview->LineHeight();
        QPainter p(this);
        p.setPen(kPreviewColour);
        for (int r = top; r <= bottom; ++r) {
            const QString text = m_preview->Text(r);
            if (text.isEmpty())
                continue;
            const int y = v->rowViewportPosition(r) + v->rowHeight(r) - line;
            p.drawText(QRect(6, y, width() - 12, line), Qt::AlignVCenter | Qt::AlignLeft, text);
        }
    }

private:
    TRowPreview* m_preview;
};

TRowPreview::TRowPreview(QTableView* View, kel::db::QueryModel* Model, TDocumentGridDelegate* Delegate,
                         const QString& Field, QObject* Parent)
    : QObject(Parent)
    , m_view(View)
    , m_model(Model)
    , m_field(Field)
{
    m_overlay = new TRowPreviewOverlay(View->viewport(), this);
    m_overlay->show();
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
    const auto repaint = [this] { m_overlay->update(); };
    connect(View->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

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
    for (int r = First; r <= Last; ++r) {
        const int wanted = Text(r).isEmpty() ? base : 2 * base;
        if (vh->sectionSize(r) != wanted)
            vh->resizeSection(r, wanted);
    }
    m_overlay->update();
}
