/*
 * Builds and runs the modal window for one user account: personal data, groups, rights,
 * warehouses, customers and outgoing mail. FormShow fills the grids and the mail page, a click in
 * a grid goes through toggle to the logic object at once, and the plain fields are gathered only
 * when OK is pressed. OK checks, saves and commits, and closes the window only after the commit;
 * Cancel rolls the transaction back. The user id decides which pages appear. Tab order and
 * TUzytkownikPage have to agree, because indexes are cast to the enum and back.
 */
#include "masterdata/users/EditUzytkownik.h"

#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtTransactions.h"
#include "masterdata/users/LinkGrid.h"
#include "platform/db/DbError.h"
#include "ui/MirtDialog.h"
#include "ui/WaitCursor.h"
#include "ui/launchers/FormLauncher.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using kel::db::Connection;

namespace {

QLineEdit* passwordBox(QWidget* Parent, int MaxLength)
{
    auto* e = new QLineEdit(Parent);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(MaxLength);
    return e;
}

// Gives Page its layout with a single group box filling it. Page must not have a layout yet, and
// the returned box has none: the caller puts its own on it.
QGroupBox* framed(const QString& Caption, QWidget* Page)
{
    auto* page = new QVBoxLayout(Page);
    page->setContentsMargins(6, 6, 6, 6);
    auto* box = new QGroupBox(Caption, Page);
    page->addWidget(box);
    return box;
}

} // namespace

TEditUzytkownikForm::TEditUzytkownikForm(QWidget* Owner, kel::db::Connection* Transaction, int UserId, bool IsNew)
    : TBaseModalForm(Owner)
    , m_tx(Transaction)
    , m_userId(UserId)
    , m_isNew(IsNew)
{
    setObjectName(QStringLiteral("EditUzytkownikForm"));
    setWindowTitle(QStringLiteral("Nowy pracownik"));
    // Without the launcher's transaction the window keeps one of its own
    // for as long as it lives.
    if (!m_tx)
        m_tx = OpenTransactionConnection(this, true);
    // Takes both connections: the window's transaction and the program's main one. It dereferences
    // m_tx, so it has to come after the fallback above.
    m_logic = std::make_unique<TEditUzytkownikLogic>(*m_tx, *DM->MirtConnection, m_userId, m_isNew);

    pcStrony = new QTabWidget(ClientArea());
    pcStrony->setObjectName(QStringLiteral("pcStrony"));
    // The order here is the order of TUzytkownikPage: Page() picks from this list by the enum's
    // value, and the addTab calls below must follow the same order. A page put in the middle has
    // to be added in all three places.
    m_pages = {buildDane(), buildGrupy(), buildPrawa(), buildMagazyny(), buildKontrahenci(), buildPoczta()};
    pcStrony->addTab(m_pages[0], QStringLiteral(" Dane "));
    pcStrony->addTab(m_pages[1], QStringLiteral(" Grupy użytkowników "));
    pcStrony->addTab(m_pages[2], QStringLiteral("Uprawnienia i grupy"));
    pcStrony->addTab(m_pages[3], QStringLiteral("Uprawnienia do magazynów"));
    pcStrony->addTab(m_pages[4], QStringLiteral(" Kontrahenci i towary "));
    pcStrony->setTabToolTip(4, QStringLiteral("Kontrahenci i towary przypisane do handlowca"));
    pcStrony->addTab(m_pages[5], QStringLiteral("Poczta wychodząca"));
    auto* client = new QVBoxLayout(ClientArea());
    client->setContentsMargins(4, 4, 4, 0);
    client->addWidget(pcStrony);

    btnOK->setText(QStringLiteral("OK"));
    // Toggles on one page may change another (a warehouse gives its
    // right): a page shows the database's state whenever it comes forward.
    connect(pcStrony, &QTabWidget::currentChanged, this, [this](int Index) {
        // Only the three pages that depend on each other are read again. Customers are left out,
        // so their grid keeps its rows when the user moves between tabs.
        switch (TUzytkownikPage(Index)) {
        case TUzytkownikPage::Grupy: gridGrupy->Reload(); break;
        case TUzytkownikPage::Uprawnienia: gridPrawa->Reload(); break;
        case TUzytkownikPage::Magazyny: gridMagazyny->Reload(); break;
        default: break;
        }
    });
    resize(780, 540);
}

