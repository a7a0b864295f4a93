#pragma once

// The grids of the goods editor's link tabs: one query on the editor's
// connection with the goods id as its parameter, shown with the tab's
// columns. A cell the tab lets the user change is handed to the tab's
// writer, which stores it at once; the grid then shows what the database
// holds. Refreshing reopens the query and goes back to the row of the same
// key. The customer's demand and card views use them the same way, keyed
// by the customer.

#include "core/vornIntegerDynArray.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>

#include <functional>
#include <memory>

struct TTabColumn {
    enum class TKind { Text, Check, Number, Colour };
    QString Field;
    QString Caption;
    TKind Kind = TKind::Text;
    int Decimals = 0;        // numbers: decimals shown
    QString Suffix;          // numbers: " kg", " szt"
    bool Editable = false;
    int Width = 0;
};

class TTabGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TTabGridModel(QObject* Parent = nullptr);

    void SetColumns(const QVector<TTabColumn>& Columns);
    const QVector<TTabColumn>& Columns() const { return m_columns; }
    // Copies the rows of Query (every field, by name).
    void Load(const kel::db::Query& Query);
    QVariant Value(int Row, const QString& Field) const;
    int RowId(int Row) const;

    // Stores a changed cell (a check box's new state as a bool, a text as
    // typed); true when stored. The tab refreshes itself afterwards.
    std::function<bool(int Row, const QString& Field, const QVariant& Value)> Writer;

    // The text a cell shows.
    QString CellText(int Row, int Column) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
    QVector<TTabColumn> m_columns;
    QStringList m_fields;               // of the loaded rows, lower case
    QVector<QVariantList> m_rows;
};

class TTabGrid : public QTableView {
    Q_OBJECT
public:
    // Sql: the tab's query with the parameter :TOWAR; UpdateTable: the table
    // a dialog bound to the query writes to (empty: none).
    TTabGrid(kel::db::Connection& Connection, const QString& Sql, const QString& UpdateTable, QWidget* Parent);
    // The parameter Open and Refresh bind the owner's id to ("TOWAR" unless
    // set), for grids of other owners' rows (a customer's).
    void SetKeyParam(const QString& Name) { m_keyParam = Name; }
    ~TTabGrid() override;

    TTabGridModel* Model() const { return m_model; }
    kel::db::Query& Query() const { return *m_query; }
    void SetColumns(const QVector<TTabColumn>& Columns);

    // Opens the query for the goods. Throws kel::db::DbError.
    void Open(int GoodsId);
    // Posts pending edits of the query, reopens it and goes back to the row
    // of the same ID, with the hourglass when asked. Errors are shown.
    void Refresh(bool Hourglass = true);
    // Shows the query's rows again without reopening it (after a dialog
    // that refreshed the query itself).
    void Reload();

    bool IsEmpty() const { return m_model->rowCount() == 0; }
    int CurrentRow() const;
    int CurrentId() const;
    QVariant CurrentValue(const QString& Field) const;
    // The ids of the selected rows (the current row when none is selected).
    TIntegerDynArray SelectedIds() const;
    // Puts the query's cursor on the grid's current row.
    void SyncQuery();

signals:
    void Reloaded();

private:
    kel::db::Connection& m_connection;
    std::unique_ptr<kel::db::Query> m_query;
    TTabGridModel* m_model = nullptr;
    int m_goodsId = 0;
    QString m_keyParam = QStringLiteral("TOWAR");
};

// An editor of the features' values with a completion list of the values
// the row's definition has on any goods item.
class TFeatureValueDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TValues = std::function<QStringList(int Row)>;
    TFeatureValueDelegate(TValues Values, QObject* Parent);
    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

private:
    TValues m_values;
};
