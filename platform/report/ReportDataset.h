#pragma once

// What a template's data bands and field references read: a table of rows
// with named fields. Three sources share the interface: a query of the
// database layer, a table built in memory, and any Qt item model.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QAbstractItemModel;

namespace kel::db {
class Query;
}

namespace kel::report {

class Dataset {
public:
    virtual ~Dataset() = default;

    virtual int rowCount() const = 0;
    virtual int fieldCount() const = 0;
    virtual QString fieldName(int field) const = 0;
    // The value of a cell as an engine value (ReportTypes.h: numbers are
    // Decimals, null is an invalid QVariant).
    virtual QVariant value(int row, int field) const = 0;
    // Case-insensitive; -1 when the dataset has no such field.
    virtual int fieldIndex(const QString& name) const;

    // Called when a prepare run starts and ends: a query opens itself when
    // it is closed, a model fetches every row, a query's cursor is put
    // back where it was.
    virtual void begin() {}
    virtual void end() {}
};

// Rows held in memory; values are normalised as they are added.
class TableDataset : public Dataset {
public:
    explicit TableDataset(const QStringList& fields = {});
    void setFields(const QStringList& fields);
    void addRow(const QVariantList& values);  // missing values are null
    void clearRows() { m_rows.clear(); }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldCount() const override { return int(m_fields.size()); }
    QString fieldName(int field) const override { return m_fields.value(field); }
    QVariant value(int row, int field) const override;
    int fieldIndex(const QString& name) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    std::vector<QVariantList> m_rows;
};

// The rows of a query of the database layer, read in place. Numeric
// columns arrive as exact Decimals, integers as Decimals, dates as dates.
// The query stays owned by the caller and must outlive the prepare run.
class QueryDataset : public Dataset {
public:
    explicit QueryDataset(db::Query& query);
    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    void begin() override;
    void end() override;

private:
    db::Query* m_query;
    int m_savedRow = -1;
};

// The rows of a Qt item model (top-level rows), one field per column, the
// values of the given role. Field names are the given ones, else the
// model's horizontal header texts.
class ModelDataset : public Dataset {
public:
    explicit ModelDataset(QAbstractItemModel* model, int role = Qt::EditRole, const QStringList& fieldNames = {});
    int rowCount() const override;
    int fieldCount() const override;
    QString fieldName(int field) const override;
    QVariant value(int row, int field) const override;
    void begin() override;

private:
    QAbstractItemModel* m_model;
    int m_role;
    QStringList m_names;
};

} // namespace kel::report
