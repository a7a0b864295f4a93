/*
 * Shows the customers one salesperson handles and, beside them, the goods of the focused customer.
 * A tick in the customer list is not kept by its model: it goes as a signal to the window, which
 * stores the link and reads both lists again, so the grids show what the database holds. Moving
 * through the customers restarts a short timer, and the goods are read when it runs out. The edit
 * flag, fixed in the constructor, decides whether ticking and opening a customer work, and it is
 * also passed to the customer query.
 */
#include "reports/commissions/UzytkownikTowar.h"

#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "masterdata/users/RightsLinks.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "reports/commissions/CommissionQueries.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/MirtGridExport.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

// ---- the customers

void TKontrahenciHandlowcaModel::SetRows(QList<TKontrahentHandlowca> Rows)
{
    // The reset makes an attached view drop its current index, so ReloadCustomers saves the focus
    // before it calls this and sets it again after.
    beginResetModel();
    m_rows = std::move(Rows);
    endResetModel();
}

// A flat table: a valid parent is a cell, which has no children, so it must answer 0.
int TKontrahenciHandlowcaModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TKontrahenciHandlowcaModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

// An invalid index has row -1 and gets an empty value, as does a row past the end.
QVariant TKontrahenciHandlowcaModel::data(const QModelIndex& Index, int Role) const
{
    if (Index.row() < 0 || Index.row() >= m_rows.size())
        return {};
    const TKontrahentHandlowca& r = m_rows.at(Index.row());
    if (Role == Qt::DisplayRole) {
        switch (Index.column()) {
        case ColPrzypisany: return {};  // the tick shows it
        case ColKontrahent: return r.Nazwa;
        // Dni stays a QVariant so that a NULL from the database shows as a blank cell and not as
        // 0.
        case ColDni: return r.Dni;
        }
    }
    if (Role == Qt::CheckStateRole && Index.column() == ColPrzypisany)
        return r.Przypisany ? Qt::Checked : Qt::Unchecked;
    // The customer's id is given for each column of the row, whichever cell is asked.
    if (Role == Qt::UserRole)
        return r.Id;
    return {};
}

QVariant TKontrahenciHandlowcaModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    // The vertical header is left to Qt, which numbers the rows from 1.
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case ColPrzypisany: return QStringLiteral("Przypisany");
    case ColKontrahent: return QStringLiteral("Kontrahent");
    case ColDni: return QStringLiteral("+ Dni");
    }
    return {};
}

// Without the edit right the rows lose the selectable flag and the tick column never becomes
// checkable, so a click there changes nothing.
Qt::ItemFlags TKontrahenciHandlowcaModel::flags(const QModelIndex& Index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(Index);
    if (!m_editable)
        return f & ~Qt::ItemIsSelectable;
    if (Index.column() == ColPrzypisany)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TKontrahenciHandlowcaModel::setData(const QModelIndex& Index, const QVariant&, int Role)
{
    // Repeats the condition of flags(), since setData can also be called directly.
    if (!m_editable || Role != Qt::CheckStateRole || Index.column() != ColPrzypisany)
        return false;
    // The window stores the change and reads the list again.
    emit ToggleRequested(Index.row());
    // False because no value was set here. The signal is handled before emit returns, and the
    // handler resets the model, so Index must not be used after it.
    return false;
}

// ---- the goods of the focused customer

void TTowaryKontrahentaModel::SetRows(QList<TTowarPrzypisany> Rows)
{
    // Replaces the whole list in one reset; loadGoods passes an empty list when no customer is
    // focused.
    beginResetModel();
    m_rows = std::move(Rows);
    endResetModel();
}

int TTowaryKontrahentaModel::rowCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : int(m_rows.size());
}

int TTowaryKontrahentaModel::columnCount(const QModelIndex& Parent) const
{
    return Parent.isValid() ? 0 : ColumnCount;
}

