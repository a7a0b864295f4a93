/*
 * Extends the framework's list window with a column layout, the query behind an editor's single
 * row, and deletes that report refusals. SetColumns stores the layout, and each reset of the query
 * model runs ApplyColumns, which puts it on the grid. EditRow opens the row that an editor writes
 * and keeps it in m_row, from which RowId later reads the id. The deletes run on the selection or
 * the current row and then reload the list.
 */
#include "masterdata/common/MasterListForm.h"

#include "platform/db/DbError.h"
#include "platform/db/QueryModel.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/vornWait.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>

#include <algorithm>

TMasterListForm::TMasterListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TBaseListForm(Owner, Mode, AppWindow, Connection)
{
    // The grid does not take ownership of a delegate set on it; as its parent, it still destroys
    // this one.
    m_look = new TMasterGridDelegate(GridListaViewTable);
    GridListaViewTable->setItemDelegate(m_look);
    connect(QList, &QAbstractItemModel::modelReset, this, [this] { ApplyColumns(); });
}

TMasterListForm::~TMasterListForm() = default;

void TMasterListForm::SetColumns(const TListColumns& Columns)
{
    // Only the looks take effect at once. Captions, order and visibility wait for the next model
    // reset, so the columns belong in place before the list is opened.
    m_columns = Columns;
    m_look->ClearLooks();
    for (const TListColumn& c : m_columns)
        m_look->SetLook(c.Field, c.Look);
}

void TMasterListForm::ApplyColumns()
{
    // Without a definition the grid stays as the query gives it, and a query without columns has
    // nothing to arrange yet.
    if (m_columns.isEmpty() || QList->columnCount() == 0)
        return;
    QHeaderView* header = GridListaViewTable->horizontalHeader();
    for (int c = 0; c < QList->columnCount(); ++c)
        GridListaViewTable->setColumnHidden(c, true);
    // Counts only the columns found in the query, so a missing field leaves no gap. With the
    // query's ID, KOD, NAZWA and a layout of NAZWA, KOD, the first move takes NAZWA from 2 to 0;
    // this pushes KOD to 2, and the second move brings it to 1. The visual index must therefore be
    // read afresh in each round.
    int place = 0;
    for (const TListColumn& column : m_columns) {
        const int index = QList->fieldIndex(column.Field);
        if (index < 0)
            continue;
        QList->setHeader(column.Field, column.Caption);
        GridListaViewTable->setColumnHidden(index, false);
        // Export and the clipboard read a cell through the common look.
        if (column.Look == TColumnLook::Amount)
            m_look->setNumericColumn(index, 2);
        const int visual = header->visualIndex(index);
        if (visual != place)
            header->moveSection(visual, place);
        ++place;
        // The caption fits its column the first time the list is shown.
        if (!m_sized)
            header->resizeSection(index, std::max(header->sectionSize(index), header->sectionSizeHint(index) + 8));
    }
    // Later reloads leave the widths alone, so that one the user has set survives them. The early
    // return above keeps a reset without columns from using up this first time.
    m_sized = true;
}

void TMasterListForm::HideFilterBox()
{
    // A widget on a toolbar is shown and hidden through its action, not by itself. The label is
    // recognised by having the filter edit as its buddy.
    for (QAction* a : BarManager->actions()) {
        QWidget* w = BarManager->widgetForAction(a);
        const auto* label = qobject_cast<QLabel*>(w);
        if (a == actBackspace || w == edtZnajdz || (label && label->buddy() == edtZnajdz))
            a->setVisible(false);
    }
}

