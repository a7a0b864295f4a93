/*
 * Shows the result of one query in a table, optionally with heading rows between groups, and
 * passes cell edits to a callback. The grid owns the query and the model: Open and Refresh rerun
 * the query and Load copies its rows into memory, so a changed parameter or SQL text has no effect
 * until one of them runs. View rows are not data rows: the model keeps a list of lines, each
 * pointing to a data row or marked as a heading with -1. Methods that take a row number expect the
 * view row and translate it through that list.
 */
#include "masterdata/pricelists/PriceListGrid.h"

#include "masterdata/common/MasterGrid.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <set>

using kel::db::DbError;

TPriceListGridModel::TPriceListGridModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TPriceListGridModel::SetColumns(const QVector<TGridColumn>& Columns)
{
    beginResetModel();
    m_columns = Columns;
    endResetModel();
}

// Field names are lowered to match the names stored by Load. The rows already loaded are not
// regrouped; the setting applies from the next Load.
void TPriceListGridModel::SetGrouping(const QString& GroupKeyField, const QString& GroupCaptionField)
{
    m_groupKey = GroupKeyField.toLower();
    m_groupCaption = GroupCaptionField.toLower();
}

// Copies all rows and inserts a heading wherever the group key differs from the previous row's.
// The query must be sorted by that key: keys 5, 5, 7 give heading, row, row, heading, row, but 5,
// 7, 5 would give group 5 two headings. A grouping field missing from the query means no headings.
void TPriceListGridModel::Load(const kel::db::Query& Query)
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    m_lines.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_fields << Query.fieldName(i).toLower();
    // Stepping through the rows moves the query's cursor, so the caller's object is changed
    // despite the const parameter.
    auto& q = const_cast<kel::db::Query&>(Query);
    const int keyAt = m_groupKey.isEmpty() ? -1 : int(m_fields.indexOf(m_groupKey));
    const int captionAt = m_groupCaption.isEmpty() ? -1 : int(m_fields.indexOf(m_groupCaption));
    bool first = true;
    QVariant lastKey;
    for (bool more = q.first(); more; more = q.next()) {
        QVariantList row = q.rowValues();
        if (keyAt >= 0) {
            const QVariant key = row.value(keyAt);
            // The first flag is needed for a leading null key: it equals the initial lastKey, and
            // without the flag that group would get no heading.
            if (first || key != lastKey)
                m_lines.push_back({-1, key, captionAt >= 0 ? row.value(captionAt).toString() : key.toString()});
            lastKey = key;
            first = false;
        }
        m_rows.push_back(std::move(row));
        m_lines.push_back({int(m_rows.size()) - 1, {}, {}});
    }
    endResetModel();
}

// Returns a null value for headings, rows out of range and unknown fields, so callers need not
// check the row first. The field name is matched without regard to case.
QVariant TPriceListGridModel::Value(int Row, const QString& Field) const
{
    if (Row < 0 || Row >= m_lines.size() || m_lines[Row].Data < 0)
        return {};
    const int at = int(m_fields.indexOf(Field.toLower()));
    return at < 0 ? QVariant() : m_rows[m_lines[Row].Data].value(at);
}

// 0 means "no id": a heading, a row out of range, or a query without an ID column.
int TPriceListGridModel::RowId(int Row) const
{
    return Value(Row, QStringLiteral("ID")).toInt();
}

bool TPriceListGridModel::IsGroupRow(int Row) const
{
    return Row >= 0 && Row < m_lines.size() && m_lines[Row].Data < 0;
}

QVariant TPriceListGridModel::GroupKey(int Row) const
{
    return IsGroupRow(Row) ? m_lines[Row].Key : QVariant();
}

int TPriceListGridModel::RowOfId(int Id) const
{
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].Data >= 0 && RowId(i) == Id)
            return i;
    return -1;
}

QString TPriceListGridModel::CellText(int Row, int Column) const
{
    if (Row < 0 || Row >= m_lines.size() || Column < 0 || Column >= m_columns.size())
        return {};
    if (m_lines[Row].Data < 0)
        return Column == 0 ? m_lines[Row].Caption : QString();
    const TGridColumn& c = m_columns[Column];
    const QVariant v = Value(Row, c.Field);
    // The column's own formatter comes before the null check, so it has to handle null values
    // itself.
    if (c.Display)
        return c.Display(v);
    if (v.isNull())
        return {};
    switch (c.Kind) {
    // No text for a check column; its state is drawn through CheckStateRole.
    case TGridColumn::TKind::Check: return {};
    case TGridColumn::TKind::Money: return FormatPolishNumber(v, 2) + QStringLiteral(" zł");
    case TGridColumn::TKind::Amount: return FormatPolishNumber(v, 2);
    case TGridColumn::TKind::Integer: return QString::number(v.toLongLong());
    case TGridColumn::TKind::Date: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    case TGridColumn::TKind::Text: break;
    }
    return v.toString();
}

int TPriceListGridModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_lines.size());
}

int TPriceListGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TPriceListGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return {};
    const int row = Index.row();
    const TGridColumn& c = m_columns[Index.column()];
    const bool group = IsGroupRow(row);
    switch (Role) {
    case Qt::DisplayRole: return CellText(row, Index.column());
    case Qt::EditRole: {
        const QVariant v = Value(row, c.Field);
        // The editor receives the number without grouping spaces, ordinary or non-breaking, so a
        // displayed 1 234,50 is edited as 1234,50.
        if (c.Kind == TGridColumn::TKind::Money || c.Kind == TGridColumn::TKind::Amount)
            return v.isNull() ? QString() : FormatPolishNumber(v, 2).remove(QChar(0x00A0)).remove(QLatin1Char(' '));
        return v;
    }
    case Qt::CheckStateRole:
        if (!group && c.Kind == TGridColumn::TKind::Check)
            return Value(row, c.Field).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (!group && (c.Kind == TGridColumn::TKind::Money || c.Kind == TGridColumn::TKind::Amount ||
                       c.Kind == TGridColumn::TKind::Integer))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::FontRole:
        if (group) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (group)
            return QApplication::palette().alternateBase();
        return {};
    default: return {};
    }
}

QVariant TPriceListGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < m_columns.size())
        return m_columns[Section].Caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

// Without a Writer the whole grid is read-only, whatever the columns say. Check columns are
// toggled in place and therefore get the checkable flag instead of a text editor.
Qt::ItemFlags TPriceListGridModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (!Index.isValid() || IsGroupRow(Index.row()))
        return f;
    const TGridColumn& c = m_columns[Index.column()];
    if (c.Editable && Writer) {
        if (c.Kind == TGridColumn::TKind::Check)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// Passes the edit to Writer and returns its answer. The stored rows are not changed and no
// dataChanged is emitted, so the new value becomes visible only after a reload.
bool TPriceListGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || !Writer || IsGroupRow(Index.row()))
        return false;
    const TGridColumn& c = m_columns[Index.column()];
    if (!c.Editable)
        return false;
    QVariant v = Value;
    if (Role == Qt::CheckStateRole)
        v = Value.toInt() == Qt::Checked;
    else if (Role != Qt::EditRole)
        return false;
    return Writer(Index.row(), c.Field, v);
}

TPriceListGrid::TPriceListGrid(kel::db::Connection& Connection, const QString& Sql, QWidget* Parent)
    : QTableView(Parent)
    , m_query(std::make_unique<kel::db::Query>(Connection, Sql))
    , m_model(new TPriceListGridModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
}

TPriceListGrid::~TPriceListGrid() = default;

// Widths are applied after the model has its columns, because the header has no sections to size
// before that. A width of 0 or less leaves the default.
void TPriceListGrid::SetColumns(const QVector<TGridColumn>& Columns)
{
    m_model->SetColumns(Columns);
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Width > 0)
            setColumnWidth(i, Columns[i].Width);
}

void TPriceListGrid::SetParam(const QString& Name, const QVariant& Value)
{
    m_query->setParam(Name, Value);
}

void TPriceListGrid::SetSql(const QString& Sql)
{
    m_query->setSql(Sql);
}

// Unlike Refresh, this lets a database error through to the caller and puts the cursor on the
// first line, which is a heading in a grouped grid.
void TPriceListGrid::Open()
{
    m_query->close();
    m_query->open();
    m_model->Load(*m_query);
    if (m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(0, 0));
    emit Refreshed();
}

// Reruns the query and puts the cursor back on Id, or on the current row's id when Id is 0. If the
// query fails, the error is shown and the old rows stay, because Load is not reached. A selection
// of several rows is not restored.
bool TPriceListGrid::Refresh(int Id)
{
    // Id, column and row are noted before Load, since the model reset clears the current index.
    const int keep = Id ? Id : CurrentId();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    const int oldRow = currentIndex().row();
    try {
        m_query->close();
        m_query->open();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
        return false;
    }
    m_model->Load(*m_query);
    int row = keep ? m_model->RowOfId(keep) : -1;
    // When the id is gone or the cursor stood on a heading, the old position is used, limited to
    // the last line: old row 7 with 5 lines left gives 4. An empty result gives -1 and no current
    // cell.
    if (row < 0)
        row = qMin(qMax(oldRow, 0), m_model->rowCount() - 1);
    if (row >= 0)
        setCurrentIndex(m_model->index(row, column));
    emit Refreshed();
    return true;
}

int TPriceListGrid::CurrentId() const
{
    return currentIndex().isValid() ? m_model->RowId(currentIndex().row()) : 0;
}

// The set puts the rows in display order, whatever order they were selected in. With nothing
// selected the current row is used; headings and rows without an id are left out.
TIntegerDynArray TPriceListGrid::SelectedIds() const
{
    std::set<int> rows;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedRows())
            rows.insert(i.row());
    if (rows.empty() && currentIndex().isValid())
        rows.insert(currentIndex().row());
    TIntegerDynArray out;
    for (int r : rows)
        if (!m_model->IsGroupRow(r) && m_model->RowId(r))
            out << m_model->RowId(r);
    return out;
}

// Has no fallback to the current row, and a heading whose key is null still adds a null entry, so
// the list shows that a heading was selected.
QList<QVariant> TPriceListGrid::SelectedGroupKeys() const
{
    QList<QVariant> out;
    if (!selectionModel())
        return out;
    std::set<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.insert(i.row());
    for (int r : rows)
        if (m_model->IsGroupRow(r))
            out << m_model->GroupKey(r);
    return out;
}

// Counts selected headings as well, so the number can be higher than that of SelectedIds.
int TPriceListGrid::SelectedCount() const
{
    return selectionModel() ? int(selectionModel()->selectedRows().size()) : 0;
}
