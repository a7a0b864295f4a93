/*
 * Common behaviour of a document window: it builds the toolbar and the scrolled panel, switches
 * between viewing and editing, and numbers, saves, prints and closes the document. Work runs
 * inside one open transaction: edits are posted into it, CommitDocument commits it and starts the
 * next, rollbackDocument gives it up. SaveDocument claims the save count, numbers and stores the
 * document under one savepoint, then commits. ViewMode, Modified, IsNew and CloseMode steer these
 * steps; CloseMode 2 lets closeQuery decide, while 0 and 1 close without a question. OpenHeader
 * needs the SQL set by SetHeaderQuery and the id set by LoadDocument.
 */
#include "documents/base/BaseDokument.h"
#include "ui/ScreenPlacement.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "core/MirtTransactions.h"
#include "core/MirtUtils.h"
#include "core/vornConversion.h"
#include "core/MirtDocumentOpener.h"
#include "documents/base/DocumentEditMark.h"
#include "documents/base/DocumentKinds.h"
#include "documents/base/DocumentQueries.h"
#include "documents/base/DocumentUtils.h"
#include "documents/base/MirtDocuments.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/FormLauncher.h"

#include <QAbstractButton>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using kel::db::DbError;
using kel::db::Query;

namespace {

// Settings key of the window geometry. The values below it are SIZW_ (width), SIZH_ (height) and
// SIZMAX_ (maximised), each followed by a class name that GeometryName appends.
const QString DocsKey = QStringLiteral("\\Software\\VORN\\KEL\\Docs");

// Tag 0 marks an action that belongs to editing: EnterViewMode disables and hides it,
// EnterEditMode brings it back. An action with another tag, or with no tag at all, is left alone
// by both, so a new editing action must be given tag 0 to follow the mode.
void setTag(QAction* action, int tag)
{
    action->setProperty("Tag", tag);
}

// A missing property also converts to 0, so the mode switches test isValid() on the property
// before they trust the result.
int tagOf(const QAction* action)
{
    return action->property("Tag").toInt();
}

// Containers keep their state; what they hold is switched.
bool isContainer(const QWidget* w)
{
    if (qobject_cast<const QScrollArea*>(w) || qobject_cast<const QTabWidget*>(w) ||
        qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QDockWidget*>(w) ||
        qobject_cast<const QTabBar*>(w) || qobject_cast<const QGroupBox*>(w))
        return true;
    // Plain panels: a frame or bare widget that is no editor, and a panel
    // class of a window's controls (property "documentPanel").
    const QMetaObject* mo = w->metaObject();
    // The meta object is compared for identity, so a QLabel, although derived from QFrame, counts
    // as an editor and not as a panel. A subclass declared without Q_OBJECT shares its base's meta
    // object and passes as a plain panel; one with Q_OBJECT needs the "documentPanel" property.
    return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject || w->property("documentPanel").toBool();
}

// The document's own plain buttons, which view mode hides. The scroll
// buttons of a tab bar belong to the tab bar, which shows them only when
// its tabs do not fit.
bool isDocumentButton(QAbstractButton* b)
{
    // Check boxes and radio buttons are QAbstractButtons too, but match neither cast: they stay
    // visible in view mode and are merely disabled.
    return (qobject_cast<QPushButton*>(b) || qobject_cast<QToolButton*>(b)) && !qobject_cast<QTabBar*>(b->parentWidget());
}

QString errorText(const std::exception& e)
{
    return TBaseDokumentForm::DocumentErrorText(e);
}

} // namespace

// Thrown by claimSaveCount when the document's save count has moved on. SaveDocument and
// CommitDocument recognise the type and answer with the reload question instead of an error
// message, so it must not be replaced by a plain KelException.
EDocumentSavedElsewhere::EDocumentSavedElsewhere()
    : kel::KelException(TBaseDokumentForm::SavedElsewhereMessage())
{
}

// ---------------------------------------------------------------- strip

