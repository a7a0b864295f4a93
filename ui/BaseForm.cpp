/*
 * Builds the common frame of a window and drives it from first showing to destruction.
 * Construction picks the connection, lays out the client area and status bar and runs the
 * registered companion factories. Showing passes through setVisible, which applies the look, may
 * give way to a window of the same class already open, and calls FormShow; ShowModal does the
 * first two itself before exec. Closing by done or closeEvent calls FormClose, with m_closeDone
 * keeping it to one run per showing. Destruction refreshes the caller's views. The required-field
 * and view lists are helpers that the window holds.
 */
#include "ui/BaseForm.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "ui/MirtGridLayout.h"
#include "ui/vornControls.h"
#include "platform/db/QueryModel.h"
#include "ui/DateGuard.h"
#include "ui/GridLook.h"
#include "ui/MirtDialog.h"
#include "ui/OkresPanel.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcForms, "kel.forms")

QPointer<QWidget> g_mainForm;

// Dynamic property put on a period panel once ApplyCommonLook has set it up, so another pass does
// not overwrite its settings.
const char* const kPanelInitialised = "kelOkresPanelInitialised";

// Spin boxes, date edits and time edits are covered together by QAbstractSpinBox, their common
// base.
bool isEditControl(QWidget* w)
{
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)
        || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// Brings forward every tab page (and stacked page) that holds the control,
// so that the control can take the focus.
void showPagesOf(QWidget* control)
{
    // Walks outwards from the control, so nested tabs are handled too: the inner page is switched
    // first, then the page that holds it.
    for (QWidget* p = control->parentWidget(); p; p = p->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(p)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(control) && tabs->currentIndex() != i)
                    tabs->setCurrentIndex(i);
        } else if (auto* stack = qobject_cast<QStackedWidget*>(p)) {
            // A QTabWidget keeps its pages in a QStackedWidget of its own. That stack is skipped
            // here because the tab widget, met further up the walk, must do the switching to keep
            // its tab bar in step.
            if (!qobject_cast<QTabWidget*>(stack->parentWidget()))
                for (int i = 0; i < stack->count(); ++i)
                    if (stack->widget(i)->isAncestorOf(control) && stack->currentIndex() != i)
                        stack->setCurrentIndex(i);
        }
        if (p->isWindow())
            break;
    }
}

QWidget* ownerWindow(QWidget* w)
{
    return w ? w->window() : nullptr;
}

} // namespace

QWidget* MainForm()
{
    // The QPointer turns null when the main window is destroyed, so callers must be ready for a
    // null result.
    return g_mainForm.data();
}

void SetMainForm(QWidget* Form)
{
    g_mainForm = Form;
}

QColor RequiredFieldColour()
{
    return QColor(255, 255, 225);
}

// ---------------------------------------------------------------- TRequiredFields

TRequiredFields::TRequiredFields(QWidget* Owner)
    : m_owner(Owner)
{
}

void TRequiredFields::Add(const QString& FieldName, const QString& Caption, QWidget* Control, const QString& Place)
{
    m_entries.append(Entry{FieldName, Caption, Control, Place});
    // Other kinds of control, or none, are still recorded and checked; they just get no colour.
    if (Control && isEditControl(Control)) {
        QPalette p = Control->palette();
        p.setColor(QPalette::Base, RequiredFieldColour());
        Control->setPalette(p);
        Control->setProperty("kelRequired", true);
    }
}

QString TRequiredFields::MissingFieldMessage(const QString& Caption, const QString& Place)
{
    // With Caption "NIP" and Place "Kontrahent" the text reads: Pole „NIP” musi być wypełnione, a
    // full stop, then on a new line Uzupełnij je w „Kontrahent”. Without a Place it ends after the
    // first part, with no full stop.
    const QString missing = QStringLiteral("Pole „%1” musi być wypełnione").arg(Caption);
    if (Place.isEmpty())
        return missing;
    return missing + QStringLiteral(".\nUzupełnij je w „%1”.").arg(Place);
}

void TRequiredFields::refuse(const Entry& entry, QWidget* owner) const
{
    ShowInfo(MissingFieldMessage(entry.Caption, entry.Place), owner, QStringLiteral("Kel"), 400, 180, QString(), true);
    if (!entry.Control)
        return;
    // A control on a hidden page cannot take the focus: its page comes first.
    showPagesOf(entry.Control);
    // Runs after the message has been shown, so the focus goes to the control once the user has
    // been told.
    SetFocusSafe(entry.Control, false);
}

