/*
 * Shows and edits one customer on a tabbed card whose work runs in a single transaction on the
 * card's connection. Editors bound to FIRMA fields go through the base form's QEdit, while the
 * group, person, salesperson and price tabs write to the database at once. OK runs its checks,
 * saves the row, writes the audit entries and commits everything together; Cancel rolls all of it
 * back. SetInputs must come before FormShow, which loads the lists and then sets m_shown, the flag
 * that lets the Polska and Unia Europejska rules react. Handlers catch DbError and show it, and
 * grid edits end by reloading the grid from the server.
 */
#include "masterdata/customers/EditKlient.h"

#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "core/MirtGlobals.h"
#include "ui/vornControls.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "core/NipCheck.h"
#include "core/VornAdminCode.h"
#include "masterdata/common/RotatedCaption.h"
#include "masterdata/customers/CustomerLogic.h"
#include "masterdata/customers/CustomerPrints.h"
#include "masterdata/customers/CustomerQueries.h"
#include "masterdata/customers/EditKlientCennik.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"
#include "ui/launchers/CustomerCardViews.h"
#include "ui/launchers/FormLauncher.h"
#include "ui/launchers/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace kel::customers;
using kel::db::DbError;

// Id of the customer on the card shown last, 0 once a card has closed. It is one value for the
// program, not one per card.
int CurrentCustomerId = 0;

namespace {

// A MaxLength of 0 leaves Qt's own limit in place, as the read-only boxes do. The object name lets
// the widget be found by name.
QLineEdit* lineEdit(int MaxLength, QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    if (MaxLength > 0)
        e->setMaxLength(MaxLength);
    e->setObjectName(QString::fromLatin1(Name));
    return e;
}

// Tab leaves the box instead of typing a tab character, so the keyboard can walk through the form.
QPlainTextEdit* memo(QWidget* Parent, const char* Name, int Height = 60)
{
    auto* m = new QPlainTextEdit(Parent);
    m->setObjectName(QString::fromLatin1(Name));
    m->setTabChangesFocus(true);
    m->setMinimumHeight(Height);
    return m;
}

// The layout takes Body over: whatever parent it was created with, it belongs to the returned page
// afterwards.
QWidget* titled(const QString& Title, QWidget* Body, QWidget* Parent)
{
    auto* page = new QWidget(Parent);
    auto* l = new QVBoxLayout(page);
    auto* caption = new QLabel(Title, page);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    l->addWidget(caption);
    l->addWidget(Body, 1);
    return page;
}

// The common end of the catch blocks here: the server's text is shown and the handler goes on, so
// that no exception leaves a Qt slot.
void dbError(const DbError& e, QWidget* Owner)
{
    ShowError(e.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
}

} // namespace

// The edit table is named before build() binds editors to its fields. The record itself is not
// known yet; it arrives through SetInputs.
TEditKlientForm::TEditKlientForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection)
    : TBaseEditForm(Owner, AppWindow, CallerForm, Connection)
{
    setObjectName(QStringLiteral("EditKlientForm"));
    setWindowTitle(QStringLiteral("Kontrahent"));
    SetEditTable(QStringLiteral("FIRMA"));
    build();
}

TEditKlientForm::~TEditKlientForm() = default;

// Call it after construction and before FormShow, which uses the id to load the tabs and IsNew to
// decide which commands are visible. Modal decides whether OK closes the window itself.
void TEditKlientForm::SetInputs(int Id, bool IsNew, bool Modal)
{
    SetRecordId(Id);
    m_isNew = IsNew;
    m_modal = Modal;
}

// ---- building

