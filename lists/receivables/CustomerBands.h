#pragma once

// Rows of one customer kept together under a band with the customer's
// name, and closed by a band with the sum of their open amounts; a double
// click on the name band closes or opens the group. The rows come from
// the query in customer order; each run of rows of one customer is a group.
// Any other key groups the same way (goods by their group), under its own
// caption and with more than one sum.
//
// The bands are painted over the grid: the first row of a group is made
// taller by the name band, the last by the sum band, and the cells keep
// that room free.

#include "platform/base/Decimal.h"

#include <QMargins>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVector>

class QModelIndex;
class QPainter;
class QPoint;
class QTableView;
class TGridOverlay;

namespace kel::db {
class QueryModel;
}

class TCustomerBands : public QObject {
    Q_OBJECT
public:
    struct TGroup {
        int First = 0;
        int Last = 0;
        QString Key;  // the group field's value as text
        QString Name;
        kel::Decimal Sum;             // of the first sum
        QVector<kel::Decimal> Sums;   // of every sum, in their order
    };

    // GroupField holds the customer's id, CaptionField the name shown,
    // SumField the amount summed, SumFormat its display format.
    TCustomerBands(QTableView* View, kel::db::QueryModel* Model, const QString& GroupField, const QString& CaptionField,
                   const QString& SumField, const QString& SumFormat, QObject* Parent = nullptr);

    // The name band reads "<Caption> <name> (<rows>)" ("Kontrahent:" unless set).
    void SetCaption(const QString& Caption) { m_caption = Caption; }
    // One more sum in the closing band, under its column, in its display
    // format (",#0.000"; a text before the number is shown with it).
    void AddSum(const QString& Field, const QString& Format);

    // Reads the groups of the rows the model holds now and gives the rows
    // their heights (the model was reset).
    void Rebuild();
    const QVector<TGroup>& Groups() const { return m_groups; }
    int GroupOf(int Row) const { return Row >= 0 && Row < m_groupOfRow.size() ? m_groupOfRow[Row] : -1; }
    bool Collapsed(int Row) const;
    void Toggle(int Row);
    // The row whose name band holds the point of the viewport (-1: none).
    int HeaderRowAt(const QPoint& Pos) const;
    // What a cell leaves free for the bands.
    QMargins Margins(const QModelIndex& Index) const;
    int BandHeight() const;
    // The sum band's text of a group, of its first or of the Sum-th sum.
    QString SumText(int Group, int Sum = 0) const;
    QString CaptionText(int Group) const;

private:
    void applyHeights();
    void paintBands(QPainter& P, int First, int Last) const;
    int rowHeight() const;

    QTableView* m_view;
    kel::db::QueryModel* m_model;
    QString m_groupField;
    QString m_captionField;
    struct TSum {
        QString Field;
        QString Format;
    };
    QVector<TSum> m_sums;
    QString m_caption = QStringLiteral("Kontrahent:");
    QVector<TGroup> m_groups;
    QVector<int> m_groupOfRow;
    QSet<QString> m_collapsed;  // keys of the groups that are closed
    TGridOverlay* m_overlay = nullptr;
};