TEditUzytkownikForm::~TEditUzytkownikForm() = default;

QWidget* TEditUzytkownikForm::buildDane()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Podstawowe dane użytkownika "), page);
    edtLogin = new QLineEdit(box);
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtLogin->setToolTip(QStringLiteral("Identyfikator konta użytkownika (login)"));
    edtLogin->setMaxLength(32);
    edtHaslo = passwordBox(box, 128);
    edtHaslo->setObjectName(QStringLiteral("edtHaslo"));
    edtPotwierdzenie = passwordBox(box, 128);
    edtPotwierdzenie->setObjectName(QStringLiteral("edtPotwierdzenie"));
    edtNazwisko = new QLineEdit(box);
    edtNazwisko->setObjectName(QStringLiteral("edtNazwisko"));
    edtNazwisko->setMaxLength(50);
    edtImie = new QLineEdit(box);
    edtImie->setObjectName(QStringLiteral("edtImie"));
    edtImie->setMaxLength(30);
    edtUwagi = new QPlainTextEdit(box);
    edtUwagi->setObjectName(QStringLiteral("edtUwagi"));
    chkAktywny = new QCheckBox(QStringLiteral("Konto aktywne"), box);
    chkAktywny->setObjectName(QStringLiteral("chkAktywny"));
    lblNazwisko = new QLabel(QStringLiteral("Nazwisko:"), box);
    lblImie = new QLabel(QStringLiteral("Imię:"), box);

    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Identyfikator:"), edtLogin);
    form->addRow(QStringLiteral("Hasło:"), edtHaslo);
    form->addRow(QStringLiteral("Potwierdź hasło:"), edtPotwierdzenie);
    form->addRow(lblNazwisko, edtNazwisko);
    form->addRow(lblImie, edtImie);
    form->addRow(QStringLiteral("Uwagi:"), edtUwagi);
    form->addRow(QString(), chkAktywny);
    return page;
}

QWidget* TEditUzytkownikForm::buildGrupy()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Przydział użytkownika do grup "), page);
    gridGrupy = new TLinkGrid(QStringLiteral("gridGrupy"), box);
    gridGrupy->Model()->SetCaptions(QStringLiteral("Grupa użytkowników"), QStringLiteral("Należy"));
    // Runs at each Reload, not here, so it sees the links as they stand at that moment.
    gridGrupy->SetLoader([this] { return m_logic->Links().UserGroupsOfUser(m_userId); });
    gridGrupy->SetExportTitle([this] { return windowTitle() + QStringLiteral(" Użytkownik w grupie uzytkowników"); });
    connect(gridGrupy, &TLinkGrid::ToggleRequested, this, [this](const TLinkRow& r) { toggle(gridGrupy, r, true); });
    auto* l = new QVBoxLayout(box);
    l->addWidget(gridGrupy);
    return page;
}