TDocumentCaptionStrip::TDocumentCaptionStrip(QWidget* Parent)
    : QWidget(Parent)
    , m_text(QStringLiteral("Miejsce na numer dokumentu"))
{
    setObjectName(QStringLiteral("lblNumer"));
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(16);
    setFont(f);
    // The width is fixed by the size hint, the height follows the window, as the strip runs along
    // the whole left side of the document.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// The size hint depends on the text length, so the layout has to be told as well; a repaint alone
// would keep the old size.
void TDocumentCaptionStrip::SetText(const QString& Text)
{
    m_text = Text;
    updateGeometry();
    update();
}

// Width and height change places because the text is painted upright: the font height gives the
// width and the text length the height. A font 19 pixels high and a text 150 pixels long give 29 x
// 170.
QSize TDocumentCaptionStrip::sizeHint() const
{
    const QFontMetrics fm(font());
    return {fm.height() + 10, fm.horizontalAdvance(m_text) + 20};
}

// The height may shrink to 40 pixels whatever the text, so a long document number does not force a
// tall window; the text is then cut off.
QSize TDocumentCaptionStrip::minimumSizeHint() const
{
    return {QFontMetrics(font()).height() + 10, 40};
}

void TDocumentCaptionStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    p.setPen(palette().color(QPalette::BrightText));
    // Read from the bottom up, as a label turned by 90 degrees.
    p.translate(0, height());
    // After the move to the lower left corner and this turn, x runs up the strip and y runs to the
    // right. The text rectangle therefore takes its length from height() and its depth from
    // width(): a strip of 30 x 200 gives a rectangle 180 long and 30 deep, with 10 pixels free at
    // both ends.
    p.rotate(-90);
    p.drawText(QRect(10, 0, height() - 20, width()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

// ---------------------------------------------------------------- window

TBaseDokumentForm::TBaseDokumentForm(QWidget* Owner, kel::db::Connection* Connection, bool Modal)
    : TBaseDetailForm(Owner, false, Connection, Modal, -1, -1)
{
    setObjectName(QStringLiteral("BaseDokumentForm"));
    // Construction goes on after the message: without a connection buildWindow creates no queries
    // and applyLockTimeout returns at once.
    if (!Connection)
        ShowInfo(QStringLiteral("Brak tymczasowego połączenia. Użyty nieprawidłowy konstruktor."), this,
                 QStringLiteral("Kel"));
    // The placeholder number is more than a caption: AssignNumber looks for it to tell whether a
    // new document still has to be numbered.
    NumberText = NewDocumentText();
    buildWindow();
    applyLockTimeout();
    // closeHandler writes the final DocumentId through this pointer. It starts out at the window's
    // own member, so that there is a valid target until another one is set.
    ResultTarget = &WindowNumber;
    btnAnuluj->setVisible(false);
    btnModyfikuj->setVisible(false);
    ShowFirmaWdrazajacaEdit();
    EnableFirmaWdrazajacaEdit();
    ShowKontrahentEdit();
    EnableKontrahentEdit();
    // Non-modal document windows are windows of their own (own taskbar
    // button); modal ones stay dialogs of their owner.
    if (!Modal)
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
    restoreGeometryFromSettings();
}

TBaseDokumentForm::~TBaseDokumentForm()
{
    storeGeometryToSettings();
    // An entry never outlives its window, whichever way the window ended.
    MirtDocumentList().RemoveWindow(this);
}

// Called once from the constructor. The signal connections come last, when the actions and the
// profile box they use exist.
void TBaseDokumentForm::buildWindow()
{
    if (Connection()) {
        QDokument = CreateQuery(QString());
        QCMD = CreateQuery(QString());
        qRelativeDocs = CreateQuery(QString());
    }

    // The tag passed here decides what view mode does with the action: printing, PDF and mail get
    // 1 and stay available while viewing, the editing actions get 0.
    auto makeAction = [this](const QString& name, const QString& text, int tag) {
        auto* a = new QAction(text, this);
        a->setObjectName(name);
        setTag(a, tag);
        return a;
    };
    actDrukuj = makeAction(QStringLiteral("actDrukuj"), QStringLiteral("&Drukuj"), 1);
    actDrukuj->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actDrukuj->setToolTip(QStringLiteral("Drukuj dokument"));
    actZmienNumer = makeAction(QStringLiteral("actZmienNumer"), QStringLiteral("Zmień numer"), 0);
    actZmienNumer->setToolTip(QStringLiteral("Zmiana numeru dokumentu"));
    actZmienNumer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    actWykonajRaport = makeAction(QStringLiteral("actWykonajRaport"), QStringLiteral("Wykonaj raport"), 0);
    actFirmaWdrazajacaEdit = makeAction(QStringLiteral("actFirmaWdrazajacaEdit"), QStringLiteral("Firma wdrażająca"), 0);
    actKontrahentEdit = makeAction(QStringLiteral("actKontrahentEdit"), QStringLiteral("Kontrahent"), 0);
    actModify = makeAction(QStringLiteral("actModify"), QStringLiteral("Zmiana"), 0);
    actZapiszXML = makeAction(QStringLiteral("actZapiszXML"), QStringLiteral("Zapisz jako dokument roboczy (*.xml )"), 0);
    actZapiszXML->setToolTip(QStringLiteral("Zapisz jako dokument roboczy"));
    actZapiszPDF = makeAction(QStringLiteral("actZapiszPDF"), QStringLiteral("Zapisz jako (*.pdf)"), 1);
    actSendEMail = makeAction(QStringLiteral("actSendEMail"), QStringLiteral("Wyślij pocztą"), 1);
    // A shortcut works only for an action that has been added to a widget, so the actions are
    // added to the window itself, also those that have no place on the toolbar.
    for (QAction* a : {actDrukuj, actZmienNumer, actWykonajRaport, actFirmaWdrazajacaEdit, actKontrahentEdit,
                       actModify, actZapiszXML, actZapiszPDF, actSendEMail})
        addAction(a);

    PasekDokumentu = new QToolBar(QStringLiteral("Pasek dokumentu"), this);
    PasekDokumentu->setObjectName(QStringLiteral("PasekDokumentu"));
    PasekDokumentu->setMovable(false);
    PasekDokumentu->setFloatable(false);
    PasekDokumentu->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnZapisz = PasekDokumentu->addAction(QStringLiteral("&Zapisz"));
    btnZapisz->setObjectName(QStringLiteral("btnZapisz"));
    btnZapisz->setToolTip(QStringLiteral("Zapisz zmiany w dokumencie"));
    btnZapisz->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    // Save stays disabled until SetModified(true) reports a change.
    btnZapisz->setEnabled(false);
    setTag(btnZapisz, 0);
    // The toolbar "buttons" btnZmianaNumeru, btnDrukuj, btnZapiszPDF and btnSendEmail are the same
    // QAction objects as their act... counterparts, so enabling or hiding one through either name
    // changes both.
    btnZmianaNumeru = actZmienNumer;
    PasekDokumentu->addAction(btnZmianaNumeru);
    btnAnuluj = PasekDokumentu->addAction(QStringLiteral("Zamknij"));
    btnAnuluj->setObjectName(QStringLiteral("btnAnuluj"));
    btnAnuluj->setToolTip(QStringLiteral("Anuluj zmiany "));
    btnAnuluj->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    setTag(btnAnuluj, 1);
    btnModyfikuj = PasekDokumentu->addAction(QStringLiteral("&Modyfikuj"));
    btnModyfikuj->setObjectName(QStringLiteral("btnModyfikuj"));
    btnModyfikuj->setToolTip(QStringLiteral("Wprowadź zmiany do dokumentu"));
    btnModyfikuj->setShortcut(QKeySequence(Qt::Key_F2));
    setTag(btnModyfikuj, 1);
    btnDrukuj = actDrukuj;
    PasekDokumentu->addAction(btnDrukuj);
    btnZapiszPDF = actZapiszPDF;
    PasekDokumentu->addAction(btnZapiszPDF);
    btnSendEmail = actSendEMail;
    PasekDokumentu->addAction(btnSendEmail);
    btnRelativeDocs = new QToolButton(PasekDokumentu);
    btnRelativeDocs->setObjectName(QStringLiteral("btnRelativeDocs"));
    btnRelativeDocs->setText(QStringLiteral("Dokumenty powiązane"));
    btnRelativeDocs->setPopupMode(QToolButton::InstantPopup);
    btnRelativeDocs->setMenu(new QMenu(btnRelativeDocs));
    btnRelativeDocs->setVisible(false);
    // In a QToolBar the visibility of an added widget is governed by the action addWidget returns,
    // not by the widget. The action is kept so that RefreshRelatedDocuments can show and hide the
    // button with it.
    m_relativeDocsAction = PasekDokumentu->addWidget(btnRelativeDocs);
    m_relativeDocsAction->setVisible(false);
    btnRelativeDoc = PasekDokumentu->addAction(QStringLiteral("Dokument powiązany"));
    btnRelativeDoc->setObjectName(QStringLiteral("btnRelativeDoc"));
    btnRelativeDoc->setVisible(false);
    setTag(btnRelativeDoc, 1);
    MainLayout()->insertWidget(1, PasekDokumentu);
    // The detail toolbar's select-all has no use on a document.
    DetailToolbar->setVisible(false);

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("DocumentClient"));
    auto* row = new QHBoxLayout(client);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    CaptionStrip = new TDocumentCaptionStrip(client);
    row->addWidget(CaptionStrip);
    ScrollBox = new QScrollArea(client);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // Created without a parent: setWidget below hands the panel to the scroll area, which then
    // owns and deletes it.
    MainPanel = new QWidget();
    MainPanel->setObjectName(QStringLiteral("MainPanel"));
    new QVBoxLayout(MainPanel);
    ScrollBox->setWidget(MainPanel);
    // Lets eventFilter take over the mouse wheel for the document panel.
    ScrollBox->viewport()->installEventFilter(this);
    row->addWidget(ScrollBox, 1);

    pnlProfil = new QWidget(this);
    pnlProfil->setObjectName(QStringLiteral("pnlProfil"));
    auto* profileRow = new QHBoxLayout(pnlProfil);
    profileRow->setContentsMargins(6, 3, 6, 3);
    auto* profileLabel = new QLabel(QStringLiteral("Profil:"), pnlProfil);
    cmbProfil = new QComboBox(pnlProfil);
    cmbProfil->setObjectName(QStringLiteral("cmbProfil"));
    cmbProfil->setMinimumWidth(220);
    profileLabel->setBuddy(cmbProfil);
    profileRow->addWidget(profileLabel);
    profileRow->addWidget(cmbProfil);
    profileRow->addStretch(1);
    pnlProfil->setVisible(false);

    auto* clientLayout = new QVBoxLayout(ClientArea());
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    clientLayout->addWidget(client, 1);
    clientLayout->addWidget(pnlProfil);

    connect(btnZapisz, &QAction::triggered, this, [this] { btnZapiszClick(); });
    connect(btnAnuluj, &QAction::triggered, this, [this] { btnAnulujClick(); });
    connect(btnModyfikuj, &QAction::triggered, this, [this] { btnModyfikujClick(); });
    connect(actDrukuj, &QAction::triggered, this, [this] { actDrukujExecute(); });
    connect(actZapiszPDF, &QAction::triggered, this, [this] { actZapiszPDFExecute(); });
    connect(actSendEMail, &QAction::triggered, this, [this] { actSendEMailExecute(); });
    connect(actModify, &QAction::triggered, this, [this] { actModifyExecute(); });
    connect(actZapiszXML, &QAction::triggered, this, [this] { actZapiszXMLExecute(); });
    connect(btnRelativeDoc, &QAction::triggered, this, [this] {
        OpenRelatedDocument(btnRelativeDoc->property("Tag").toInt(), btnRelativeDoc->property("DocumentId").toInt());
    });
    // The index also changes when loadProfiles or ApplyCustomerDefaults fills the box, and before
    // the window is shown; neither is an edit by the user, hence the early return. An index of -1
    // (nothing selected) still marks the document changed but leaves ProfileId as it was.
    connect(cmbProfil, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_loadingProfiles || !isVisible())
            return;
        SetModified(true);
        if (UsesProfiles() && index >= 0)
            ProfileId = cmbProfil->itemData(index).toInt();
    });

    m_designWidth = 800;
    m_designHeight = 560;
    resize(m_designWidth, m_designHeight);
}

QString TBaseDokumentForm::GeometryName(const QString& Prefix) const
{
    return Prefix + QString::fromLatin1(metaObject()->className());
}

void TBaseDokumentForm::restoreGeometryFromSettings()
{
    // Descendants resize in their constructors after this one: the class
    // name is the base's here, so the stored size is applied at the first
    // show as well (FormShow).
    const int w = ReadRegInt(DocsKey, GeometryName(QStringLiteral("SIZW_")), width());
    const int h = ReadRegInt(DocsKey, GeometryName(QStringLiteral("SIZH_")), height());
    resize(w, h);
    if (ReadRegBool(DocsKey, GeometryName(QStringLiteral("SIZMAX_")), false))
        setWindowState(windowState() | Qt::WindowMaximized);
}

// Runs its body once, at the first show. Later shows return at the m_placed test, so a size the
// user has chosen meanwhile is not reset.
void TBaseDokumentForm::placeOnScreen()
{
    if (m_placed)
        return;
    m_placed = true;
    // Now the class name is the window's own, as when the size was stored.
    const bool stored = RegValueExists(DocsKey, GeometryName(QStringLiteral("SIZW_")));
    restoreGeometryFromSettings();
    // A size the user left is kept; otherwise the designed size, grown by
    // what the panel's contents need beyond the room the scroll box has, so
    // that the window opens without scrolling where the screen allows.
    ensurePolished();
    // Activating the layout lays out the children now; without it the viewport would not yet have
    // the size that missingRoom compares with.
    if (layout())
        layout()->activate();
    // Kept for showEvent, which fits the window a second time and must again leave a stored size
    // alone.
    m_storedSize = stored;
    QSize wanted = size();
    if (!stored && ScrollBox && MainPanel)
        wanted += missingRoom();
    FitInsideScreen(this, wanted);
}

// How much wider and taller the window must be for the panel to fit without scroll bars. Each
// direction is cut off at 0, so the result never shrinks the window: a panel needing 900 x 500 in
// a viewport of 780 x 520 gives 120 x 0.
QSize TBaseDokumentForm::missingRoom() const
{
    const QSize need = MainPanel->sizeHint().expandedTo(MainPanel->minimumSizeHint());
    const QSize room = ScrollBox->viewport()->size();
    return QSize(std::max(0, need.width() - room.width()), std::max(0, need.height() - room.height()));
}

