/*
 * Shows query rows in a table and passes edits on without storing them. Load copies the rows into
 * the model; the columns, described separately, find their values by field name, so the query's
 * field order does not matter. Reads go through Value to data, which formats numbers and check
 * boxes, while setData hands a changed value to the Writer callback. The lookup delegate offers a
 * list of choices for a cell, filled by the helper functions at the end. The selection helpers
 * turn view rows into record ids.
 */
#include "documents/sales/InvoiceGrid.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "core/MirtTransactions.h"
#include "platform/base/Decimal.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "platform/base/NumberFormat.h"

#include <QComboBox>

#include <algorithm>

using kel::Decimal;

// Null gives an empty text, and a value that is not a number comes back unchanged. With
// MaxDecimals not above Decimals the places are fixed.
QString FormatGridNumber(const QVariant& Value, int Decimals, int MaxDecimals)
{
    if (Value.isNull() || !Value.isValid())
        return QString();
    const auto d = Decimal::parse(Value.toString());
    if (!d)
        return Value.toString();
    int places = Decimals;
    if (MaxDecimals > Decimals) {
        // Shows the places the value needs, between the two bounds.
        const Decimal r = d->round(MaxDecimals).normalized();
        // With bounds 2 and 4, 1.5 needs one place and shows two, 1.234 shows three, and 1.23456
        // is first rounded and shows four.
        places = std::max(Decimals, std::min(MaxDecimals, r.scale()));
    }
    return kel::FormatAmount(*d, places);
}

TInvoiceGridModel::TInvoiceGridModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TInvoiceGridModel::SetColumns(const QVector<TInvoiceGridColumn>& Columns)
{
    beginResetModel();
    m_columns = Columns;
    endResetModel();
}

// Ignores case, as field names are written in either; -1 when no column shows the field.
int TInvoiceGridModel::ColumnOf(const QString& Field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Field.compare(Field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Takes a full copy of the rows, so the model does not depend on the query afterwards. Field names
// are kept in lower case to match the lookup in Value.
void TInvoiceGridModel::Load(const kel::db::Query& Query)
{
    beginResetModel();
    m_fields.clear();
    m_rows.clear();
    for (int i = 0; i < Query.fieldCount(); ++i)
        m_fields << Query.fieldName(i).toLower();
    // Reading the rows moves the cursor, which a const query does not allow. The position is noted
    // first and restored below, so the caller finds its current record again.
    auto& q = const_cast<kel::db::Query&>(Query);
    const int keep = q.recNo();
    if (q.isOpen() && !q.isEmpty()) {
        m_rows.reserve(q.recordCount());
        for (bool ok = q.first(); ok; ok = q.next())
            m_rows.append(q.rowValues());
        // A position below 0 means there was no current record; the first one is chosen then.
        q.seek(keep < 0 ? 0 : keep);
    }
    endResetModel();
}

void TInvoiceGridModel::Clear()
{
    // Only the rows go; the field names and columns stay for the next Load.
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QVariant TInvoiceGridModel::Value(int Row, const QString& Field) const
{
    const int c = m_fields.indexOf(Field.toLower());
    // A row out of range or an unknown field gives an invalid QVariant, which the callers treat
    // like a null.
    if (Row < 0 || Row >= m_rows.size() || c < 0)
        return QVariant();
    return m_rows[Row].value(c);
}

int TInvoiceGridModel::RowId(int Row) const
{
    // An invalid value converts to 0, so 0 means that there is no such row or no id.
    return Value(Row, QStringLiteral("id")).toInt();
}

int TInvoiceGridModel::RowOfId(int Id) const
{
    const int c = m_fields.indexOf(QStringLiteral("id"));
    for (int r = 0; c >= 0 && r < m_rows.size(); ++r)
        if (m_rows[r].value(c).toInt() == Id)
            return r;
    return -1;
}

QString TInvoiceGridModel::CellText(int Row, int Column) const
{
    const TInvoiceGridColumn& col = m_columns.value(Column);
    const QVariant v = Value(Row, col.Field);
    switch (col.Kind) {
    case TInvoiceGridColumn::TKind::Number: {
        const QString t = FormatGridNumber(v, col.Decimals, col.MaxDecimals);
        // The suffix is added only to a number that is there, so an empty cell does not show a
        // lone unit.
        return t.isEmpty() ? t : t + col.Suffix;
    }
    case TInvoiceGridColumn::TKind::Check:
        // A check column has no text; its state comes from CheckStateRole.
        return QString();
    default:
        return v.toString();
    }
}

int TInvoiceGridModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat: cells have no children, so a valid parent has no rows.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TInvoiceGridModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TInvoiceGridModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const TInvoiceGridColumn& col = m_columns.value(Index.column());
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(Index.row(), Index.column());
    case Qt::EditRole: {
        // A column may show one field and edit another, for example a name on display with its id
        // behind it. The lookup delegate gets the id this way and finds the matching entry.
        const QString f = col.EditField.isEmpty() ? col.Field : col.EditField;
        const QVariant v = Value(Index.row(), f);
        // The editor gets the number in the same format but without the suffix and without
        // no-break spaces, which would get in the way of typing.
        if (col.Kind == TInvoiceGridColumn::TKind::Number && !v.isNull())
            return FormatGridNumber(v, col.Decimals, col.MaxDecimals).remove(QChar(0x00a0));
        return v;
    }
    case Qt::CheckStateRole:
        if (col.Kind == TInvoiceGridColumn::TKind::Check) {
            const QVariant v = Value(Index.row(), col.Field);
            // A boolean CheckedValue reads the cell as a boolean. Any other kind compares texts,
            // so a CheckedValue of 1 matches a cell with 1 or "1".
            const bool on = col.CheckedValue.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == col.CheckedValue.toString();
            return on ? Qt::Checked : Qt::Unchecked;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col.Kind == TInvoiceGridColumn::TKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::ForegroundRole:
        if (RowTextColour) {
            const QColor c = RowTextColour(Index.row());
            // An invalid colour means the row has none of its own, and the view uses its default.
            if (c.isValid())
                return c;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TInvoiceGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole)
        return m_columns.value(Section).Caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TInvoiceGridModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (!Index.isValid())
        return f;
    const TInvoiceGridColumn& col = m_columns.value(Index.column());
    const QString field = col.EditField.isEmpty() ? col.Field : col.EditField;
    // Without a CanEdit callback every cell of an editable column can be changed; with one, it
    // decides per row and field. Check columns get a tick box in place of an editor.
    if (col.Editable && (!CanEdit || CanEdit(Index.row(), field)))
        f |= (col.Kind == TInvoiceGridColumn::TKind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    return f;
}

// The model does not change its own rows. It reports what Writer answers, and a new value shows
// only once Load has brought the rows in again.
bool TInvoiceGridModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || !Writer)
        return false;
    const TInvoiceGridColumn& col = m_columns.value(Index.column());
    const QString field = col.EditField.isEmpty() ? col.Field : col.EditField;
    QVariant v = Value;
    if (Role == Qt::CheckStateRole && col.Kind == TInvoiceGridColumn::TKind::Check) {
        const bool on = Value.toInt() == Qt::Checked;
        // Turns the tick into the stored value: true or false for a boolean column, otherwise
        // CheckedValue when ticked and 0 when cleared.
        v = col.CheckedValue.typeId() == QMetaType::Bool ? QVariant(on) : (on ? col.CheckedValue : QVariant(0));
    } else if (Role != Qt::EditRole) {
        return false;
    }
    return Writer(Index.row(), field, v);
}

TLookupDelegate::TLookupDelegate(std::function<TChoices()> Choices, QObject* Parent)
    : QStyledItemDelegate(Parent)
    , m_choices(std::move(Choices))
{
}

QWidget* TLookupDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(Parent);
    // The choices are asked for each time an editor opens, so the list is as fresh as the function
    // behind it.
    for (const auto& [id, text] : m_choices())
        box->addItem(text, id);
    return box;
}

void TLookupDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    auto* box = static_cast<QComboBox*>(Editor);
    // A value missing from the list gives -1, which leaves the box without a selection;
    // setModelData then writes nothing.
    const int i = box->findData(Index.data(Qt::EditRole));
    box->setCurrentIndex(i);
}

void TLookupDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const
{
    auto* box = static_cast<QComboBox*>(Editor);
    if (box->currentIndex() < 0)
        return;
    // Opening and leaving the editor without a new choice must not count as an edit, so an equal
    // value is not passed on.
    if (box->currentData() == Index.data(Qt::EditRole))
        return;
    Model->setData(Index, box->currentData(), Qt::EditRole);
}

void ApplyGridColumnLayout(QTableView* View, const TInvoiceGridModel& Model)
{
    const auto& columns = Model.Columns();
    for (int c = 0; c < columns.size(); ++c) {
        View->setColumnHidden(c, columns[c].Hidden);
        // A width of 0 or less leaves the column as wide as the view has it.
        if (columns[c].Width > 0)
            View->setColumnWidth(c, columns[c].Width);
    }
}

std::function<TLookupDelegate::TChoices()> ConnectionChoices(std::function<kel::db::Connection&()> Connection,
                                                             kel::db::IdNameList (*Rows)(kel::db::Connection&),
                                                             QWidget* Owner)
{
    // The connection is asked for only when the choices are needed, not when the delegate is
    // built. Owner is held as a plain pointer for the error message and must live as long as the
    // returned function.
    return [Connection = std::move(Connection), Rows, Owner] {
        TLookupDelegate::TChoices out;
        // The window's transaction: a failed read is undone alone.
        kel::db::DbError error{QString()};
        if (!RunKeepingTransaction(Connection(), [&] {
                for (const auto& [id, name] : Rows(Connection()))
                    out.append({id, name});
            }, &error)) {
            // The read may have failed halfway; an incomplete list is not offered.
            out.clear();
            ShowError(error.message(), Owner);
        }
        return out;
    };
}

QVector<int> SelectedGridRowIds(const QTableView* View, const TInvoiceGridModel& Model)
{
    QVector<int> ids;
    if (!View->selectionModel())
        return ids;
    QList<QModelIndex> rows = View->selectionModel()->selectedRows();
    // From the bottom row up: with rows 2 and 5 selected, row 5's id comes first. A caller
    // removing rows in this order does not shift those still to come.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() > b.row(); });
    for (const QModelIndex& r : rows)
        ids.append(Model.RowId(r.row()));
    // With no whole row selected, the row of the current cell counts as the selection.
    if (ids.isEmpty() && View->currentIndex().isValid())
        ids.append(Model.RowId(View->currentIndex().row()));
    return ids;
}

int CurrentGridRowId(const QTableView* View, const TInvoiceGridModel& Model)
{
    const QModelIndex i = View->currentIndex();
    return i.isValid() ? Model.RowId(i.row()) : 0;
}

// The query must have an ID field beside TextField. A closed query gives an empty list, and an
// open one is left past its last record, as its position is not restored here.
TLookupDelegate::TChoices QueryChoices(kel::db::Query& Query, const QString& TextField)
{
    TLookupDelegate::TChoices out;
    if (Query.isOpen())
        for (bool ok = Query.first(); ok; ok = Query.next())
            out.append({Query.field(QStringLiteral("ID")).value(), Query.field(TextField).asString()});
    return out;
}