void TEditKlientForm::build()
{
    // Creates the widgets and connections once, without reading the database. The order matters at
    // the end: the required fields are registered with editors that buildDane has to create first.
    resize(800, 660);
    auto* outer = new QHBoxLayout(ClientArea());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new TRotatedCaption(QStringLiteral("KARTA KONTRAHENTA"), ClientArea()));
    auto* right = new QVBoxLayout;
    right->setContentsMargins(4, 2, 4, 2);
    outer->addLayout(right, 1);

    barKlient = new QToolBar(ClientArea());
    barKlient->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSprzedaz = barKlient->addAction(QStringLiteral("Sprzedaż"));
    actZakupy = barKlient->addAction(QStringLiteral("Zakupy"));
    mnuFinanse = new QMenu(QStringLiteral("Finanse"), this);
    actWiarygodnosc = mnuFinanse->addAction(QStringLiteral("Płatności"));
    actWiarygodnosc->setToolTip(QStringLiteral("Ocena wiarygodności wybranego kontrahenta"));
    actNaleznosci = mnuFinanse->addAction(QStringLiteral("Należności"));
    actZobowiazania = mnuFinanse->addAction(QStringLiteral("Zobowiązania"));
    actWezwania = mnuFinanse->addAction(QStringLiteral("Wezwania do zapłaty"));
    actRozliczeniaNaleznosci = mnuFinanse->addAction(QStringLiteral("Rozliczenia należności"));
    actRozliczeniaZobowiazan = mnuFinanse->addAction(QStringLiteral("Rozliczenia zobowiązań"));
    actFinanse = mnuFinanse->menuAction();
    barKlient->addAction(actFinanse);
    auto* mnuMagazyn = new QMenu(QStringLiteral("Magazyn"), this);
    actWydania = mnuMagazyn->addAction(QStringLiteral("Wydania magazynowe"));
    actPrzyjecia = mnuMagazyn->addAction(QStringLiteral("Przyjęcia magazynowe"));
    actMagazyn = mnuMagazyn->menuAction();
    barKlient->addAction(actMagazyn);
    auto* mnuKontrahent = new QMenu(QStringLiteral("Kontrahent"), this);
    actPotwierdzenieSalda = mnuKontrahent->addAction(QStringLiteral("Potwierdzenie salda"));
    actKopiujCennik = mnuKontrahent->addAction(QStringLiteral("Skopiuj cennik specjalny z innego kontrahenta"));
    actKontrahent = mnuKontrahent->menuAction();
    barKlient->addAction(actKontrahent);
    // Not placed on the bar by default; the window keeps them as commands.
    actZapotrzebowanie = new QAction(QStringLiteral("Zapotrzebowanie"), this);
    actAnkieta = new QAction(QStringLiteral("Ankieta"), this);
    addAction(actZapotrzebowanie);
    addAction(actAnkieta);
    // These three actions only open a menu and have no handler of their own. With InstantPopup a
    // click anywhere on the button opens it, not only one on the arrow.
    for (QAction* a : {actFinanse, actMagazyn, actKontrahent})
        if (auto* b = qobject_cast<QToolButton*>(barKlient->widgetForAction(a)))
            b->setPopupMode(QToolButton::InstantPopup);
    right->addWidget(barKlient);

    connect(actSprzedaz, &QAction::triggered, this, [this] { ShowKlientSprzedazForm(CustomerId(), this); });
    connect(actZakupy, &QAction::triggered, this, [this] { ShowKlientZakupyForm(CustomerId(), this); });
    connect(actWiarygodnosc, &QAction::triggered, this, [this] { ShowKlientWiarygodnoscForm(CustomerId(), this); });
    connect(actNaleznosci, &QAction::triggered, this, [this] { ShowKlientNaleznosciForm(CustomerId(), this); });
    connect(actZobowiazania, &QAction::triggered, this, [this] { ShowKlientZobowiazaniaForm(CustomerId(), this); });
    connect(actWezwania, &QAction::triggered, this, [this] { ShowListWezwanieForm(CustomerId(), this); });
    connect(actRozliczeniaNaleznosci, &QAction::triggered, this,
            [this] { ShowListRozliczeniaNaleznosciFloatFormFiltered(this, CustomerId(), true, 796, 0); });
    connect(actRozliczeniaZobowiazan, &QAction::triggered, this,
            [this] { ShowListRozliczeniaZobowiazaniaFloatFormFiltered(this, CustomerId(), true, 796, 0); });
    connect(actWydania, &QAction::triggered, this, [this] { ShowKlientWydaniaForm(CustomerId(), this); });
    connect(actPrzyjecia, &QAction::triggered, this, [this] { ShowKlientPrzyjeciaForm(CustomerId(), this); });
    // These two write the customer's rows: on the card's transaction, so a
    // cancelled card leaves none behind.
    connect(actZapotrzebowanie, &QAction::triggered, this,
            [this] { ShowKlientZapotrzebowanieForm(CustomerId(), this, Connection()); });
    connect(actAnkieta, &QAction::triggered, this, [this] { ShowKlientAnkietaForm(CustomerId(), this, Connection()); });
    connect(actPotwierdzenieSalda, &QAction::triggered, this, [this] { PrintBalanceConfirmation(); });
    // tabCennik is created further down. The lambda reads the member when the command is
    // triggered, so connecting here is fine as long as build() has finished by then.
    connect(actKopiujCennik, &QAction::triggered, this, [this] { tabCennik->CopyFromCustomer(); });

    pcMain = new QTabWidget(ClientArea());
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setTabPosition(QTabWidget::West);
    // Nine tabs down the side: tight enough that all of them fit the height.
    pcMain->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 3px 2px; }"));
    right->addWidget(pcMain, 1);

    tsDane = buildDane();
    pcMain->addTab(tsDane, QStringLiteral("Dane kontrahenta"));
    tsDodatkowe = buildDodatkowe();
    pcMain->addTab(tsDodatkowe, QStringLiteral("Dane dodatkowe"));

    // Column 0 holds the group name with the group id in Qt::UserRole, column 1 the check box. The
    // grid is created with the form as parent and moves into the page that titled() builds.
    grdGrupy = new QTableWidget(0, 2, this);
    grdGrupy->setObjectName(QStringLiteral("grdGrupy"));
    grdGrupy->setHorizontalHeaderLabels({QStringLiteral("Nazwa grupy kontrahentów"), QStringLiteral("Przypisany")});
    grdGrupy->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // This stops text editing only. A click on a check box still changes its item and arrives
    // through itemChanged.
    grdGrupy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdGrupy->verticalHeader()->hide();
    // itemChanged also fires for changes made by code, so loadGroups blocks the grid's signals
    // while it fills the rows. Otherwise filling the grid would toggle memberships.
    connect(grdGrupy, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 1)
            ToggleGroup(i->row());
    });
    tsGrupy = titled(QStringLiteral(" Przynależność kontrahenta do grup kontrahentów "), grdGrupy, pcMain);
    pcMain->addTab(tsGrupy, QStringLiteral("Grupy"));

    tabCennik = new TKlientCennikTab(this, pcMain);
    tsCennik = tabCennik;
    pcMain->addTab(tsCennik, QStringLiteral("Cennik i rabat"));

    tsWydruki = buildWydruki();
    pcMain->addTab(tsWydruki, QStringLiteral("Wydruki"));

    grdOsoby = new QTableWidget(0, 1, this);
    grdOsoby->setObjectName(QStringLiteral("grdOsoby"));
    grdOsoby->setHorizontalHeaderLabels({QStringLiteral("Imię i nazwisko")});
    grdOsoby->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grdOsoby->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOsoby->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdOsoby->verticalHeader()->hide();
    grdOsoby->setContextMenuPolicy(Qt::CustomContextMenu);
    pmOsoby = new QMenu(this);
    actNowaOsoba = pmOsoby->addAction(QStringLiteral("Nowa osoba"));
    actNowaOsoba->setShortcut(QKeySequence(Qt::Key_Insert));
    actZmienOsobe = pmOsoby->addAction(QStringLiteral("Zmień dane"));
    actUsunOsobe = pmOsoby->addAction(QStringLiteral("Usuń"));
    actUsunOsobe->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    // The shortcuts work only while the persons grid or a child of it has the focus, so Insert or
    // Shift+Delete in a text box elsewhere on the card does not touch the persons. For this the
    // actions must belong to the grid as well as to the menu.
    for (QAction* a : {actNowaOsoba, actZmienOsobe, actUsunOsobe}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        grdOsoby->addAction(a);
    }
    connect(grdOsoby, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmOsoby->popup(grdOsoby->viewport()->mapToGlobal(p)); });
    connect(grdOsoby, &QTableWidget::cellDoubleClicked, this, [this] { ChangePerson(); });
    connect(actNowaOsoba, &QAction::triggered, this, [this] { NewPerson(); });
    connect(actZmienOsobe, &QAction::triggered, this, [this] { ChangePerson(); });
    connect(actUsunOsobe, &QAction::triggered, this, [this] { DeletePerson(); });
    tsOsoby = titled(QStringLiteral(" Osoby związane z kontrahentem "), grdOsoby, pcMain);
    pcMain->addTab(tsOsoby, QStringLiteral("Osoby"));

    // Columns: 0 the check box with the user id in Qt::UserRole, 1 the name, 2 the goods cell, 3
    // the commission with the link row's id in Qt::UserRole, 4 the active flag, which stays
    // hidden. The handlers below and loadSalespeople rely on these positions.
    grdProwadzacy = new QTableWidget(0, 5, this);
    grdProwadzacy->setObjectName(QStringLiteral("grdProwadzacy"));
    grdProwadzacy->setHorizontalHeaderLabels({QString(), QStringLiteral("Pracownik"), QStringLiteral("Towary"),
                                              QStringLiteral("Procent prowizji"), QStringLiteral("Konto")});
    grdProwadzacy->setColumnHidden(4, true);
    grdProwadzacy->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdProwadzacy->verticalHeader()->hide();
    grdProwadzacy->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A changed check box links or unlinks the user, a changed commission cell is parsed and
    // stored; other columns are ignored. As with the groups, the signal has to be blocked while
    // code fills the grid.
    connect(grdProwadzacy, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* i) {
        if (i->column() == 0)
            ToggleSalesperson(i->row());
        else if (i->column() == 3)
            SetCommission(i->row(), i->text());
    });
    // The goods cell acts like a button on a single click. SalespersonGoods does its own checks on
    // the row, the right and the link.
    connect(grdProwadzacy, &QTableWidget::cellClicked, this, [this](int r, int c) {
        if (c == 2)
            SalespersonGoods(r);
    });
    auto* salesPage = new QWidget(pcMain);
    auto* sl = new QVBoxLayout(salesPage);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(titled(QStringLiteral(" Użytkownicy prowadzący kontrahenta "), grdProwadzacy, salesPage), 1);
    auto* note = new QLabel(QStringLiteral("Przydzielenie kontrahenta do danego pracownika spowoduje, że wszelkie "
                                           "informacje sprzedażowe dotyczące tego klienta będą widoczne w kontekście "
                                           "danego pracownika.\r\n\r\nPowiązanie to ma wpływ na statystyki sprzedaży "
                                           "danego pracownika."),
                            salesPage);
    note->setWordWrap(true);
    sl->addWidget(note);
    tsProwadzacy = salesPage;
    pcMain->addTab(tsProwadzacy, QStringLiteral("Prowadzący"));

    memNotatka = new QPlainTextEdit(pcMain);
    memNotatka->setObjectName(QStringLiteral("memNotatka"));
    memNotatka->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Unlike the boxes made by memo(), Tab types a tab character here, so notes can be laid out in
    // columns. The editor itself serves as the tab page.
    memNotatka->setTabChangesFocus(false);
    BindField(memNotatka, QStringLiteral("NOTATKA"));
    tsNotatki = memNotatka;
    pcMain->addTab(tsNotatki, QStringLiteral("Notatki"));

    tsEkel = buildEkel();
    pcMain->addTab(tsEkel, QStringLiteral("eKel-zamówienia"));

    // The balance date, shown inside the print dialog.
    pnlSaldo = new QWidget(this);
    auto* pl = new QFormLayout(pnlSaldo);
    edtSaldoNaDzien = new QDateEdit(pnlSaldo);
    edtSaldoNaDzien->setCalendarPopup(true);
    edtSaldoNaDzien->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    pl->addRow(QStringLiteral("Saldo na dzień:"), edtSaldoNaDzien);
    // Stays hidden until the print dialog takes the panel in; PrintBalanceConfirmation hides it
    // and takes it back afterwards.
    pnlSaldo->hide();

    RequiredFields().Add(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), memNazwa);
    RequiredFields().Add(QStringLiteral("NAZWAZWYCZAJOWA"), QStringLiteral("Nazwa zwyczajowa"), edtNazwaZwyczajowa);
}