QVariant TTowaryKontrahentaModel::data(const QModelIndex& Index, int Role) const
{
    if (Index.row() < 0 || Index.row() >= m_rows.size())
        return {};
    const TTowarPrzypisany& r = m_rows.at(Index.row());
    if (Role == Qt::DisplayRole) {
        switch (Index.column()) {
        case ColGrupa: return r.Grupa;
        case ColNazwa: return r.Nazwa;
        case ColSymbol: return r.Symbol;
        case ColPrzypisane: return {};  // the tick shows it
        }
    }
    if (Role == Qt::CheckStateRole && Index.column() == ColPrzypisane)
        return r.Przypisany ? Qt::Checked : Qt::Unchecked;
    // Goods that are not assigned stay in the list in grey text, in each column of the row.
    if (Role == Qt::ForegroundRole && !r.Przypisany)
        return QColor(Qt::gray);
    if (Role == Qt::UserRole)
        return r.Id;
    return {};
}

QVariant TTowaryKontrahentaModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation != Qt::Horizontal || Role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(Section, Orientation, Role);
    switch (Section) {
    case ColGrupa: return QStringLiteral("Grupa");
    case ColNazwa: return QStringLiteral("Nazwa");
    case ColSymbol: return QStringLiteral("Symbol");
    case ColPrzypisane: return QStringLiteral("Przypisane");
    }
    return {};
}

// ---- the window

TUzytkownikTowarForm::TUzytkownikTowarForm(QWidget* Owner, int UserId)
    : TBaseModalForm(Owner)
    , m_user(UserId)
    , m_edit(HasRight(CurrentUserId, Right::ManageUsers, false))
{
    setObjectName(QStringLiteral("UzytkownikTowarForm"));
    setWindowTitle(Caption());
    // build() reads m_edit for the hint, the tick column and the selection mode, so the flag must
    // be set before it runs.
    build();
    resize(900, 600);
}