void TBaseDokumentForm::storeGeometryToSettings()
{
    const bool maximised = isMaximized();
    // For a maximised window the size it returns to is stored, not the size of the screen; the
    // maximised state is kept separately in SIZMAX_.
    const QSize size = maximised ? normalGeometry().size() : this->size();
    WriteRegInt(DocsKey, GeometryName(QStringLiteral("SIZW_")), size.width());
    WriteRegInt(DocsKey, GeometryName(QStringLiteral("SIZH_")), size.height());
    WriteRegBool(DocsKey, GeometryName(QStringLiteral("SIZMAX_")), maximised);
}

void TBaseDokumentForm::showEvent(QShowEvent* event)
{
    TBaseDetailForm::showEvent(event);
    // Once the window manager has framed the window its real title bar and
    // borders are known, and the panel's room is the real one: the window is
    // fitted again with them.
    if (!m_refitted && !isMaximized()) {
        m_refitted = true;
        // A zero timer runs when control is back in the event loop, after the show has been
        // processed. With this as its context it is dropped if the window is destroyed first, and
        // the test inside covers a window hidden or maximised in the meantime.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible() || isMaximized())
                return;
            QSize wanted = size();
            if (!m_storedSize && ScrollBox && MainPanel)
                wanted += missingRoom();
            FitInsideScreen(this, wanted);
        });
    }
}

void TBaseDokumentForm::FormShow()
{
    TBaseDetailForm::FormShow();
    placeOnScreen();
    // btnZapiszClick reads the same setting and closes the window after a successful save, so the
    // caption tells the user beforehand.
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        btnZapisz->setText(QStringLiteral("&Zapisz i zamknij"));
    offerWorkDocumentAction();
}

// Runs at each show. GetWorkDocumentDataSets leaving header null means that the window stores no
// work documents, and the drop-down is then removed. CheckTransactionUsable uses the same test to
// choose its advice, so message and button agree.
void TBaseDokumentForm::offerWorkDocumentAction()
{
    // The Save button is a plain button, except on windows that store work
    // documents: they get it as the button's drop-down.
    auto* button = qobject_cast<QToolButton*>(PasekDokumentu->widgetForAction(btnZapisz));
    if (!button)
        return;
    Query* header = nullptr;
    Query* lines = nullptr;
    GetWorkDocumentDataSets(header, lines);
    if (!header) {
        button->setMenu(nullptr);
        button->setPopupMode(QToolButton::DelayedPopup);
        return;
    }
    // The menu from an earlier show is reused; creating another would leave the old one behind as
    // a child of the button.
    if (!button->menu()) {
        auto* menu = new QMenu(button);
        menu->addAction(actZapiszXML);
        button->setMenu(menu);
    }
    button->setPopupMode(QToolButton::MenuButtonPopup);
}

// ---------------------------------------------------------------- state

void TBaseDokumentForm::SetModified(bool Value)
{
    Modified = Value;
    // In view mode Save stays disabled even when something is marked as changed.
    btnZapisz->setEnabled(Value && !ViewMode);
    // Resets the close decision on each call, also with Value false: the next close goes through
    // closeQuery's own checks again. Code that wants a close without a question must set CloseMode
    // after calling SetModified.
    CloseMode = 2;
}

// A new document cannot be printed, exported or mailed before it has a number: LoadDocument
// switches these actions off for it, AssignNumber switches them on, and restoreNumberAfterFailure
// switches them off again if the save fails.
void TBaseDokumentForm::setPrintActionsEnabled(bool Enabled)
{
    actDrukuj->setEnabled(Enabled);
    actZapiszPDF->setEnabled(Enabled);
    actSendEMail->setEnabled(Enabled);
    actDrukuj->setToolTip(Enabled ? QStringLiteral("Drukuj dokument")
                                  : QStringLiteral("Wydruk będzie możliwy po zapisaniu dokumentu"));
}

void TBaseDokumentForm::SetCaptionStripText(const QString& Text)
{
    CaptionStrip->SetText(Text);
}

// Decides for the whole window whether profiles matter: whether the profile row may show, and
// whether a profile is read, saved with the document and taken from or stored for the customer.
bool TBaseDokumentForm::UsesProfiles() const
{
    return (Kind >= 3 && Kind <= 6) || Kind == 22 || Kind == 23;
}

void TBaseDokumentForm::SetHeaderQuery(const QString& Sql, const QString& Table)
{
    QDokument->setSql(Sql);
    QDokument->setUpdateTable(Table);
    // The first table set here stays the one for the edit mark and the save count; a later call
    // with another table changes the query but not SessionTable.
    if (SessionTable.isEmpty())
        SessionTable = Table;
}

// Registered queries are switched between read-only and live together with the header when the
// mode changes. A query not registered here keeps its state. Null and repeated entries are
// ignored.
void TBaseDokumentForm::AddDocumentQuery(Query* Query)
{
    if (Query && !m_documentQueries.contains(Query))
        m_documentQueries.append(Query);
}

// Without a connection the header and command queries were not created, so the list may hold null
// entries; callers test each one.
QList<Query*> TBaseDokumentForm::windowQueries() const
{
    QList<Query*> all{QDokument, QCMD};
    for (Query* q : m_documentQueries)
        all.append(q);
    return all;
}

void TBaseDokumentForm::OpenHeader()
{
    // The count is read before the header: a save committed in between
    // makes this window's copy look older than it is, never newer.
    m_saveCountRead = IsNew ? 0 : committedSaveCount();
    m_saveCountHeld = false;
    QDokument->setParam(QStringLiteral("ID"), DocumentId);
    QDokument->open();
    // From here on a changed header field marks the document modified and enables Save. View mode
    // is excluded, since nothing is being edited there.
    QDokument->fieldChanged = [this](Query&, const QString&) {
        if (!ViewMode)
            SetModified(true);
    };
    if (QDokument->hasField(CustomerField))
        CustomerId = QDokument->field(CustomerField).asInteger();
}

// Returns true when there is nothing to post or the post succeeded. The savepoint keeps a refused
// post from spoiling the window's long transaction, so the user can correct the value and go on;
// the error has already been shown when false comes back.
bool TBaseDokumentForm::PostHeader()
{
    if (!QDokument || (QDokument->state() != Query::State::Edit && QDokument->state() != Query::State::Insert))
        return true;
    DbError error{QString()};
    if (kel::db::RunUnderSavepoint(*Connection(), [this] { QDokument->post(); }, &error))
        return true;
    ShowError(DocumentErrorText(error), this, QStringLiteral("Kel"));
    return false;
}

// Accepts only a table name that IsDocumentTable knows; another name throws before anything is
// written. The insert belongs to the window's transaction, so a rollback takes the row away again.
int TBaseDokumentForm::InsertHeaderRow(const QString& Table, const QVariantMap& Values)
{
    if (!IsDocumentTable(Table))
        throw kel::KelException(QStringLiteral("Nieznana tabela dokumentu \"%1\".").arg(Table));
    return kel::documents::InsertDocumentRow(*Connection(), Table, Values);
}

// ---------------------------------------------------------------- loading

void TBaseDokumentForm::LoadDocument(int Id)
{
    // LoadedId remembers what was loaded even after a rollback or a failed commit has set
    // DocumentId to 0. For a new document a positive LoadedId means that its row was prepared
    // beforehand, which PrepareShow treats as an unsaved change.
    LoadedId = Id;
    DocumentId = Id;
    NumberText = NewDocumentText();
    Idx = 0;
    CashDeskId = 0;
    if (IsNew)
        setPrintActionsEnabled(false);
    RefreshRelatedDocuments();
}

void TBaseDokumentForm::loadProfiles()
{
    // Filling the box fires its index signal; this flag keeps the handler from taking that for a
    // choice by the user and overwriting ProfileId.
    m_loadingProfiles = true;
    mdProfil.clear();
    cmbProfil->clear();
    if (DM && DM->QProfil) {
        try {
            if (!DM->QProfil->isOpen())
                DM->OpenQProfil();
            Query& p = *DM->QProfil;
            // The profile query belongs to the shared data module, so its current row is noted
            // before the loop and restored afterwards for its other users.
            const int at = p.recNo();
            for (bool more = p.first(); more; more = p.next())
                mdProfil.append({p.field(QStringLiteral("ID")).asInteger(), p.field(QStringLiteral("NAZWA")).asString()});
            p.seek(at);
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Kel"));
        }
    }
    for (const TProfileRow& r : mdProfil)
        cmbProfil->addItem(r.Name, r.Id);
    // findData gives -1 when ProfileId is not in the list, which leaves the box without a
    // selection while ProfileId keeps its value.
    const int at = cmbProfil->findData(ProfileId);
    cmbProfil->setCurrentIndex(at);
    // With exactly one profile there is nothing to choose and the row is hidden; with none or
    // several it is shown, provided the document kind uses profiles.
    pnlProfil->setVisible(UsesProfiles() && mdProfil.size() != 1);
    m_loadingProfiles = false;
}

// The order matters: the modified flag is cleared before a prepared document sets it again, and
// ProfileId is settled before loadProfiles selects it in the box.
void TBaseDokumentForm::PrepareShow(bool& CanShow)
{
    CanShow = true;
    setWindowTitle(CaptionText);
    SetModified(false);
    // A document a generator prepared must be saved (or abandoned).
    if (IsNew && LoadedId > 0)
        SetModified(true);
    if (!IsNew)
        EnterViewMode();
    if (UsesProfiles()) {
        // A stored or prepared document brings its own profile. An empty new one gets the current
        // default, unless a customer has been set already: then ProfileId stays as it is, as
        // ApplyCustomerDefaults may have taken it from that customer.
        if (Connection() && (!IsNew || LoadedId > 0))
            ProfileId = GetDocumentProfile(Kind, DocumentId, *Connection());
        else if (CustomerId == 0)
            ProfileId = CurrentProfileId;
    }
    loadProfiles();
}

