/*
 * Gives reports one row-and-field view of three sources: rows held in memory, a database query and
 * a Qt item model. Values pass through NormalizeValue, or asDecimal for floating-point query
 * columns, so that expressions meet one set of value types. The in-memory table normalises when a
 * row is added, the other two on each read. A run calls begin() before reading and end() after it;
 * for a query these also open it and restore its cursor.
 */
#include "platform/report/ReportDataset.h"

#include "platform/db/Query.h"
#include "platform/report/ReportTypes.h"

#include <QAbstractItemModel>

namespace kel::report {

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fieldCount(); ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- table

TableDataset::TableDataset(const QStringList& fields)
{
    setFields(fields);
}

void TableDataset::setFields(const QStringList& fields)
{
    m_fields = fields;
    m_index.clear();
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
}

void TableDataset::addRow(const QVariantList& values)
{
    // The stored row is cut or padded to the field count: with three fields, two given values
    // leave the third null, and a fourth would be dropped.
    QVariantList row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row << NormalizeValue(values.value(i));
    m_rows.push_back(std::move(row));
}

QVariant TableDataset::value(int row, int field) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return QVariant();
    return m_rows[size_t(row)].value(field);
}

int TableDataset::fieldIndex(const QString& name) const
{
    return m_index.value(name.toLower(), -1);
}

// ---------------------------------------------------------------- query

QueryDataset::QueryDataset(db::Query& query)
    : m_query(&query)
{
}

int QueryDataset::rowCount() const
{
    return m_query->isOpen() ? m_query->recordCount() : 0;
}

int QueryDataset::fieldCount() const
{
    return m_query->fieldCount();
}

QString QueryDataset::fieldName(int field) const
{
    return m_query->fieldName(field);
}

QVariant QueryDataset::value(int row, int field) const
{
    // Reading a cell moves the query's own cursor, which is why begin() notes the position and
    // end() goes back to it.
    if (!m_query->seek(row))
        return QVariant();
    const db::Field f = m_query->field(field);
    if (f.isNull())
        return QVariant();
    switch (f.type()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Numeric columns come as text from the server; read them exactly.
        return QVariant::fromValue(f.asDecimal());
    default:
        return NormalizeValue(f.value());
    }
}

void QueryDataset::begin()
{
    if (!m_query->isOpen())
        m_query->open();
    // Noted after the open, so that it is a position in the result the run reads.
    m_savedRow = m_query->recNo();
}

void QueryDataset::end()
{
    if (m_query->isOpen() && m_savedRow >= 0)
        m_query->seek(m_savedRow);
}

// ---------------------------------------------------------------- model

ModelDataset::ModelDataset(QAbstractItemModel* model, int role, const QStringList& fieldNames)
    : m_model(model)
    , m_role(role)
    , m_names(fieldNames)
{
}

int ModelDataset::rowCount() const
{
    return m_model->rowCount();
}

int ModelDataset::fieldCount() const
{
    return m_names.isEmpty() ? m_model->columnCount() : int(m_names.size());
}

QString ModelDataset::fieldName(int field) const
{
    if (!m_names.isEmpty())
        return m_names.value(field);
    return m_model->headerData(field, Qt::Horizontal, Qt::DisplayRole).toString();
}

QVariant ModelDataset::value(int row, int field) const
{
    return NormalizeValue(m_model->data(m_model->index(row, field), m_role));
}

void ModelDataset::begin()
{
    // A lazily loaded model counts only the rows fetched so far, so rowCount() is complete only
    // after this loop.
    while (m_model->canFetchMore(QModelIndex()))
        m_model->fetchMore(QModelIndex());
}

} // namespace kel::report
