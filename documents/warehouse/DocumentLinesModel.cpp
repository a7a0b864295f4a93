/*
 * Shows the rows of a query in a grid from a copy held in memory. Reload copies the query's field
 * names and rows; data() finds a cell by its column's field name and formats it. A typed value
 * travels from a delegate through setData to Writer and is not put into the copy here, so the grid
 * shows it only after another Reload.
 */
#include "documents/warehouse/DocumentLinesModel.h"

#include "platform/base/Decimal.h"
#include "platform/base/NumberFormat.h"

#include <QComboBox>

TDocumentLinesModel::TDocumentLinesModel(kel::db::Query* Lines, QObject* Parent)
    : QAbstractTableModel(Parent), m_lines(Lines)
{
}

void TDocumentLinesModel::SetColumns(const QVector<TLineColumn>& Columns)
{
    beginResetModel();
    m_columns = Columns;
    endResetModel();
    Reload();
}

// The first column with the caption wins; -1 when there is none.
int TDocumentLinesModel::ColumnOf(const QString& Caption) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Caption == Caption)
            return i;
    return -1;
}

void TDocumentLinesModel::Reload()
{
    beginResetModel();
    m_rows.clear();
    m_fields.clear();
    if (m_lines && m_lines->isOpen()) {
        for (int i = 0; i < m_lines->fieldCount(); ++i)
            m_fields << m_lines->fieldName(i);
        // Reading the rows moves the query's cursor, so the record number is noted first and
        // sought again afterwards. Code that works on the query's current row relies on that.
        const int current = m_lines->recNo();
        for (bool ok = m_lines->first(); ok; ok = m_lines->next()) {
            const QVariantList row = m_lines->rowValues();
            m_rows.append(QVector<QVariant>(row.cbegin(), row.cend()));
        }
        if (current >= 0)
            m_lines->seek(current);
    }
    endResetModel();
}

QVariant TDocumentLinesModel::Value(int Row, const QString& Field) const
{
    // The asked name is lowered before the lookup, so "STAN" finds "stan"; the names in m_fields
    // must therefore be lower case. An unknown field or a row out of range gives an invalid value,
    // which callers see as null.
    const int col = m_fields.indexOf(Field.toLower());
    if (Row < 0 || Row >= m_rows.size() || col < 0)
        return QVariant();
    return m_rows[Row].value(col);
}

int TDocumentLinesModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TDocumentLinesModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TDocumentLinesModel::data(const QModelIndex& Index, int Role) const
{
    if (!Index.isValid())
        return QVariant();
    const TLineColumn& c = m_columns[Index.column()];
    const QVariant v = Value(Index.row(), c.Field);
    switch (Role) {
    case Qt::DisplayRole: {
        // The window's own text is asked for first, even for a null value, so it can fill an empty
        // cell.
        if (DisplayText)
            if (const auto text = DisplayText(Index.row(), c.Field, v))
                return *text;
        if (v.isNull())
            return QString();
        if (c.Numeric) {
            // Text that does not parse as a number is shown as it is instead of being hidden.
            const auto d = kel::Decimal::parse(v.toString());
            if (!d)
                return v.toString();
            switch (c.Shown) {
            case TLineNumber::Money:
                return kel::FormatAmount(*d, 2);
            case TLineNumber::Price:
                return kel::FormatNumber(*d, u",0.00##");
            case TLineNumber::Quantity:
                return kel::FormatNumber(*d, u",0.000##");
            case TLineNumber::Stored:
                break;
            }
            // Stored values lose trailing zeros and get a decimal comma: 2.500 shows as 2,5.
            return d->normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','));
        }
        return v.toString();
    }
    case Qt::EditRole:
        // A lookup column shows a name but edits an id, so the editor gets the value of EditField.
        return c.EditField.isEmpty() ? v : Value(Index.row(), c.EditField);
    case Qt::ForegroundRole:
        if (TextColor) {
            const QColor color = TextColor(Index.row(), c.Field);
            if (color.isValid())
                return color;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return c.Numeric ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TDocumentLinesModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Horizontal && Role == Qt::DisplayRole && Section >= 0 && Section < m_columns.size())
        return m_columns[Section].Caption;
    return QAbstractTableModel::headerData(Section, Orientation, Role);
}

Qt::ItemFlags TDocumentLinesModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    // Without an Editing callback, editable columns can be typed into at any time.
    if (Index.isValid() && m_columns[Index.column()].Editable && (!Editing || Editing()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDocumentLinesModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    if (!Index.isValid() || Role != Qt::EditRole || !Writer)
        return false;
    const TLineColumn& c = m_columns[Index.column()];
    return Writer(Index.row(), c.EditField.isEmpty() ? c.Field : c.EditField, Value);
}

QWidget* TWarehouseLookupDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* combo = new QComboBox(Parent);
    // The blank first entry carries no id; choosing it hands an invalid value to setData.
    combo->addItem(QString(), QVariant());
    for (const auto& item : Items)
        combo->addItem(item.second, item.first);
    return combo;
}

void TWarehouseLookupDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const
{
    auto* combo = static_cast<QComboBox*>(Editor);
    // An id not among Items, such as that of a warehouse no longer offered, falls back to the
    // blank entry.
    const int at = combo->findData(Index.data(Qt::EditRole));
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

void TWarehouseLookupDelegate::setModelData(QWidget* Editor, QAbstractItemModel* Model, const QModelIndex& Index) const
{
    auto* combo = static_cast<QComboBox*>(Editor);
    Model->setData(Index, combo->currentData(), Qt::EditRole);
}