// ---------------------------------------------------------------- modes

void TBaseDokumentForm::EnterViewMode()
{
    if (!ViewModeAllowed)
        return;
    // Text still in an open editor is posted while the controls and queries are still writable.
    PostActiveEditor();
    PasekDokumentu->setUpdatesEnabled(false);
    SetControlsEnabled(MainPanel, false);
    SetControlsEnabled(pnlProfil, false);
    // Plain buttons of the document (add line, pick customer, ...).
    for (QAbstractButton* b : MainPanel->findChildren<QAbstractButton*>())
        if (isDocumentButton(b))
            b->setVisible(false);
    // Covers the actions of the whole window, also those a descendant has added. The isValid()
    // test spares actions without a tag, for which tagOf would return 0 as well.
    for (QAction* a : findChildren<QAction*>()) {
        if (a->property("Tag").isValid() && tagOf(a) == 0) {
            a->setEnabled(false);
            a->setVisible(false);
        }
    }
    // Locks the data itself and not just the controls, so a query cannot be edited through a
    // control that stays enabled, such as a table.
    for (Query* q : windowQueries())
        if (q)
            q->setLive(false);
    if (ModifyAllowed) {
        btnModyfikuj->setVisible(true);
        btnModyfikuj->setEnabled(true);
    }
    btnZapisz->setVisible(false);
    btnZapisz->setEnabled(false);
    PasekDokumentu->setUpdatesEnabled(true);
    ViewMode = true;
}

// Reverses EnterViewMode, after three checks that may leave the window in view mode: CanModify, a
// newer save by another workstation, and a live edit mark the user does not want to override.
// Nothing in the window has changed up to that point, so each early return is harmless to its
// state.
void TBaseDokumentForm::EnterEditMode()
{
    if (!CanModify())
        return;
    // Changing a copy older than what another workstation has saved since
    // would only end in a refused save.
    if (savedElsewhere()) {
        offerReload();
        return;
    }
    // Another live workstation changing the document: overwrite its work
    // only when the user says so.
    const bool marked = QDokument && QDokument->isOpen() && QDokument->hasField(QStringLiteral("SESSION_ID")) &&
                        IsDocumentTable(SessionTable) && DocumentId > 0 && DM && DM->MirtConnection;
    int session = 0;
    if (marked) {
        // The mark is read and set through the shared MirtConnection, while the session number is
        // that of the window's own connection. Other workstations could not see a mark written
        // inside the window's open transaction.
        session = GetSessionId(*Connection());
        if (LiveEditMarkHolder(*DM->MirtConnection, SessionTable, DocumentId, session) != 0 &&
            !AskQuestion(QStringLiteral("Dokument jest w tej chwili modyfikowany na innym stanowisku.\n"
                                        "Czy mimo to chcesz go modyfikować?"),
                         this, false, QStringLiteral("Kel")))
            return;
    }
    PostActiveEditor();
    PasekDokumentu->setUpdatesEnabled(false);
    SetControlsEnabled(MainPanel, true);
    SetControlsEnabled(pnlProfil, true);
    for (QAbstractButton* b : MainPanel->findChildren<QAbstractButton*>())
        if (isDocumentButton(b))
            b->setVisible(true);
    for (QAction* a : findChildren<QAction*>()) {
        if (a->property("Tag").isValid() && tagOf(a) == 0) {
            a->setEnabled(true);
            a->setVisible(true);
        }
    }
    for (Query* q : windowQueries())
        if (q)
            q->setLive(true);
    btnAnuluj->setVisible(false);
    btnAnuluj->setEnabled(false);
    if (ModifyAllowed) {
        btnModyfikuj->setVisible(false);
        btnModyfikuj->setEnabled(false);
    }
    btnZapisz->setVisible(true);
    // The loop above has enabled Save along with the other actions of tag 0, so it is switched off
    // again here until the first change.
    btnZapisz->setEnabled(false);
    // The related-document buttons follow their own rules.
    btnRelativeDoc->setVisible(false);
    PasekDokumentu->setUpdatesEnabled(true);
    ViewMode = false;
    // If the mark cannot be set, editing goes on without it. m_editSession then stays 0 and
    // closeHandler has no mark to clear.
    if (marked && session != 0 && SetEditMark(*DM->MirtConnection, SessionTable, DocumentId, session)) {
        m_editSession = session;
        // The window's transaction sees the committed mark; nothing pending
        // is lost, the window was read-only until now.
        try {
            QDokument->refresh();
        } catch (const DbError& e) {
            ShowError(e.message(), this, QStringLiteral("Kel"));
        }
    }
}

