/*
 * Lays a transparent widget over a table's viewport and passes the visible row range to a paint
 * function. It is a child of the viewport and follows its size through an event filter, while
 * scrolling and column changes trigger a repaint.
 */
#include "ui/GridOverlay.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TGridOverlay::TGridOverlay(QTableView* View, TPaint Paint)
    : QWidget(View->viewport())
    , m_view(View)
    , m_paint(std::move(Paint))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(View->viewport()->size());
    View->viewport()->installEventFilter(this);
    const auto repaint = [this] { update(); };
    connect(View->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(View->horizontalHeader(), &QHeaderView::sectionResized, this, repaint);
    connect(View->horizontalHeader(), &QHeaderView::sectionMoved, this, repaint);
    show();
}

bool TGridOverlay::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == parentWidget() && Event->type() == QEvent::Resize)
        resize(parentWidget()->size());
    // The event is only observed; returning true would keep the viewport from handling it.
    return false;
}

void TGridOverlay::paintEvent(QPaintEvent*)
{
    // No row at the top edge means there are no rows to show, so the paint function is not called.
    const int top = m_view->rowAt(0);
    if (top < 0 || !m_view->model())
        return;
    int bottom = m_view->rowAt(height() - 1);
    // The rows end above the viewport's bottom.
    if (bottom < 0)
        bottom = m_view->model()->rowCount() - 1;
    QPainter p(this);
    m_paint(p, top, bottom);
}
