/*
 * Builds a list window around one query and one grid, and turns keys, clicks and filter text into
 * actions on them. The SQL and its named parameters are kept in the form and turned into
 * positional values on each run, so a changed parameter counts from the next OpenList or
 * RefreshList. Typing in the filter box restarts a timer, whose timeout closes the list, rewrites
 * the filter parameters and opens it again. An event filter on the form, the grid and the box
 * sends key presses through one set of rules, which depend on browse or picker mode. Adding,
 * editing and deleting get no slot here; a concrete list connects its own.
 */
#include "ui/BaseListForm.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridExport.h"
#include "ui/MirtGridLayout.h"
#include "core/MirtSettings.h"
#include "ui/vornControls.h"
#include "platform/db/QueryModel.h"
#include "platform/db/SqlText.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaMethod>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both names are used directly as keys of m_params, without toUpper, so they must stay in upper
// case like the keys SetParam stores.
const QString kFilter = QStringLiteral("FILTER");
const QString kFilterWords = QStringLiteral("FILTER_WORDS");

// Restores the cursor and the grid on every path out of a scope.
struct ListLock {
    QTableView* view;
    bool cursor;
    // The view must not be null and must outlive the lock. The flag is kept so that the destructor
    // pops the override cursor just when this lock pushed one; Qt stacks these cursors, so each
    // push needs its own pop.
    ListLock(QTableView* v, bool withCursor)
        : view(v)
        , cursor(withCursor)
    {
        if (cursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        view->setUpdatesEnabled(false);
    }
    ~ListLock()
    {
        view->setUpdatesEnabled(true);
        if (cursor)
            QApplication::restoreOverrideCursor();
    }
};

} // namespace

// With no mode given the form is a picker: OK accepts the selection and sets the modal result.
TBaseListForm::TBaseListForm(QWidget* Owner)
    : TBaseModalForm(Owner)
{
    build(lmSelect);
    m_browse = false;
    m_keepOpen = false;
}

TBaseListForm::TBaseListForm(QWidget* Owner, TBaseListMode Mode)
    : TBaseModalForm(Owner)
{
    build(Mode);
}

TBaseListForm::TBaseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow)
    : TBaseModalForm(Owner, AppWindow, nullptr, nullptr)
{
    build(Mode);
}

TBaseListForm::TBaseListForm(QWidget* Owner, kel::db::Connection* Connection, TBaseListMode Mode)
    : TBaseModalForm(Owner, Connection)
{
    build(Mode);
}

TBaseListForm::TBaseListForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection)
    : TBaseModalForm(Owner, AppWindow, nullptr, Connection)
{
    build(Mode);
}

TBaseListForm::~TBaseListForm() = default;

QString TBaseListForm::ListsKey()
{
    return QStringLiteral("\\Software\\VORN\\KEL\\Lists");
}

