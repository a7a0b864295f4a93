#pragma once

// The grids of the sales invoice window: the rows of one of the window's
// queries shown in the columns the window names. The model keeps a copy
// of the rows (reloaded after every change, the database computes the
// values); a cell the user changes goes to the window's writer, which
// validates it and stores it under a savepoint. Lookup columns (unit,
// discount, rate) show the name and edit the id through a combo box.

#include "platform/db/IdNameList.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStyledItemDelegate>
#include <QVector>

#include <functional>

class QTableView;
class QWidget;

struct TInvoiceGridColumn {
    enum class TKind { Text, Number, Check, Lookup };
    QString Field;      // shown (for a lookup: the text field)
    QString Caption;
    TKind Kind = TKind::Text;
    int Decimals = 2;   // numbers: decimals shown ("0.000##" shows at most MaxDecimals)
    int MaxDecimals = -1;
    QString Suffix;
    bool Editable = false;
    bool Hidden = false;
    int Width = 0;
    QString EditField;  // the field written (a lookup's id); the shown one when empty
    // A check box column's value for checked (other values are unchecked).
    QVariant CheckedValue = true;
};

class TInvoiceGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TInvoiceGridModel(QObject* Parent = nullptr);

    void SetColumns(const QVector<TInvoiceGridColumn>& Columns);
    const QVector<TInvoiceGridColumn>& Columns() const { return m_columns; }
    int ColumnOf(const QString& Field) const;
    // Copies every row of the query (every field, by name).
    void Load(const kel::db::Query& Query);
    void Clear();
    QVariant Value(int Row, const QString& Field) const;
    int RowId(int Row) const;
    int RowOfId(int Id) const;

    // Stores a changed cell: (row, field written, value); true when stored.
    std::function<bool(int Row, const QString& Field, const QVariant& Value)> Writer;
    // Whether a cell may be edited now (view mode, the price of the mode).
    std::function<bool(int Row, const QString& Field)> CanEdit;
    // A cell's text colour; invalid: the common one.
    std::function<QColor(int Row)> RowTextColour;

    QString CellText(int Row, int Column) const;

    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role = Qt::EditRole) override;

private:
    QVector<TInvoiceGridColumn> m_columns;
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};

// The combo box of a lookup column: the choices (id, text) come from the
// window when the editor opens.
class TLookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using TChoices = QVector<QPair<QVariant, QString>>;
    explicit TLookupDelegate(std::function<TChoices()> Choices, QObject* Parent = nullptr);

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;

private:
    std::function<TChoices()> m_choices;
};

// Hides and sizes the view's columns as the model's columns say.
void ApplyGridColumnLayout(QTableView* View, const TInvoiceGridModel& Model);
// A lookup column's choices from the rows of an open query: its ID and
// TextField; none while the query is closed.
TLookupDelegate::TChoices QueryChoices(kel::db::Query& Query, const QString& TextField);
// A lookup column's choices read through Rows on the window's connection
// each time the editor opens; a failed read is undone alone (a savepoint
// of the window's transaction), shown over Owner, and offers none.
std::function<TLookupDelegate::TChoices()> ConnectionChoices(std::function<kel::db::Connection&()> Connection,
                                                             kel::db::IdNameList (*Rows)(kel::db::Connection&),
                                                             QWidget* Owner);
// The ids of the view's selected rows, the lowest row last (so that work
// done row by row from the front keeps the rows still to come in place);
// with none selected, the current row's; none without a current row.
QVector<int> SelectedGridRowIds(const QTableView* View, const TInvoiceGridModel& Model);
// The id of the view's current row; 0 without one.
int CurrentGridRowId(const QTableView* View, const TInvoiceGridModel& Model);

// The formatting of the grids' numbers: decimal comma, thousands grouped
// with a blank, Decimals places (up to MaxDecimals when given: ",0.000##").
QString FormatGridNumber(const QVariant& Value, int Decimals, int MaxDecimals = -1);
