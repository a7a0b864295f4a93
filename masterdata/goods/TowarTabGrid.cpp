/*
 * Shows the rows of one query in a grid and passes edited cells to a writer function. Open binds
 * the owner's id and runs the query, Reload copies its rows into the model, and Refresh does both
 * again while keeping the user's place. The model holds copies, so the query's cursor and the
 * grid's current row are separate positions: Reload carries the first over to the grid, SyncQuery
 * the second back to the query. A delegate for feature values adds completion to the cell editor.
 */
#include "masterdata/goods/TowarTabGrid.h"

#include "core/MirtUtils.h"
#include "masterdata/common/Colours.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>

using kel::db::DbError;

TTabGridModel::TTabGridModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TTabGridModel::SetColumns(const QVector<TTabColumn>& Columns)
{
    beginResetModel();
    m_columns = Columns;
    endResetModel();
}

// Copies all rows, so the model needs the query no more until the next load. A query that is not
// open leaves the model without rows.
void TTabGridModel::Load(const kel::db::Query& Query)
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    // Names are kept in lower case because Value lowers the name it is asked for; both sides must
    // do the same for a field to be found.
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_fields << Query.fieldName(i).toLower();
    if (Query.isOpen()) {
        // The query's cursor is left where it was.
        auto& q = const_cast<kel::db::Query&>(Query);
        const int at = q.recNo();
        for (bool more = q.first(); more; more = q.next())
            m_rows.append(q.rowValues());
        if (at >= 0)
            q.seek(at);
    }
    endResetModel();
}

// A row out of range or an unknown field gives an invalid QVariant, so callers may pass row -1.
QVariant TTabGridModel::Value(int Row, const QString& Field) const
{
    const int col = m_fields.indexOf(Field.toLower());
    if (Row < 0 || Row >= m_rows.size() || col < 0)
        return QVariant();
    return m_rows[Row].value(col);
}

// Returns 0 when the row or its id is missing; the grid's methods take 0 as "no row".
int TTabGridModel::RowId(int Row) const
{
    return Value(Row, QStringLiteral("id")).toInt();
}

QString TTabGridModel::CellText(int Row, int Column) const
{
    if (Column < 0 || Column >= m_columns.size())
        return QString();
    const TTabColumn& c = m_columns[Column];
    const QVariant v = Value(Row, c.Field);
    switch (c.Kind) {
    case TTabColumn::TKind::Check:
        return v.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case TTabColumn::TKind::Colour:
        return QString();
    case TTabColumn::TKind::Number: {
        // A null number is shown as zero. Text that is no number is shown as it stands, without
        // grouping or suffix.
        const auto d = kel::Decimal::parse(v.isNull() ? QStringLiteral("0") : v.toString());
        if (!d)
            return v.toString();
        return FormatDecimalGrouped(*d, c.Decimals) + c.Suffix;
    }
    case TTabColumn::TKind::Text:
        break;
    }
    return v.toString();
}

int TTabGridModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat, so a cell has no children and a valid parent gets 0.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TTabGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TTabGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const TTabColumn& c = m_columns[Index.column()];
    // A check column answers only the check state role. Its "Tak" or "Nie" comes from CellText
    // alone, otherwise the cell would show the word beside the box.
    if (c.Kind == TTabColumn::TKind::Check) {
        if (Role == Qt::CheckStateRole)
            return Value(Index.row(), c.Field).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    }
    if (c.Kind == TTabColumn::TKind::Colour) {
        const QVariant v = Value(Index.row(), c.Field);
        // Null leaves the cell unpainted, whereas 0 is a colour value like the others and is
        // painted.
        if (Role == Qt::BackgroundRole && !v.isNull())
            return ColourOf(v.toInt());
        return QVariant();
    }
    // The editor opens on the same text the cell shows, suffix included. That lets setData compare
    // the two texts to see whether anything was changed.
    if (Role == Qt::DisplayRole || Role == Qt::EditRole)
        return CellText(Index.row(), Index.column());
    if (Role == Qt::TextAlignmentRole && c.Kind == TTabColumn::TKind::Number)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant TTabGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < m_columns.size())
        return m_columns[Section].Caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TTabGridModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (!Index.isValid() || !m_columns[Index.column()].Editable)
        return f;
    // A check column is made checkable and not editable, so a click toggles the box and no text
    // editor opens over it.
    if (m_columns[Index.column()].Kind == TTabColumn::TKind::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// Leaves the model's own copy alone: the new value appears once the tab has loaded the rows again.
// The result is the writer's, and without a writer nothing can be changed.
bool TTabGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || !Writer)
        return false;
    const TTabColumn& c = m_columns[Index.column()];
    if (!c.Editable)
        return false;
    if (c.Kind == TTabColumn::TKind::Check) {
        if (Role != Qt::CheckStateRole)
            return false;
        // The view sends a check state, not a bool: Qt::Checked is 2 and becomes true,
        // Qt::Unchecked is 0 and becomes false.
        return Writer(Index.row(), c.Field, Value.toInt() == Qt::Checked);
    }
    if (Role != Qt::EditRole)
        return false;
    // The typed text goes to the tab's writer only when it changed.
    if (Value.toString() == CellText(Index.row(), Index.column()))
        return false;
    // The writer gets the text as typed, also for number columns, so parsing and checking it is
    // the writer's task.
    return Writer(Index.row(), c.Field, Value.toString());
}