QWidget* TEditUzytkownikForm::buildPrawa()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Zakres uprawnień dla użytkownika "), page);
    gridPrawa = new TLinkGrid(QStringLiteral("gridPrawa"), box);
    gridPrawa->Model()->SetCaptions(QStringLiteral("Uprawnienie lub grupa praw"), QStringLiteral("Przyznane"));
    gridPrawa->Model()->SetButtons(TLinkModel::TButtons::OnLimitable, QStringLiteral("..."));
    gridPrawa->SetLoader([this] { return m_logic->Links().RightsOfUser(m_userId); });
    gridPrawa->SetExportTitle([this] { return windowTitle() + QStringLiteral(" Użytkownik w grupie uprawnień"); });
    lblOpisPrawa = new QLabel(box);
    lblOpisPrawa->setObjectName(QStringLiteral("lblOpisPrawa"));
    lblOpisPrawa->setWordWrap(true);
    // Keeps room for the description even when it is empty, so the grid above does not change its
    // height as the user moves between rows.
    lblOpisPrawa->setMinimumHeight(34);
    connect(gridPrawa, &TLinkGrid::ToggleRequested, this, [this](const TLinkRow& r) { toggle(gridPrawa, r, true); });
    connect(gridPrawa, &TLinkGrid::ButtonPressed, this, [this](const TLinkRow& r) { openWarehouses(r); });
    connect(gridPrawa, &TLinkGrid::CurrentRowChanged, this, [this] {
        // There may be no current row, for instance in an empty grid; the old description is then
        // cleared.
        const TLinkRow* r = gridPrawa->CurrentRow();
        lblOpisPrawa->setText(r ? r->Description : QString());
    });
    auto* l = new QVBoxLayout(box);
    l->addWidget(gridPrawa);
    l->addWidget(lblOpisPrawa);
    return page;
}

QWidget* TEditUzytkownikForm::buildMagazyny()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Zakres uprawnień użytkownika do magazynów"), page);
    // Not tied to any signal: FormShow sets it from the database and btnOKClick reads it, so a
    // click on it changes nothing until OK.
    chkMagazynPrawa = new QCheckBox(QStringLiteral("Sprawdzaj w systemie uprawnienia dla magazynów"), box);
    chkMagazynPrawa->setObjectName(QStringLiteral("chkMagazynPrawa"));
    gridMagazyny = new TLinkGrid(QStringLiteral("gridMagazyny"), box);
    gridMagazyny->Model()->SetCaptions(QStringLiteral("Uprawnienie / Magazyn"), QStringLiteral("Przyznane"));
    gridMagazyny->SetLoader([this] { return m_logic->Links().WarehouseRightsOf(THolderKind::User, m_userId); });
    gridMagazyny->setContextMenuPolicy(Qt::NoContextMenu);
    connect(gridMagazyny, &TLinkGrid::ToggleRequested, this, [this](const TLinkRow& r) { toggle(gridMagazyny, r, true); });
    auto* l = new QVBoxLayout(box);
    l->addWidget(chkMagazynPrawa);
    l->addWidget(gridMagazyny);
    return page;
}

QWidget* TEditUzytkownikForm::buildKontrahenci()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Opiekun kontrahentów "), page);
    gridKontrahenci = new TLinkGrid(QStringLiteral("gridKontrahenci"), box);
    gridKontrahenci->Model()->SetCaptions(QStringLiteral("Kontrahenci przypisani do pracownika"),
                                          QStringLiteral("Przypisany"));
    gridKontrahenci->Model()->SetButtons(TLinkModel::TButtons::OnLinked, QStringLiteral("Towary"));
    gridKontrahenci->SetMenu(TLinkGrid::TMenu::Short);
    gridKontrahenci->SetLoader([this] { return m_logic->CustomerLinks().CustomersOfUser(m_userId); });
    // The title is put together when it is asked for, so it carries the names as they are typed
    // now, saved or not.
    gridKontrahenci->SetPrintTitle([this] {
        return QStringLiteral("Kontrahenci przypisani do: ") + edtImie->text() + QLatin1Char(' ') + edtNazwisko->text();
    });
    gridKontrahenci->SetExportTitle([this] { return windowTitle() + QStringLiteral(" - Przypisani kontrahenci"); });
    // The last argument tells toggle whether the change waits for OK. For customers that holds
    // only for a new account, while the other three grids pass true.
    connect(gridKontrahenci, &TLinkGrid::ToggleRequested, this,
            [this](const TLinkRow& r) { toggle(gridKontrahenci, r, m_isNew); });
    connect(gridKontrahenci, &TLinkGrid::ButtonPressed, this, [this](const TLinkRow& r) { openGoods(r); });
    connect(gridKontrahenci, &TLinkGrid::RowDoubleClicked, this, [this](const TLinkRow& r) {
        // The button appears only on linked rows, but a double click can land on any row, so it
        // needs its own test.
        if (r.Linked)
            openGoods(r);
    });
    auto* l = new QVBoxLayout(box);
    l->addWidget(gridKontrahenci);
    return page;
}