// Builds the main data page. All editors but edtId are bound to fields; edtId shows the identifier
// that the server works out and FormShow fills in.
QWidget* TEditKlientForm::buildDane()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* f = new QFormLayout;
    outer->addLayout(f);
    outer->addStretch(1);
    auto* top = new QHBoxLayout;
    edtSymbol = lineEdit(50, page, "edtSymbol");
    edtId = lineEdit(0, page, "edtId");
    edtId->setReadOnly(true);
    edtId->setMaximumWidth(120);
    chkUkryty = new QCheckBox(QStringLiteral("Ukryty"), page);
    top->addWidget(edtSymbol, 1);
    top->addWidget(new QLabel(QStringLiteral("Id:"), page));
    top->addWidget(edtId);
    top->addWidget(chkUkryty);
    f->addRow(QStringLiteral("Symbol:"), top);
    edtNazwaZwyczajowa = lineEdit(100, page, "edtNazwaZwyczajowa");
    f->addRow(QStringLiteral("Nazwa w systemie:"), edtNazwaZwyczajowa);
    memNazwa = memo(page, "memNazwa", 50);
    memNazwa->setMaximumHeight(70);
    f->addRow(QStringLiteral("Nazwa pełna:"), memNazwa);
    auto* flags = new QHBoxLayout;
    chkPolska = new QCheckBox(QStringLiteral("Polska"), page);
    chkUE = new QCheckBox(QStringLiteral("Unia Europejska"), page);
    flags->addWidget(chkPolska);
    flags->addWidget(chkUE);
    flags->addStretch();
    f->addRow(QString(), flags);
    edtNip = lineEdit(30, page, "edtNip");
    f->addRow(QStringLiteral("NIP:"), edtNip);
    edtNumerVat = lineEdit(20, page, "edtNumerVat");
    f->addRow(QStringLiteral("Numer VAT:"), edtNumerVat);
    edtAdres = lineEdit(100, page, "edtAdres");
    f->addRow(QStringLiteral("Adres:"), edtAdres);
    edtKod = lineEdit(20, page, "edtKod");
    edtKod->setMaximumWidth(120);
    f->addRow(QStringLiteral("Kod pocztowy:"), edtKod);
    edtMiasto = lineEdit(100, page, "edtMiasto");
    f->addRow(QStringLiteral("Miasto:"), edtMiasto);
    auto* country = new QHBoxLayout;
    edtKraj = lineEdit(100, page, "edtKraj");
    cbWojewodztwo = new QComboBox(page);
    cbWojewodztwo->setObjectName(QStringLiteral("cbWojewodztwo"));
    cbWojewodztwo->setMinimumWidth(180);
    country->addWidget(edtKraj, 1);
    country->addWidget(cbWojewodztwo);
    f->addRow(QStringLiteral("Kraj i województwo:"), country);

    BindField(edtSymbol, QStringLiteral("SYMBOL"));
    BindField(chkUkryty, QStringLiteral("UKRYTY"));
    BindField(edtNazwaZwyczajowa, QStringLiteral("NAZWAZWYCZAJOWA"));
    BindField(memNazwa, QStringLiteral("NAZWA"));
    BindField(chkPolska, QStringLiteral("B_POLSKA"));
    BindField(chkUE, QStringLiteral("B_UE"));
    BindField(edtNip, QStringLiteral("NIP"));
    BindField(edtNumerVat, QStringLiteral("NUMERVAT"));
    BindField(edtAdres, QStringLiteral("FIRMA_ADRES"));
    BindField(edtKod, QStringLiteral("KOD"));
    BindField(edtMiasto, QStringLiteral("MIASTO"));
    BindField(edtKraj, QStringLiteral("KRAJ"));
    BindField(cbWojewodztwo, QStringLiteral("X_WOJEWODZTWO"));

    // These filters feed eventFilter: the two number boxes restrict typed characters, and the full
    // name is filled from the system name when it gets the focus.
    edtNip->installEventFilter(this);
    edtNumerVat->installEventFilter(this);
    memNazwa->installEventFilter(this);
    // Ignored until FormShow has set m_shown, so showing a stored record does not overwrite its
    // country. Afterwards switching on clears Unia Europejska and writes "Polska" as the country,
    // while switching off empties the country. Field and editor are both set, to keep what is
    // shown and what is saved the same.
    connect(chkPolska, &QCheckBox::toggled, this, [this](bool On) {
        if (!m_shown)
            return;
        if (On && chkUE->isChecked())
            chkUE->setChecked(false);
        applyPolskaRule();
        if (QEdit->isOpen()) {
            SetFieldValue(QStringLiteral("KRAJ"), On ? QStringLiteral("Polska") : QString());
            edtKraj->setText(On ? QStringLiteral("Polska") : QString());
        }
    });
    // The other half of the exclusion. Ticking this box with Polska on unticks Polska, whose
    // handler then empties the country and opens the VAT number box. Unticking does nothing here,
    // so the two handlers cannot call each other in a circle; both boxes may be off.
    connect(chkUE, &QCheckBox::toggled, this, [this](bool On) {
        if (m_shown && On && chkPolska->isChecked())
            chkPolska->setChecked(false);
    });
    return page;
}