// Shared by the constructors, so virtual calls made from here, such as UpdateActions and through
// it CanAdd, run this class's versions. A subclass's overrides count from the first UpdateActions
// after construction, which opening the list brings about.
void TBaseListForm::build(TBaseListMode Mode)
{
    m_mode = Mode;
    m_browse = Mode == lmBrowse;
    m_keepOpen = Mode == lmSelectKeepOpen;
    // The button gives no result by itself: AcceptSelection decides.
    SetOkModalResult(mrNone);
    resize(640, 480);

    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);

    BarManager = new QToolBar(QStringLiteral("Narzędzia"), ClientArea());
    BarManager->setObjectName(QStringLiteral("BarManager"));
    BarManager->setMovable(false);
    BarManager->setFloatable(false);
    BarManager->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BarManager->setIconSize(QSize(16, 16));
    client->addWidget(BarManager);

    PanelDetailBase = new QWidget(ClientArea());
    PanelDetailBase->setObjectName(QStringLiteral("PanelDetailBase"));
    auto* detail = new QVBoxLayout(PanelDetailBase);
    detail->setContentsMargins(0, 0, 0, 0);
    GridListaViewTable = new QTableView(PanelDetailBase);
    GridListaViewTable->setObjectName(QStringLiteral("GridListaViewTable"));
    GridListaViewTable->setProperty("KeyFieldName", QStringLiteral("id"));
    GridListaViewTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridListaViewTable->setSelectionMode(QAbstractItemView::SingleSelection);
    GridListaViewTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridListaViewTable->setTabKeyNavigation(false);
    detail->addWidget(GridListaViewTable);
    client->addWidget(PanelDetailBase, 1);

    QList = new kel::db::QueryModel(QueryConnection(), this);
    QList->setObjectName(QStringLiteral("QList"));
    // Initial text until SetListSql replaces it. It shows the expected shape: the filter arrives
    // as the named parameter :FILTER.
    m_sql = QStringLiteral("SELECT * FROM _TABELA_ WHERE UPPER(_POLE_) LIKE UPPER('%' || :FILTER || '%')");
    // Lets the list open before anything is typed: '%' || '%' || '%' gives a pattern that matches
    // every non-null value.
    m_params.insert(kFilter, QStringLiteral("%"));
    // Has to come before the selectionModel() connections below, because setModel gives the view a
    // new selection model and connections to the old one would no longer follow the grid.
    GridListaViewTable->setModel(QList);

    btnOK->setText(QStringLiteral("Wybierz"));
    btnOK->setToolTip(QStringLiteral("Wybranie zaznaczonego rekordu"));
    btnCancel->setToolTip(QStringLiteral("Anulowanie wyboru"));

    // Makes each action a TListAction, since hasHandler answers false for a plain QAction.
    // SP_CustomBase as the default stands for "no icon", and an empty hint falls back to the
    // caption for the tooltip.
    auto action = [this](const QString& caption, const QString& hint, const QKeySequence& key,
                         QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        auto* a = new TListAction(caption, this);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        if (!key.isEmpty()) {
            a->setShortcut(key);
            // The shortcut works while the focus is in the form or one of its children. That
            // depends on the addAction call below, which ties the action to the form; without it
            // the context has no widget to refer to.
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (icon != QStyle::SP_CustomBase)
            a->setIcon(style()->standardIcon(icon));
        addAction(a);
        return a;
    };
    actDodaj = action(QStringLiteral("Dodaj"), QStringLiteral("Dodaj nowy"), QKeySequence(),
                      QStyle::SP_FileDialogNewFolder);
    actDodaj->setObjectName(QStringLiteral("actDodaj"));
    actUsun = action(QStringLiteral("Usuń"), QStringLiteral("Usuń wybrany"), QKeySequence(), QStyle::SP_TrashIcon);
    actUsun->setObjectName(QStringLiteral("actUsun"));
    actEdytuj = action(QStringLiteral("Zmień dane"), QStringLiteral("Zmień dane"), QKeySequence(),
                       QStyle::SP_FileDialogDetailedView);
    actEdytuj->setObjectName(QStringLiteral("actEdytuj"));
    actZnajdz = action(QStringLiteral("Znajdź"), QStringLiteral("Znajdź"), QKeySequence());
    actRefreshList = action(QStringLiteral("Odśwież"), QStringLiteral("Odśwież listę"), QKeySequence(Qt::Key_F5),
                            QStyle::SP_BrowserReload);
    actExport = action(QStringLiteral("Eksportuj listę"), QStringLiteral("Eksportuj zawartość listy do xls"),
                       QKeySequence(), QStyle::SP_DialogSaveButton);
    actDrukuj = action(QStringLiteral("Drukuj listę"), QStringLiteral("Drukuj zawartość listy"),
                       QKeySequence(Qt::CTRL | Qt::Key_P));
    actResetGrid = action(QStringLiteral("Przywróć domyślny układ"),
                          QStringLiteral("Przywraca domyłśny układ kolumn dla listy"), QKeySequence());
    actBackspace = action(QStringLiteral("Usuń filtr"), QString(), QKeySequence(), QStyle::SP_LineEditClearButton);
    actDebugModeIdentyfikator = action(QStringLiteral("Identyfikator bieżącego rekordu"), QString(),
                                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    actKopiujDoSchowka = action(QStringLiteral("Kopiuj do schowka"), QString(), QKeySequence());
    // Has no caption and is put in no menu or bar, so Ctrl+M is the way to reach it.
    actFirstFocus = action(QString(), QString(), QKeySequence(Qt::CTRL | Qt::Key_M));
    actZapiszPDF = action(QStringLiteral("Zapisz jako (*.pdf)"), QString(), QKeySequence());
    actSendEmail = action(QStringLiteral("Wyślij pocztą"), QString(), QKeySequence());
    MIZaznaczWszystkie = action(QStringLiteral("Wybierz wszystkie pozycje"), QString(), QKeySequence());
    // Ctrl+P is handled by the grid's key rules; the shortcut stays for the menu text.
    actDrukuj->setShortcutContext(Qt::WidgetShortcut);

    BarManager->addAction(actDodaj);
    // Tool buttons show the icon text while menus show the full text, so the bar reads "Edytuj"
    // and the context menu "Zmień dane".
    actEdytuj->setIconText(QStringLiteral("Edytuj"));
    BarManager->addAction(actEdytuj);
    BarManager->addAction(actUsun);
    BarManager->addSeparator();
    auto* filterLabel = new QLabel(QStringLiteral("&Filtruj:"), BarManager);
    filterLabel->setObjectName(QStringLiteral("lblFiltruj"));
    filterLabel->setContentsMargins(4, 0, 4, 0);
    lblFiltruj = filterLabel;
    BarManager->addWidget(filterLabel);
    edtZnajdz = new QLineEdit(BarManager);
    edtZnajdz->setObjectName(QStringLiteral("edtZnajdz"));
    edtZnajdz->setFixedWidth(120);
    filterLabel->setBuddy(edtZnajdz);
    BarManager->addWidget(edtZnajdz);
    BarManager->addAction(actBackspace);
    // The button exists only once the action is on the bar, so this must follow addAction. It
    // overrides the bar's text-beside-icon style for this one button.
    if (QWidget* w = BarManager->widgetForAction(actBackspace))
        if (auto* b = qobject_cast<QToolButton*>(w))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BarManager->addSeparator();
    BarManager->addAction(actRefreshList);
    BarManager->addAction(actExport);
    BarManager->addAction(actDebugModeIdentyfikator);

    pmList = new QMenu(this);
    pmList->addAction(actDodaj);
    pmList->addAction(actEdytuj);
    pmList->addAction(actUsun);
    pmList->addSeparator();
    pmList->addAction(actRefreshList);
    pmList->addSeparator();
    pmList->addAction(actDrukuj);
    pmList->addAction(actExport);
    pmList->addAction(actKopiujDoSchowka);
    pmList->addAction(actResetGrid);
    pmList->addSeparator();
    pmList->addAction(actDebugModeIdentyfikator);
    GridListaViewTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridListaViewTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Brings the enabled states up to date before the menu opens.
        UpdateActions();
        pmList->exec(GridListaViewTable->viewport()->mapToGlobal(pos));
    });

    tmrFilter = new QTimer(this);
    tmrFilter->setObjectName(QStringLiteral("tmrFilter"));
    tmrFilter->setInterval(450);
    // Each start() restarts the wait, so a burst of typing costs one query. Three letters typed
    // 200 ms apart run it once, 450 ms after the third.
    tmrFilter->setSingleShot(true);
    connect(tmrFilter, &QTimer::timeout, this, &TBaseListForm::filterTimer);
    connect(actZnajdz, &QAction::triggered, this, [this] { tmrFilter->start(); });
    // Text set while the form is hidden starts no query; FormShow opens the list itself.
    connect(edtZnajdz, &QLineEdit::textChanged, this, [this] {
        if (isVisible())
            actZnajdz->trigger();
    });
    connect(actRefreshList, &QAction::triggered, this, [this] { RefreshList(); });
    connect(actExport, &QAction::triggered, this,
            [this] { ExportGridToXls(GridListaViewTable, this, windowTitle(), QString()); });
    connect(actDrukuj, &QAction::triggered, this, [this] { PrintGrid(GridListaViewTable, windowTitle(), 1); });
    connect(actResetGrid, &QAction::triggered, this, [this] { ResetGridLayout(this, GridListaViewTable); });
    // Clearing emits textChanged only if the box held text, and that signal is what starts the new
    // query. On an empty box nothing is read again.
    connect(actBackspace, &QAction::triggered, this, [this] { edtZnajdz->clear(); });
    connect(actDebugModeIdentyfikator, &QAction::triggered, this, [this] {
        if (QList->rowCount() > 0)
            ShowRecordId(CurrentId(), this, true);
    });
    connect(actKopiujDoSchowka, &QAction::triggered, this, [this] { CopyGridSelectionToClipboard(GridListaViewTable); });
    connect(actFirstFocus, &QAction::triggered, this, [this] { focusFirstRow(); });
    connect(MIZaznaczWszystkie, &QAction::triggered, this, [this] {
        // The model reads its rows in blocks, so the rest must be fetched first or the selection
        // would cover just the rows loaded so far.
        FetchAllRows(QList);
        GridListaViewTable->selectAll();
    });

    connect(GridListaViewTable, &QAbstractItemView::doubleClicked, this, &TBaseListForm::gridDoubleClicked);
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { UpdateActions(); });
    connect(GridListaViewTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateActions(); });
    // A list read in blocks reads its later blocks from the event loop; a
    // failure there has no caller to throw to.
    connect(QList, &kel::db::QueryModel::readFailed, this, [this](const QString& Message) { ShowError(Message, this); });
    connect(QList, &QAbstractItemModel::modelReset, this, [this] {
        // A reset model gets a new selection model only when replaced; keep ours.
        UpdateActions();
    });

    // Creation steps of the list.
    if (parentWidget() && parentWidget() == MainForm()) {
        // With the main form as parent, the list is either embedded as a plain child filling the
        // parent's contents or, with FloatingWindows, kept as a window of its own. FormShow tests
        // the same condition before it restores a saved width.
        if (!FloatingWindows) {
            setWindowFlags(Qt::Widget);
            setGeometry(parentWidget()->contentsRect());
        } else {
            SetFitHeight(true);
        }
    }
    // A browsing list has nothing to accept or cancel, so the buttons are disabled as well as
    // hidden and cannot be triggered by a default key or a click() call.
    if (m_browse) {
        PanelBottom->hide();
        btnOK->setDefault(false);
        btnOK->setEnabled(false);
        btnCancel->setEnabled(false);
    }
    const bool debugMode = ReadRegInt(QStringLiteral("\\Software\\VORN"), QStringLiteral("DEBUGMODE"), 0) == 1;
    // Visibility is the lasting record of debug mode: UpdateActions enables this action only while
    // it is visible.
    actDebugModeIdentyfikator->setVisible(debugMode);
    actDebugModeIdentyfikator->setEnabled(debugMode);

    // Installed once the widgets exist, because eventFilter dereferences the grid on key presses.
    // The viewport is a separate object from the table and needs its own filter.
    GridListaViewTable->installEventFilter(this);
    GridListaViewTable->viewport()->installEventFilter(this);
    edtZnajdz->installEventFilter(this);
    installEventFilter(this);
    SetFocusBarEdit(edtZnajdz);
    UpdateActions();
}

