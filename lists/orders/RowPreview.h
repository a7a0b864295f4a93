#pragma once

// A preview line under the rows of a list that have a text for it: such a
// row is a line taller, its cells keep that line free, and the text is
// painted across the row's width in the list's warning colour (red), as
// are the row's own cells.

#include <QObject>
#include <QString>

class QPainter;
class QTableView;
class TGridOverlay;
class TDocumentGridDelegate;

namespace kel::db {
class QueryModel;
}

class TRowPreview : public QObject {
    Q_OBJECT
public:
    TRowPreview(QTableView* View, kel::db::QueryModel* Model, TDocumentGridDelegate* Delegate, const QString& Field,
                QObject* Parent = nullptr);

    // The preview text of Row (empty: the row has none).
    QString Text(int Row) const;
    int LineHeight() const;

private:
    void applyHeights(int First, int Last);
    void paintLines(QPainter& P, int First, int Last) const;

    QTableView* m_view;
    kel::db::QueryModel* m_model;
    QString m_field;
    TGridOverlay* m_overlay = nullptr;
};
