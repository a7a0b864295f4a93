#pragma once

#include "Connection.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <QVector>

namespace kel::db {

// A read-only table model over a SELECT for list grids. The server's whole
// answer arrives in one round trip, but rows are handed to the view in
// blocks as it scrolls, and values are converted only when shown, so a list
// of a large table opens without freezing the window.
class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit QueryModel(Connection& connection, QObject* parent = nullptr);

    void setSql(const QString& sql, const QVariantList& params = {});
    const QString& sql() const { return m_sql; }
    // Runs the query again, keeping the SQL and parameters. Throws DbError.
    void refresh();
    void clear();

    void setHeader(const QString& field, const QString& caption);
    int fieldIndex(const QString& name) const;
    QString fieldName(int column) const;
    QVariant value(int row, const QString& field) const;
    QVariant value(int row, int column) const;
    // The first row whose field equals value, or -1; fetches as needed.
    int findRow(const QString& field, const QVariant& value);
    int totalRowCount() const { return m_total; }

    void setBlockSize(int rows) { m_block = rows > 0 ? rows : 1; }

    // The rows the view sees may be a sorted or narrowed selection of the
    // server's answer. The arranger gets the model (read it through
    // sourceRowCount and sourceValue) and returns the source rows in the
    // order to show, or nothing for the answer as it came. It runs after
    // every refresh and on rearrange(); row numbers everywhere else in the
    // model (value, findRow, rowCount) are rows of the arranged view.
    using RowArranger = std::function<std::optional<QVector<int>>(const QueryModel&)>;
    void setRowArranger(RowArranger arranger) { m_arranger = std::move(arranger); }
    void rearrange();
    int sourceRowCount() const { return m_sourceTotal; }
    QVariant sourceValue(int sourceRow, int column) const;
    // The source row behind a row of the view (-1 outside it).
    int sourceRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    Connection* m_connection;
    QString m_sql;
    QVariantList m_params;
    mutable QSqlQuery m_query;
    QStringList m_fields;
    QStringList m_captions;
    void arrange();

    int m_total = 0;       // rows of the view
    int m_sourceTotal = 0; // rows of the server's answer
    int m_shown = 0;
    bool m_arranged = false;
    QVector<int> m_order;
    RowArranger m_arranger;
    int m_block = 1000;
};

} // namespace kel::db