// Only stores the text; the next OpenList or RefreshList runs it. FormShow reads from it whether
// there is a FILTER parameter, so set the SQL before the form is shown.
void TBaseListForm::SetListSql(const QString& Sql)
{
    m_sql = Sql;
}

// Names are stored in upper case, so "filter" and "FILTER" are one parameter and the later value
// wins.
void TBaseListForm::SetParam(const QString& Name, const QVariant& Value)
{
    m_params.insert(Name.toUpper(), Value);
}

QVariant TBaseListForm::Param(const QString& Name) const
{
    return m_params.value(Name.toUpper());
}

// Looks in the SQL text, not in the stored values: a parameter can have a value and still be
// unused by the query, or the reverse.
bool TBaseListForm::HasParam(const QString& Name) const
{
    return kel::db::parseParameters(m_sql).names.contains(Name.toUpper());
}

// Gives one value per name, in the order the parser reports them, which is the order setSql
// receives. A name with no stored value yields an invalid QVariant rather than an error.
QVariantList TBaseListForm::positionalParams() const
{
    QVariantList values;
    for (const QString& name : kel::db::parseParameters(m_sql).names)
        values.append(m_params.value(name));
    return values;
}

void TBaseListForm::OpenList()
{
    // Takes FILTER_WORDS from the settings only when the query uses it and no value was stored, so
    // one given through SetParam before the first opening is kept.
    if (HasParam(kFilterWords) && !m_params.contains(kFilterWords))
        m_params.insert(kFilterWords, ReadSettingBool(kFilterWords, true));
    ListLock lock(GridListaViewTable, false);
    // Stays false until setSql returns. If that throws, ListOpen() reports a closed list and the
    // lock's destructor still turns painting back on.
    m_open = false;
    QList->setSql(m_sql, positionalParams());
    m_open = true;
    afterOpen();
}

