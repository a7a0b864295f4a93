/*
 * Keeps a result table and serves it to Qt views. SetTable and Clear swap the whole table inside a
 * model reset, which makes views drop their old indexes and read rows and columns afresh; the
 * remaining methods answer from the stored table.
 */
#include "reports/sql/ResultTableModel.h"

TResultTableModel::TResultTableModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TResultTableModel::SetTable(const kel::db::ResultTable& Table)
{
    beginResetModel();
    m_table = Table;
    m_open = true;
    endResetModel();
}

void TResultTableModel::Clear()
{
    beginResetModel();
    m_table = kel::db::ResultTable();
    m_open = false;
    endResetModel();
}

int TResultTableModel::rowCount(const QModelIndex& Parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return Parent.isValid() ? 0 : m_table.rowCount();
}

int TResultTableModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : m_table.columnCount();
}

QVariant TResultTableModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return {};
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return m_table.value(Index.row(), Index.column());
    // Numeric text and integer columns are right-aligned; others return nothing and keep the
    // view's default.
    if (Role == Qt::TextAlignmentRole) {
        const QMetaType::Type t = m_table.columnType(Index.column());
        if (m_table.isNumericText(Index.column()) || t == QMetaType::Int || t == QMetaType::LongLong
            || t == QMetaType::UInt)
            return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant TResultTableModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return m_table.columnName(Section);
    // Row headers come from the base class, which numbers them from 1.
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}