// Walks down the widget tree. Containers are not switched themselves, because disabling a parent
// would also disable its scroll bars and tabs, but their children are. A table stays enabled for
// scrolling and selecting and just loses its edit triggers, and the walk stops there. "PrintPanel"
// is kept enabled in both modes, yet its children are still switched like others.
void TBaseDokumentForm::SetControlsEnabled(QWidget* Control, bool Enabled)
{
    if (!Control)
        return;
    if (Control->objectName() == QLatin1String("PrintPanel")) {
        Control->setEnabled(true);
    } else if (auto* view = qobject_cast<QTableView*>(Control)) {
        view->setEnabled(true);
        view->setEditTriggers(Enabled ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                            QAbstractItemView::AnyKeyPressed
                                      : QAbstractItemView::NoEditTriggers);
        return;
    } else if (!isContainer(Control)) {
        Control->setEnabled(Enabled);
    }
    // Child windows, such as dialogs this window owns, are skipped: they look after their own
    // state.
    for (QObject* child : Control->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            SetControlsEnabled(w, Enabled);
}

void TBaseDokumentForm::btnModyfikujClick()
{
    EnterEditMode();
}

void TBaseDokumentForm::actModifyExecute()
{
    SetModified(true);
}

// ---------------------------------------------------------------- numbering and save

void TBaseDokumentForm::AssignNumber(bool Force)
{
    // Without Force a number is given once: the document must be new and its NumberText must still
    // contain the placeholder. A second save, or a document whose number was changed by hand,
    // passes through unchanged.
    if (!Force && !(IsNew && NumberText.contains(NewDocumentText())))
        return;
    const QString table = NumberingTable.trimmed().toUpper();
    // A pro forma gets no number from the series here; it merely becomes printable.
    if (table == QLatin1String("PRO FORMA")) {
        setPrintActionsEnabled(true);
        return;
    }
    // Stands in until the real number is known. SaveDocument keeps the text from before the call
    // and puts it back if the save fails.
    NumberText = ProvisionalNumberText();
    TNumberingRequest request;
    request.NumberingTable = table;
    request.Subtype = Subtype;
    request.CashDeskId = CashDeskId;
    // The number is requested for the date in the header, which is why BeforeSave posts the header
    // first.
    request.Date = QDokument->field(QStringLiteral("DATA")).asDateTime();
    const TAssignedNumber number = NextDocumentNumber(*Connection(), request);
    Idx = number.Idx;
    NumberText = number.Number;
    {
        Query::SilentChanges silent(*QDokument);
        // A receipt keeps its number in NRPAR and IDXPAR. NR follows it unless B_FS is set: with
        // B_FS set, NR keeps its value and just the two receipt fields change.
        if (table == QLatin1String("PF")) {
            QDokument->setValue(QStringLiteral("IDXPAR"), Idx);
            QDokument->setValue(QStringLiteral("NRPAR"), NumberText);
            // An invoice already issued for the receipt keeps its own number.
            if (!QDokument->field(QStringLiteral("B_FS")).asBoolean())
                QDokument->setValue(QStringLiteral("NR"), NumberText);
        } else {
            QDokument->setValue(QStringLiteral("IDX"), Idx);
            QDokument->setValue(QStringLiteral("NR"), NumberText);
        }
        QDokument->post();
    }
    setPrintActionsEnabled(true);
}

// The series a number typed by the user belongs to, or an empty list when the user changed none,
// which makes CheckChangedNumber do nothing. The subtype counts for kinds 10 and 11 only: kind 10
// with subtype 2 dated 2024 gives {10, 2, 2024}, kind 3 with the same subtype gives {3, 0, 2024}.
QVector<TNumberingScope> TBaseDokumentForm::ChangedNumberScopes() const
{
    if (!NumberChangedByUser || !QDokument || !QDokument->isOpen())
        return {};
    const int year = QDokument->field(QStringLiteral("DATA")).asDateTime().date().year();
    return {{Kind, Kind == 10 || Kind == 11 ? Subtype : 0, year}};
}

QString TBaseDokumentForm::ChangedNumberTakenMessage(const QString& Number)
{
    return QStringLiteral("Numer „%1” ma już inny dokument (nadany w międzyczasie na innym stanowisku).\n"
                          "Zmień numer dokumentu i zapisz go ponownie.")
        .arg(Number);
}

// Runs inside the save's savepoint. The exception for a taken number therefore undoes what the
// save has done so far, and SaveDocument shows its text.
void TBaseDokumentForm::CheckChangedNumber()
{
    const QVector<TNumberingScope> scopes = ChangedNumberScopes();
    if (scopes.isEmpty())
        return;
    // Another workstation that renumbered or numbered a document of the
    // series holds this lock until it commits; the lookup after it sees
    // what that one wrote.
    LockDocumentNumbering(*Connection(), scopes);
    const QString number = QDokument->field(QStringLiteral("NR")).asString();
    if (DocumentNumberTaken(*Connection(), Kind, Subtype, number, DocumentId))
        throw kel::KelException(ChangedNumberTakenMessage(number));
}

// First half of the writing, called by SaveDocument under its savepoint. The header is posted
// before the number check and the numbering, as both work from its fields. A failure is reported
// by an exception, which takes back the number just assigned together with the rest.
bool TBaseDokumentForm::BeforeSave()
{
    PostActiveEditor();
    if (QDokument->state() == Query::State::Edit || QDokument->state() == Query::State::Insert)
        QDokument->post();
    CheckChangedNumber();
    AssignNumber(false);
    if (UsesProfiles() && !SaveDocumentProfile(Kind, DocumentId, ProfileId, Connection()))
        throw kel::KelException(QStringLiteral("Nie zapisano profilu dokumentu."));
    return true;
}

// Brings the window back in line with the database after the save was undone: the old number text
// and index, printing off again for an unnumbered new document, and the header row without the
// values the save had set. The cancel comes first, since a row still being edited has to be left
// before it is read again. A failed reload is merely logged.
void TBaseDokumentForm::restoreNumberAfterFailure(const QString& Number, int Index)
{
    NumberText = Number;
    Idx = Index;
    if (IsNew && Number.contains(NewDocumentText()))
        setPrintActionsEnabled(false);
    try {
        QDokument->cancel();
        QDokument->refresh();
    } catch (const DbError& e) {
        qWarning("Header not reloaded after a failed save: %s", qPrintable(e.message()));
    }
}

void TBaseDokumentForm::SaveDocument()
{
    // Cleared first, so each early return below counts as a failed save for btnZapiszClick,
    // CloseDocument and closeQuery, which look at this flag alone.
    SaveSucceeded = false;
    // Before any question, posting or numbering: a transaction the server
    // has already given up would lose it all.
    if (!CheckTransactionUsable())
        return;
    PostActiveEditor();
    // Told before any question of the save and before anything is written.
    if (savedElsewhere()) {
        offerReload();
        return;
    }
    if (!ValidateDocument())
        return;
    // What the user typed into the header is kept outside the savepoint, so
    // that a failed save gives the window back as it was before Save.
    if (!PostHeader())
        return;
    kel::db::Connection& c = *Connection();
    // Numbering changes both members; the copies are what restoreNumberAfterFailure puts back.
    const QString numberBefore = NumberText;
    const int idxBefore = Idx;
    // The audit entry is written inside the save: a save that does not
    // reach the commit takes it back, so the next save must write it again.
    const bool auditBefore = m_auditWritten;
    // closeQuery refuses while this is set. Messages shown during the save process events, and a
    // close at that moment would end the transaction under the running save.
    CloseBlocked = true;
    try {
        kel::db::Savepoint save(c);
        try {
            // First, so that a second save of the document waits here for
            // the one before it and then sees what it committed.
            claimSaveCount();
            // An exception with an empty text ends the save in silence: the handler below undoes
            // everything but shows just a non-empty text. The step that returned false is the one
            // to inform the user.
            if (!BeforeSave())
                throw kel::KelException(QString());
            // The document's own rows are written after BeforeSave, when number and profile are
            // already in place.
            StoreDocument();
            // The stock recalculation runs here, not only at the commit, so
            // that its failure is undone with the rest of the save.
            if (!RecalcGoodsBuffer(c))
                throw kel::KelException(QString());
            save.release();
        } catch (const std::exception& e) {
            save.rollback();
            m_saveCountHeld = false;
            restoreNumberAfterFailure(numberBefore, idxBefore);
            m_auditWritten = auditBefore;
            CloseBlocked = false;
            // The claim found a newer save. The user is asked whether to reload instead of being
            // shown an error.
            if (dynamic_cast<const EDocumentSavedElsewhere*>(&e)) {
                offerReload();
                return;
            }
            const QString text = errorText(e);
            if (!text.isEmpty())
                ShowError(text, this, QStringLiteral("Kel"));
            return;
        }
    } catch (const DbError& e) {
        // The savepoint itself could not be set: the transaction is unusable.
        CloseBlocked = false;
        m_saveCountHeld = false;
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    CloseBlocked = false;
    CloseMode = 0;
    // Tells CommitDocument that the stock step has already run inside the savepoint and need not
    // be repeated.
    m_inSave = true;
    SaveSucceeded = CommitDocument();
    m_inSave = false;
    // The savepoint was released before the commit, so the number and the audit flag have to be
    // restored here separately.
    if (!SaveSucceeded) {
        restoreNumberAfterFailure(numberBefore, idxBefore);
        m_auditWritten = auditBefore;
    }
}

// Commits the window's transaction and opens the next one, so the window can go on working.
// Besides SaveDocument, the print, PDF, mail and flag functions call it. False means that nothing
// was committed and the user has been told, or that CommitTransaction itself failed.
bool TBaseDokumentForm::CommitDocument()
{
    kel::db::Connection& c = *Connection();
    // A failed transaction is not ended here: its rollback would take a
    // new document's row, and with it what the window shows, away.
    if (!CheckTransactionUsable())
        return false;
    // A commit outside a save that writes this window's changes (the print
    // of a changed document) writes over nothing another workstation saved
    // in between either.
    if (!m_saveCountHeld && !ViewMode && Modified && !IsNew && tracksSaveCount()) {
        DbError error{QString()};
        // RunUnderSavepoint hands failures back as a DbError, so the special exception is turned
        // into one inside the lambda. This flag keeps the real cause, to choose between the reload
        // question and an error message.
        bool elsewhere = false;
        const bool claimed = kel::db::RunUnderSavepoint(c, [&] {
            try {
                claimSaveCount();
            } catch (const EDocumentSavedElsewhere&) {
                elsewhere = true;
                throw DbError(SavedElsewhereMessage());
            }
        }, &error);
        if (!claimed) {
            m_saveCountHeld = false;
            if (elsewhere)
                offerReload();
            else
                ShowError(DocumentErrorText(error), this, QStringLiteral("Kel"));
            return false;
        }
    }
    // The stock settlement under the window's lock limit and a savepoint
    // first: a goods item another workstation holds stops it with the
    // Polish message and leaves the transaction as it was. The commit's
    // own settlement then has nothing left to wait for.
    {
        DbError error{QString()};
        if (!m_inSave && IsTransactionUsable(c) && !kel::db::RunUnderSavepoint(c, [&] {
                kel::documents::SettleStockBuffer(c);
            }, &error)) {
            // Only an expired lock wait stops the commit here. Another error was undone by the
            // savepoint and is left for the commit's own settlement to report.
            if (error.sqlState() == QLatin1String("55P03")) {
                m_saveCountHeld = false;
                ShowError(DocumentErrorText(error), this, QStringLiteral("Kel"));
                return false;
            }
        }
    }
    // Written before the commit so that the customer's defaults are stored together with the
    // document or not at all.
    StoreCustomerDefaults();
    if (!CommitTransaction(c)) {
        // Nothing of this transaction is kept; a new document's header went
        // with it, so the window cannot save it any more.
        m_saveCountHeld = false;
        // The window stays open after a failed commit, so it needs a running transaction again,
        // with the lock limit set once more.
        StartTransaction(c);
        applyLockTimeout();
        if (IsNew)
            DocumentId = 0;
        return false;
    }
    // The committed count becomes the basis of the next save: read 4, claimed 5, so the following
    // claim must return 6. Without this step the window would take its own save for one made
    // elsewhere.
    if (m_saveCountHeld)
        m_saveCountRead = m_saveCountClaimed;
    m_saveCountHeld = false;
    StartTransaction(c);
    applyLockTimeout();
    // From here the document is an existing one with no open changes. Saved stays set for the life
    // of the window and tells rollbackDocument that a commit has taken place.
    SetModified(false);
    IsNew = false;
    Saved = true;
    NumberChangedByUser = false;
    return true;
}

// ---------------------------------------------------------------- other workstations

QString TBaseDokumentForm::SavedElsewhereMessage()
{
    return QStringLiteral("Dokument został w międzyczasie zapisany na innym stanowisku.\n"
                          "Zmian z tego okna nie zapisano, aby nie zastąpić tamtych.\n\n"
                          "Czy wczytać dokument ponownie? Zmiany z tego okna zostaną wtedy porzucone.");
}

QString TBaseDokumentForm::EditedElsewhereMessage()
{
    return QStringLiteral("Dokument jest w tej chwili zmieniany na innym stanowisku.\n"
                          "Spróbuj ponownie za chwilę; to, co wpisano w tym oknie, pozostaje bez zmian.");
}

QString TBaseDokumentForm::TransactionLostMessage(bool OffersWorkDocument)
{
    QString text = QStringLiteral("Dokumentu nie można zapisać: połączenie tego okna z bazą danych przerwało "
                                  "transakcję po wcześniejszym błędzie, więc serwer nie przyjmie już żadnej zmiany "
                                  "z tego okna.\nTo, co wpisano, pozostaje w oknie.");
    if (OffersWorkDocument)
        text += QStringLiteral("\n\nZapisz dane jako dokument roboczy (przy przycisku „Zapisz”: „Zapisz jako "
                               "dokument roboczy”), zamknij okno bez zapisywania i wczytaj dokument roboczy do "
                               "nowego dokumentu.");
    else
        text += QStringLiteral("\n\nPrzepisz potrzebne dane, zamknij okno bez zapisywania i wprowadź dokument "
                               "ponownie.");
    return text;
}

// Asked before work that a broken transaction would lose. A missing connection counts as unusable.
// The message advises storing a work document if the window can do that, otherwise copying the
// data by hand.
bool TBaseDokumentForm::CheckTransactionUsable()
{
    kel::db::Connection* c = Connection();
    if (c && IsTransactionUsable(*c))
        return true;
    Query* header = nullptr;
    Query* lines = nullptr;
    GetWorkDocumentDataSets(header, lines);
    ShowError(TransactionLostMessage(header != nullptr), this, QStringLiteral("Kel"));
    return false;
}

// Turns an exception into the text for the user. The database error is tested first because its
// SQL state can replace the server's wording; an exception of neither known type gives its what()
// text.
QString TBaseDokumentForm::DocumentErrorText(const std::exception& Error)
{
    if (auto* db = dynamic_cast<const DbError*>(&Error)) {
        // 55P03: lock_not_available, the window's lock limit ran out.
        if (db->sqlState() == QLatin1String("55P03"))
            return EditedElsewhereMessage();
        return db->message();
    }
    if (auto* k = dynamic_cast<const kel::KelException*>(&Error))
        return k->message();
    return QString::fromUtf8(Error.what());
}

// A header still being edited is posted first and then read again, so the window shows the row as
// its own transaction sees it.
void TBaseDokumentForm::RereadHeaderRow()
{
    try {
        if (QDokument->state() != Query::State::Browse)
            PostHeader();
        QDokument->refresh();
    } catch (const DbError& e) {
        ShowError(e.message(), this);
    }
}

// Gives -1 for "no currency" in one form: a closed header, a null X_WALUTA and the value 0 all end
// up as -1, while 3 stays 3. RateDateHint relies on -1 to keep quiet about a missing rate date.
int TBaseDokumentForm::HeaderCurrencyId() const
{
    if (!QDokument || !QDokument->isOpen() || QDokument->field(QStringLiteral("X_WALUTA")).isNull())
        return -1;
    const int id = QDokument->field(QStringLiteral("X_WALUTA")).asInteger();
    return id == 0 ? -1 : id;
}

// Returns false after the error has been shown, so the caller has just its own state to restore.
// Database errors arrive through the error object, program errors as an exception; other exception
// types pass through to the caller.
bool TBaseDokumentForm::RunShowingErrorUnderSavepoint(const std::function<void()>& Operation)
{
    try {
        // A transaction that has failed already is an error of its own.
        DbError error{QString()};
        if (RunKeepingTransaction(*Connection(), Operation, &error))
            return true;
        ShowError(DocumentErrorText(error), this);
    } catch (const kel::KelException& e) {
        ShowError(e.message(), this);
    }
    return false;
}

bool TBaseDokumentForm::ChangeHeaderNumber(int Subtype)
{
    // Open header edits are posted before the dialog, so that the cancel after a refused number
    // drops nothing but the number.
    if (ViewMode || !PostHeader())
        return false;
    QString number;
    int index = 0;
    if (!ShowEditZmianaNumeruForm(QDokument->field(QStringLiteral("NR")).asString(), Kind, number, Subtype, this,
                                  index))
        return false;
    const bool written = RunShowingErrorUnderSavepoint([&] {
        Query::SilentChanges silent(*QDokument);
        QDokument->setValue(QStringLiteral("IDX"), index);
        QDokument->setValue(QStringLiteral("NR"), number);
        QDokument->post();
    });
    if (!written) {
        QDokument->cancel();
        return false;
    }
    // The members change only after the row was written. NumberChangedByUser makes the next save
    // lock the series and check the number again, since another workstation may take it before
    // then.
    Idx = index;
    NumberText = number;
    NumberChangedByUser = true;
    SetModified(true);
    return true;
}

// Limits how long the window waits for locks of other workstations. It is repeated after each
// StartTransaction. If it fails this is logged and the window works on without the limit.
void TBaseDokumentForm::applyLockTimeout()
{
    if (!Connection() || !Connection()->isOpen())
        return;
    try {
        kel::documents::SetLockTimeout(*Connection(), NumberingLockTimeoutSeconds());
    } catch (const DbError& e) {
        qWarning("Document window lock limit not set: %s", qPrintable(e.message()));
    }
}

// Precondition of the save count check: a stored row, a table known to hold documents, and a
// connection. If one is missing, the check is skipped and the document is saved without it.
bool TBaseDokumentForm::tracksSaveCount() const
{
    return DocumentId > 0 && IsDocumentTable(SessionTable) && Connection();
}

// Falls back to the count read earlier when the current one cannot be read, so a failed read looks
// like "no change" and does not stop the user.
int TBaseDokumentForm::committedSaveCount()
{
    if (!tracksSaveCount() || !IsTransactionUsable(*Connection()))
        return m_saveCountRead;
    int count = m_saveCountRead;
    DbError error{QString()};
    try {
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
                count = kel::documents::DocumentSaveCount(*Connection(), SessionTable, DocumentId);
            }, &error))
            qWarning("Save count not read: %s", qPrintable(error.message()));
    } catch (const DbError& e) {
        // The save's own claim checks again; a read that failed changes nothing.
        qWarning("Save count not read: %s", qPrintable(e.message()));
    }
    return count;
}