void TBaseListForm::CloseList()
{
    QList->clear();
    m_open = false;
    UpdateActions();
}

// Repeats some of UpdateActions, but is also the place where actZapiszPDF and actSendEmail get
// their state; UpdateActions does not touch those two.
void TBaseListForm::afterOpen()
{
    const bool notEmpty = QList->rowCount() > 0;
    actUsun->setEnabled(CanDelete() && notEmpty);
    actEdytuj->setEnabled(CanEdit() && notEmpty);
    actZapiszPDF->setEnabled(CanEdit() && notEmpty);
    actSendEmail->setEnabled(CanEdit() && notEmpty);
    UpdateActions();
}

void TBaseListForm::RefreshList(int Id)
{
    // The parameters may have changed since the last run: the query runs
    // with the current ones and the row goes back on its record.
    const QVariant key = Id != 0 ? QVariant(Id) : CurrentKeyValue(GridListaViewTable, QStringLiteral("id"));
    {
        // The inner scope ends the lock before the row is located, so the grid paints again and
        // the wait cursor is gone by then.
        ListLock lock(GridListaViewTable, true);
        m_open = false;
        QList->setSql(m_sql, positionalParams());
        m_open = true;
    }
    // With no Id given and no current row there is no key, and the reload leaves the position
    // alone.
    if (key.isValid())
        LocateRecord(GridListaViewTable, QStringLiteral("id"), key);
    afterOpen();
}