QWidget* TEditUzytkownikForm::buildPoczta()
{
    auto* page = new QWidget(this);
    QGroupBox* box = framed(QStringLiteral(" Poczta wychodząca"), page);
    auto* method = new QGroupBox(QStringLiteral("Metoda przekazania poczty "), box);
    rbSmtp = new QRadioButton(QStringLiteral("SMTP"), method);
    rbOutlook = new QRadioButton(QStringLiteral("Microsoft Office Outlook"), method);
    auto* methods = new QButtonGroup(method);
    // The ids are the values of TSmtpKonto::Method: 0 for SMTP, 1 for Outlook. loadMail and
    // mailFromControls use the same pair.
    methods->addButton(rbSmtp, 0);
    methods->addButton(rbOutlook, 1);
    auto* ml = new QHBoxLayout(method);
    ml->addWidget(rbSmtp);
    ml->addWidget(rbOutlook);
    ml->addStretch(1);

    edtSerwer = new QLineEdit(box);
    edtSerwer->setMaxLength(50);
    edtPort = new QLineEdit(box);
    // The validator limits typing only. An empty field or a lone 0 can still stand there as
    // unfinished input, and setText in loadMail passes it by, so the text is no proof of a valid
    // port.
    edtPort->setValidator(new QIntValidator(1, 65535, edtPort));
    edtPort->setMaximumWidth(80);
    edtUzytkownikPoczty = new QLineEdit(box);
    edtUzytkownikPoczty->setMaxLength(50);
    edtHasloPoczty = passwordBox(box, 30);
    cbUwierzytelnienie = new QComboBox(box);
    cbUwierzytelnienie->addItem(QStringLiteral("anonimowe"), 0);
    cbUwierzytelnienie->addItem(QStringLiteral("podstawowe"), 1);
    edtEmail = new QLineEdit(box);
    edtEmail->setMaxLength(50);
    chkPotwierdzenieDostarczenia = new QCheckBox(QStringLiteral("Potwierdzenie dostarczenia"), box);
    chkPotwierdzeniePrzeczytania = new QCheckBox(QStringLiteral("Potwierdzenie przeczytania"), box);
    chkUkrytaKopia = new QCheckBox(QStringLiteral("Ukryta kopia"), box);
    edtFolderWyslanych = new QLineEdit(box);
    edtFolderWyslanych->setMaxLength(100);
    edtFolderNiewyslanych = new QLineEdit(box);
    edtFolderNiewyslanych->setMaxLength(100);

    // Puts a folder field and its browse button in one row. The click handler copies Edit and
    // Title because it runs long after this lambda has returned.
    auto folderRow = [this, box](QLineEdit* Edit, const QString& Title) {
        auto* row = new QHBoxLayout;
        auto* browse = new QToolButton(box);
        browse->setText(QStringLiteral("..."));
        browse->setToolTip(Title);
        connect(browse, &QToolButton::clicked, this, [this, Edit, Title] {
            const QString folder = QFileDialog::getExistingDirectory(this, Title, Edit->text());
            // A cancelled dialog returns an empty string; the folder already in the field is then
            // kept.
            if (!folder.isEmpty())
                Edit->setText(folder);
        });
        row->addWidget(Edit);
        row->addWidget(browse);
        return row;
    };
    // Made without a parent, because box takes its layout from l below; addLayout then hands this
    // one over to it.
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Serwer poczty:"), edtSerwer);
    form->addRow(QStringLiteral("Port:"), edtPort);
    form->addRow(QStringLiteral("Użytkownik:"), edtUzytkownikPoczty);
    form->addRow(QStringLiteral("Hasło:"), edtHasloPoczty);
    form->addRow(QStringLiteral("Uwierzytelnienie:"), cbUwierzytelnienie);
    form->addRow(QStringLiteral("Od (E-Mail):"), edtEmail);
    form->addRow(QString(), chkPotwierdzenieDostarczenia);
    form->addRow(QString(), chkPotwierdzeniePrzeczytania);
    form->addRow(QString(), chkUkrytaKopia);
    form->addRow(QStringLiteral("Folder dokumentów wysłanych"),
                 folderRow(edtFolderWyslanych, QStringLiteral("Folder dokumentów wysłanych")));
    form->addRow(QStringLiteral("Folder dokumentów niewysłanych"),
                 folderRow(edtFolderNiewyslanych, QStringLiteral("Folder dokumentów niewysłanych")));
    auto* l = new QVBoxLayout(box);
    l->addWidget(method);
    l->addLayout(form);
    l->addStretch(1);

    // Any change from here on marks the account as changed.
    auto changed = [this] {
        // loadMail fills the same controls and fires the same signals. The flag is false while it
        // does so, which keeps a mere load from counting as the user's change.
        if (m_mailLoaded)
            m_mailChanged = true;
    };
    for (QLineEdit* e : {edtSerwer, edtPort, edtUzytkownikPoczty, edtHasloPoczty, edtEmail, edtFolderWyslanych,
                         edtFolderNiewyslanych})
        connect(e, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* c : {chkPotwierdzenieDostarczenia, chkPotwierdzeniePrzeczytania, chkUkrytaKopia})
        connect(c, &QCheckBox::toggled, this, changed);
    connect(cbUwierzytelnienie, &QComboBox::currentIndexChanged, this, changed);
    connect(methods, &QButtonGroup::idToggled, this, [this, changed](int, bool On) {
        // Switching the method sends two signals, one for the button going off and one for the
        // button going on. Only the second is acted on, so one switch is handled once.
        if (!On)
            return;
        changed();
        mailMethodChanged();
    });
    return page;
}