// Looks at the query's fields, not at the controls: a value still sitting in an editor has to be
// posted to its field before this is called.
bool TRequiredFields::Check(const kel::db::Query& Query) const
{
    for (const Entry& e : m_entries) {
        // Starts as empty, so a field name that the query does not have is refused just like a
        // blank value.
        bool empty = true;
        if (Query.hasField(e.FieldName)) {
            const kel::db::Field f = Query.field(e.FieldName);
            empty = f.isNull() || f.asString().isEmpty();
        }
        if (empty) {
            refuse(e, m_owner ? m_owner : ownerWindow(e.Control));
            return false;
        }
    }
    return true;
}

bool TRequiredFields::CheckControls() const
{
    for (const Entry& e : m_entries) {
        // Stays false when no cast matches, which includes a null Control. Text is not trimmed, so
        // a single space counts as filled.
        bool ok = false;
        if (auto* edit = qobject_cast<QLineEdit*>(e.Control))
            ok = !edit->text().isEmpty();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(e.Control))
            ok = !plain->toPlainText().isEmpty();
        else if (auto* text = qobject_cast<QTextEdit*>(e.Control))
            ok = !text->toPlainText().isEmpty();
        else if (auto* combo = qobject_cast<QComboBox*>(e.Control))
            ok = combo->currentIndex() != -1;
        if (!ok) {
            refuse(e, ownerWindow(e.Control));
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- TMirtQueryList

int TMirtQueryList::Add(QTableView* Query, int Id)
{
    // The id travels as a property on the view itself, so adding the same view again with another
    // Id changes the tag for both entries. AddArray leaves the property as it was.
    if (Query)
        Query->setProperty("QueryTag", Id);
    m_queries.append(Query);
    return int(m_queries.size()) - 1;
}

void TMirtQueryList::AddArray(std::initializer_list<QTableView*> Queries, bool ClearFirst)
{
    if (ClearFirst)
        Clear();
    for (QTableView* q : Queries)
        m_queries.append(q);
}

QTableView* TMirtQueryList::Get(int Index) const
{
    // Null means either an index out of range or a view destroyed since it was added; its slot
    // stays, so the other indexes do not shift.
    return Index >= 0 && Index < m_queries.size() ? m_queries[Index].data() : nullptr;
}

int TMirtQueryList::QueryTag(const QTableView* Query)
{
    return Query ? Query->property("QueryTag").toInt() : 0;
}

void TMirtQueryList::RefreshAll(const QString& KeyField)
{
    for (const QPointer<QTableView>& q : m_queries) {
        // The view's window may have been closed in the meantime, which leaves a null pointer in
        // the list.
        if (!q)
            continue;
        auto* model = qobject_cast<kel::db::QueryModel*>(q->model());
        // The key name is passed on only when the view has a QueryModel containing that field;
        // otherwise the refresh gets an empty key.
        const QString key = model && model->fieldIndex(KeyField) >= 0 ? KeyField : QString();
        const int tag = QueryTag(q);
        try {
            if (tag != 0)
                RefreshDataSet(q, key, true, tag);
            else
                RefreshDataSet(q, key, true);
        } catch (const std::exception& e) {
            // The other windows are refreshed all the same; the failure is logged.
            qCWarning(lcForms, "refresh of a list failed: %s", e.what());
        }
    }
}

// ---------------------------------------------------------------- TBaseForm

static std::vector<TBaseFormCompanionFactory>& companionFactories()
{
    // A function-local static is built on first use, so a factory can be registered even from
    // another unit's static initialiser, whatever the initialisation order.
    static std::vector<TBaseFormCompanionFactory> factories;
    return factories;
}

void AddBaseFormCompanionFactory(TBaseFormCompanionFactory Factory)
{
    companionFactories().push_back(std::move(Factory));
}

TBaseForm::TBaseForm(QWidget* Owner)
    : QDialog(Owner)
{
    init(Owner, nullptr, false);
}

TBaseForm::TBaseForm(QWidget* Owner, kel::db::Connection* Connection)
    : QDialog(Owner)
{
    // A null Connection does not count as explicit: the window then falls back to the main
    // connection, and its queries may keep their design-time one.
    init(Owner, Connection, Connection != nullptr);
}

TBaseForm::TBaseForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : QDialog(Owner)
{
    // Has to be set before init, which reads it when choosing the window flags.
    m_ownTaskbarWindow = AppWindow == 1;
    m_callerForm = CallerForm;
    init(Owner, Connection, Connection != nullptr);
}

void TBaseForm::init(QWidget* Owner, kel::db::Connection* Connection, bool ExplicitConnection)
{
    m_explicitConnection = ExplicitConnection;
    // May remain null when there is no data module; the window can still be built, and
    // QueryConnection throws once a query needs a connection.
    m_connection = Connection ? Connection : (DM ? DM->MirtConnection : nullptr);
    m_requiredFields = std::make_unique<TRequiredFields>(this);

    QFont f = font();
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    f.setPixelSize(11);
    setFont(f);

    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (FloatingWindows && m_ownTaskbarWindow)
        flags = Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("pnlClient"));
    m_mainLayout->addWidget(m_client, 1);
    m_barStatus = new QStatusBar(this);
    m_barStatus->setObjectName(QStringLiteral("barStatus"));
    m_barStatus->setSizeGripEnabled(false);
    m_status1 = new QLabel(m_barStatus);
    m_status1->setFixedWidth(200);
    m_status2 = new QLabel(m_barStatus);
    m_status2->setMinimumWidth(300);
    m_barStatus->addWidget(m_status1);
    m_barStatus->addWidget(m_status2, 1);
    m_mainLayout->addWidget(m_barStatus);
    updateStatusBar();

    // Floating windows open to the right of the main window.
    if (FloatingWindows && Owner && Owner == MainForm()) {
        // Uses the frame, borders included: a main window at left 100 and 800 wide asks for x =
        // 900, at the same top edge.
        const QRect g = Owner->frameGeometry();
        MoveInsideScreen(this, QPoint(g.left() + g.width(), g.top()));
    }
    // Runs last so that factories find the layout and status bar in place. The descendant's
    // constructor has not run yet, so its controls do not exist and virtual calls still reach
    // TBaseForm's versions.
    for (const TBaseFormCompanionFactory& make : companionFactories())
        make(*this);
}

TBaseForm::~TBaseForm()
{
    // Done in the destructor body, while the members, including the window's own queries, are
    // still alive.
    m_callerQueries.RefreshAll(QStringLiteral("ID"));
}

kel::db::Connection& TBaseForm::QueryConnection(kel::db::Connection* DesignConnection) const
{
    // An explicit connection beats the design-time one; without it the design-time connection
    // beats the window's default.
    kel::db::Connection* c = m_explicitConnection ? m_connection : (DesignConnection ? DesignConnection : m_connection);
    if (!c)
        throw std::logic_error("TBaseForm: the window has no connection");
    return *c;
}

kel::db::Query* TBaseForm::CreateQuery(const QString& Sql, kel::db::Connection* DesignConnection)
{
    // The window owns the query and the returned pointer lives as long as the window. Holding it
    // through unique_ptr keeps the address valid when the vector grows.
    m_queries.push_back(std::make_unique<kel::db::Query>(QueryConnection(DesignConnection), Sql));
    return m_queries.back().get();
}

QLabel* TBaseForm::StatusPanel(int Index) const
{
    return Index == 0 ? m_status1 : (Index == 1 ? m_status2 : nullptr);
}

void TBaseForm::updateStatusBar()
{
    m_status1->setText(QStringLiteral("Użykownik: ") + CurrentUserName);
    QString host, port;
    // Host and port are those of the main connection, also for a window created on another one.
    // The text is filled in once, during init.
    if (DM && DM->MirtConnection) {
        host = DM->MirtConnection->settings().host;
        port = QString::number(DM->MirtConnection->settings().port);
    }
    m_status2->setText(QStringLiteral("Połączony z: ") + CurrentProfileName + QStringLiteral("     Host: ") + host
                       + QStringLiteral(":") + port);
}

void TBaseForm::SetModalResult(int Value)
{
    // Just stores the number; it does not close the window, and done overwrites it with its own
    // argument.
    m_modalResult = Value;
}

void TBaseForm::GetSelectedIds(QTableView* View, TIntegerDynArray& Ids)
{
    // Ids is not cleared here, so the caller passes an empty array if it wants nothing but this
    // selection.
    if (!View || !View->selectionModel())
        return;
    const QString keyName = View->property("KeyFieldName").toString().isEmpty()
        ? QStringLiteral("id")
        : View->property("KeyFieldName").toString();
    auto* model = qobject_cast<kel::db::QueryModel*>(View->model());
    QModelIndexList rows = View->selectionModel()->selectedRows();
    // The selection model gives no promise about order; sorting by row returns the ids in the
    // order seen on screen.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& r : rows) {
        QVariant v = model ? model->value(r.row(), keyName) : QVariant();
        bool ok = false;
        // A row whose key is null or not a number yields 0, as does any row of a view without a
        // QueryModel.
        const int id = v.isNull() ? 0 : v.toInt(&ok);
        IntArrayAdd(Ids, ok ? id : 0);
    }
}