// Builds the page of additional data. The bank account box is not bound: it shows a text looked up
// for the id in X_KONTOBANKOWE, and only ChooseBankAccount and ClearBankAccount change that id.
QWidget* TEditKlientForm::buildDodatkowe()
{
    auto* page = new QWidget(this);
    auto* f = new QFormLayout(page);
    auto* bank = new QHBoxLayout;
    edtKontoBankowe = lineEdit(0, page, "edtKontoBankowe");
    edtKontoBankowe->setReadOnly(true);
    edtKontoBankowe->setToolTip(
        QStringLiteral("Konto bankowe, na które kontrahent reguluje należności wobez firmy wdrażającej Kel'a"));
    // Lets eventFilter handle Ctrl+Down, which opens the account list, and Delete, which clears
    // the account.
    edtKontoBankowe->installEventFilter(this);
    btnKontoWybierz = new QToolButton(page);
    btnKontoWybierz->setText(QStringLiteral("..."));
    btnKontoUsun = new QToolButton(page);
    btnKontoUsun->setText(QStringLiteral("X"));
    bank->addWidget(edtKontoBankowe, 1);
    bank->addWidget(btnKontoWybierz);
    bank->addWidget(btnKontoUsun);
    connect(btnKontoWybierz, &QToolButton::clicked, this, [this] { ChooseBankAccount(); });
    connect(btnKontoUsun, &QToolButton::clicked, this, [this] { ClearBankAccount(); });
    f->addRow(QStringLiteral("Należności na konto:"), bank);
    cbFormaPlatnosci = new QComboBox(page);
    cbFormaPlatnosci->setObjectName(QStringLiteral("cbFormaPlatnosci"));
    f->addRow(QStringLiteral("Domyślna płatność:"), cbFormaPlatnosci);
    edtRegon = lineEdit(30, page, "edtRegon");
    f->addRow(QStringLiteral("Regon:"), edtRegon);
    edtTelefon = lineEdit(100, page, "edtTelefon");
    f->addRow(QStringLiteral("Telefon:"), edtTelefon);
    edtFax = lineEdit(30, page, "edtFax");
    f->addRow(QStringLiteral("Fax:"), edtFax);
    edtEmail = lineEdit(100, page, "edtEmail");
    f->addRow(QStringLiteral("e-mail:"), edtEmail);
    edtKontakt = lineEdit(250, page, "edtKontakt");
    f->addRow(QStringLiteral("Kontakt:"), edtKontakt);
    edtKonto = lineEdit(50, page, "edtKonto");
    f->addRow(QStringLiteral("Konto kontrahenta:"), edtKonto);
    memUwagi = memo(page, "memUwagi");
    f->addRow(QStringLiteral("Uwagi:"), memUwagi);
    cbProfil = new QComboBox(page);
    cbProfil->setObjectName(QStringLiteral("cbProfil"));
    f->addRow(QStringLiteral("Domyślny profil:"), cbProfil);
    // Three states, not two: Null means the default setting, true gross and false net. The item
    // data, not the text, carries the value.
    cbBrutto = new QComboBox(page);
    cbBrutto->setObjectName(QStringLiteral("cbBrutto"));
    cbBrutto->addItem(QStringLiteral("ustawienie domyślne"), QVariant());
    cbBrutto->addItem(QStringLiteral("brutto"), true);
    cbBrutto->addItem(QStringLiteral("netto"), false);
    f->addRow(QStringLiteral("Podatek VAT od cen:"), cbBrutto);

    BindField(cbFormaPlatnosci, QStringLiteral("FORMA_PLATNOSCI"));
    BindField(edtRegon, QStringLiteral("REGON"));
    BindField(edtTelefon, QStringLiteral("TELEFON"));
    BindField(edtFax, QStringLiteral("FAX"));
    BindField(edtEmail, QStringLiteral("EMAIL"));
    BindField(edtKontakt, QStringLiteral("KONTAKT"));
    BindField(edtKonto, QStringLiteral("KONTO"));
    BindField(memUwagi, QStringLiteral("UWAGI"));
    BindField(cbProfil, QStringLiteral("X_PROFIL"));
    BindField(cbBrutto, QStringLiteral("B_BRUTTO"));
    return page;
}

// Builds the page of texts for printed documents. Each editor is bound to a field, so btnOKClick
// needs no step of its own for them.
QWidget* TEditKlientForm::buildWydruki()
{
    auto* page = new QWidget(this);
    auto* f = new QFormLayout(page);
    memUwagiEksport = memo(page, "memUwagiEksport");
    f->addRow(QStringLiteral("Uwagi do faktury VAT:"), memUwagiEksport);
    edtNrDostawcy = lineEdit(50, page, "edtNrDostawcy");
    f->addRow(QStringLiteral("Numer dostawcy dla podmiotu:"), edtNrDostawcy);
    memAdresDostawy = memo(page, "memAdresDostawy");
    f->addRow(QStringLiteral("Adres dostawy:"), memAdresDostawy);
    memUwagiTransport = memo(page, "memUwagiTransport");
    f->addRow(QStringLiteral("Uwagi do dokumentów transportowych:"), memUwagiTransport);
    edtPodpisSprzedajacy = lineEdit(200, page, "edtPodpisSprzedajacy");
    f->addRow(QStringLiteral("Podpis strony sprzedającej:"), edtPodpisSprzedajacy);
    edtPodpisOdbierajacy = lineEdit(200, page, "edtPodpisOdbierajacy");
    f->addRow(QStringLiteral("Podpis strony odbierającej:"), edtPodpisOdbierajacy);
    BindField(memUwagiEksport, QStringLiteral("UWAGI_EKSPORT"));
    BindField(edtNrDostawcy, QStringLiteral("NRDOSTAWCY"));
    BindField(memAdresDostawy, QStringLiteral("ADRESDOSTAWY"));
    BindField(memUwagiTransport, QStringLiteral("UWAGI_TRANSPORT"));
    BindField(edtPodpisSprzedajacy, QStringLiteral("PODPIS_SPRZEDAJACY"));
    BindField(edtPodpisOdbierajacy, QStringLiteral("PODPIS_ODBIERAJACY"));
    return page;
}

// Only the active flag and the login are bound. The two password boxes are left unbound on purpose
// of their rule: what is typed reaches EKEL_HASLO only through CheckWebPassword in btnOKClick.
QWidget* TEditKlientForm::buildEkel()
{
    auto* page = new QWidget(this);
    auto* f = new QFormLayout(page);
    chkEkelAktywne = new QCheckBox(QStringLiteral("Konto aktywne"), page);
    f->addRow(QString(), chkEkelAktywne);
    edtEkelLogin = lineEdit(20, page, "edtEkelLogin");
    f->addRow(QStringLiteral("Login:"), edtEkelLogin);
    edtHaslo = lineEdit(10, page, "edtHaslo");
    edtHaslo->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Hasło:"), edtHaslo);
    edtPotwierdzenie = lineEdit(10, page, "edtPotwierdzenie");
    edtPotwierdzenie->setEchoMode(QLineEdit::Password);
    f->addRow(QStringLiteral("Potwierdzenie:"), edtPotwierdzenie);
    BindField(chkEkelAktywne, QStringLiteral("B_EKEL_AKTYWNE"));
    BindField(edtEkelLogin, QStringLiteral("EKEL_LOGIN"));
    return page;
}

// ---- show

void TEditKlientForm::loadLookups()
{
    // A null NullText adds no "unset" item; the test is isNull, so a text that is merely empty
    // still adds one. Signals are blocked so that clearing and refilling do not look like the
    // user's choice.
    auto fill = [](QComboBox* Box, const kel::db::IdNameList& Rows, const QString& NullText) {
        const QSignalBlocker block(Box);
        Box->clear();
        if (!NullText.isNull())
            Box->addItem(NullText, QVariant());
        for (const auto& [id, name] : Rows)
            Box->addItem(name, id);
    };
    try {
        fill(cbProfil, ProfileChoices(*Connection()), QStringLiteral("ustawienie domyślne"));
        fill(cbWojewodztwo, VoivodeshipChoices(*Connection()), QString(""));
        fill(cbFormaPlatnosci, PaymentFormChoices(*Connection()), QString());
    } catch (const DbError& e) {
        dbError(e, this);
    }
}