// FormShow does not fill these fields, so the caller has to hand the values in. The password boxes
// are not touched.
void TEditUzytkownikForm::SetValues(const QString& Login, const QString& Surname, const QString& FirstName,
                                    const QString& Remarks, bool Active)
{
    edtLogin->setText(Login);
    edtNazwisko->setText(Surname);
    edtImie->setText(FirstName);
    edtUwagi->setPlainText(Remarks);
    chkAktywny->setChecked(Active);
}

QWidget* TEditUzytkownikForm::Page(TUzytkownikPage Page) const
{
    // value() gives a null pointer for an index outside the list, where operator[] would be
    // undefined.
    return m_pages.value(int(Page));
}

bool TEditUzytkownikForm::PageVisible(TUzytkownikPage Page) const
{
    return pcStrony->isTabVisible(int(Page));
}

// Translates the field named in a refusal into the control to focus. The result may be null, so
// the caller has to test it.
QWidget* TEditUzytkownikForm::FieldWidget(TUzytkownikField Field) const
{
    using F = TUzytkownikField;
    switch (Field) {
    case F::None: return nullptr;
    case F::Login: return edtLogin;
    case F::Haslo: return edtHaslo;
    case F::Potwierdzenie: return edtPotwierdzenie;
    case F::Nazwisko: return edtNazwisko;
    case F::Serwer: return edtSerwer;
    case F::Port: return edtPort;
    case F::UzytkownikPoczty: return edtUzytkownikPoczty;
    case F::HasloPoczty: return edtHasloPoczty;
    case F::Email: return edtEmail;
    case F::FolderWyslanych: return edtFolderWyslanych;
    case F::FolderNiewyslanych: return edtFolderNiewyslanych;
    }
    return nullptr;
}

