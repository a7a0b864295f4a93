/*
 * Shows a list of links as a grid with a name, a check box and, if switched on, a button per row.
 * The model holds the rows and does not change a link itself: a click on a box or button travels
 * as a signal from model or delegate to the grid, which passes a copy of the row to the window.
 * The window does the work and calls Reload, which fetches the rows through the loader and
 * restores the current row by its key. A model reset makes the grid rebuild its heading spans and
 * column widths.
 */
#include "masterdata/users/LinkGrid.h"

#include "ui/MirtGridLayout.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <optional>

namespace {

// Used both for drawing and for hit testing, so the clickable area is the button as drawn. A cell
// at (100, 20) of 70 by 24 gives a button at (102, 21) of 66 by 22.
QRect buttonRect(const QRect& Cell)
{
    return Cell.adjusted(2, 1, -2, -1);
}

} // namespace

// The model gives the linked state as display text too, which the base class would draw as a word
// beside the box. Dropping the text and its feature flag leaves the box alone.
void TCheckCellDelegate::initStyleOption(QStyleOptionViewItem* Option, const QModelIndex& Index) const
{
    QStyledItemDelegate::initStyleOption(Option, Index);
    Option->text.clear();
    Option->features &= ~QStyleOptionViewItem::HasDisplay;
}

// ---- model

TLinkModel::TLinkModel(QObject* Parent)
    : QAbstractTableModel(Parent)
{
}

void TLinkModel::SetCaptions(const QString& Name, const QString& Check, const QString& Button)
{
    m_nameCaption = Name;
    m_checkCaption = Check;
    m_buttonCaption = Button;
    // The last section depends on the button mode: 1 without buttons, 2 with them.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

// A full reset, because the number of columns can change between two and three; the grid refits
// its columns on that signal.
void TLinkModel::SetButtons(TButtons Buttons, const QString& Text)
{
    beginResetModel();
    m_buttons = Buttons;
    m_buttonText = Text;
    endResetModel();
}

// Replaces the whole list. Pointers obtained from RowAt are invalid afterwards, and the view loses
// its current index, which is why Reload notes the key first.
void TLinkModel::SetRows(QList<TLinkRow> Rows)
{
    beginResetModel();
    m_rows = std::move(Rows);
    endResetModel();
}

// Null for a row out of range, including the -1 of an invalid index, so callers can pass
// Index.row() unchecked. The pointer is good until the next SetRows.
const TLinkRow* TLinkModel::RowAt(int Row) const
{
    return Row >= 0 && Row < m_rows.size() ? &m_rows.at(Row) : nullptr;
}

// Decides in one place whether a row carries a button: the display text, and through it painting
// and clicks, follows this answer, as does PressButton.
bool TLinkModel::HasButton(int Row) const
{
    const TLinkRow* r = RowAt(Row);
    if (!r || r->Heading())
        return false;
    switch (m_buttons) {
    case TButtons::None: return false;
    case TButtons::OnLimitable: return r->Limitable;
    case TButtons::OnLinked: return r->Linked;
    }
    return false;
}

int TLinkModel::rowCount(const QModelIndex& Parent) const
{
    // The table is flat, so a valid parent has no children.
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TLinkModel::columnCount(const QModelIndex& Parent) const
{
    if (Parent.isValid())
        return 0;
    return m_buttons == TButtons::None ? 2 : 3;
}

QVariant TLinkModel::data(const QModelIndex& Index, int Role) const
{
    const TLinkRow* r = RowAt(Index.row());
    if (!r)
        return {};
    switch (Role) {
    case Qt::DisplayRole:
        switch (Index.column()) {
        case ColName: return r->Name;
        case ColCheck: return r->Heading() ? QVariant() : QVariant(r->Linked);
        // An empty text is the sign for the button delegate to draw nothing and ignore clicks.
        case ColButton: return HasButton(Index.row()) ? m_buttonText : QString();
        }
        return {};
    case Qt::CheckStateRole:
        // Headings return no check state at all, so no box is drawn for them; Qt::Unchecked would
        // show an empty one.
        if (Index.column() == ColCheck && !r->Heading())
            return r->Linked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (r->Bold) {
            QFont bold = QApplication::font();
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        return Index.column() == ColName && !r->Description.isEmpty() ? QVariant(r->Description) : QVariant();
    case Qt::UserRole:
        // The row's key, which stays with the link when a reload moves it to another position.
        return r->Key();
    default:
        return {};
    }
}

QVariant TLinkModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case ColName: return m_nameCaption;
    case ColCheck: return m_checkCaption;
    case ColButton: return m_buttonCaption;
    }
    return {};
}

Qt::ItemFlags TLinkModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TLinkRow* r = RowAt(Index.row());
    // Without this flag Qt's delegate does not react to clicks on the box, so headings and a
    // read-only grid keep their state.
    if (r && !r->Heading() && Index.column() == ColCheck && !m_readOnly)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// The passed value is ignored: the request means "flip this row", whatever state the delegate
// worked out. False tells the view that no data changed here.
bool TLinkModel::setData(const QModelIndex& Index, const QVariant& Value, int Role)
{
    Q_UNUSED(Value);
    if (Role != Qt::CheckStateRole || Index.column() != ColCheck || m_readOnly)
        return false;
    const TLinkRow* r = RowAt(Index.row());
    if (!r || r->Heading())
        return false;
    // The window runs the toggle and reloads; the row changes only then.
    emit ToggleRequested(Index.row());
    return false;
}

// ---- button cells

void TButtonCellDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QString text = Index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem cell = Option;
    initStyleOption(&cell, Index);
    // The item is drawn first without text, for its background and selection, so the caption does
    // not show through beneath the button painted over it.
    cell.text.clear();
    const QWidget* widget = Option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, Painter, widget);
    if (text.isEmpty())
        return;
    QStyleOptionButton button;
    button.rect = buttonRect(Option.rect);
    button.text = text;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    style->drawControl(QStyle::CE_PushButton, &button, Painter, widget);
}

