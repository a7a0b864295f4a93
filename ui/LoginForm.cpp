/*
 * Runs the login dialog: a connection profile is chosen, the database it describes is opened, and
 * a user's password is checked there. Choosing a profile leads to ProfileChanged, which reconnects
 * m_dm.MirtConnection, reads SchemaVersion and then fills the user list, since the list's query
 * depends on that version. RunLogin drives the whole, showing the window again until CheckPassword
 * succeeds or the user cancels. While m_filling is set, changes of the profile box do not reach
 * ProfileChanged, so code can rearrange that box without opening a connection. The last profile
 * and each profile's last user are remembered in the registry.
 */
#include "ui/LoginForm.h"

#include "core/ConnectionProfiles.h"
#include "core/KelConnectionApi.h"
#include "core/KelException.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtPassword.h"
#include "core/MirtSettings.h"
#include "core/vornUtils.h"
#include "ui/EditUzytkownikHaslo.h"
#include "ui/MirtDialog.h"
#include "ui/ProfileComboAdapter.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using kel::db::DbError;
using kel::db::Query;

namespace {

// The schema version from which deactivated users are no longer listed.
constexpr int ActiveUsersFromVersion = 20070808;

} // namespace

void InstallLoginForm()
{
    // The factory makes a new window on each call, bound to the data module it is given.
    SetLoginWindowFactory([](TDM& dm) { return std::make_unique<TLoginForm>(dm); });
}

QString TLoginForm::ProfileName() const
{
    return cmbPolaczenie->currentText();
}