void TMasterListForm::OpenOnDoubleClick(const std::function<void()>& Open, QTableView* View)
{
    QTableView* view = View ? View : GridListaViewTable;
    // Removes this window's earlier handlers of the signal, the list mode's own among them;
    // otherwise both would run on one double click. A second call thus replaces the first.
    disconnect(view, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(view, &QAbstractItemView::doubleClicked, this, [Open](const QModelIndex& Index) {
        if (Index.isValid())
            Open();
    });
}

void TMasterListForm::FormShow()
{
    TBaseListForm::FormShow();
    // Halved once per window: without m_halved a window of 480 would show at 240 and, shown again,
    // at 120.
    if (m_halfHeight && !m_halved) {
        m_halved = true;
        resize(width(), height() / 2);
    }
}

QVariant TMasterListForm::CurrentValue(const QString& Field) const
{
    const QModelIndex current = GridListaViewTable->currentIndex();
    if (!current.isValid())
        return QVariant();
    return QList->value(current.row(), Field);
}

bool TMasterListForm::IsEmpty() const
{
    return QList->rowCount() == 0;
}

kel::db::Query& TMasterListForm::EditRow(const QString& Table, int Id)
{
    // Replaces the query of the previous call, so a reference or pointer obtained before is no
    // longer valid.
    m_row = std::make_unique<kel::db::Query>(
        QueryConnection(),
        QStringLiteral("SELECT * FROM %1 WHERE ID = :ID").arg(kel::db::Connection::quoteIdentifier(Table.toLower())));
    m_row->setUpdateTable(Table.toLower());
    // The inserted row stays the row of the query when it is opened again.
    m_row->afterPost = [](kel::db::Query& q) {
        if (q.hasField(QStringLiteral("ID")))
            q.setParam(QStringLiteral("ID"), q.field(QStringLiteral("ID")).value());
    };
    m_row->setParam(QStringLiteral("ID"), Id);
    m_row->open();
    return *m_row;
}

int TMasterListForm::RowId() const
{
    // The row may never have been opened, or its id may match nothing, so this is settled before
    // the field is read.
    if (!m_row || !m_row->isOpen() || m_row->isEmpty() || !m_row->hasField(QStringLiteral("ID")))
        return 0;
    return m_row->field(QStringLiteral("ID")).asInteger();
}

bool TMasterListForm::DeleteCurrent(const QString& Sql)
{
    const int id = CurrentId();
    kel::db::Connection& connection = QueryConnection();
    // One body for both ways of running: under a savepoint inside a caller's transaction, directly
    // otherwise.
    auto run = [&] {
        kel::db::Query q(connection, Sql);
        q.setParam(QStringLiteral("ID"), id);
        q.exec();
    };
    // Both ways report through error and done: RunUnderSavepoint returns its outcome, while a
    // direct run throws and the catch fills them.
    kel::db::DbError error{QString()};
    bool done = true;
    try {
        // On a caller's transaction a refused delete must not spoil the rest of it.
        if (connection.inTransaction())
            done = kel::db::RunUnderSavepoint(connection, run, &error);
        else
            run();
    } catch (const kel::db::DbError& e) {
        error = e;
        done = false;
    }
    if (!done) {
        ShowError(error.message(), this);
        return false;
    }
    RefreshList();
    return true;
}

void TMasterListForm::DeleteSelected(::Right Right, const QString& Question, bool DefaultYes, const QString& Caption,
                                     const TDeleteRows& Delete,
                                     const std::function<QString(const QStringList&)>& RefusedMessage)
{
    if (!HasRight(CurrentUserId, Right, true) || IsEmpty())
        return;
    TIntegerDynArray selected;
    GetSelectedIds(selected);
    if (selected.isEmpty() || !AskQuestion(Question, this, DefaultYes))
        return;
    // Inside this class the plain name QList is the list's query model, so Qt's container needs
    // the leading colons.
    const ::QList<int> ids(selected.begin(), selected.end());
    QStringList refused;
    ShowWait(Caption, int(ids.size()));
    try {
        refused = Delete(ids, [] { WaitStep(1); });
    } catch (const kel::db::DbError& e) {
        // The wait window closes before the box opens, and the list is reloaded because some rows
        // may be gone before the failure.
        CloseWait();
        ShowError(e.message(), this, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
        RefreshList();
        return;
    }
    CloseWait();
    if (!refused.isEmpty())
        ShowInfo(RefusedMessage(refused), this, QStringLiteral("Kel"), 400, 180);
    RefreshList();
}

void TMasterListForm::InsertOwnActions(const ::QList<QAction*>& Actions)
{
    // The new separator and the actions go before the first separator, directly below the items of
    // the first group. If there is none, the null pointer makes Qt append them at the end.
    QAction* firstSeparator = nullptr;
    for (QAction* a : pmList->actions())
        if (a->isSeparator()) {
            firstSeparator = a;
            break;
        }
    pmList->insertSeparator(firstSeparator);
    pmList->insertActions(firstSeparator, Actions);
    // Qt inserts before a given action, so the one following actUsun is needed; when that is the
    // last, null appends.
    QAction* afterDelete = nullptr;
    const auto bar = BarManager->actions();
    for (int i = 0; i < bar.size(); ++i)
        if (bar[i] == actUsun && i + 1 < bar.size())
            afterDelete = bar[i + 1];
    BarManager->insertActions(afterDelete, Actions);
    // The bar creates the buttons on insertion, so their style can be set only now.
    for (QAction* a : Actions)
        if (auto* button = qobject_cast<QToolButton*>(BarManager->widgetForAction(a)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
}
