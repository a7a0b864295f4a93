#pragma once

// Captions over groups of a grid's columns ("Sprzedaż", "Zakup", "Marża"),
// drawn above its header and kept in step with the columns' widths, order,
// hiding and the horizontal scroll.

#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QTableView;

class TGridBands : public QWidget {
    Q_OBJECT
public:
    struct Band {
        QString Caption;
        QStringList Fields;  // the model's field names of the band's columns
    };
    // Field: the model's column of a field name (-1 when it has none).
    TGridBands(QTableView* View, QVector<Band> Bands, std::function<int(const QString& Field)> Column,
               QWidget* Parent);

    // The band's span over the view's viewport (x, width); empty when none
    // of its columns is shown.
    QPair<int, int> Span(int Band) const;
    const QVector<Band>& Bands() const { return m_bands; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QTableView* m_view;
    QVector<Band> m_bands;
    std::function<int(const QString&)> m_column;
};
