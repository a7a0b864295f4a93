/*
 * Declares the model that stands between a finished query result and a grid, holding the table and
 * whether a result is open.
 */
#pragma once

// A read-only grid model over the rows of one statement's result.

#include "platform/db/SingleStatement.h"

#include <QAbstractTableModel>

class TResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TResultTableModel(QObject* Parent = nullptr);

    void SetTable(const kel::db::ResultTable& Table);
    void Clear();
    // Refers to the stored table, whose contents change with the next SetTable or Clear.
    const kel::db::ResultTable& Table() const { return m_table; }
    bool IsOpen() const { return m_open; }

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;

private:
    kel::db::ResultTable m_table;
    // Tells a closed result from an open one without rows; rowCount is 0 for both.
    bool m_open = false;
};