// An early check, so that the user learns of a newer save before answering questions or typing. A
// window that read 7 and now finds 8 returns true. A new document has no other editors, and with
// the count already claimed the comparison would find the window's own increment.
bool TBaseDokumentForm::savedElsewhere()
{
    if (IsNew || m_saveCountHeld || !tracksSaveCount())
        return false;
    return committedSaveCount() != m_saveCountRead;
}

void TBaseDokumentForm::claimSaveCount()
{
    if (!tracksSaveCount())
        return;
    // Waits (within the lock limit) for a save of the document running on
    // another workstation; the count returned is what it committed plus one.
    const int count = kel::documents::ClaimDocumentSaveCount(*Connection(), SessionTable, DocumentId);
    // Having read 7, the window expects 8 from the claim; 9 means that someone else saved in
    // between. The throw leaves the increment to be undone by the caller's savepoint. A new
    // document accepts whatever count it gets.
    if (!IsNew && count != m_saveCountRead + 1)
        throw EDocumentSavedElsewhere();
    // Held back in m_saveCountClaimed: it becomes the count read only once CommitDocument has
    // committed it.
    m_saveCountClaimed = count;
    m_saveCountHeld = true;
}

// Answering no leaves the window and what was typed in it untouched; a later save meets the same
// question.
void TBaseDokumentForm::offerReload()
{
    if (AskQuestion(SavedElsewhereMessage(), this, false, QStringLiteral("Kel")))
        // After the question's own call chain (a save, the close question)
        // has returned: the window is closed then.
        QTimer::singleShot(0, this, [this] { ReloadDocument(); });
}

void TBaseDokumentForm::ReloadDocument()
{
    // The window type must be looked up before the close, because closing removes the window from
    // the document list.
    int windowType = 0;
    for (int i = 0; i < MirtDocumentList().Count(); ++i)
        if (MirtDocumentList().Item(i)->Form == this)
            windowType = MirtDocumentList().Item(i)->WindowType;
    // Copied into locals because the window may no longer exist when the timer below fires. An id
    // of 0 makes a new document just close, as there is no stored row to open.
    const int id = IsNew ? 0 : DocumentId;
    const QVariantList params = Params;
    const bool modal = ShownModally();
    // Rolls back this window's changes and closes it without a question.
    btnAnulujClick();
    if (windowType == 0 || id <= 0)
        return;
    // The context is the application and not this window, whose end would cancel the timer. The
    // reopened document gets a new connection; if that cannot be opened, the error is shown and no
    // window appears.
    QTimer::singleShot(0, qApp, [windowType, id, params, modal] {
        kel::db::Connection* connection = nullptr;
        try {
            connection = OpenTransactionConnection(nullptr, true);
        } catch (const DbError& e) {
            ShowError(e.message(), nullptr, QStringLiteral("Kel"));
            return;
        }
        OpenDocumentEx({.WindowType = windowType,
                        .Connection = connection,
                        .DocumentId = id,
                        .Params = params,
                        .Modal = modal,
                        .Owner = MainForm()});
    });
}

void TBaseDokumentForm::StoreCustomerDefaults()
{
    if (CustomerId == 0)
        return;
    kel::db::Connection& c = *Connection();
    // Each step has a savepoint of its own: a failure is shown, but neither the other step nor the
    // commit of the document suffers from it.
    auto step = [&](const std::function<void()>& run) {
        DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(c, run, &error))
            ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
    };
    // A customer's stored defaults are never overwritten, only filled.
    if (UsesProfiles() && ProfileId != 0)
        step([&] { kel::documents::FillCustomerProfile(c, CustomerId, ProfileId); });
    const QString table = NumberingTable.trimmed().toUpper();
    const bool grossKinds = table == QLatin1String("FS") || table == QLatin1String("FZ") ||
                            table == QLatin1String("ZMO") || table == QLatin1String("ZMW");
    // The gross setting is stored just for the four numbering tables above, and only if the header
    // has the field and GrossFollowsCustomer says so.
    if (grossKinds && QDokument->hasField(QStringLiteral("B_BRUTTO")) &&
        kel::documents::GrossFollowsCustomer(c))
        step([&] {
            kel::documents::FillCustomerGross(c, CustomerId, QDokument->field(QStringLiteral("B_BRUTTO")).asBoolean());
        });
}

