#include "QueryModel.h"
#include "Query.h"
#include "SqlText.h"

#include <QSqlError>
#include <QSqlRecord>

namespace kel::db {

QueryModel::QueryModel(Connection& connection, QObject* parent)
    : QAbstractTableModel(parent)
    , m_connection(&connection)
{
}

void QueryModel::setSql(const QString& sql, const QVariantList& params)
{
    m_sql = sql;
    m_params = params;
    refresh();
}

void QueryModel::clear()
{
    beginResetModel();
    m_query = QSqlQuery();
    m_fields.clear();
    m_captions.clear();
    m_total = m_shown = m_sourceTotal = 0;
    m_arranged = false;
    m_order.clear();
    endResetModel();
}

void QueryModel::refresh()
{
    ParsedSql parsed = parseParameters(m_sql);
    QVariantList values = m_params;
    while (values.size() < parsed.names.size())
        values.append(QVariant());
    m_connection->beforeStatement(parsed.text);
    QSqlQuery q(m_connection->database());
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    if (parsed.names.isEmpty()) {
        ok = q.exec(parsed.text);
    } else {
        ok = q.prepare(parsed.text);
        if (ok) {
            for (int i = 0; i < parsed.names.size(); ++i)
                q.addBindValue(bindableValue(values[i]));
            ok = q.exec();
        }
    }
    if (!ok)
        throw m_connection->errorFrom(q.lastError(), m_sql);

    beginResetModel();
    QStringList oldFields = m_fields, oldCaptions = m_captions;
    m_query = std::move(q);
    m_fields.clear();
    m_captions.clear();
    QSqlRecord rec = m_query.record();
    for (int i = 0; i < rec.count(); ++i) {
        QString name = rec.fieldName(i).toLower();
        m_fields.append(name);
        qsizetype old = oldFields.indexOf(name);
        m_captions.append(old >= 0 ? oldCaptions[old] : name);
    }
    m_sourceTotal = std::max(0, m_query.size());
    arrange();
    m_shown = std::min(m_total, m_block);
    endResetModel();
}

void QueryModel::arrange()
{
    m_arranged = false;
    m_order.clear();
    if (m_arranger) {
        if (std::optional<QVector<int>> order = m_arranger(*this)) {
            m_order = std::move(*order);
            m_arranged = true;
        }
    }
    m_total = m_arranged ? int(m_order.size()) : m_sourceTotal;
}

void QueryModel::rearrange()
{
    beginResetModel();
    const int shown = m_shown;
    arrange();
    // The view keeps what it had fetched, so a sort does not jump back to
    // the first block.
    m_shown = std::min(m_total, std::max(shown, m_block));
    endResetModel();
}

int QueryModel::sourceRow(int row) const
{
    if (row < 0 || row >= m_total)
        return -1;
    return m_arranged ? m_order[row] : row;
}

QVariant QueryModel::sourceValue(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= m_sourceTotal || column < 0 || column >= m_fields.size())
        return QVariant();
    if (!m_query.seek(sourceRow))
        return QVariant();
    return m_query.value(column);
}

void QueryModel::setHeader(const QString& field, const QString& caption)
{
    int col = fieldIndex(field);
    if (col >= 0) {
        m_captions[col] = caption;
        emit headerDataChanged(Qt::Horizontal, col, col);
    }
}

int QueryModel::fieldIndex(const QString& name) const
{
    return int(m_fields.indexOf(name.toLower()));
}

QString QueryModel::fieldName(int column) const
{
    return m_fields.value(column);
}

QVariant QueryModel::value(int row, int column) const
{
    return sourceValue(sourceRow(row), column);
}

QVariant QueryModel::value(int row, const QString& field) const
{
    return value(row, fieldIndex(field));
}

int QueryModel::findRow(const QString& field, const QVariant& wanted)
{
    int col = fieldIndex(field);
    if (col < 0)
        return -1;
    const QString text = wanted.toString();
    for (int r = 0; r < m_total; ++r) {
        QVariant v = value(r, col);
        if (v.isNull() ? wanted.isNull() : v.toString() == text) {
            while (m_shown <= r)
                fetchMore(QModelIndex());
            return r;
        }
    }
    return -1;
}

int QueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

int QueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant QueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return value(index.row(), index.column());
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A narrow column's caption is still readable as its hint.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return m_captions.value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_captions.value(section);
    return section + 1;
}

bool QueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_shown < m_total;
}

void QueryModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || m_shown >= m_total)
        return;
    int next = std::min(m_total, m_shown + m_block);
    beginInsertRows(QModelIndex(), m_shown, next - 1);
    m_shown = next;
    endInsertRows();
}

} // namespace kel::db