void TBaseListForm::LocateAfterInsert(const QString& Table, kel::db::Connection* Connection)
{
    // CURRVAL belongs to a database session, so this must be the connection that did the insert;
    // another one would give an error or an unrelated value.
    kel::db::Connection& c = Connection ? *Connection : QueryConnection();
    // The sequence name follows from the table: "klient" gives "KLIENT_ID_SEQ", and the query used
    // without DM asks for "klient_id_seq".
    const QString sequence = Table.toUpper() + QStringLiteral("_ID_SEQ");
    int id = 0;
    if (DM) {
        id = DM->CurrValOn(sequence, c);
    } else {
        kel::db::Query q(c, QStringLiteral("SELECT CURRVAL(:SEQ)"));
        q.setParam(QStringLiteral("SEQ"), sequence.toLower());
        q.open();
        id = q.field(0).asInteger();
    }
    RefreshList(id);
}

int TBaseListForm::CurrentId() const
{
    // An invalid key converts to 0, which is how "no current row" is reported.
    return CurrentKeyValue(GridListaViewTable, QStringLiteral("id")).toInt();
}

void TBaseListForm::GetSelectedIds(TIntegerDynArray& Ids)
{
    GetSelectedIds(GridListaViewTable, Ids);
}

void TBaseListForm::GetSelectedIds(QTableView* View, TIntegerDynArray& Ids)
{
    TBaseModalForm::GetSelectedIds(View, Ids);
}