void TUzytkownikTowarForm::build()
{
    // Changes are stored as they are made, so there is nothing to cancel and the one button left
    // only closes the window.
    btnCancel->setVisible(false);
    btnOK->setText(QStringLiteral("Zamknij"));
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Handlowiec:"), ClientArea()));
    lblHandlowiec = new QLabel(ClientArea());
    lblHandlowiec->setObjectName(QStringLiteral("lblHandlowiec"));
    QFont bold = lblHandlowiec->font();
    bold.setBold(true);
    lblHandlowiec->setFont(bold);
    head->addWidget(lblHandlowiec);
    head->addStretch(1);
    auto* btnDrukuj = new QPushButton(QStringLiteral("Drukuj list kontrahentów"), ClientArea());
    btnDrukuj->setObjectName(QStringLiteral("btnDrukuj"));
    auto* btnEksport = new QPushButton(QStringLiteral("Eksport listy kontrahentów do XLS"), ClientArea());
    btnEksport->setObjectName(QStringLiteral("btnEksport"));
    head->addWidget(btnDrukuj);
    head->addWidget(btnEksport);
    layout->addLayout(head);

    // A read-only viewer gets an empty label, because the double click the hint describes does
    // nothing for him.
    lblPodpowiedz = new QLabel(m_edit ? HintText() : QString(), ClientArea());
    lblPodpowiedz->setObjectName(QStringLiteral("lblPodpowiedz"));
    layout->addWidget(lblPodpowiedz);

    auto* split = new QSplitter(Qt::Horizontal, ClientArea());
    m_customers = new TKontrahenciHandlowcaModel(this);
    m_customers->SetEditable(m_edit);
    gridKontrahenci = new QTableView(split);
    gridKontrahenci->setObjectName(QStringLiteral("gridKontrahenci"));
    gridKontrahenci->setModel(m_customers);
    ApplyGridLook(gridKontrahenci);
    // This stops cell editors only. A click on a tick box still reaches setData through the
    // delegate.
    gridKontrahenci->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridKontrahenci->setSelectionBehavior(QAbstractItemView::SelectRows);
    // NoSelection removes the highlight but not the current index, so the goods list follows the
    // focused row in read-only mode too.
    gridKontrahenci->setSelectionMode(m_edit ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    m_goods = new TTowaryKontrahentaModel(this);
    gridTowary = new QTableView(split);
    gridTowary->setObjectName(QStringLiteral("gridTowary"));
    gridTowary->setModel(m_goods);
    ApplyGridLook(gridTowary);
    gridTowary->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTowary->setSelectionBehavior(QAbstractItemView::SelectRows);
    split->addWidget(gridKontrahenci);
    split->addWidget(gridTowary);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);

    actDrukuj = new QAction(QStringLiteral("Drukuj list kontrahentów"), this);
    actEksport = new QAction(QStringLiteral("Eksport listy kontrahentów do XLS"), this);
    auto* menu = new QMenu(this);
    menu->addAction(actDrukuj);
    menu->addAction(actEksport);
    gridKontrahenci->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(gridKontrahenci, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& At) { menu->popup(gridKontrahenci->viewport()->mapToGlobal(At)); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintCustomers(); });
    connect(actEksport, &QAction::triggered, this, [this] { ExportCustomers(); });
    // The buttons trigger the menu's actions, so both ways run the same code.
    connect(btnDrukuj, &QPushButton::clicked, actDrukuj, &QAction::trigger);
    connect(btnEksport, &QPushButton::clicked, actEksport, &QAction::trigger);

    // The goods follow the focused customer once it rests.
    tmrTowary = new QTimer(this);
    // start() on a running timer begins the wait again. With 350 ms and row changes at 0, 200 and
    // 400 ms, the goods are read once, at about 750 ms.
    tmrTowary->setSingleShot(true);
    tmrTowary->setInterval(GoodsDelayMs);
    connect(tmrTowary, &QTimer::timeout, this, [this] { loadGoods(); });
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(gridKontrahenci->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { tmrTowary->start(); });
    connect(m_customers, &TKontrahenciHandlowcaModel::ToggleRequested, this, [this](int Row) { ToggleRow(Row); });
    connect(gridKontrahenci, &QTableView::doubleClicked, this, [this](const QModelIndex& Index) {
        if (Index.isValid())
            OpenRow(Index.row());
    });
}

// The name is read first and kept for the print title. If that fails, the label stays empty and
// the customers are still loaded.
void TUzytkownikTowarForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        m_name = TTowarPrzypiszLogic(QueryConnection(), m_user, 0).SalesmanName();
        lblHandlowiec->setText(m_name);
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    ReloadCustomers();
}

// The view's index can be missing or lie past the end of the rows; both give 0, which callers take
// as no customer.
int TUzytkownikTowarForm::FocusedCustomer() const
{
    const QModelIndex index = gridKontrahenci->currentIndex();
    if (!index.isValid() || index.row() >= m_customers->Rows().size())
        return 0;
    return m_customers->Rows().at(index.row()).Id;
}

