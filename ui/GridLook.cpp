/*
 * Gives list grids their look and cell texts, and reloads them without losing the user's place.
 * ApplyGridLook installs a TGridDelegate, whose cellText yields the text both for painting and for
 * GridCellText. RefreshDataSet remembers the key of the current row, refreshes the query model and
 * has LocateRecord find that key again. These row functions work only on a view whose model is a
 * QueryModel and otherwise do nothing. A second delegate draws a button in a cell and reports
 * clicks on it.
 */
#include "ui/GridLook.h"

#include "ui/MirtGridLayout.h"
#include "platform/base/NumberFormat.h"
#include "platform/db/QueryModel.h"
#include "ui/MirtDialog.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QClipboard>
#include <QDate>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QProgressDialog>

#include <algorithm>
#include <QTableView>

namespace {

const QLocale& polish()
{
    static const QLocale l(QLocale::Polish, QLocale::Poland);
    return l;
}

// A numeric column's text through the exact decimal: 99999999999999.99
// shows as it is stored, not as its nearest binary float, grouped as every
// other amount the program shows.
QString formatNumber(const QVariant& value, int decimals)
{
    // Text that does not parse as a decimal is shown unchanged rather than as zero or blank.
    // Negative decimals take over the scale of the value itself.
    const QString text = value.toString().trimmed();
    const std::optional<kel::Decimal> d = kel::Decimal::parse(text);
    if (!d)
        return value.toString();
    if (decimals < 0)
        decimals = d->scale();
    return kel::FormatAmount(*d, decimals);
}

// Drops a source model behind proxies: the query model of the view.
kel::db::QueryModel* queryModel(const QTableView* view)
{
    // Only the view's own model is looked at; any other kind gives nullptr, which the callers take
    // as nothing to do.
    return qobject_cast<kel::db::QueryModel*>(view->model());
}

} // namespace

TGridDelegate::TGridDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void TGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!CellMargins) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem inner(option);
    // Only the copy of the option shrinks, so the base class paints text and background inside the
    // margins and leaves the rest to the list.
    inner.rect = option.rect.marginsRemoved(CellMargins(index));
    QStyledItemDelegate::paint(painter, inner, index);
}

void TGridDelegate::setNumericColumn(int column, int decimals)
{
    m_numeric.insert(column, decimals);
    // Marking a column again without a suffix also drops the one an earlier call gave it.
    m_suffix.remove(column);
}

void TGridDelegate::setNumericColumn(int column, int decimals, const QString& Suffix)
{
    m_numeric.insert(column, decimals);
    if (Suffix.isEmpty())
        m_suffix.remove(column);
    else
        m_suffix.insert(column, Suffix);
}

void TGridDelegate::setCheckColumn(int column, bool on)
{
    if (on)
        m_check.insert(column);
    else
        m_check.remove(column);
}

// Chooses the form by the value's type and ignores the locale passed in, so the view's own locale
// cannot change the text. A double 0.5 becomes "0,50", while integers are written without
// grouping.
QString TGridDelegate::displayText(const QVariant& value, const QLocale& locale) const
{
    Q_UNUSED(locale);
    // Has to come before the switch: a null value still carries a type and would otherwise show as
    // 0 or "Nie".
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return polish().toString(value.toDouble(), 'f', 2);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("Tak") : QStringLiteral("Nie");
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight counts as a date without a time: 2024-03-05 00:00 shows as "2024-03-05", but
        // 14:30 on that day as "2024-03-05 14:30".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    }
    default:
        return value.toString();
    }
}

QString TGridDelegate::cellText(const QModelIndex& index) const
{
    const QVariant v = index.data(Qt::DisplayRole);
    // A null in a numeric column falls through to displayText and stays blank, so no suffix stands
    // alone in the cell.
    if (m_numeric.contains(index.column()) && !v.isNull())
        return formatNumber(v, m_numeric.value(index.column())) + m_suffix.value(index.column());
    return displayText(v, polish());
}

void TGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base class fills the option from the model first; text and alignment are then
    // overwritten, so calling it later would undo them.
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant v = index.data(Qt::DisplayRole);
    const int type = v.typeId();
    const bool numeric = m_numeric.contains(index.column()) || type == QMetaType::Double || type == QMetaType::Int
        || type == QMetaType::LongLong;
    // The text is dropped for painting only; cellText knows nothing of check columns.
    option->text = m_check.contains(index.column()) ? QString() : cellText(index);
    option->displayAlignment = (numeric ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

void ApplyGridLook(QTableView* View, bool BothLines)
{
    // A delegate already in place is kept, together with the numeric and check columns set on it,
    // so the look can be applied again.
    if (!GridDelegate(View))
        View->setItemDelegate(new TGridDelegate(View));
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setAlternatingRowColors(false);
    View->verticalHeader()->setVisible(false);
    View->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    View->verticalHeader()->setDefaultSectionSize(21);
    View->verticalHeader()->setMinimumSectionSize(21);
    View->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    View->horizontalHeader()->setHighlightSections(false);
    View->horizontalHeader()->setStretchLastSection(true);
    View->setWordWrap(false);
    View->setShowGrid(BothLines);
    if (!BothLines) {
        // Horizontal lines only, in the button-face colour.
        View->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(button); }"
                                           "QTableView::item { border-bottom: 1px solid palette(button); }"));
    } else {
        View->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(button); }"));
    }
    // Comes last, so that the stored layout is laid over the defaults set above.
    RestoreGridLayout(View);
}

TGridDelegate* GridDelegate(const QTableView* View)
{
    return qobject_cast<TGridDelegate*>(View->itemDelegate());
}

QString GridCellText(const QTableView* View, int Row, int Column)
{
    const QModelIndex index = View->model()->index(Row, Column);
    if (TGridDelegate* d = GridDelegate(View))
        return d->cellText(index);
    // Without the grid's delegate no column is marked numeric, and the value's type alone decides
    // the text.
    TGridDelegate plain;
    return plain.cellText(index);
}