TLoginForm::TLoginForm(TDM& dm, QWidget* parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setWindowTitle(QStringLiteral("Kel - Kelmarket"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    cmbPolaczenie = new QComboBox(this);
    cmbUzytkownik = new QComboBox(this);
    cmbUzytkownik->setEnabled(false);
    edtHaslo128 = new QLineEdit(this);
    edtHaslo128->setEchoMode(QLineEdit::Password);
    edtHaslo128->setEnabled(false);
    btnOK = new QPushButton(QStringLiteral("Zaloguj"), this);
    btnOK->setToolTip(QStringLiteral("Zalogowanie wybranego użytkownika"));
    btnOK->setEnabled(false);
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Anuluj"), this);
    btnCancel->setToolTip(QStringLiteral("Rezygnacja z logowania do systemu"));
    btnOpcje = new QPushButton(QStringLiteral("Połączenia"), this);
    btnOpcje->setToolTip(QStringLiteral("Uzupelnianie i edytowanie połączeń z bazą danych"));
    lblV = new QLabel(this);
    lblV->setAlignment(Qt::AlignCenter);

    auto* title = new QLabel(QStringLiteral("<b>Kelmarket</b>"), this);
    title->setAlignment(Qt::AlignCenter);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Połączenie:"), cmbPolaczenie);
    form->addRow(QStringLiteral("Użytkownik:"), cmbUzytkownik);
    form->addRow(QStringLiteral("Hasło:"), edtHaslo128);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOpcje);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(lblV);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addLayout(form);
    right->addStretch();
    right->addLayout(buttons);
    auto* main = new QHBoxLayout(this);
    main->addLayout(left);
    main->addLayout(right, 1);
    resize(460, 190);

    // Reacts to changes made by code as well as by the user; code that must not trigger a
    // reconnect sets m_filling first.
    connect(cmbPolaczenie, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ProfileChanged();
    });
    // OK needs both a selected user and an open connection. The focus moves only when the window
    // is visible, because users are also filled in before it is first shown; showEvent sets the
    // focus for that case.
    connect(cmbUzytkownik, &QComboBox::currentIndexChanged, this, [this](int index) {
        btnOK->setEnabled(index >= 0 && m_dm.MirtConnection->isOpen());
        if (index >= 0 && isVisible())
            edtHaslo128->setFocus();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpcje, &QPushButton::clicked, this, &TLoginForm::RunProfileManager);
}

void TLoginForm::showEvent(QShowEvent* event)
{
    lblV->setText(GetProgramVersion());
    // The field is enabled here if a profile was already selected before showing. Selecting its
    // text lets the next typing replace a password that was just refused.
    if (edtHaslo128->isEnabled()) {
        edtHaslo128->setFocus();
        edtHaslo128->selectAll();
    }
    QDialog::showEvent(event);
}

void TLoginForm::LoadProfileNames()
{
    // Without the library the box is left as it is and no message appears.
    const QString path = kel::connection::KelConnectionLibraryPath();
    if (!QFile::exists(path))
        return;
    QLibrary lib(path);
    auto getConnections = reinterpret_cast<kel::connection::GetConnectionsProc>(
        lib.resolve(kel::connection::GetConnectionsExport));
    if (!getConnections) {
        ShowError(QStringLiteral("Bład w bibliotece KelConnection.dll (GetConnections)"), this, QStringLiteral("Kel"));
        return;
    }
    QString list;
    getConnections(list);
    // QComboBox selects the first item by itself when items are added to an empty box. The guard
    // keeps that from opening a connection, and the index is then put back to -1.
    m_filling = true;
    cmbPolaczenie->clear();
    cmbPolaczenie->addItems(kel::connection::SplitConnectionList(list));
    cmbPolaczenie->setCurrentIndex(-1);
    m_filling = false;
    // Done after the guard is lifted, so a lone profile is connected at once through
    // ProfileChanged. With two or more the box stays unselected.
    if (cmbPolaczenie->count() == 1)
        cmbPolaczenie->setCurrentIndex(0);
}

void TLoginForm::ProfileChanged()
{
    // The old connection, its users and the OK button go first, so whichever way this method ends
    // early, nobody can log in with a user from the previous profile.
    m_dm.MirtConnection->close();
    cmbUzytkownik->clear();
    btnOK->setEnabled(false);
    const bool selected = cmbPolaczenie->currentIndex() >= 0;
    cmbUzytkownik->setEnabled(selected);
    edtHaslo128->setEnabled(selected);
    if (!selected)
        return;

    const QString name = cmbPolaczenie->currentText();
    // Used when connecting fails: takes the box back to no selection under the guard, so that this
    // method is not entered again from its own change.
    auto clearSelection = [this] {
        m_filling = true;
        cmbPolaczenie->setCurrentIndex(-1);
        m_filling = false;
        cmbUzytkownik->setEnabled(false);
        edtHaslo128->setEnabled(false);
    };
    QString profileName, host, port, database, user, password;
    const QString file = kel::connection::ProfileFilePath(kel::connection::ProgramFolder(), name);
    if (file.isEmpty()
        || !kel::connection::LoadConnectionFile(file, profileName, host, port, database, user, password)) {
        ShowError(QStringLiteral("Nie można ustanowić połączenia z firmą %1\r\n\r\n„%2”")
                      .arg(name, QStringLiteral("Brak pliku połączenia.")),
                  this, QStringLiteral("Kel"));
        clearSelection();
        return;
    }
    bool portOk = false;
    // The file holds the port as text: " 5432 " gives 5432, while "54a" is reported and no
    // connection is tried.
    const int portNumber = port.trimmed().toInt(&portOk);
    if (!portOk) {
        ShowError(QStringLiteral("„%1” nie jest poprawną liczbą całkowitą").arg(port), this, QStringLiteral("Kel"));
        return;
    }
    ProfileDatabase = database;
    ProfileUser = user;
    ProfilePort = port;

    // One registry value per profile, so a profile named "Firma" uses "uFirma". CheckPassword
    // writes the same key, and the two must stay alike.
    const QString rememberedKey = QStringLiteral("u") + name;
    // Existence is asked separately because the fallback 0 would otherwise look the same as a
    // stored id of 0.
    const bool haveRemembered = RegValueExists(KelRegistryKey, rememberedKey);
    const int remembered = haveRemembered ? ReadRegInt(KelRegistryKey, rememberedKey, 0) : 0;

    {
        TWaitCursor wait;
        try {
            kel::db::ConnectionSettings s;
            s.host = host;
            s.port = portNumber;
            s.database = database;
            s.user = user;
            s.password = password;
            m_dm.ConnectMain(s);
        } catch (const DbError& e) {
            ShowError(QStringLiteral("Nie można ustanowić połączenia z firmą %1\r\n\r\n„%2”").arg(name, e.message()),
                      this, QStringLiteral("Kel"));
            clearSelection();
            return;
        }
    }
    // First use of a new company: the administrator's password is set
    // now; the marker goes only once a password has been stored.
    if (m_dm.QueryValue(QStringLiteral("SELECT HASLO FROM UZYTKOWNIK WHERE ID=-1"), TNullAs::EmptyString).toString()
        == QLatin1String("reset_at_firstrun")) {
        if (ShowChangePassword(-1, this, true))
            m_dm.ExecSQLFmt(QStringLiteral("UPDATE UZYTKOWNIK SET HASLO=NULL WHERE ID=-1"));
    }
    // Must be read before fillUsers and CheckPassword, which both use it to decide whether
    // B_AKTYWNY may appear in their SQL. It is read anew for each profile, since each database can
    // have its own version.
    SchemaVersion = m_dm.QueryValue(QStringLiteral("SELECT WERSJABAZY FROM MIRT"), TNullAs::Zero).toInt();
    fillUsers(remembered, haveRemembered);
}

// Lists the users of the open connection by name, with the id as the item's data, and preselects
// the one remembered for this profile.
void TLoginForm::fillUsers(int rememberedUser, bool haveRemembered)
{
    QString sql = QStringLiteral("SELECT %1 AS IMIENAZWISKO, ID FROM UZYTKOWNIK").arg(UserDisplayNameSql);
    if (SchemaVersion >= ActiveUsersFromVersion)
        sql += QStringLiteral(" WHERE B_AKTYWNY = TRUE");
    // Orders by result column: display name first, then id, so that users with equal names keep a
    // steady order.
    sql += QStringLiteral(" ORDER BY 1, 2");
    Query q(*m_dm.MirtConnection, sql);
    q.open();
    cmbUzytkownik->setEnabled(true);
    edtHaslo128->setEnabled(true);
    m_filling = true;
    cmbUzytkownik->clear();
    for (q.first(); !q.eof(); q.next())
        cmbUzytkownik->addItem(q[QStringLiteral("IMIENAZWISKO")].asString(), q[QStringLiteral("ID")].asInteger());
    // Without a remembered user the first one is selected. A remembered id that is not in the list
    // gives -1 from findData, so no one is selected and OK stays off until a user is picked.
    int index = 0;
    if (haveRemembered)
        index = cmbUzytkownik->findData(rememberedUser);  // a deactivated user is not offered
    if (cmbUzytkownik->count() == 0)
        index = -1;
    m_filling = false;
    // Adding items has already selected the first one, and setting the same index again would emit
    // no signal. Going through -1 makes the box's handler run for the final index.
    cmbUzytkownik->setCurrentIndex(-1);
    cmbUzytkownik->setCurrentIndex(index);
    btnOK->setEnabled(index >= 0);
}

// Returns false alike for no user, a closed connection, a user no longer found and a wrong
// password; RunLogin shows one message for all of them.
bool TLoginForm::CheckPassword()
{
    if (cmbUzytkownik->currentIndex() < 0 || !m_dm.MirtConnection->isOpen())
        return false;
    const int id = cmbUzytkownik->currentData().toInt();
    QString sql = QStringLiteral("SELECT ID, HASLO_128, %1 AS IMIENAZWISKO FROM UZYTKOWNIK WHERE ID = :ID").arg(UserDisplayNameSql);
    // The active flag is tested again here, so a user deactivated after the list was filled is
    // refused.
    if (SchemaVersion >= ActiveUsersFromVersion)
        sql += QStringLiteral(" AND B_AKTYWNY = TRUE");
    Query q(*m_dm.MirtConnection, sql);
    q.setParam(0, id);
    q.open();
    if (q.isEmpty())
        return false;
    const QString stored = q[QStringLiteral("HASLO_128")].asString();
    // Everything below runs only for an accepted password, so a failed try changes neither the
    // stored password nor the remembered profile and user.
    if (!VerifyUserPassword(stored, edtHaslo128->text()))
        return false;
    // A password still in the reversible form is replaced by the one-way form.
    if (PasswordNeedsRehash(stored))
        m_dm.ExecSQLParamsOn(QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = :ID"),
                             {HashUserPassword(edtHaslo128->text()), id}, *m_dm.MirtConnection);
    CurrentUserId = id;
    CurrentUserName = q[QStringLiteral("IMIENAZWISKO")].asString();
    WriteRegString(KelRegistryKey, QStringLiteral("OstatniePolaczenie"), cmbPolaczenie->currentText());
    WriteRegInt(KelRegistryKey, QStringLiteral("u") + cmbPolaczenie->currentText(), id);
    return true;
}

bool TLoginForm::RunLogin()
{
    LoadProfileNames();
    // A single profile has already been selected and connected by LoadProfileNames, so the
    // remembered name matters only when there are several.
    if (RegValueExists(KelRegistryKey, QStringLiteral("OstatniePolaczenie")) && cmbPolaczenie->count() != 1) {
        const QString last = ReadRegString(KelRegistryKey, QStringLiteral("OstatniePolaczenie"), QString());
        // Gives -1 when the remembered profile no longer exists, which leaves the box unselected.
        // A match triggers ProfileChanged, so the connection is already made when the window first
        // appears.
        const int index = cmbPolaczenie->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index != cmbPolaczenie->currentIndex())
            cmbPolaczenie->setCurrentIndex(index);
    }
    for (;;) {
        // showModal, when set, stands in for exec and must return a QDialog result code. The same
        // window is used for every try, so the chosen profile and user are kept.
        const int result = showModal ? showModal(*this) : exec();
        if (result != QDialog::Accepted)
            return false;
        if (CheckPassword())
            return true;
        ShowError(WrongPasswordMessage, this, QStringLiteral("Kel"));
    }
}