// Fits the window to the user id and reads the data. A database error in any step ends the reading
// with a message, but the window still opens on its first page.
void TEditUzytkownikForm::FormShow()
{
    TBaseModalForm::FormShow();
    try {
        chkMagazynPrawa->setChecked(m_logic->ReadWarehouseFlag());
        // The built-in administrator (a negative id) holds every right:
        // there is nothing to grant him.
        const bool rights = m_userId > 0;
        // A hidden tab keeps its index, so the casts to TUzytkownikPage stay right. Id 7 shows all
        // pages; id -1 loses the three rights pages but keeps customers; id 0 loses customers too,
        // and the name fields with them.
        pcStrony->setTabVisible(int(TUzytkownikPage::Grupy), rights);
        pcStrony->setTabVisible(int(TUzytkownikPage::Uprawnienia), rights);
        pcStrony->setTabVisible(int(TUzytkownikPage::Magazyny), rights);
        pcStrony->setTabVisible(int(TUzytkownikPage::Kontrahenci), m_userId != 0);
        lblNazwisko->setVisible(m_userId != 0);
        edtNazwisko->setVisible(m_userId != 0);
        lblImie->setVisible(m_userId != 0);
        edtImie->setVisible(m_userId != 0);
        chkAktywny->setEnabled(m_userId != -1);
        // A new account and id 0 keep the title given by the constructor.
        if (m_userId != 0 && !m_isNew)
            setWindowTitle(QStringLiteral("Pracownik: ") + m_logic->DisplayName());
        if (rights) {
            gridGrupy->Reload();
            gridPrawa->Reload();
            gridMagazyny->Reload();
        }
        if (m_userId != 0)
            gridKontrahenci->Reload();
        loadMail();
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
    }
    pcStrony->setCurrentIndex(int(TUzytkownikPage::Dane));
    edtLogin->setFocus();
}

// Fills the mail page from the stored account and starts the tracking of changes afresh. m_mail
// keeps what was read, as the base for mailFromControls.
void TEditUzytkownikForm::loadMail()
{
    m_mailLoaded = false;
    m_mail = m_logic->LoadSmtp();
    (m_mail.Method == 1 ? rbOutlook : rbSmtp)->setChecked(true);
    edtSerwer->setText(m_mail.Server);
    edtPort->setText(m_mail.Port);
    edtUzytkownikPoczty->setText(m_mail.UserName);
    // The stored password is never put on the screen, so this box holds only what is typed after
    // the load.
    edtHasloPoczty->clear();
    // Searches by the stored number, not by position. With 2 stored, the two fixed items give -1,
    // a third is added and its index is 3 - 1 = 2. The added item carries the stored number as its
    // data, so saving gives back 2 unchanged, and a second load finds it instead of adding
    // another.
    int auth = cbUwierzytelnienie->findData(m_mail.Authenticate);
    if (auth < 0) {
        // An older account may name a method this window does not offer.
        cbUwierzytelnienie->addItem(QStringLiteral("NTLM"), m_mail.Authenticate);
        auth = cbUwierzytelnienie->count() - 1;
    }
    cbUwierzytelnienie->setCurrentIndex(auth);
    edtEmail->setText(m_mail.Email);
    chkPotwierdzenieDostarczenia->setChecked(m_mail.DeliveryReceipts);
    chkPotwierdzeniePrzeczytania->setChecked(m_mail.ReadReceipts);
    chkUkrytaKopia->setChecked(m_mail.Bcc);
    edtFolderWyslanych->setText(m_mail.SentFolder);
    edtFolderNiewyslanych->setText(m_mail.UnsentFolder);
    // Needed besides the signal: when the right radio button is already checked, setChecked sends
    // nothing and the fields would keep their old state.
    mailMethodChanged();
    // Both flags are set only after the last control is filled; any earlier and the setters above
    // would mark the account as changed.
    m_mailChanged = false;
    m_mailLoaded = true;
}

