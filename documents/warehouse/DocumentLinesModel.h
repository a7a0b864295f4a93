#pragma once

// The grid model of a warehouse document's lines: the rows of the lines
// query, the columns the window names (a field, its caption, whether the
// user types into it), a writer the window gives for typed values, and
// the looks the window asks for (text colour, a lookup combo per column).

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPair>
#include <QStyledItemDelegate>
#include <QVector>

#include <functional>
#include <optional>

// How a numeric column shows its values: as stored (trailing zeros
// dropped), as money (two places), as a unit price kept to four places
// (two, up to four when the price has them), or as a quantity (three
// places, up to five when the value has them), as the sales invoice shows
// them; all but the first with the thousands grouped and a decimal comma.
enum class TLineNumber { Stored, Money, Price, Quantity };

struct TLineColumn {
    QString Field;      // the field shown
    QString Caption;
    bool Editable = false;
    // The field a typed value goes to (a lookup column shows a name and
    // writes an id); empty: Field.
    QString EditField;
    int Width = 80;
    bool Numeric = false;
    TLineNumber Shown = TLineNumber::Stored;
};

class TDocumentLinesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TDocumentLinesModel(kel::db::Query* Lines, QObject* Parent);

    void SetColumns(const QVector<TLineColumn>& Columns);
    const QVector<TLineColumn>& Columns() const { return m_columns; }
    int ColumnOf(const QString& Caption) const;
    // The query's rows changed (reopened, refreshed): the grid reads again.
    void Reload();

    // Stores a typed value: row, the field written, the value. False keeps
    // the old value (the writer told the user why).
    std::function<bool(int Row, const QString& Field, const QVariant& Value)> Writer;
    // The shown text of a cell in place of its value; nothing: the value.
    std::function<std::optional<QString>(int Row, const QString& Field, const QVariant& Value)> DisplayText;
    // The text colour of a cell; invalid: the default.
    std::function<QColor(int Row, const QString& Field)> TextColor;
    // Whether the user may type at all (view mode says no).
    std::function<bool()> Editing;

    QVariant Value(int Row, const QString& Field) const;
    int rowCount(const QModelIndex& Parent = {}) const override;
    int columnCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role) const override;
    QVariant headerData(int Section, Qt::Orientation Orientation, int Role) const override;
    Qt::ItemFlags flags(const QModelIndex& Index) const override;
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override;

private:
    kel::db::Query* m_lines;
    QVector<TLineColumn> m_columns;
    QVector<QVector<QVariant>> m_rows;
    QStringList m_fields;
};

// A combo of (id, name) rows for a lookup column.
class TWarehouseLookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TWarehouseLookupDelegate(QObject* Parent) : QStyledItemDelegate(Parent) {}
    QVector<QPair<int, QString>> Items;

    QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
    void setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const override;
};