// Prepares the card for the record given to SetInputs. The base FormShow has to run before
// fieldText and currentValues are used, since both give nothing while QEdit is closed.
void TEditKlientForm::FormShow()
{
    loadLookups();
    TBaseEditForm::FormShow();
    // From here on the Polska and Unia Europejska handlers react. The defaults for an unnamed
    // customer below count on it.
    m_shown = true;
    // The state that btnOKClick compares with to write the change audit of an existing customer.
    // It is taken before anything below alters a field.
    m_before = currentValues();
    // Remembers only whether a password is stored; CheckWebPassword needs that at OK to judge
    // boxes left empty.
    m_passwordStored = !fieldText(QStringLiteral("EKEL_HASLO")).isEmpty();
    loadGroups();
    loadPersons();
    loadSalespeople();
    // An empty full name, not m_isNew, decides whether the defaults are set. A named customer gets
    // its bank account shown instead.
    if (!fieldText(QStringLiteral("NAZWA")).isEmpty()) {
        showBankAccount();
    } else {
        SetFieldValue(QStringLiteral("MIASTO"), MirtValues.MIASTO_KLIENT);
        edtMiasto->setText(MirtValues.MIASTO_KLIENT);
        edtKontoBankowe->clear();
        if (chkPolska->isChecked()) {
            // Already on from the table's default: the rule still sets the country.
            SetFieldValue(QStringLiteral("KRAJ"), QStringLiteral("Polska"));
            edtKraj->setText(QStringLiteral("Polska"));
        } else {
            // This change fires the toggled handler, which writes the country. The branch above
            // has to write it directly, because setting a box that is already on sends no signal.
            chkPolska->setChecked(true);
        }
        if (chkUE->isChecked())
            chkUE->setChecked(false);
    }
    try {
        edtId->setText(CustomerDisplayId(*Connection(), CustomerId()));
    } catch (const DbError& e) {
        dbError(e, this);
    }
    pcMain->setCurrentIndex(0);
    SetFocusSafe(edtNazwaZwyczajowa);
    CurrentCustomerId = CustomerId();
    const QString name = fieldText(QStringLiteral("NAZWA"));
    const QString symbol = fieldText(QStringLiteral("SYMBOL"));
    // With the name "Alfa" and the symbol "A1" the title is "Alfa [A1]", without a symbol just
    // "Alfa".
    setWindowTitle(name.isEmpty() ? QStringLiteral("--nowy kontrahent--")
                                  : (symbol.isEmpty() ? name : QStringLiteral("%1 [%2]").arg(name, symbol)));
    applyRights();
    applyPolskaRule();
    tabCennik->FormShow();
    // The web password is never shown: the boxes start empty.
    edtHaslo->clear();
    edtPotwierdzenie->clear();
}

// Hides the commands the user may not run. On a new card the commands passed to show() are all
// hidden, whatever the rights are.
void TEditKlientForm::applyRights()
{
    // The parameter has the same name as the enum type and hides it, which is why the type is
    // written ::Right inside the lambda. Right::None stands for a command that needs no right.
    auto show = [this](QAction* a, ::Right Right) {
        a->setVisible(!m_isNew && (Right == ::Right::None || HasRight(CurrentUserId, Right, false)));
    };
    show(actSprzedaz, Right::CustomerTurnoverReport);
    show(actZakupy, Right::CustomerTurnoverReport);
    show(actWiarygodnosc, Right::ViewReceivables);
    show(actNaleznosci, Right::ViewReceivables);
    show(actZobowiazania, Right::ViewPayables);
    show(actWezwania, Right::ViewReceivables);
    show(actRozliczeniaNaleznosci, Right::ViewReceivableSettlements);
    show(actRozliczeniaZobowiazan, Right::ViewPayableSettlements);
    show(actWydania, Right::ViewWarehouseDocuments);
    show(actPrzyjecia, Right::ViewWarehouseDocuments);
    show(actKopiujCennik, Right::EditPriceLists);
    show(actZapotrzebowanie, Right::None);
    show(actAnkieta, Right::None);
    // The Finanse menu appears when at least one of the rights its entries need is held; an empty
    // menu would otherwise stay on the bar.
    actFinanse->setVisible(!m_isNew
                           && (HasRight(CurrentUserId, Right::ViewReceivables, false)
                               || HasRight(CurrentUserId, Right::ViewPayables, false)
                               || HasRight(CurrentUserId, Right::ViewReceivableSettlements, false)
                               || HasRight(CurrentUserId, Right::ViewPayableSettlements, false)));
    actMagazyn->setVisible(HasRight(CurrentUserId, Right::ViewWarehouseDocuments, false));
    // The grid stays enabled so that everybody can read and scroll it. Changes are held back by
    // the item flags loadSalespeople sets and by the right checks in ToggleSalesperson,
    // SetCommission and SalespersonGoods.
    const bool salesEditable = HasRight(CurrentUserId, Right::ManageUsers, false);
    grdProwadzacy->setEnabled(true);
    grdProwadzacy->setProperty("editable", salesEditable);
}

// Opens the NIP box for Polish customers and the VAT number box for the others, never both.
// Nothing is erased here: a NIP survives switching Polska off and on again, and only ValidateData
// removes it.
void TEditKlientForm::applyPolskaRule()
{
    edtNip->setEnabled(chkPolska->isChecked());
    edtNumerVat->setEnabled(!chkPolska->isChecked());
}

// Brings the account box in line with X_KONTOBANKOWE. The id is also kept in the accountId
// property, 0 for none, from which ChooseBankAccount takes the row to start on. Call it after
// every change of the field.
void TEditKlientForm::showBankAccount()
{
    const QVariant id = QEdit->field(QStringLiteral("X_KONTOBANKOWE")).value();
    edtKontoBankowe->setProperty("accountId", id.isNull() ? 0 : id.toInt());
    if (id.isNull()) {
        edtKontoBankowe->clear();
        return;
    }
    try {
        edtKontoBankowe->setText(BankAccountText(*Connection(), id.toInt()));
    } catch (const DbError& e) {
        dbError(e, this);
    }
}

void TEditKlientForm::ChooseBankAccount()
{
    const int current = edtKontoBankowe->property("accountId").toInt();
    const int chosen = ShowListKontoBankoweFormSelect(this, 1, current, 0, true, false);
    // A result of 0 means that nothing was chosen; the present account stays.
    if (chosen == 0)
        return;
    SetFieldValue(QStringLiteral("X_KONTOBANKOWE"), chosen);
    showBankAccount();
}

// Writes Null, not 0, since showBankAccount takes only Null as "no account".
void TEditKlientForm::ClearBankAccount()
{
    SetFieldValue(QStringLiteral("X_KONTOBANKOWE"), QVariant());
    showBankAccount();
}

// ---- tabs