// Remembers the customer by id and not by row number, since the new list may have other rows or
// another order.
void TUzytkownikTowarForm::ReloadCustomers()
{
    const int focused = FocusedCustomer();
    const int scroll = gridKontrahenci->verticalScrollBar()->value();
    // Without a current cell the column is -1, which would make an invalid index below; 0 is used
    // then.
    const int column = std::max(0, gridKontrahenci->currentIndex().column());
    QList<TKontrahentHandlowca> rows;
    try {
        TWaitCursor wait;
        kel::db::Query q(QueryConnection(), kel::commissions::AssignedCustomersSql());
        q.setParam(QStringLiteral("U"), m_user);
        q.setParam(QStringLiteral("WSZYSCY"), m_edit);
        q.open();
        rows.reserve(q.recordCount());
        for (bool more = q.first(); more; more = q.next())
            rows.append({q.field(QStringLiteral("ID")).asInteger(), q.field(QStringLiteral("PRZYPISANY")).asBoolean(),
                         q.field(QStringLiteral("NAZWA")).asString(), q.field(QStringLiteral("DNIPLATNOSCI")).value()});
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        // Leaves before SetRows, so after a failed read the former list, focus and scroll stay as
        // they were.
        return;
    }
    m_customers->SetRows(std::move(rows));
    // Row 0 is the fallback. With ids 12, 40, 57 and 40 focused, row 1 is chosen; if 40 has gone,
    // or nothing was focused, the first row is.
    int row = 0;
    for (int i = 0; i < m_customers->Rows().size(); ++i)
        if (m_customers->Rows().at(i).Id == focused) {
            row = i;
            break;
        }
    // After the reset there is no current row, so setting one counts as a change and starts the
    // goods timer.
    if (m_customers->rowCount() > 0)
        gridKontrahenci->setCurrentIndex(m_customers->index(row, column));
    // Comes last, because setting the current cell may scroll the view to it.
    gridKontrahenci->verticalScrollBar()->setValue(scroll);
}

void TUzytkownikTowarForm::loadGoods()
{
    const int customer = FocusedCustomer();
    // Counts each call, also one without a customer or one whose read fails.
    ++m_goodsLoads;
    if (customer <= 0) {
        m_goods->SetRows({});
        return;
    }
    try {
        TWaitCursor wait;
        m_goods->SetRows(TTowarPrzypiszLogic(QueryConnection(), m_user, customer).Goods(true));
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
}

// Switches the stored link between the salesperson and the row's customer; the new state is not
// chosen here but left to Toggle.
void TUzytkownikTowarForm::ToggleRow(int Row)
{
    if (!m_edit || Row < 0 || Row >= m_customers->Rows().size())
        return;
    // Makes the clicked row the focused one, so that ReloadCustomers returns to it and loadGoods
    // reads its goods.
    gridKontrahenci->setCurrentIndex(m_customers->index(Row, TKontrahenciHandlowcaModel::ColPrzypisany));
    TLinkRow link;
    link.Kind = TLinkKind::CustomerUser;
    link.User = m_user;
    link.Customer = m_customers->Rows().at(Row).Id;
    TToggleResult result;
    {
        TWaitCursor wait;
        result = TRightsLinks(QueryConnection()).Toggle(link);
    }
    if (!result.Ok)
        ShowError(result.Error, this);
    // Runs after a failure as well, so that the tick shows the stored state and not the attempted
    // one.
    ReloadCustomers();
    // Read at once, without the timer's delay, because the toggle affects the goods of this same
    // customer.
    loadGoods();
}

void TUzytkownikTowarForm::OpenRow(int Row)
{
    if (!m_edit || Row < 0 || Row >= m_customers->Rows().size())
        return;
    // A copy, as ReloadCustomers replaces the rows a reference would point into.
    const TKontrahentHandlowca customer = m_customers->Rows().at(Row);
    // The goods can be set only for an assigned customer; otherwise a message is shown and nothing
    // is read again.
    if (!customer.Przypisany) {
        ShowInfo(AssignCustomerFirstMessage(), this);
        return;
    }
    ShowSelectTowarPrzypiszForm(this, &QueryConnection(), m_user, customer.Id);
    // Both lists are read again whatever was done in the goods window, since its outcome is not
    // examined here.
    ReloadCustomers();
    loadGoods();
}

void TUzytkownikTowarForm::PrintCustomers()
{
    if (m_customers->rowCount() == 0)
        return;
    // The title uses the name read in FormShow, so it ends after the colon if that read failed.
    PrintGrid(gridKontrahenci, QStringLiteral("Kontrahenci przypisani do: ") + m_name, 1);
}

void TUzytkownikTowarForm::ExportCustomers()
{
    if (m_customers->rowCount() == 0)
        return;
    ExportGridToXls(gridKontrahenci, this, windowTitle(), QString());
}