void TBaseDokumentForm::btnZapiszClick()
{
    SaveDocument();
    if (!SaveSucceeded)
        return;
    // The save has cleared IsNew by now, so CloseDocument(0) does not save a second time but goes
    // straight to closing.
    if (ReadSettingBool(QStringLiteral("DOCZZ"), false))
        CloseDocument(0);
    else
        RefreshRelatedDocuments();
}

// ---------------------------------------------------------------- closing

void TBaseDokumentForm::rollbackDocument()
{
    // Mode 1 lets the close that follows pass closeQuery without a question.
    CloseMode = 1;
    RollbackTransaction(*Connection());
    // Done only if the window has never committed; after an earlier save the list stays as it is,
    // since there is a stored change behind it.
    if (!Saved)
        CallerQueries().Clear();
    // The row of a new document disappears with the rollback, so its id must not reach the caller
    // through ResultTarget.
    if (IsNew)
        DocumentId = 0;
}

// Closes without saving. A modal window ends through done() with the question marked as passed,
// another one through close(), where CloseMode 1 has the same effect. The test of Closing avoids a
// second close from within the first.
void TBaseDokumentForm::btnAnulujClick()
{
    rollbackDocument();
    if (ShownModally()) {
        m_queryPassed = true;
        done(QDialog::Rejected);
    } else if (!Closing) {
        close();
    }
}

void TBaseDokumentForm::CloseDocument(int Mode)
{
    CloseMode = Mode;
    // A new document is saved before a close with mode 0. If that fails, mode 2 is restored so
    // that a later close asks again, and the window stays open.
    if (IsNew && Mode == 0) {
        SaveDocument();
        if (!SaveSucceeded) {
            CloseMode = 2;
            return;
        }
    }
    close();
}

// Decides whether the window may close, and ends the transaction where nothing is to be kept.
// False keeps the window open: during a save, when the user cancels the question, and when the
// save fails.
bool TBaseDokumentForm::closeQuery()
{
    if (CloseBlocked)
        return false;
    PostActiveEditor();
    if (CloseMode != 2)
        return true;
    // There is nothing to save, but the transaction is still open and is ended here.
    if (ViewMode || !Modified) {
        rollbackDocument();
        return true;
    }
    bool yes = false;
    try {
        yes = AskQuestion(QStringLiteral("Czy zapisać zmiany w dokumencie?"), this, true, QStringLiteral("Kel"), 350,
                          190, true);
    } catch (const ECancelDocument&) {
        return false;
    }
    if (!yes) {
        rollbackDocument();
        return true;
    }
    try {
        SaveDocument();
    } catch (const std::exception& e) {
        ShowError(errorText(e), this, QStringLiteral("Kel"));
        return false;
    }
    return SaveSucceeded;
}

// Both closeEvent and done arrive here, and one may lead to the other; the flag makes the clean-up
// run once.
void TBaseDokumentForm::closeHandler()
{
    if (m_closeHandled)
        return;
    m_closeHandled = true;
    Closing = true;
    // A window closed without its save (CloseMode 1: "close, don't save")
    // may still hold the rows it posted in its transaction. That transaction
    // ends first, so that the mark below and whatever the caller does next
    // on its own connection do not wait for this window's locks.
    if (!ViewMode && CloseMode == 1 && Connection() && Connection()->inTransaction())
        rollbackDocument();
    // Clears the mark set by EnterEditMode, on the same shared connection it was written through.
    // Without this, others would go on seeing the document as being changed for as long as the
    // mark counts as live.
    if (!ViewMode && m_editSession != 0 && DM && DM->MirtConnection)
        ClearEditMark(*DM->MirtConnection, SessionTable, DocumentId, m_editSession);
    m_editSession = 0;
    MirtDocumentList().RemoveWindow(this);
    // Hands the id to the caller; 0 tells it that a new document was not kept.
    if (ResultTarget)
        *ResultTarget = DocumentId;
}

void TBaseDokumentForm::closeEvent(QCloseEvent* event)
{
    // Windows this one owns are asked first.
    for (QObject* o : children()) {
        // The first owned window that refuses to close stops this one from closing too. Those
        // already closed stay closed.
        auto* owned = qobject_cast<QWidget*>(o);
        if (owned && owned->isWindow() && owned->isVisible() && !owned->close()) {
            event->ignore();
            return;
        }
    }
    // Skipped when done() or btnAnulujClick has settled the question already, so the user is not
    // asked twice.
    if (!m_queryPassed && !closeQuery()) {
        event->ignore();
        return;
    }
    m_queryPassed = true;
    closeHandler();
    TBaseDetailForm::closeEvent(event);
}

// The dialog way of closing, with the same question and clean-up as closeEvent. Returning early
// keeps a modal window open after a cancelled question or a failed save.
void TBaseDokumentForm::done(int r)
{
    if (!m_queryPassed) {
        if (!closeQuery())
            return;
        m_queryPassed = true;
    }
    closeHandler();
    TBaseDetailForm::done(r);
}

void TBaseDokumentForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape is handled here and not by the dialog's own reject. Mode 2 is set again so that a
        // mode left from an earlier attempt cannot skip the question.
        CloseMode = 2;
        close();
        return;
    }
    TBaseDetailForm::keyPressEvent(event);
}

bool TBaseDokumentForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (ScrollBox && Watched == ScrollBox->viewport() && Event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(Event);
        // One wheel notch reports 120 units and moves the panel 60 pixels: a delta of -240 gives
        // -2 notches and scrolls down by 120. Returning true keeps the scroll area from scrolling
        // a second time.
        const int notches = wheel->angleDelta().y() / 120;
        QScrollBar* bar = ScrollBox->verticalScrollBar();
        bar->setValue(bar->value() - notches * 60);
        return true;
    }
    return TBaseDetailForm::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------- print and flags

void TBaseDokumentForm::actDrukujExecute()
{
    // Printing starts from committed data, so open changes are committed first; if that fails
    // nothing is printed. PDF and mail below follow the same order.
    if (!CommitDocument())
        return;
    SetModified(false);
    PrintDocument();
}

void TBaseDokumentForm::actZapiszPDFExecute()
{
    if (!CommitDocument())
        return;
    SetModified(false);
    SavePdfDocument();
}

void TBaseDokumentForm::actSendEMailExecute()
{
    if (!CommitDocument())
        return;
    SetModified(false);
    SendDocumentByEmail();
}

namespace {

// The only columns the flag functions may set or clear. Spaces around the name and its case do not
// matter, so " b_printed " is accepted.
bool isFlagField(const QString& field)
{
    static const QStringList fields = {QStringLiteral("B_PRINTED"), QStringLiteral("B_EMAILED"),
                                       QStringLiteral("B_PARAGON_PRINTED"), QStringLiteral("B_POTWIERDZENIE")};
    return fields.contains(field.trimmed().toUpper());
}

} // namespace

// Does not commit: the cleared mark is part of the window's transaction and lasts only if that is
// committed later. SetDocumentFlag, in contrast, commits at once.
void TBaseDokumentForm::ClearDocumentFlag(const QString& Table, const QString& Field, int Id)
{
    if (!IsDocumentTable(Table) || !isFlagField(Field)) {
        ShowError(QStringLiteral("Nieznane oznaczenie dokumentu %1.%2.").arg(Table, Field), this, QStringLiteral("Kel"));
        return;
    }
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
            kel::documents::SetDocumentMark(*Connection(), Table, Field, Id, false);
        }, &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return;
    }
    Printed = false;
}

void TBaseDokumentForm::SetDocumentFlag(const QString& Table, const QString& Field, int Id)
{
    PostActiveEditor();
    if (!IsDocumentTable(Table) || !isFlagField(Field)) {
        ShowError(QStringLiteral("Nieznane oznaczenie dokumentu %1.%2.").arg(Table, Field), this, QStringLiteral("Kel"));
        return;
    }
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
            kel::documents::SetDocumentMark(*Connection(), Table, Field, Id, true);
        }, &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return;
    }
    // The commit takes along whatever else the window has posted. Printed is set only when the
    // mark has really been stored.
    if (CommitDocument())
        Printed = true;
}

// Like SetDocumentFlag it commits at once, together with the window's other posted changes, and
// records the current user and the given date with the duplicate.
void TBaseDokumentForm::MarkDuplicate(const QString& Table, int Id, const QDate& Date)
{
    PostActiveEditor();
    if (!IsDocumentTable(Table)) {
        ShowError(QStringLiteral("Nieznana tabela dokumentu \"%1\".").arg(Table), this, QStringLiteral("Kel"));
        return;
    }
    DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
            kel::documents::MarkDocumentDuplicate(*Connection(), Table, Id, CurrentUserId, Date);
        }, &error)) {
        ShowError(error.message(), this, QStringLiteral("Wywołanie ExecSQL"));
        return;
    }
    if (CommitDocument())
        Printed = true;
}