void TBaseForm::PostActiveEditor()
{
    QWidget* w = GetActiveEditor();
    if (!w)
        return;
    // The value is handed over before the focus is dropped, so PostEditor still sees the editor as
    // the user left it.
    PostEditor(w);
    w->clearFocus();
}

QWidget* TBaseForm::GetActiveEditor() const
{
    QWidget* w = QApplication::focusWidget();
    if (!w || w->window() != this)
        return nullptr;
    // The inner edit of a spin box, date edit or combo box stands for its editor.
    for (QWidget* p = w; p && p != this; p = p->parentWidget())
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p))
            return p;
    // Buttons, grids and other focused widgets give null, so PostActiveEditor does nothing for
    // them.
    return isEditControl(w) ? w : nullptr;
}

void TBaseForm::FitHeightToMainWindow(QWidget* MainWindow)
{
    if (MainWindow && MainWindow->height() > 200)
        resize(width(), MainWindow->height());
}

QString TBaseForm::DuplicateWindowQuestion(const QString& Caption)
{
    return QStringLiteral("Okno „%1” jest już otwarte.\r\nCzy chcesz je przywrócić [Tak] czy otworzyć nowe [Nie]?")
        .arg(Caption);
}

void TBaseForm::ApplyCommonLook()
{
    // Both setVisible and ShowModal test this flag, so the pass normally runs once; controls
    // created afterwards do not get the look from it.
    m_lookApplied = true;
    const bool documentWindow = property("kelDocumentWindow").toBool();
    for (QTableView* view : findChildren<QTableView*>())
        ApplyGridLook(view, documentWindow);
    for (QPlainTextEdit* memo : findChildren<QPlainTextEdit*>()) {
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    // A date edit with a nonzero "Tag" property keeps its own display format.
    for (QDateEdit* date : findChildren<QDateEdit*>())
        if (date->displayFormat() != QStringLiteral("yyyy-MM-dd") && date->property("Tag").toInt() == 0)
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // QDateEdit derives from QDateTimeEdit, so this search finds the plain date edits as well.
    for (QDateTimeEdit* date : findChildren<QDateTimeEdit*>())
        InstallDateGuard(date);
    for (TOkresPanel* panel : findChildren<TOkresPanel*>())
        if (!panel->property(kPanelInitialised).toBool()) {
            panel->setProperty(kPanelInitialised, true);
            panel->SetDoubleButton(true);
            if (panel->ControlAlignment() == caHor) {
                panel->SetTopMargin(1);
                panel->SetCaptionButtonVisible(false);
                panel->SetCaptionButton(QStringLiteral("Zastosuj"));
            }
            panel->SetRememberValues(rvAll);
            panel->SetRegisterPath(QStringLiteral("\\Software\\VORN\\KEL\\OkresPanel"));
        }
}

void TBaseForm::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        if (!m_lookApplied)
            ApplyCommonLook();
        // Returning here leaves the window hidden, since QDialog::setVisible is not reached. A
        // modal run has already asked in ShowModal.
        if (!m_shownModally && !CheckDuplicateWindow())
            return;
        // Opens a new showing: the next close runs FormClose again.
        m_closeDone = false;
        if (!m_showDone) {
            m_showDone = true;
            FormShow();
            // Whatever the window's own steps did to its size and place, it
            // opens inside the screen, title bar included.
            KeepInsideScreen(this);
        }
    }
    const bool firstShow = visible && !isVisible();
    // Hiding rearms FormShow, so a window hidden and shown again goes through its showing steps
    // once more.
    if (!visible)
        m_showDone = false;
    if (firstShow) {
        // Set going before the show: a modal dialog's show only returns
        // when the dialog ends.
        QTimer::singleShot(0, this, [this] { KeepInsideScreenOnceFramed(this); });
    }
    QDialog::setVisible(visible);
}