void TEditUzytkownikForm::mailMethodChanged()
{
    // The desktop's mail program sends by its own account.
    const bool smtp = !rbOutlook->isChecked();
    // The fields are disabled, not cleared, so their text is still read by mailFromControls and
    // comes back into use when SMTP is chosen again.
    for (QWidget* w : std::initializer_list<QWidget*>{edtSerwer, edtPort, edtUzytkownikPoczty, edtHasloPoczty,
                                                      cbUwierzytelnienie})
        w->setEnabled(smtp);
}

TSmtpKonto TEditUzytkownikForm::mailFromControls() const
{
    // Starts from the loaded account, so anything in it that has no control on the page goes
    // through unchanged.
    TSmtpKonto m = m_mail;
    m.Method = rbOutlook->isChecked() ? 1 : 0;
    m.Server = edtSerwer->text();
    m.Port = edtPort->text();
    m.UserName = edtUzytkownikPoczty->text();
    m.Password = edtHasloPoczty->text();
    m.Authenticate = cbUwierzytelnienie->currentData().toInt();
    m.Email = edtEmail->text();
    m.DeliveryReceipts = chkPotwierdzenieDostarczenia->isChecked();
    m.ReadReceipts = chkPotwierdzeniePrzeczytania->isChecked();
    m.Bcc = chkUkrytaKopia->isChecked();
    m.SentFolder = edtFolderWyslanych->text();
    m.UnsentFolder = edtFolderNiewyslanych->text();
    return m;
}

TUzytkownikKonto TEditUzytkownikForm::accountFromControls() const
{
    TUzytkownikKonto a;
    a.Login = edtLogin->text();
    a.Haslo = edtHaslo->text();
    a.Potwierdzenie = edtPotwierdzenie->text();
    a.Nazwisko = edtNazwisko->text();
    a.Imie = edtImie->text();
    a.Uwagi = edtUwagi->toPlainText();
    a.Aktywny = chkAktywny->isChecked();
    return a;
}

// Gives the name under which a refused toggle is listed after OK. With a heading "Sprzedaż" for
// right 12, a warehouse row "Centrala" of that right becomes "Sprzedaż - Centrala"; without a
// matching heading the row's own name has to do.
QString TEditUzytkownikForm::rowText(const TLinkRow& Row) const
{
    if (Row.Warehouse == 0)
        return Row.Name;
    // A warehouse row names the right of its heading too.
    for (const TLinkRow& r : gridMagazyny->Model()->Rows())
        if (r.Heading() && r.Right == Row.Right)
            return r.Name + QStringLiteral(" - ") + Row.Name;
    return Row.Name;
}

// Passes one click on to the links and shows the outcome. The customer grid goes through
// CustomerLinks, the others through Links.
void TEditUzytkownikForm::toggle(TLinkGrid* Grid, const TLinkRow& Row, bool OnTransaction)
{
    TToggleResult result;
    {
        // The inner block ends the wait cursor before an error message can appear. The optional
        // stays empty for the other grids, which then show no wait cursor.
        std::optional<TWaitCursor> wait;
        if (Grid == gridKontrahenci)
            wait.emplace();
        result = (Grid == gridKontrahenci ? m_logic->CustomerLinks() : m_logic->Links()).Toggle(Row);
    }
    if (!result.Ok) {
        ShowError(result.Error, this, QStringLiteral("Wywołanie ExecSQL"));
        // Only what waits for OK is worth naming there again.
        if (OnTransaction)
            m_logic->FailedToggles().append(rowText(Row));
    }
    // Reloads after a failure too, so the grid shows what the database holds and not what was
    // clicked.
    Grid->Reload(Grid == gridKontrahenci);
}

void TEditUzytkownikForm::openWarehouses(const TLinkRow& Row)
{
    // Warehouses limit only a right the user holds.
    if (!Row.Linked)
        return;
    // The picker gets the window's own transaction, not the main connection. What it changes may
    // show in both the rights and the warehouse grid, so both are read again.
    ShowSelectMagazynPrzypiszForm(this, m_tx, Row.Right, 0, 0, m_userId);
    gridPrawa->Reload();
    gridMagazyny->Reload();
}