void TBaseListForm::SetFiltr(const QVariant& Key, const QString& Text)
{
    // Keeps at most one entry per key: a known key gets its text replaced, a new one is appended.
    for (TBaseListFiltr& f : m_filters)
        if (f.Key == Key) {
            f.Text = Text;
            return;
        }
    m_filters.append(TBaseListFiltr{Key, Text});
}

QString TBaseListForm::GetFiltr(const QVariant& Key) const
{
    for (const TBaseListFiltr& f : m_filters)
        if (f.Key == Key)
            return f.Text;
    // An unknown key gives a null string, which compares equal to an empty filter text.
    return QString();
}

void TBaseListForm::SetFilterParams(const QString& Text)
{
    const QString pattern = kel::db::likePattern(Text);
    // The setting is read again at each filter run and replaces the stored value, unlike in
    // OpenList, so a changed setting takes effect with the next typed filter.
    if (HasParam(kFilterWords))
        m_params.insert(kFilterWords, ReadSettingBool(kFilterWords, true));
    m_params.insert(kFilter, pattern);
}

// The order matters: the list is closed, the parameters are rewritten, and only then does OpenList
// collect them. A query without FILTER is simply run again with the values it has.
void TBaseListForm::filterTimer()
{
    tmrFilter->stop();
    ListLock lock(GridListaViewTable, true);
    CloseList();
    if (m_hasFilterParam)
        SetFilterParams(edtZnajdz->text());
    OpenList();
    // Focus leaves the filter box for the grid, yet typing can go on: handleKey appends characters
    // pressed on the grid to the box.
    SetFocusSafe(GridListaViewTable);
    if (QList->rowCount() > 0 && !GridListaViewTable->currentIndex().isValid())
        focusFirstRow();
}

void TBaseListForm::UpdateActions()
{
    const bool notEmpty = QList && QList->rowCount() > 0;
    actUsun->setEnabled(CanDelete() && notEmpty);
    actEdytuj->setEnabled(CanEdit() && notEmpty);
    actDodaj->setEnabled(CanAdd());
    actDebugModeIdentyfikator->setEnabled(actDebugModeIdentyfikator->isVisible() && notEmpty);
    actKopiujDoSchowka->setEnabled(notEmpty);
    // Hiding goes one way. A CanAdd, CanDelete or CanEdit that later returns true enables the
    // action again but does not show it.
    if (!CanAdd())
        actDodaj->setVisible(false);
    if (!CanDelete())
        actUsun->setVisible(false);
    if (!CanEdit())
        actEdytuj->setVisible(false);
}

void TBaseListForm::AcceptSelection()
{
    // Only lmSelect sets a result here. The other modes just emit the signal, so a keep-open
    // picker can hand over one record after another. The result is set before the signal, so slots
    // already see it.
    if (!m_browse && !m_keepOpen)
        SetModalResult(mrOk);
    emit SelectionAccepted();
}

void TBaseListForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    AcceptSelection();
}

void TBaseListForm::reject()
{
    // A browsing list has no Cancel: Esc does not close it. The window's
    // own close (its title bar's button, Alt+F4) still does.
    if (m_browse && !m_windowClosing)
        return;
    TBaseModalForm::reject();
}