void TEditKlientForm::loadGroups()
{
    // Setting items and check states would otherwise send itemChanged and run ToggleGroup for the
    // rows being loaded.
    const QSignalBlocker block(grdGrupy);
    const int row = grdGrupy->currentRow();
    grdGrupy->setRowCount(0);
    try {
        for (const TCustomerGroupRow& g : CustomerGroupRows(*Connection(), CustomerId())) {
            const int r = grdGrupy->rowCount();
            grdGrupy->insertRow(r);
            auto* name = new QTableWidgetItem(g.Name);
            name->setData(Qt::UserRole, g.Id);
            grdGrupy->setItem(r, 0, name);
            auto* check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            check->setCheckState(g.Linked ? Qt::Checked : Qt::Unchecked);
            grdGrupy->setItem(r, 1, check);
        }
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // The current row is restored by position, and only if the list still reaches that far.
    if (row >= 0 && row < grdGrupy->rowCount())
        grdGrupy->setCurrentCell(row, 1);
}

// Runs after the user has clicked a check box. The database call turns the membership round and
// returns the new state, which goes into the audit text; the check mark itself is not consulted.
void TEditKlientForm::ToggleGroup(int Row)
{
    if (Row < 0 || Row >= grdGrupy->rowCount())
        return;
    const int group = grdGrupy->item(Row, 0)->data(Qt::UserRole).toInt();
    const QString groupName = grdGrupy->item(Row, 0)->text();
    try {
        // The full name is needed because the member function of the same name hides the free one.
        const bool linked = kel::customers::ToggleGroup(*Connection(), CustomerId(), group);
        // Written on the card's connection, so the entry is committed or rolled back together with
        // the change. For a new customer nothing is logged here; its creation is logged at OK.
        if (!m_isNew)
            LogUserAction(Right::ModifyCustomers, AuditGroup(), CurrentUserId,
                          GroupAuditText(fieldText(QStringLiteral("NAZWAZWYCZAJOWA")), groupName, linked),
                          *Connection());
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // Put off until control returns to the event loop: loadGroups deletes all items, and the one
    // whose itemChanged is being handled must outlive the signal. The reload also puts the check
    // mark right after a refusal.
    QTimer::singleShot(0, this, [this] { loadGroups(); });
}

// Guards the persons tab while a new customer has no full name: it explains, switches to the main
// tab and returns false. It reads the field, not the editor's text. An existing customer passes
// without a check.
bool TEditKlientForm::requireName()
{
    if (m_isNew && fieldText(QStringLiteral("NAZWA")).isEmpty()) {
        ShowInfo(QStringLiteral("Proszę wprowadzić nazwę kontrahenta"), this, QStringLiteral("Kel"), 400, 180);
        pcMain->setCurrentWidget(tsDane);
        return false;
    }
    return true;
}

// A FocusId of 0 means "stay on the present person", so the current id is read before the rows are
// removed. If that person is gone, no row is current afterwards.
void TEditKlientForm::loadPersons(int FocusId)
{
    int focus = FocusId;
    if (focus == 0 && grdOsoby->currentRow() >= 0)
        focus = grdOsoby->item(grdOsoby->currentRow(), 0)->data(Qt::UserRole).toInt();
    grdOsoby->setRowCount(0);
    try {
        for (const TContactPersonRow& p : ContactPersonRows(*Connection(), CustomerId())) {
            const int r = grdOsoby->rowCount();
            grdOsoby->insertRow(r);
            auto* item = new QTableWidgetItem(p.FullName);
            item->setData(Qt::UserRole, p.Id);
            grdOsoby->setItem(r, 0, item);
            if (p.Id == focus)
                grdOsoby->setCurrentCell(r, 0);
        }
    } catch (const DbError& e) {
        dbError(e, this);
    }
}

// Adds a person through the editor window and then moves to the new row. A closed editor without a
// save leaves the list as it is.
void TEditKlientForm::NewPerson()
{
    if (!requireName())
        return;
    if (!ShowEditOsobaForm(0, CustomerId(), this))
        return;
    int id = 0;
    try {
        // The new person's id is taken from the sequence on the card's connection. Without DM or
        // after an error it falls back to 0, and loadPersons then keeps the previous row.
        id = DM ? DM->CurrValOn(QStringLiteral("OSOBA_ID_SEQ"), *Connection()) : 0;
    } catch (const DbError&) {
        id = 0;
    }
    loadPersons(id);
}

// Also runs on a double click. The check on currentRow comes before the item is read, since there
// is no item without a current row.
void TEditKlientForm::ChangePerson()
{
    if (!requireName() || grdOsoby->currentRow() < 0)
        return;
    const int id = grdOsoby->item(grdOsoby->currentRow(), 0)->data(Qt::UserRole).toInt();
    if (ShowEditOsobaForm(id, CustomerId(), this))
        loadPersons(id);
}

// Asks first, then deletes inside the card's transaction, so Cancel still brings the person back.
void TEditKlientForm::DeletePerson()
{
    if (grdOsoby->currentRow() < 0)
        return;
    if (!AskQuestion(QStringLiteral("Czy chcesz usunąć wybraną osobę?"), this, true))
        return;
    const int id = grdOsoby->item(grdOsoby->currentRow(), 0)->data(Qt::UserRole).toInt();
    // Only a holder with an empty message; it gets its content when the savepoint run reports a
    // failure.
    kel::db::DbError error{QString()};
    // The savepoint limits a refusal to this one delete. The card's earlier uncommitted work stays
    // valid.
    if (!kel::db::RunUnderSavepoint(*Connection(), [&] { DeleteContactPerson(*Connection(), id); }, &error))
        dbError(error, this);
    loadPersons();
}

// Lists the users with their link to the customer, linked or not. What can be edited is decided
// here for each cell through the item flags.
void TEditKlientForm::loadSalespeople()
{
    // Besides setItem, the later changes of flags and colour would also send itemChanged and end
    // in ToggleSalesperson or SetCommission.
    const QSignalBlocker block(grdProwadzacy);
    const int row = grdProwadzacy->currentRow();
    grdProwadzacy->setRowCount(0);
    const bool editable = HasRight(CurrentUserId, Right::ManageUsers, false);
    try {
        for (const TSalespersonRow& s : SalespersonRows(*Connection(), CustomerId())) {
            const int r = grdProwadzacy->rowCount();
            grdProwadzacy->insertRow(r);
            const bool linked = s.Linked;
            auto* check = new QTableWidgetItem;
            check->setData(Qt::UserRole, s.UserId);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Without the right to manage users the mark is shown but cannot be clicked.
            if (editable)
                flags |= Qt::ItemIsUserCheckable;
            check->setFlags(flags);
            check->setCheckState(linked ? Qt::Checked : Qt::Unchecked);
            grdProwadzacy->setItem(r, 0, check);
            grdProwadzacy->setItem(r, 1, new QTableWidgetItem(s.Name));
            grdProwadzacy->setItem(r, 2, new QTableWidgetItem(linked ? QStringLiteral("Towary") : QString()));
            // Only the part before the decimal point is shown, so "7.50" appears as "7 %". An
            // unset commission gives an empty cell, a stored zero "0 %".
            const QString percent = !s.Commission ? QString() : QStringLiteral("%1 %").arg(s.Commission->toString().section(QLatin1Char('.'), 0, 0));
            auto* commission = new QTableWidgetItem(percent);
            // The id of the link row, 0 for a user who is not linked. SetCommission needs it to
            // know which row to update.
            commission->setData(Qt::UserRole, s.LinkId);
            Qt::ItemFlags commissionFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // The percent belongs to the link row, so there is nowhere to store one before the
            // user is linked.
            if (editable && linked)
                commissionFlags |= Qt::ItemIsEditable;
            commission->setFlags(commissionFlags);
            grdProwadzacy->setItem(r, 3, commission);
            grdProwadzacy->setItem(r, 4, new QTableWidgetItem(s.Active ? QStringLiteral("1") : QStringLiteral("0")));
            // Inactive users stay in the list in grey, so existing links remain visible. The loop
            // stops before column 4, which is hidden.
            if (!s.Active)
                for (int c = 0; c < 4; ++c)
                    grdProwadzacy->item(r, c)->setForeground(Qt::gray);
        }
    } catch (const DbError& e) {
        dbError(e, this);
    }
    if (row >= 0 && row < grdProwadzacy->rowCount())
        grdProwadzacy->setCurrentCell(row, 0);
}

// Links or unlinks the user of the row. The right is checked again here and does not rest on the
// item flags alone.
void TEditKlientForm::ToggleSalesperson(int Row)
{
    if (Row < 0 || Row >= grdProwadzacy->rowCount() || !HasRight(CurrentUserId, Right::ManageUsers, false))
        return;
    const int user = grdProwadzacy->item(Row, 0)->data(Qt::UserRole).toInt();
    try {
        // Qualified for the same reason as in ToggleGroup: the member's name hides the free
        // function.
        kel::customers::ToggleSalesperson(*Connection(), CustomerId(), user);
        if (!m_isNew)
            LogUserAction(
                Right::ModifyCustomers, AuditGroup(), CurrentUserId,
                SalespersonAuditText(fieldText(QStringLiteral("NAZWAZWYCZAJOWA")), grdProwadzacy->item(Row, 1)->text()),
                *Connection());
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // A salesperson of the customer may change its prices.
    tabCennik->UpdatePermission();
    // Delayed like the groups reload, because the changed item is still in use by the signal. The
    // reload also fills or empties the goods and commission cells of the row.
    QTimer::singleShot(0, this, [this] { loadSalespeople(); });
}

// Parses what was typed into the commission cell and stores it in the link row. Both outcomes end
// in a reload, which brings back the stored value and its "%" form.
void TEditKlientForm::SetCommission(int Row, const QString& Text)
{
    if (Row < 0 || Row >= grdProwadzacy->rowCount() || !HasRight(CurrentUserId, Right::ManageUsers, false))
        return;
    const int link = grdProwadzacy->item(Row, 3)->data(Qt::UserRole).toInt();
    if (link == 0)
        return;
    // Accepts the cell's own form as well as a bare number: "12 %" and "12" both become "12".
    QString digits = Text;
    digits.remove(QLatin1Char('%')).remove(QLatin1Char(' '));
    bool ok = true;
    // An empty text skips the conversion and leaves ok true, since it is a valid way to clear the
    // commission. "7,5" or "abc" fails in toInt.
    const int percent = digits.isEmpty() ? 0 : digits.toInt(&ok);
    // 0 and 100 are both allowed.
    if (!ok || percent < 0 || percent > 100) {
        ShowError(QStringLiteral("Błędnie zdefiniowana liczba"), this, QStringLiteral("Kel"), 400, 180);
    } else {
        kel::db::DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(*Connection(), [&] {
                // Empty text becomes NULL, whereas a typed 0 is stored as 0; percent alone could
                // not tell the two apart.
                SetSalespersonCommission(*Connection(), link, digits.isEmpty() ? std::nullopt : std::optional<int>(percent));
            }, &error))
            dbError(error, this);
    }
    QTimer::singleShot(0, this, [this] { loadSalespeople(); });
}

// Opens the choice of goods for one salesperson of this customer. It gets the card's connection,
// so it works within the same transaction as the link, which may not be committed yet.
void TEditKlientForm::SalespersonGoods(int Row)
{
    if (Row < 0 || Row >= grdProwadzacy->rowCount() || !HasRight(CurrentUserId, Right::ManageUsers, false))
        return;
    // The goods are assigned to a linked salesperson, so the link has to be there first.
    if (grdProwadzacy->item(Row, 0)->checkState() != Qt::Checked) {
        ShowInfo(QStringLiteral("Aby przyporządkować towary proszę najpierw\r\nprzyporządkować handlowca"), this,
                 QStringLiteral("Kel"), 400, 180);
        return;
    }
    ShowSelectTowarPrzypiszForm(this, Connection(), grdProwadzacy->item(Row, 0)->data(Qt::UserRole).toInt(), CustomerId());
    loadSalespeople();
}

// Prints the balance for a date chosen inside the print dialog. The dialog and the printing are
// hooks from CustomerPrints and either may be unset, hence the tests before the calls.
void TEditKlientForm::PrintBalanceConfirmation()
{
    // The balance is the server's on its own today, as every workstation
    // sees it, whatever this computer's clock says.
    edtSaldoNaDzien->setDate(DM ? ServerDate(*DM) : QDate::currentDate());
    TCustomerPrints& prints = CustomerPrints();
    const bool ok = prints.Dialog && prints.Dialog(this, SaldoTemplate(), pnlSaldo);
    if (ok && prints.PrintSaldo && DM)
        prints.PrintSaldo(CustomerId(), *DM->MirtConnection, edtSaldoNaDzien->date());
    // The panel is taken back whatever the hook did with it. If it stayed a child of the dialog,
    // it would be destroyed with it and the next print would use a dead pointer.
    pnlSaldo->hide();
    pnlSaldo->setParent(this);
}

// ---- keys

bool TEditKlientForm::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == edtNip || Watched == edtNumerVat) {
        if (Event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(Event);
            const bool ctrl = k->modifiers() & Qt::ControlModifier;
            const bool shift = k->modifiers() & Qt::ShiftModifier;
            // Copy, paste and cut keys get through, in the Ctrl+letter and the Insert forms.
            // Pasted text is therefore not filtered here; a NIP is looked at again in
            // ValidateData.
            if ((ctrl && (k->key() == Qt::Key_C || k->key() == Qt::Key_V || k->key() == Qt::Key_X))
                || ((ctrl || shift) && k->key() == Qt::Key_Insert)) {
                // Holds until a key is released in one of the two boxes, so repeated key events of
                // the same stroke also pass.
                m_clipboardKey = true;
                return false;
            }
            // Keys that produce no text, such as the arrows, and Backspace must reach the editor
            // or the box could not be edited.
            if (m_clipboardKey || k->text().isEmpty() || k->key() == Qt::Key_Backspace)
                return false;
            const QChar ch = k->text().at(0);
            const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
            const bool letter = (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')) || (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'));
            // The NIP box takes digits and hyphens, the VAT number box digits and plain Latin
            // letters: "-" passes in the first and is swallowed in the second, "A" the other way
            // round.
            const bool allowed = Watched == edtNip ? (digit || ch == QLatin1Char('-')) : (digit || letter);
            return !allowed;
        }
        if (Event->type() == QEvent::KeyRelease)
            m_clipboardKey = false;
    } else if (Watched == memNazwa && Event->type() == QEvent::FocusIn) {
        // Suggests the system name as the full name, but only into an empty box, so nothing typed
        // is overwritten. The field is set too, because requireName and the window title read the
        // field.
        if (memNazwa->toPlainText().isEmpty() && !edtNazwaZwyczajowa->text().isEmpty()) {
            memNazwa->setPlainText(edtNazwaZwyczajowa->text());
            SetFieldValue(QStringLiteral("NAZWA"), edtNazwaZwyczajowa->text());
        }
    } else if (Watched == edtKontoBankowe && Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if (k->key() == Qt::Key_Down && (k->modifiers() & Qt::ControlModifier)) {
            ChooseBankAccount();
            return true;
        }
        if (k->key() == Qt::Key_Delete) {
            ClearBankAccount();
            return true;
        }
    }
    return TBaseEditForm::eventFilter(Watched, Event);
}

