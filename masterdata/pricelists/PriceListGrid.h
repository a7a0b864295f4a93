#pragma once

// The grids of the price-list windows: one query on the window's
// connection, its columns with captions and formats, several rows
// selectable. A cell the grid lets the user change is handed to its
// writer, which stores it at once; the grid then shows what the database
// holds. Refreshing reopens the query and goes back to the row of the same
// ID. Rows may be grouped: a group row above each run of rows with the
// same group key, selectable like the others.

#include "core/vornIntegerDynArray.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QVariantMap>
#include <QVector>

#include <functional>
#include <memory>

struct TGridColumn {
    enum class TKind { Text, Check, Money, Amount, Integer, Date };
    QString Field;
    QString Caption;
    TKind Kind = TKind::Text;
    bool Editable = false;
    int Width = 0;
    // Text columns: the shown text of a value (a currency id as its name).
    std::function<QString(const QVariant&)> Display;
};

class TPriceListGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TPriceListGridModel(QObject* Parent = nullptr);

    void SetColumns(const QVector<TGridColumn>& Columns);
    const QVector<TGridColumn>& Columns() const { return m_columns; }
    // Group rows by GroupKeyField (rows of one key are adjacent), captioned
    // with GroupCaptionField. Empty: no grouping.
    void SetGrouping(const QString& GroupKeyField, const QString& GroupCaptionField);
    void Load(const kel::db::Query& Query);

    // A data row's value (invalid on a group row).
    QVariant Value(int Row, const QString& Field) const;
    int RowId(int Row) const;  // 0 on a group row
    bool IsGroupRow(int Row) const;
    QVariant GroupKey(int Row) const;  // the group's key on a group row
    int RowOfId(int Id) const;         // -1 when absent
    int DataRowCount() const { return int(m_rows.size()); }
    QString CellText(int Row, int Column) const;

    // Stores a changed cell (a check box's state as a bool, a text as
    // typed); true when stored.
    std::function<bool(int Row, const QString& Field, const QVariant& Value)> Writer;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
    struct TLine {
        int Data = -1;  // index into m_rows, -1 for a group row
        QVariant Key;
        QString Caption;
    };
    QVector<TGridColumn> m_columns;
    QStringList m_fields;  // of the loaded rows, lower case
    QVector<QVariantList> m_rows;
    QVector<TLine> m_lines;
    QString m_groupKey, m_groupCaption;
};

class TPriceListGrid : public QTableView {
    Q_OBJECT
public:
    TPriceListGrid(kel::db::Connection& Connection, const QString& Sql, QWidget* Parent);
    ~TPriceListGrid() override;

    TPriceListGridModel* Model() const { return m_model; }
    kel::db::Query& Query() const { return *m_query; }
    void SetColumns(const QVector<TGridColumn>& Columns);
    void SetParam(const QString& Name, const QVariant& Value);
    void SetSql(const QString& Sql);

    // Opens the query with the parameters set. Throws kel::db::DbError.
    void Open();
    // Reopens the query and goes back to the row of the same ID (or of Id
    // when given). Errors are shown; false then.
    bool Refresh(int Id = 0);
    bool IsEmpty() const { return m_model->DataRowCount() == 0; }
    int CurrentId() const;
    // The ids of the selected data rows (the current one when none is
    // selected); group rows give nothing here.
    TIntegerDynArray SelectedIds() const;
    // The keys of the selected group rows.
    QList<QVariant> SelectedGroupKeys() const;
    int SelectedCount() const;

signals:
    void Refreshed();

private:
    std::unique_ptr<kel::db::Query> m_query;
    TPriceListGridModel* m_model = nullptr;
};