void TBaseDokumentForm::FormatRateCaption(int CurrencyId, const QString& CurrencyName, QString& Text,
                                          const QDate& Date)
{
    // Both 0 and -1 stand for "no currency" and empty the text. Otherwise currency 3 named "EUR"
    // gives "Kurs EUR z" followed by the short date.
    if (CurrencyId == 0 || CurrencyId == -1) {
        Text.clear();
        return;
    }
    Text = QStringLiteral("Kurs %1 z %2").arg(CurrencyName, ShortDateText(Date));
}

QString TBaseDokumentForm::RateDateHint(int CurrencyId, const QString& CurrencyName, const QVariant& RateDate)
{
    // Without a date the hint says so, except for currency -1, where no rate is expected and the
    // hint stays empty.
    if (RateDate.isNull() || !RateDate.isValid())
        return CurrencyId == -1 ? QString() : QStringLiteral("Brak określonej daty dla kursu waluty.");
    QString hint;
    FormatRateCaption(CurrencyId, CurrencyName, hint, RateDate.toDate());
    return hint;
}

// ---------------------------------------------------------------- customer

void TBaseDokumentForm::ShowFirmaWdrazajacaEdit()
{
    actFirmaWdrazajacaEdit->setVisible(true);
}

void TBaseDokumentForm::EnableFirmaWdrazajacaEdit()
{
    actFirmaWdrazajacaEdit->setEnabled(true);
}

void TBaseDokumentForm::ShowKontrahentEdit()
{
    actKontrahentEdit->setVisible(true);
}

void TBaseDokumentForm::EnableKontrahentEdit()
{
    actKontrahentEdit->setEnabled(true);
}

// Sets the customer and, if the header is open and holds a different one, writes it there.
// CustomerChanged records whether the header really changed, which ApplyCustomerDefaults needs for
// the gross setting. Id 0 is written as null, not as a customer numbered 0.
void TBaseDokumentForm::SetCustomer(int Id)
{
    CustomerId = Id;
    CustomerChanged = false;
    if (!CustomerField.isEmpty() && QDokument && QDokument->isOpen() && QDokument->hasField(CustomerField) &&
        QDokument->field(CustomerField).asInteger() != Id) {
        QDokument->setValue(CustomerField, Id == 0 ? QVariant() : QVariant(Id));
        CustomerChanged = true;
        PostHeader();
    }
    ApplyCustomerDefaults();
}

void TBaseDokumentForm::ApplyCustomerDefaults()
{
    // An existing document keeps the profile and gross setting it was saved with.
    if (!IsNew)
        return;
    kel::db::Connection& c = *Connection();
    // The customer's settings are read under a savepoint of their own: a
    // failed read is shown and leaves the window's transaction usable.
    QVariant profile, gross;
    const bool grossKind = Kind == 3 || Kind == 4 || Kind == 22 || Kind == 23;
    bool grossFollows = false;
    if (!RunShowingErrorUnderSavepoint([&] {
            if (UsesProfiles() && CustomerId != 0)
                profile = kel::documents::CustomerProfile(c, CustomerId);
            // The gross setting is touched only when the customer in the header has just changed,
            // so setting the same customer again does not override what the user chose.
            grossFollows = grossKind && CustomerChanged && QDokument->hasField(QStringLiteral("B_BRUTTO")) &&
                           kel::documents::GrossFollowsCustomer(c);
            if (grossFollows) {
                // The customer's own setting comes first; if it is null, the company default takes
                // its place.
                gross = kel::documents::CustomerGross(c, CustomerId);
                if (gross.isNull())
                    gross = kel::documents::CompanyGrossDefault(c);
            }
        }))
        return;
    // A customer without a stored profile leaves the current ProfileId in place. The flag around
    // setCurrentIndex keeps the box's handler from treating this as a choice by the user.
    if (!profile.isNull()) {
        ProfileId = profile.toInt();
        m_loadingProfiles = true;
        cmbProfil->setCurrentIndex(cmbProfil->findData(ProfileId));
        m_loadingProfiles = false;
    }
    if (grossFollows) {
        QDokument->setValue(QStringLiteral("B_BRUTTO"), gross.toBool());
        PostHeader();
    }
}

void TBaseDokumentForm::LogDocumentAudit(bool Created, ::Right Right, const QString& Group)
{
    if (m_auditWritten)
        return;
    // One entry per window, however many saves follow. It goes through the window's connection, so
    // a rolled-back save removes it; SaveDocument then restores this flag and the next attempt
    // writes it again.
    m_auditWritten = true;
    LogUserAction(Right, Group, CurrentUserId,
                  (Created ? QStringLiteral("Utworzenie dokumentu ") : QStringLiteral("Modyfikacja dokumentu ")) +
                      QLatin1Char('"') + CaptionText + QLatin1Char('"'),
                  *Connection());
}

// ---------------------------------------------------------------- related documents

void TBaseDokumentForm::RefreshRelatedDocuments()
{
    // An empty SQL text means that the window has no related documents, and the toolbar is left as
    // it is.
    const QString sql = RelatedDocumentsSql();
    if (sql.isEmpty() || !qRelativeDocs)
        return;
    struct Row {
        int Kind = 0;
        int Id = 0;
        QString Number;
    };
    QVector<Row> rows;
    DbError error{QString()};
    // The rows are copied out first and the query closed, before the toolbar is rebuilt. After a
    // failed read the partly filled list is dropped, so the buttons disappear instead of showing
    // half the documents.
    const bool read = kel::db::RunUnderSavepoint(*Connection(), [&] {
        qRelativeDocs->setSql(sql);
        qRelativeDocs->setParam(QStringLiteral("DOC_ID"), DocumentId);
        qRelativeDocs->open();
        for (bool more = qRelativeDocs->first(); more; more = qRelativeDocs->next())
            rows.append({qRelativeDocs->field(QStringLiteral("typdokumentu")).asInteger(),
                         qRelativeDocs->field(QStringLiteral("x_doc")).asInteger(),
                         qRelativeDocs->field(QStringLiteral("nr_doc")).asString()});
    }, &error);
    qRelativeDocs->close();
    if (!read) {
        rows.clear();
        ShowError(error.message(), this, QStringLiteral("Kel"));
    }

    PasekDokumentu->setUpdatesEnabled(false);
    QMenu* menu = btnRelativeDocs->menu();
    for (QAction* a : menu->actions()) {
        menu->removeAction(a);
        // Deleted later and not at once, so an action whose signal is still being handled stays
        // valid until then.
        a->deleteLater();
    }
    // Stores the target on the action itself: the handler of btnRelativeDoc reads "Tag" as the
    // document kind and "DocumentId" as the id. The mode switches read the same "Tag", but act on
    // 0 only, so a real kind keeps the button out of their reach.
    auto attach = [](QAction* a, const Row& row) {
        a->setText(row.Number);
        a->setToolTip(QStringLiteral("Otwórz dokument „%1”").arg(row.Number));
        a->setProperty("Tag", row.Kind);
        a->setProperty("DocumentId", row.Id);
    };
    // One related document gets a direct button, several get the drop-down menu, and with none
    // both are hidden.
    if (rows.size() == 1) {
        attach(btnRelativeDoc, rows.first());
        btnRelativeDoc->setVisible(true);
        btnRelativeDoc->setEnabled(true);
        m_relativeDocsAction->setVisible(false);
    } else {
        btnRelativeDocs->setText(QStringLiteral("Powiązane dokumenty"));
        for (const Row& row : rows) {
            QAction* a = menu->addAction(row.Number);
            attach(a, row);
            connect(a, &QAction::triggered, this, [this, kind = row.Kind, id = row.Id] { OpenRelatedDocument(kind, id); });
        }
        btnRelativeDoc->setVisible(false);
        btnRelativeDocs->setVisible(!rows.isEmpty());
        m_relativeDocsAction->setVisible(!rows.isEmpty());
    }
    PasekDokumentu->setUpdatesEnabled(true);
}

void TBaseDokumentForm::OpenRelatedDocument(int RelatedKind, int RelatedId, std::optional<OutputMode> Action)
{
    // Kind or id 0 means that there is no document to open.
    if (RelatedKind == 0 || RelatedId == 0)
        return;
    TOpenDocumentRequest request;
    request.WindowType = DocumentKindToWindowType(RelatedKind, 0);
    // Invoices and pro formas share this window type, so the database is asked which one it is; a
    // pro forma needs its mode passed as a parameter. If the question fails, no window opens.
    if (request.WindowType == dwtFS) {
        DbError error{QString()};
        bool proForma = false;
        const bool read = kel::db::RunUnderSavepoint(*Connection(), [&] {
            proForma = kel::documents::InvoiceIsProForma(*Connection(), RelatedId);
        }, &error);
        if (!read) {
            ShowError(error.message(), this, QStringLiteral("Kel"));
            return;
        }
        if (proForma)
            request.Params = {QVariant(FSModeProForma)};
    }
    // The related document is a window of its own, not one this window owns.
    request.Owner = MainForm();
    request.DocumentId = RelatedId;
    request.NewDocument = false;
    request.Modal = false;
    request.PrintAtOnce = false;
    request.Action = Action;
    // The new window works on the connection opened just below, apart from this window's
    // transaction. That connection is opened last, after the other early returns, so none of them
    // leaves it behind unused.
    request.OwnsConnection = true;
    try {
        request.Connection = OpenTransactionConnection(nullptr, true);
    } catch (const DbError& e) {
        ShowError(e.message(), this, QStringLiteral("Kel"));
        return;
    }
    OpenDocumentWindow(request);
}