// ---- OK, Cancel, close

QString TEditKlientForm::fieldText(const QString& Field) const
{
    return QEdit && QEdit->isOpen() && QEdit->hasField(Field) ? QEdit->field(Field).asString() : QString();
}

// A snapshot of the audited fields as raw values. Fields absent from the record are left out, and
// with no open record the map is empty.
QVariantMap TEditKlientForm::currentValues() const
{
    QVariantMap out;
    if (!QEdit || !QEdit->isOpen())
        return out;
    for (const QString& f : AuditedFields())
        if (QEdit->hasField(f))
            out.insert(f, QEdit->field(f).value());
    return out;
}

// The common way to turn down OK: message, the tab with the fault, focus on its editor, and mrNone
// so that the card stays open. The tab is switched first, because an editor on a hidden page
// cannot take the focus.
void TEditKlientForm::refuse(const QString& Message, QWidget* Tab, QWidget* Editor)
{
    ShowError(Message, this, QStringLiteral("Kel"), 400, 180);
    if (Tab)
        pcMain->setCurrentWidget(Tab);
    if (Editor)
        SetFocusSafe(Editor);
    SetModalResult(mrNone);
}

// Checks the NIP and returns false to stop the save. The findings count only while Polska is
// ticked; a foreign customer passes and has its NIP removed at the end.
bool TEditKlientForm::ValidateData()
{
    const QString nip = edtNip->text();
    // Wrong always stops a Polish customer. Valid may still lead to two questions, first about the
    // check digit and then about a number already in use, and the clerk can accept both. An empty
    // NIP is allowed.
    switch (CheckNip(nip)) {
    case TNipCheck::Wrong:
        if (chkPolska->isChecked()) {
            refuse(QStringLiteral("Błędny numer NIP"), tsDane, edtNip);
            return false;
        }
        break;
    case TNipCheck::Valid:
        if (chkPolska->isChecked()) {
            // A wrong check digit is mostly a typing slip; odd numbers that
            // still are right exist, so the clerk may keep it.
            if (!kel::IsValidPolishNip(nip)
                && !AskQuestion(WrongNipCheckDigitQuestion(), this, true)) {
                pcMain->setCurrentWidget(tsDane);
                SetFocusSafe(edtNip);
                return false;
            }
            // If the search for duplicates fails, the save stops, since it is unknown whether the
            // number is taken.
            try {
                if (NipTaken(*Connection(), NipDigits(nip), CustomerId())
                    && !AskQuestion(QStringLiteral("Numer NIP nie jest unikalny. Kontynuować zapis mimo to?"), this, true)) {
                    pcMain->setCurrentWidget(tsDane);
                    SetFocusSafe(edtNip);
                    return false;
                }
            } catch (const DbError& e) {
                dbError(e, this);
                return false;
            }
        }
        break;
    case TNipCheck::Empty:
        break;
    }
    // A foreign customer keeps only its VAT number.
    if (!chkPolska->isChecked() && !QEdit->field(QStringLiteral("NIP")).isNull())
        SetFieldValue(QStringLiteral("NIP"), QVariant());
    return true;
}