bool TBaseForm::CheckDuplicateWindow()
{
    if (m_duplicateChecked)
        return true;
    // Set before the tests below, so the question comes up at most once for a window object.
    m_duplicateChecked = true;
    if (property("kelDocumentWindow").toBool())
        return true;
    QWidget* main = MainForm();
    if (!main || parentWidget() != main)
        return true;
    // A modeless window opened from a caller form may exist several times, so no look-out for a
    // twin is made.
    if (m_callerForm && !m_shownModally)
        return true;
    for (QObject* o : main->children()) {
        auto* other = qobject_cast<TBaseForm*>(o);
        // Comparing metaobjects demands exactly the same class; a sibling of a derived or base
        // class does not count, nor does a hidden one.
        if (!other || other == this || other->metaObject() != metaObject() || !other->isVisible())
            continue;
        // Outside floating mode the open window is restored without asking.
        bool restore = true;
        if (FloatingWindows)
            restore = AskQuestion(DuplicateWindowQuestion(windowTitle()), this, true, QStringLiteral("Kel"), 350, 150,
                                  false, true, QStringLiteral("Zawsze przywracja okno jeśli jest już otwarte"),
                                  QStringLiteral("NEWND"), true, false, false);
        if (restore) {
            setGeometry(other->geometry());
            if (other->isMinimized())
                other->showNormal();
            other->raise();
            other->activateWindow();
            // A modeless window that gave way destroys itself, so its creator must not keep using
            // the pointer. A modal one is left to its caller.
            if (!m_shownModally)
                deleteLater();
            return false;
        }
    }
    return true;
}