void FetchAllRows(QAbstractItemModel* Model)
{
    auto* query = qobject_cast<kel::db::QueryModel*>(Model);
    // Other models, and a query already read to its end, only need to hand out their rows, so no
    // progress window is built.
    if (!query || query->complete()) {
        while (Model->canFetchMore(QModelIndex()))
            Model->fetchMore(QModelIndex());
        return;
    }
    // The rest of a list read in blocks comes block by block under a
    // progress bar (its length known when the footer counted the rows), so
    // that the windows repaint meanwhile; input waits until it is read.
    const int expected = query->expectedRowCount();
    // An unknown length gives the range 0 to 0, which Qt shows as a busy bar without a percentage.
    QProgressDialog progress(QStringLiteral("Odczyt wierszy listy..."), QString(), 0, std::max(0, expected),
                             QApplication::activeWindow());
    progress.setObjectName(QStringLiteral("ReadRowsProgress"));
    progress.setWindowTitle(QStringLiteral("Kel"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    progress.setCancelButton(nullptr);
    // With either of these on, reaching the maximum would reset or close the window while rows may
    // still be coming.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    while (Model->canFetchMore(QModelIndex())) {
        Model->fetchMore(QModelIndex());
        // The count is capped at the maximum: with 500 rows expected and 512 read, the bar stays
        // at 500.
        if (expected > 0)
            progress.setValue(std::min(query->sourceRowCount(), expected));
        else
            progress.setValue(0);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QVariant CurrentKeyValue(const QTableView* View, const QString& KeyField)
{
    kel::db::QueryModel* m = queryModel(View);
    const QModelIndex cur = View->currentIndex();
    if (!m || !cur.isValid() || KeyField.isEmpty())
        return QVariant();
    return m->value(cur.row(), KeyField);
}

bool LocateRecord(QTableView* View, const QString& KeyField, const QVariant& Value)
{
    kel::db::QueryModel* m = queryModel(View);
    if (!m || m->fieldIndex(KeyField) < 0)
        return false;
    const int row = m->findRow(KeyField, Value);
    if (row < 0)
        return false;
    // The current column is kept so that the user stays in the same cell column. With none
    // current, or a hidden one, the first visible column is taken, and column 0 if all are hidden.
    int column = View->currentIndex().column();
    if (column < 0 || View->isColumnHidden(column)) {
        column = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            if (!View->isColumnHidden(c)) {
                column = c;
                break;
            }
    }
    const QModelIndex idx = m->index(row, column);
    View->setCurrentIndex(idx);
    View->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    View->scrollTo(idx);
    return true;
}

void RefreshDataSet(QTableView* View, const QString& KeyField, bool Hourglass, int Id)
{
    kel::db::QueryModel* m = queryModel(View);
    if (!m)
        return;
    // The key has to be read before the refresh, while the current index still points at the old
    // record. An Id other than 0 takes precedence, for instance to land on a record just added.
    const QVariant key = Id != 0 ? QVariant(Id) : CurrentKeyValue(View, KeyField);
    if (Hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // Painting is held back so that the grid does not flash at another row before the record is
    // found again.
    View->setUpdatesEnabled(false);
    try {
        m->refresh();
    } catch (...) {
        // Painting and cursor are put back before the error goes on; otherwise the grid would stay
        // frozen and the wait cursor would remain.
        View->setUpdatesEnabled(true);
        if (Hourglass)
            QApplication::restoreOverrideCursor();
        throw;
    }
    // If the record no longer exists the result is ignored and the current row stays as the
    // refresh left it.
    if (key.isValid() && !KeyField.isEmpty())
        LocateRecord(View, KeyField, key);
    View->setUpdatesEnabled(true);
    if (Hourglass)
        QApplication::restoreOverrideCursor();
}

// ---- the cell button

TCellButtonDelegate::TCellButtonDelegate(QObject* Parent)
    : QStyledItemDelegate(Parent)
{
}

// A square at the right edge, at most 22 high and centred vertically. A cell 21 high whose right
// edge is 199 gives a button from 179 to 199; a cell 30 high gives a side of 22, placed 4 below
// the top.
QRect TCellButtonDelegate::ButtonRect(const QRect& Cell)
{
    const int side = std::min(Cell.height(), 22);
    return QRect(Cell.right() - side + 1, Cell.top() + (Cell.height() - side) / 2, side, side);
}

void TCellButtonDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    QStyleOptionViewItem text = Option;
    const bool shown = !Enabled || Enabled();
    // The text ends one pixel before the button, so a long value is cut short instead of running
    // beneath it.
    if (shown)
        text.rect.setRight(ButtonRect(Option.rect).left() - 1);
    QStyledItemDelegate::paint(Painter, text, Index);
    if (!shown)
        return;
    QStyleOptionButton button;
    button.rect = ButtonRect(Option.rect);
    button.text = QStringLiteral("...");
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    const QWidget* widget = Option.widget;
    // The option may come without a widget; the application's style then draws the button.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, Painter, widget);
}

bool TCellButtonDelegate::editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index)
{
    // Without a button the cell behaves like an ordinary one, and a double-click asks for nothing.
    if (Enabled && !Enabled())
        return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
    if (Event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        // Uses the same rectangle as paint, so the area that reacts is the one that is drawn.
        if (mouse->button() == Qt::LeftButton && ButtonRect(Option.rect).contains(mouse->position().toPoint())) {
            emit ButtonClicked(Index);
            return true;
        }
    } else if (Event->type() == QEvent::MouseButtonDblClick) {
        emit ButtonClicked(Index);
        return true;
    }
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}