// The flag is up only during the base call, so a later Esc on a browsing list is refused again.
void TBaseListForm::closeEvent(QCloseEvent* Event)
{
    // The dialog's close event ends in reject(), which a browsing list
    // otherwise refuses.
    m_windowClosing = true;
    TBaseModalForm::closeEvent(Event);
    m_windowClosing = false;
}

void TBaseListForm::FormShow()
{
    TBaseModalForm::FormShow();
    // Applied at show time, so SetMultiSelect must be called before the form is shown.
    if (m_multiSelect)
        GridListaViewTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (TOkresPanel* panel : findChildren<TOkresPanel*>()) {
        switch (panel->LayoutKind()) {
        case orDay:
            panel->SetCaptionDzien(QStringLiteral("Dzień:"));
            break;
        case orMonth:
        case orAll:
            panel->SetCaption(QStringLiteral("Rok/miesiąc:"));
            break;
        case orYear:
            panel->SetCaption(QStringLiteral("Rok:"));
            break;
        case orInterval:
            panel->SetCaptionOkres(QStringLiteral("Okres"));
            break;
        case orNone:
            break;
        }
    }
    // Worked out before the list opens and then used by filterTimer to decide whether the box's
    // text goes into the parameters.
    m_hasFilterParam = HasParam(kFilter);
    if (m_openOnShow)
        OpenList();
    // metaObject() is virtual, so a subclass with Q_OBJECT keeps a width of its own; this class
    // itself would use "SIZW_TBaseListForm". FormClose must build the same name.
    const QString name = QStringLiteral("SIZW_") + QString::fromLatin1(metaObject()->className());
    // An embedded list takes its size from the main form, so the stored width applies only to
    // separate windows. With nothing stored, the present width stays.
    if (!parentWidget() || parentWidget() != MainForm() || FloatingWindows)
        resize(ReadRegInt(ListsKey(), name, width()), height());
}

void TBaseListForm::FormClose()
{
    // A list embedded as a child widget stores nothing, as its width is the parent's doing and
    // would spoil the one kept for windows.
    if (isWindow())
        WriteRegInt(ListsKey(), QStringLiteral("SIZW_") + QString::fromLatin1(metaObject()->className()), width());
    TBaseModalForm::FormClose();
}

void TBaseListForm::AfterFirstPaint()
{
    TBaseModalForm::AfterFirstPaint();
    // The flag makes this a one-time step, so a later call does not pull the user back to the
    // first row.
    if (m_focusFirstRow && !m_firstPaintDone) {
        m_firstPaintDone = true;
        focusFirstRow();
    }
}