void TBaseForm::FormShow()
{
    const bool dialogLike = m_shownModally;
    if (m_callerForm && !dialogLike) {
        CentreInsideScreen(this, m_callerForm->frameGeometry().center());
    }
    if (m_fitHeight && parentWidget() && parentWidget() == MainForm())
        FitHeightToMainWindow(parentWidget());
}

void TBaseForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
}

void TBaseForm::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (m_firstPaintPending) {
        // Cleared before the calls below, because AfterFirstPaint may open a dialog or repaint and
        // so bring painting back here.
        m_firstPaintPending = false;
        if (m_focusBarEdit && m_focusBarEdit->isVisible())
            m_focusBarEdit->setFocus();
        AfterFirstPaint();
    }
}

bool TBaseForm::event(QEvent* event)
{
    return QDialog::event(event);
}

int TBaseForm::ShowModal()
{
    bool allow = true;
    CanShowModal(allow);
    QWidget* owner = parentWidget();
    if (owner && owner != MainForm() && !(windowFlags() & Qt::WindowStaysOnTopHint)) {
        CentreInsideScreen(this, owner->window()->frameGeometry().center());
    }
    if (!allow)
        return 0;
    // Set before CheckDuplicateWindow, which reads it. It also stops done and closeEvent from
    // deleting the window, so the caller can still read results after ShowModal returns and has to
    // free the window itself.
    m_shownModally = true;
    if (!m_lookApplied)
        ApplyCommonLook();
    if (!CheckDuplicateWindow())
        return 0;
    // In floating mode only the owner window is blocked.
    setWindowModality(FloatingWindows && owner ? Qt::WindowModal : Qt::ApplicationModal);
    m_modalResult = 0;
    const int r = exec();
    return m_modalResult != 0 ? m_modalResult : r;
}

void TBaseForm::done(int r)
{
    // Stored before FormClose, so a descendant's FormClose can still replace it with
    // SetModalResult, and ShowModal returns that value if it is not 0.
    m_modalResult = r;
    if (!m_closeDone) {
        m_closeDone = true;
        FormClose();
    }
    QDialog::done(r);
    if (!m_shownModally)
        deleteLater();
}

void TBaseForm::FormClose()
{
    // Comes first so that a value still being typed reaches its field before layouts and settings
    // are stored.
    PostActiveEditor();
    // A grid marked with GridTagResetPending is passed over, so its present layout is not written
    // to storage.
    for (QTableView* view : findChildren<QTableView*>())
        if (GetGridViewTag(view) != GridTagResetPending)
            StoreGridLayout(view, this);
    SaveSettings();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    // The window closes only when every window it owns agrees.
    for (QObject* o : children()) {
        auto* owned = qobject_cast<QWidget*>(o);
        // An owned window may refuse to close; this one then stays open, though owned windows
        // closed earlier in the loop remain closed.
        if (owned && owned->isWindow() && owned->isVisible() && !owned->close()) {
            event->ignore();
            return;
        }
    }
    // QDialog::closeEvent rejects a visible dialog, which leads into done; setting the flag here
    // keeps FormClose from running a second time there.
    if (!m_closeDone) {
        m_closeDone = true;
        FormClose();
    }
    if (!m_shownModally)
        setAttribute(Qt::WA_DeleteOnClose);
    QDialog::closeEvent(event);
}