void TEditUzytkownikForm::openGoods(const TLinkRow& Row)
{
    if (!Row.Linked)
        return;
    // Works on the main connection, unlike the warehouse picker above.
    ShowSelectTowarPrzypiszForm(this, &m_logic->Main(), m_userId, Row.Customer);
}

// Shows why OK was refused and leads to the field at fault. For the first page the tab is brought
// forward; for any other page the focus moves only if that page is already in front, otherwise the
// user stays where he is.
void TEditUzytkownikForm::refuse(const TUzytkownikRefusal& Refusal)
{
    ShowError(Refusal.Text, this, QStringLiteral("Kel"), 400, 180);
    QWidget* field = FieldWidget(Refusal.Field);
    if (Refusal.Page == TUzytkownikPage::Dane) {
        pcStrony->setCurrentIndex(int(TUzytkownikPage::Dane));
        if (field)
            field->setFocus();
    } else if (pcStrony->currentIndex() == int(Refusal.Page) && field) {
        field->setFocus();
    }
}

// Follows the same id rules as FormShow: rights grids for positive ids only, customers for every
// id but 0. Texts typed into the plain fields are left as they are.
void TEditUzytkownikForm::reloadAll()
{
    if (m_userId > 0) {
        gridGrupy->Reload();
        gridPrawa->Reload();
        gridMagazyny->Reload();
    }
    if (m_userId != 0)
        gridKontrahenci->Reload();
}

void TEditUzytkownikForm::btnOKClick()
{
    TBaseModalForm::btnOKClick();
    // Set after the base handler, so that no result from there remains. Every early return below
    // then leaves the window open, and mrOk is given only at the very end.
    SetModalResult(mrNone);
    const TSmtpKonto mail = mailFromControls();
    // An untouched mail account is not checked, so old settings that would be refused today do not
    // stop a change of, say, the surname.
    if (m_mailChanged)
        if (const auto r = TEditUzytkownikLogic::CheckSmtp(mail)) {
            refuse(*r);
            return;
        }
    const TUzytkownikKonto account = accountFromControls();
    QString error;
    try {
        // This check may throw a database error, hence the try; Save and Commit report theirs
        // through error instead.
        if (const auto r = m_logic->CheckAccount(account)) {
            refuse(*r);
            return;
        }
    } catch (const kel::db::DbError& e) {
        ShowError(e.message(), this);
        return;
    }
    const bool warehouses = chkMagazynPrawa->isChecked();
    // A null pointer tells Save that the mail account was not changed. Nothing is final yet: the
    // changes become permanent only in Commit below.
    if (!m_logic->Save(account, warehouses, m_mailChanged ? &mail : nullptr, error)) {
        ShowError(error, this);
        return;
    }
    if (!m_logic->Commit(error)) {
        ShowError(QStringLiteral("Zmiany nie zostały zapisane:\r\n%1\r\nŻadna zmiana wprowadzona w tym oknie nie "
                                 "została zachowana.")
                      .arg(error),
                  this);
        // The message says that nothing was kept, so the grids are read again to match; the typed
        // fields stay for another try.
        reloadAll();
        return;
    }
    // Only what is stored takes effect in this program too.
    if (m_userId == CurrentUserId)
        WarehouseRightsActive = warehouses;
    // These toggles were refused one by one earlier, each with its own message; the rest was
    // stored, so this is information and the window still closes.
    if (!m_logic->FailedToggles().isEmpty())
        ShowInfo(QStringLiteral("Zmiany zostały zapisane, z wyjątkiem tych, których baza danych nie przyjęła:\r\n")
                     + m_logic->FailedToggles().join(QStringLiteral("\r\n")),
                 this);
    SetModalResult(mrOk);
}

void TEditUzytkownikForm::btnCancelClick()
{
    TBaseModalForm::btnCancelClick();
    // Every toggle of the window goes with its transaction.
    if (m_tx)
        RollbackEditorTransaction(*m_tx);
}