bool TButtonCellDelegate::editorEvent(QEvent* Event, QAbstractItemModel* Model, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index)
{
    // The type is tested before the cast below, as other kinds of event arrive here too. Reacting
    // to the release gives one click per press, and a release outside the button's rectangle falls
    // through to the base class.
    if (Event->type() == QEvent::MouseButtonRelease && !Index.data(Qt::DisplayRole).toString().isEmpty()) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton && buttonRect(Option.rect).contains(mouse->position().toPoint())) {
            emit Clicked(Index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(Event, Model, Option, Index);
}

// ---- grid

TLinkGrid::TLinkGrid(const QString& Name, QWidget* Parent)
    : QTableView(Parent)
    , m_model(new TLinkModel(this))
    , m_buttons(new TButtonCellDelegate(this))
    , m_menu(new QMenu(this))
{
    // The model, delegates, menu and actions have the grid as parent and are deleted with it; a
    // view does not take ownership of its delegates by itself.
    setObjectName(Name);
    // Must come before selectionModel() is used below, since setting a model gives the view a new
    // selection model.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegateForColumn(TLinkModel::ColCheck, new TCheckCellDelegate(this));
    setItemDelegateForColumn(TLinkModel::ColButton, m_buttons);
    fitColumns();

    // The grid owns its actions: the menu shows them in the order of its kind.
    actOdswiez = new QAction(QStringLiteral("Odśwież listę"), this);
    actDrukuj = new QAction(QStringLiteral("Drukuj listę"), this);
    actEksport = new QAction(QStringLiteral("Eksportuj listę"), this);
    actResetuj = new QAction(QStringLiteral("Resetuj widok listy"), this);
    m_menu->addActions({actOdswiez, actDrukuj, actEksport, actResetuj});
    connect(actOdswiez, &QAction::triggered, this, [this] { Reload(true); });
    connect(actDrukuj, &QAction::triggered, this,
            [this] { PrintGrid(this, m_printTitle ? m_printTitle() : window()->windowTitle(), 1); });
    connect(actEksport, &QAction::triggered, this, [this] {
        const QString title = m_exportTitle ? m_exportTitle() : window()->windowTitle();
        ExportGridToXls(this, window(), title, title);
    });
    connect(actResetuj, &QAction::triggered, this, [this] { ResetGridLayout(window(), this); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& Pos) { m_menu->exec(viewport()->mapToGlobal(Pos)); });

    connect(m_model, &TLinkModel::ToggleRequested, this, [this](int Row) { RequestToggle(Row); });
    connect(m_buttons, &TButtonCellDelegate::Clicked, this, [this](const QModelIndex& Index) { PressButton(Index.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& Index) {
        // A double click on the box itself is two toggles already.
        if (Index.column() == TLinkModel::ColCheck)
            return;
        if (const TLinkRow* r = m_model->RowAt(Index.row()))
            emit RowDoubleClicked(*r);
    });
    // Listeners get no index and read the row through CurrentRow.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { emit CurrentRowChanged(); });
    // Spans are stored by row number and would sit on the wrong rows after a reload. The widths
    // are redone as well because SetButtons may have added or removed a column.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applySpans();
        fitColumns();
    });
}

