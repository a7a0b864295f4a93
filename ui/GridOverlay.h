#pragma once

// A layer over a table's cells for what the cells themselves cannot show
// (a line of text under a row, bands over groups of rows): it lets the
// mouse through to the table, keeps the size of the table's viewport, and
// is painted again whenever the table scrolls or its columns change. The
// paint is handed the rows that are visible, first to last.

#include <QWidget>

#include <functional>

class QPainter;
class QTableView;

class TGridOverlay : public QWidget {
public:
    using TPaint = std::function<void(QPainter&, int FirstRow, int LastRow)>;

    TGridOverlay(QTableView* View, TPaint Paint);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QTableView* m_view;
    TPaint m_paint;
};
