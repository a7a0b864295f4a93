#pragma once

#include "core/MirtUtils.h"  // ShowRecordId

// The common look of list grids and the texts their cells display. Export,
// clipboard copy and the screen all take a cell's text from
// GridCellText, so a spreadsheet holds what the user saw.

#include <QHash>
#include <QMargins>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>

class QAbstractItemModel;
class QTableView;

// Formats cells: numbers with thousand separators in the Polish form,
// dates as "yyyy-MM-dd", Booleans as "Tak"/"Nie". Columns whose values
// arrive as text (numeric columns of the server) are marked numeric with
// their number of decimals.
class TGridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TGridDelegate(QObject* parent = nullptr);
    QString displayText(const QVariant& value, const QLocale& locale) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Room a list keeps free inside a cell for what it paints over the
    // rows itself (group captions and sums); none when unset.
    std::function<QMargins(const QModelIndex&)> CellMargins;

    // Column shows a number with the given decimals (-1: as the value has
    // them), followed by Suffix when it has a value (" %").
    void setNumericColumn(int column, int decimals = 2);
    void setNumericColumn(int column, int decimals, const QString& Suffix);
    bool isNumericColumn(int column) const { return m_numeric.contains(column); }
    // Column is drawn as a check box alone: no text beside the box, while
    // copying and exporting the grid still give its "Tak" or "Nie".
    void setCheckColumn(int column, bool on = true);
    QString cellText(const QModelIndex& index) const;

private:
    QHash<int, int> m_numeric;
    QHash<int, QString> m_suffix;
    QSet<int> m_check;
};

// The cell of a column that has a button at its right edge ("..."): a click
// on it, or a double-click on the cell, asks for the cell's value anew.
class TCellButtonDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TCellButtonDelegate(QObject* Parent);
    void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
    bool editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                     const QModelIndex& Index) override;
    // Whether the cell shows its button (the editor is not read-only).
    std::function<bool()> Enabled;
    static QRect ButtonRect(const QRect& Cell);

signals:
    void ButtonClicked(const QModelIndex& Index);
};

// Row height, lines, selection and header look of a list grid; restores the
// stored layout unless the view's Tag is 1. BothLines draws vertical lines
// too (document windows).
void ApplyGridLook(QTableView* View, bool BothLines = false);
// The delegate ApplyGridLook installed, or nullptr.
TGridDelegate* GridDelegate(const QTableView* View);
// The text a cell shows.
QString GridCellText(const QTableView* View, int Row, int Column);
// Makes the model hand out every row it holds (on-demand models).
void FetchAllRows(QAbstractItemModel* Model);

// Reloads the view's query model and puts the current row back on the
// record whose KeyField equals the remembered value (or Id when not 0).
// Hourglass shows the wait cursor meanwhile. Errors reach the caller.
void RefreshDataSet(QTableView* View, const QString& KeyField, bool Hourglass, int Id = 0);
// Makes the row whose KeyField equals Value current; false when none.
bool LocateRecord(QTableView* View, const QString& KeyField, const QVariant& Value);
// The KeyField value of the current row (invalid when none).
QVariant CurrentKeyValue(const QTableView* View, const QString& KeyField);