void TLinkGrid::fitColumns()
{
    // The name takes the width the box and the button leave.
    QHeaderView* header = horizontalHeader();
    // Otherwise the last column would stretch and ignore its fixed width.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TLinkModel::ColName, QHeaderView::Stretch);
    for (int column : {int(TLinkModel::ColCheck), int(TLinkModel::ColButton)})
        if (column < m_model->columnCount()) {
            header->setSectionResizeMode(column, QHeaderView::Fixed);
            header->resizeSection(column, 70);
        }
}

void TLinkGrid::showEvent(QShowEvent* Event)
{
    // The common look of the window's grids is applied before it shows.
    fitColumns();
    QTableView::showEvent(Event);
}

void TLinkGrid::SetMenu(TMenu Menu)
{
    const bool full = Menu == TMenu::Full;
    actDrukuj->setText(full ? QStringLiteral("Drukuj listę") : QStringLiteral("Drukuj"));
    actEksport->setText(full ? QStringLiteral("Eksportuj listę") : QStringLiteral("Eksport do XLS"));
    // Clearing deletes actions that belong to the menu itself; these belong to the grid, so they
    // survive and can be added again. In the short menu the refresh and reset actions still exist,
    // merely without an entry.
    m_menu->clear();
    if (full)
        m_menu->addActions({actOdswiez, actDrukuj, actEksport, actResetuj});
    else
        m_menu->addActions({actDrukuj, actEksport});
}

void TLinkGrid::SetRefreshCaption(const QString& Caption)
{
    actOdswiez->setText(Caption);
}

void TLinkGrid::applySpans()
{
    // Old spans go first, so a row that is no longer a heading gets its separate cells back.
    clearSpans();
    const int columns = m_model->columnCount();
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (m_model->RowAt(r)->Heading() && columns > 1)
            setSpan(r, 0, 1, columns);
}

// Does nothing until a loader is set. Current row, column and scroll position are kept over the
// reload; if the row is gone, no row is made current.
void TLinkGrid::Reload(bool Hourglass)
{
    if (!m_loader)
        return;
    const TLinkRow* current = CurrentRow();
    // Copied as text now, because the row pointer dies when SetRows replaces the list.
    const QString key = current ? current->Key() : QString();
    const int column = currentIndex().isValid() ? currentIndex().column() : TLinkModel::ColName;
    const int top = verticalScrollBar()->value();
    QList<TLinkRow> rows;
    try {
        // Lives inside the try block, so it is destroyed before the error message opens.
        std::optional<TWaitCursor> wait;
        if (Hourglass)
            wait.emplace();
        rows = m_loader();
    } catch (const kel::db::DbError& e) {
        // After the message the list is still empty, so the grid is shown without rows.
        ShowError(e.message(), window());
    }
    m_model->SetRows(std::move(rows));
    const int row = RowOfKey(key);
    if (row >= 0) {
        setCurrentIndex(m_model->index(row, column));
        selectionModel()->select(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Restored last, because making a row current can scroll the view.
    verticalScrollBar()->setValue(top);
}

// Unlike Reload, this scrolls the row into view. When the key is not found, the current row stays
// and the result is false.
bool TLinkGrid::LocateKey(const QString& Key)
{
    const int row = RowOfKey(Key);
    if (row < 0)
        return false;
    setCurrentIndex(m_model->index(row, TLinkModel::ColName));
    scrollTo(currentIndex());
    return true;
}

int TLinkGrid::RowOfKey(const QString& Key) const
{
    // Reload passes an empty key when there was no current row; it must not match a row.
    if (Key.isEmpty())
        return -1;
    const QList<TLinkRow>& rows = m_model->Rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).Key() == Key)
            return i;
    return -1;
}

// Points into the model's list, so copy the row before anything that may reload the grid.
const TLinkRow* TLinkGrid::CurrentRow() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->RowAt(current.row()) : nullptr;
}

// Checks the row itself, so it can be called directly as well as through the model's signal.
void TLinkGrid::RequestToggle(int Row)
{
    const TLinkRow* r = m_model->RowAt(Row);
    if (!r || r->Heading())
        return;
    setCurrentIndex(m_model->index(Row, TLinkModel::ColCheck));
    // The receiver may call Reload while handling the signal, which frees the row r points to; the
    // copy stays valid until the signal returns.
    const TLinkRow copy = *r;
    emit ToggleRequested(copy);
}

void TLinkGrid::PressButton(int Row)
{
    if (!m_model->HasButton(Row))
        return;
    setCurrentIndex(m_model->index(Row, TLinkModel::ColName));
    // HasButton has already ruled out a missing row, so the pointer needs no test. The copy is
    // taken for the same reason as in RequestToggle.
    const TLinkRow copy = *m_model->RowAt(Row);
    emit ButtonPressed(copy);
}