// The order is the point here: checks that need no save come first, then the price list choice,
// the row, the audit, the release of the session mark and one commit. A return before the commit
// leaves the transaction open, so the user can correct the card and press OK again.
void TEditKlientForm::btnOKClick()
{
    PostActiveEditor();
    // The web password: checked when its tab is on show or something was
    // typed into its boxes, so that a typed password is never dropped.
    if (pcMain->currentWidget() == tsEkel || !edtHaslo->text().isEmpty() || !edtPotwierdzenie->text().isEmpty()) {
        // Returns either an error with the box to focus or, if there is something to save, the
        // value for EKEL_HASLO.
        const TPasswordOutcome p = CheckWebPassword(edtHaslo->text(), edtPotwierdzenie->text(), m_passwordStored);
        if (!p.Error.isEmpty()) {
            refuse(p.Error, tsEkel, p.FocusConfirmation ? edtPotwierdzenie : edtHaslo);
            return;
        }
        // Without a Stored value the field is left alone and the present password stays.
        if (p.Stored)
            SetFieldValue(QStringLiteral("EKEL_HASLO"), *p.Stored);
    }
    if (!tabCennik->ConfirmAcceptance()) {
        SetModalResult(mrNone);
        return;
    }
    const QString symbol = edtSymbol->text();
    // Only a new customer's symbol is checked for being taken; an existing card is not stopped
    // over a symbol.
    if (m_isNew && !symbol.isEmpty()) {
        try {
            if (SymbolTaken(*Connection(), symbol, CustomerId())) {
                ShowInfo(SymbolTakenMessage(symbol), this, QStringLiteral("Kel"), 400, 180);
                pcMain->setCurrentIndex(0);
                SetFocusSafe(edtSymbol);
                SetModalResult(mrNone);
                return;
            }
        } catch (const DbError& e) {
            dbError(e, this);
            SetModalResult(mrNone);
            return;
        }
    }
    // Runs before the base class saves, so that a refusal can still keep the card open.
    if (!tabCennik->StorePriceListChoice()) {
        SetModalResult(mrNone);
        return;
    }
    // The tabs wrote into the transaction already: an unchanged card commits them too.
    SetModalResult(mrOk);
    TBaseEditForm::btnOKClick();
    // Anything other than mrOk means that the base class did not finish the save; nothing may be
    // committed then.
    if (ModalResult() != mrOk)
        return;
    kel::db::Connection& c = *Connection();
    const QString shortName = fieldText(QStringLiteral("NAZWAZWYCZAJOWA"));
    try {
        // One entry for each text that the comparison with m_before yields, written before the
        // commit so that changes and entries stand or fall together.
        if (!m_isNew)
            for (const QString& text : ChangeAuditTexts(m_before, currentValues(), shortName))
                LogUserAction(Right::ModifyCustomers, AuditGroup(), CurrentUserId, text, c);
        // On the window's own connection: the row is locked by this transaction.
        ReleaseCustomerSession(c, CustomerId());
    } catch (const DbError& e) {
        dbError(e, this);
    }
    // After a failed commit the work is gone, so the card reports mrCancel and drops the caller's
    // queries, and the caller does not take the customer for saved.
    if (!CommitTransaction(c)) {
        ShowError(QStringLiteral("Zmiany kontrahenta nie zostały zapisane: transakcja została wycofana."), this,
                  QStringLiteral("Kel"), 400, 180);
        CallerQueries().Clear();
        SetModalResult(mrCancel);
        return;
    }
    // Logged only after the commit and on the main connection, so a creation that was rolled back
    // leaves no entry.
    if (m_isNew && DM)
        LogUserActionOrShowError(Right::CreateCustomers, AuditGroup(), CurrentUserId, CreationAuditText(shortName),
                                 *DM->MirtConnection);
    // What was just saved becomes the new basis of comparison, so the same changes would not be
    // logged twice.
    m_before = currentValues();
    // A modal card ends through its modal result; a modeless one has to close itself.
    if (!m_modal)
        close();
}

// The rollback takes back all the tabs wrote at once: groups, persons, salespeople and
// commissions. The connection is tested after the base call, as it may be closed or out of a
// transaction by then.
void TEditKlientForm::btnCancelClick()
{
    TBaseEditForm::btnCancelClick();
    kel::db::Connection* c = Connection();
    if (c && c->isOpen() && c->inTransaction())
        RollbackTransaction(*c);
}

// Runs however the card ends. The session mark is released once more for the ways out that did not
// pass through OK; after a successful OK the statement finds nothing to change.
void TEditKlientForm::FormClose()
{
    kel::db::Connection* c = Connection();
    if (c && c->isOpen() && IsTransactionUsable(*c)) {
        // Errors are dropped without a message: the release is a courtesy at this point and must
        // not keep the window from closing.
        try {
            ReleaseCustomerSession(*c, CustomerId());
        } catch (const DbError&) {
        }
    }
    CurrentCustomerId = 0;
    TBaseEditForm::FormClose();
}