// ---- the grid

TTabGrid::TTabGrid(kel::db::Connection& Connection, const QString& Sql, const QString& UpdateTable, QWidget* Parent)
    : QTableView(Parent)
    , m_connection(Connection)
    , m_query(std::make_unique<kel::db::Query>(Connection, Sql))
    , m_model(new TTabGridModel(this))
{
    if (!UpdateTable.isEmpty())
        m_query->setUpdateTable(UpdateTable);
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setSortingEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(false);
}

TTabGrid::~TTabGrid() = default;

void TTabGrid::SetColumns(const QVector<TTabColumn>& Columns)
{
    // The model must have its columns before the widths are set, since the header has no sections
    // to size until then. A width of 0 keeps the default.
    m_model->SetColumns(Columns);
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns[i].Width > 0)
            setColumnWidth(i, Columns[i].Width);
}

void TTabGrid::Open(int GoodsId)
{
    // Kept so that Refresh can bind the same id again.
    m_goodsId = GoodsId;
    m_query->close();
    m_query->setParam(m_keyParam, GoodsId);
    m_query->open();
    Reload();
}

void TTabGrid::Refresh(bool Hourglass)
{
    // Both are read before the reload, because resetting the model clears the current index.
    const int row = CurrentRow();
    const int id = CurrentId();
    setEnabled(false);
    if (Hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Pending edits are posted before the query is closed, as closing it would lose them.
        PostIfModified(*m_query);
        m_query->close();
        m_query->setParam(m_keyParam, m_goodsId);
        m_query->open();
    } catch (const DbError& e) {
        ShowError(e.message(), window(), QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    }
    if (Hourglass)
        QApplication::restoreOverrideCursor();
    setEnabled(true);
    // Runs after an error too, so the grid shows what the query really holds: no rows if it could
    // not be reopened. Reloaded is emitted in here, before the user's row is restored below.
    Reload();
    int target = -1;
    for (int r = 0; r < m_model->rowCount() && id != 0; ++r)
        if (m_model->RowId(r) == id)
            target = r;
    // When the id is gone, the same position is used, limited to the last row. With the last of
    // five rows deleted, row 4 becomes qMin(4, 3) = 3.
    if (target < 0 && row >= 0 && m_model->rowCount() > 0)
        target = qMin(row, m_model->rowCount() - 1);
    if (target >= 0)
        setCurrentIndex(m_model->index(target, 0));
}

void TTabGrid::Reload()
{
    m_model->Load(*m_query);
    // Load copies the rows from the first on, so the query's record number, counted from 0, is
    // also the grid row.
    if (m_query->isOpen() && m_query->recNo() >= 0 && m_query->recNo() < m_model->rowCount())
        setCurrentIndex(m_model->index(m_query->recNo(), 0));
    emit Reloaded();
}

int TTabGrid::CurrentRow() const
{
    const QModelIndex i = currentIndex();
    // Without a current index the first row counts as current, and -1 is returned only for an
    // empty grid. CurrentId and CurrentValue follow this rule.
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

int TTabGrid::CurrentId() const
{
    return m_model->RowId(CurrentRow());
}

QVariant TTabGrid::CurrentValue(const QString& Field) const
{
    return m_model->Value(CurrentRow(), Field);
}

TIntegerDynArray TTabGrid::SelectedIds() const
{
    TIntegerDynArray ids;
    if (selectionModel())
        for (const QModelIndex& i : selectionModel()->selectedRows())
            IntArrayAdd(ids, m_model->RowId(i.row()));
    // With nothing selected the current row stands in, so the result is empty only when that row
    // has no id.
    if (ids.isEmpty() && CurrentId() != 0)
        IntArrayAdd(ids, CurrentId());
    return ids;
}

void TTabGrid::SyncQuery()
{
    const int id = CurrentId();
    // The row is looked up by its ID and not by its number, so the query's cursor finds it
    // wherever it stands in the query.
    if (id != 0 && m_query->isOpen())
        m_query->locate(QStringLiteral("ID"), id);
}

// ---- feature values

TFeatureValueDelegate::TFeatureValueDelegate(TValues Values, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , m_values(std::move(Values))
{
}

// Only a line edit gets the length limit and the completion; another kind of editor is returned as
// the base class made it. The completer is a child of the editor and goes with it, so each edit
// starts with a new list, empty when no value function was given.
QWidget* TFeatureValueDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                             const QModelIndex& Index) const
{
    QWidget* w = QStyledItemDelegate::createEditor(Parent, Option, Index);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setMaxLength(200);
        // Reloaded each time a value is edited: another goods item may have
        // been given a new value meanwhile.
        auto* completer = new QCompleter(m_values ? m_values(Index.row()) : QStringList(), e);
        // Typing "cz" also offers "Czarny", so an existing value is found whatever case the user
        // types.
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        e->setCompleter(completer);
    }
    return w;
}