void TBaseListForm::focusFirstRow()
{
    if (QList->rowCount() == 0)
        return;
    int column = 0;
    // Finds the first visible column, since a hidden cell is a poor current index. With column 0
    // hidden and 1 shown it stops at 1; with all hidden it ends on the last column.
    while (column < QList->columnCount() - 1 && GridListaViewTable->isColumnHidden(column))
        ++column;
    const QModelIndex first = QList->index(0, column);
    GridListaViewTable->setCurrentIndex(first);
    // Selects the whole row explicitly and drops any earlier selection, which matters once
    // multi-selection is on.
    GridListaViewTable->selectionModel()->select(first,
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    GridListaViewTable->scrollToTop();
}

bool TListAction::HasHandler() const
{
    // The signal's method is looked up once and reused. isSignalConnected is protected in QObject,
    // so the test has to live in a subclass of QAction.
    static const QMetaMethod triggered = QMetaMethod::fromSignal(&QAction::triggered);
    return isSignalConnected(triggered);
}

bool TBaseListForm::hasHandler(QAction* Action)
{
    // The cast gives null for a null pointer and for an action that is not a TListAction, and both
    // count as having no handler.
    auto* a = qobject_cast<TListAction*>(Action);
    return a && a->HasHandler();
}

void TBaseListForm::gridDoubleClicked()
{
    if (m_browse) {
        if (actEdytuj->isEnabled() && hasHandler(actEdytuj))
            actEdytuj->trigger();
        return;
    }
    // In a picker the double-click is the OK button.
    PickerDblClick();
    btnOK->click();
}

// Returns true when the key is used up, in which case the watched widget never sees it. Order
// counts: Enter and Esc come first for every watched object, then the grid's commands, then typing
// into the filter.
bool TBaseListForm::handleKey(QObject* Watched, QKeyEvent* Key)
{
    const int k = Key->key();
    // The keypad flag is removed so that keypad keys compare equal to NoModifier. The keypad plus
    // test below reads the unmasked modifiers, because only there does the flag matter.
    const Qt::KeyboardModifiers mods = Key->modifiers() & ~Qt::KeypadModifier;
    const bool onGrid = Watched == GridListaViewTable || Watched == GridListaViewTable->viewport();
    const bool inFilter = Watched == edtZnajdz;

    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (!m_browse) {
            btnOKClick();
            done(mrOk);
        } else if (actEdytuj->isEnabled() && hasHandler(actEdytuj)) {
            actEdytuj->trigger();
        }
        return true;
    }
    if (k == Qt::Key_Escape) {
        if (!m_browse) {
            SetModalResult(mrNone);
            reject();
        }
        // A browsing list also swallows Esc, so it does not reach the dialog's own handling.
        return true;
    }
    if (onGrid) {
        if ((k == Qt::Key_Insert && mods == Qt::NoModifier)
            || (k == Qt::Key_Plus && (Key->modifiers() & Qt::KeypadModifier))) {
            if (CanAdd() && actDodaj->isVisible() && actDodaj->isEnabled() && hasHandler(actDodaj))
                actDodaj->trigger();
            // Used up even when adding is not possible, otherwise a keypad plus would fall through
            // and be typed into the filter. Delete and print follow the same pattern.
            return true;
        }
        if (k == Qt::Key_Delete && mods == Qt::ControlModifier) {
            if (CanDelete() && actUsun->isEnabled() && actUsun->isVisible() && hasHandler(actUsun))
                actUsun->trigger();
            return true;
        }
        if ((k == Qt::Key_P || k == Qt::Key_F1) && mods == Qt::ControlModifier) {
            if (CanPrint() && actDrukuj->isEnabled() && actDrukuj->isVisible() && hasHandler(actDrukuj))
                actDrukuj->trigger();
            return true;
        }
    }
    // Everything but Enter and Esc is left to the line edit, so Backspace, arrows and letters edit
    // the text as usual there.
    if (inFilter)
        return false;
    // Outside the box Backspace drops the whole filter, not its last character.
    if (k == Qt::Key_Backspace && mods == Qt::NoModifier) {
        edtZnajdz->clear();
        return true;
    }
    const QString text = Key->text();
    // Accepts a single printable character without Ctrl or Alt; Shift is allowed. With "kow" in
    // the box, pressing "a" on the grid makes it "kowa", and the changed text starts the filter
    // timer.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1 && text.at(0) >= QLatin1Char(' ')
        && text.at(0).isPrint()) {
        edtZnajdz->setText(edtZnajdz->text() + text);
        return true;
    }
    return false;
}

bool TBaseListForm::eventFilter(QObject* Watched, QEvent* Event)
{
    // Only key presses on the four watched objects are examined. Other events, and keys that
    // handleKey declines, go on to the base class.
    if (Event->type() == QEvent::KeyPress
        && (Watched == GridListaViewTable || Watched == GridListaViewTable->viewport() || Watched == edtZnajdz
            || Watched == this)) {
        if (handleKey(Watched, static_cast<QKeyEvent*>(Event)))
            return true;
    }
    return TBaseModalForm::eventFilter(Watched, Event);
}