void TLoginForm::RunProfileManager()
{
    const QString path = kel::connection::KelConnectionLibraryPath();
    if (!QFile::exists(path))
        return;
    QLibrary lib(path);
    auto manager = reinterpret_cast<kel::connection::ShowLoginNarzedziaProc>(
        lib.resolve(kel::connection::ShowLoginNarzedziaExport));
    if (!manager) {
        ShowError(QStringLiteral("Bład - nie mogę znaleźć procedury ShowLoginNarzedzia w bibliotece KelConnection.dll!"),
                  this, QStringLiteral("Kel"));
        return;
    }
    // The manager works on the profile box through this adapter, so it can change the list
    // directly while the guard holds back reconnects.
    kel::connection::QComboBoxProfileCombo combo(cmbPolaczenie);
    const QString previous = cmbPolaczenie->currentText();
    m_filling = true;
    // A negative result means nothing was chosen. The previous profile is then looked up by name,
    // because its position may have shifted.
    int index = manager(this, &combo, &kel::ui::messageSink());
    // Nothing chosen in the manager: the profile chosen before stays, as
    // long as it still exists.
    if (index < 0 && !previous.isEmpty())
        index = cmbPolaczenie->findText(previous);
    cmbPolaczenie->setCurrentIndex(index);
    m_filling = false;
    // Called directly because the guard held back the signal, and also when the same profile stays
    // selected, so that it is loaded again from its file.
    ProfileChanged();
}
