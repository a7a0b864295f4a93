#include "Login.h"

#include "DrukarkiGlobals.h"
#include "EditUzytkownikHaslo.h"
#include "MirtDM.h"
#include "MirtGlobals.h"
#include "MirtPassword.h"
#include "MirtRights.h"
#include "MirtSettings.h"
#include "core/ConnectionProfiles.h"
#include "core/KelConnectionApi.h"
#include "core/KelException.h"
#include "core/KelUpdateDll.h"
#include "ui/MirtDialog.h"
#include "vornUtils.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

TMirtValues MirtValues;

TLoginServices& LoginServices()
{
    static TLoginServices services;
    return services;
}

namespace {

Q_LOGGING_CATEGORY(lcLogin, "kel.login")

// The schema version from which deactivated users are no longer listed.
constexpr int ActiveUsersFromVersion = 20070808;

QString updateLibraryPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libKelUpdateDll.so");
}

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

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

    connect(cmbPolaczenie, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ProfileChanged();
    });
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
    if (edtHaslo128->isEnabled()) {
        edtHaslo128->setFocus();
        edtHaslo128->selectAll();
    }
    QDialog::showEvent(event);
}

void TLoginForm::LoadProfileNames()
{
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
    m_filling = true;
    cmbPolaczenie->clear();
    cmbPolaczenie->addItems(kel::connection::SplitConnectionList(list));
    cmbPolaczenie->setCurrentIndex(-1);
    m_filling = false;
    if (cmbPolaczenie->count() == 1)
        cmbPolaczenie->setCurrentIndex(0);
}

void TLoginForm::ProfileChanged()
{
    m_dm.MirtConnection->close();
    cmbUzytkownik->clear();
    btnOK->setEnabled(false);
    const bool selected = cmbPolaczenie->currentIndex() >= 0;
    cmbUzytkownik->setEnabled(selected);
    edtHaslo128->setEnabled(selected);
    if (!selected)
        return;

    const QString name = cmbPolaczenie->currentText();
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
    const int portNumber = port.trimmed().toInt(&portOk);
    if (!portOk) {
        ShowError(QStringLiteral("„%1” nie jest poprawną liczbą całkowitą").arg(port), this, QStringLiteral("Kel"));
        return;
    }
    ProfileDatabase = database;
    ProfileUser = user;
    ProfilePort = port;

    const QString rememberedKey = QStringLiteral("u") + name;
    const bool haveRemembered = RegValueExists(KelRegistryKey, rememberedKey);
    const int remembered = haveRemembered ? ReadRegInt(KelRegistryKey, rememberedKey, 0) : 0;

    {
        WaitCursor wait;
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
    SchemaVersion = m_dm.QueryValue(QStringLiteral("SELECT WERSJABAZY FROM MIRT"), TNullAs::Zero).toInt();
    fillUsers(remembered, haveRemembered);
}

void TLoginForm::fillUsers(int rememberedUser, bool haveRemembered)
{
    QString sql = QStringLiteral("SELECT %1 AS IMIENAZWISKO, ID FROM UZYTKOWNIK").arg(UserDisplayNameSql);
    if (SchemaVersion >= ActiveUsersFromVersion)
        sql += QStringLiteral(" WHERE B_AKTYWNY = TRUE");
    sql += QStringLiteral(" ORDER BY 1, 2");
    Query q(*m_dm.MirtConnection, sql);
    q.open();
    cmbUzytkownik->setEnabled(true);
    edtHaslo128->setEnabled(true);
    m_filling = true;
    cmbUzytkownik->clear();
    for (q.first(); !q.eof(); q.next())
        cmbUzytkownik->addItem(q[QStringLiteral("IMIENAZWISKO")].asString(), q[QStringLiteral("ID")].asInteger());
    int index = 0;
    if (haveRemembered)
        index = cmbUzytkownik->findData(rememberedUser);  // a deactivated user is not offered
    if (cmbUzytkownik->count() == 0)
        index = -1;
    m_filling = false;
    cmbUzytkownik->setCurrentIndex(-1);
    cmbUzytkownik->setCurrentIndex(index);
    btnOK->setEnabled(index >= 0);
}

bool TLoginForm::CheckPassword()
{
    if (cmbUzytkownik->currentIndex() < 0 || !m_dm.MirtConnection->isOpen())
        return false;
    const int id = cmbUzytkownik->currentData().toInt();
    QString sql = QStringLiteral("SELECT ID, HASLO_128, %1 AS IMIENAZWISKO FROM UZYTKOWNIK WHERE ID = :ID").arg(UserDisplayNameSql);
    if (SchemaVersion >= ActiveUsersFromVersion)
        sql += QStringLiteral(" AND B_AKTYWNY = TRUE");
    Query q(*m_dm.MirtConnection, sql);
    q.setParam(0, id);
    q.open();
    if (q.isEmpty())
        return false;
    const QString stored = q[QStringLiteral("HASLO_128")].asString();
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
    if (RegValueExists(KelRegistryKey, QStringLiteral("OstatniePolaczenie")) && cmbPolaczenie->count() != 1) {
        const QString last = ReadRegString(KelRegistryKey, QStringLiteral("OstatniePolaczenie"), QString());
        const int index = cmbPolaczenie->findText(last, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index != cmbPolaczenie->currentIndex())
            cmbPolaczenie->setCurrentIndex(index);
    }
    for (;;) {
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
    kel::connection::QComboBoxProfileCombo combo(cmbPolaczenie);
    const QString previous = cmbPolaczenie->currentText();
    m_filling = true;
    int index = manager(this, &combo, &kel::ui::messageSink());
    // Nothing chosen in the manager: the profile chosen before stays, as
    // long as it still exists.
    if (index < 0 && !previous.isEmpty())
        index = cmbPolaczenie->findText(previous);
    cmbPolaczenie->setCurrentIndex(index);
    m_filling = false;
    ProfileChanged();
}

bool CheckProgramVersion(int version, QWidget* owner)
{
    QString programVersion;
    GetVersionInfoValue(QStringLiteral("DataBase"), programVersion);
    if (programVersion == QString::number(version))
        return true;
    if (AskQuestion(QStringLiteral("Wersja programu jest niezgodna z wersją bazy danych.\r\nCzy chcesz pobrać "
                                   "aktualizację z sieci?\r\n(Po zakończeniu pobierania należy uruchomić ściągnięty plik)"),
                    owner, true, QStringLiteral("Kel"), 420, 180)) {
        // Only a web page is opened: nothing downloaded is run by the program.
        const QString page = ReadSettingString(QStringLiteral("STRONA_AKTUALIZACJI"), QStringLiteral(KEL_UPDATE_PAGE));
        if (LoginServices().openUrl)
            LoginServices().openUrl(page);
    }
    return false;
}

namespace {

// Copies the MIRT row (in DM->QTemp) and the workstation values into the
// program-wide values.
void readCompanySettings(TDM& dm, const QString& profileName)
{
    TLoginServices& services = LoginServices();
    MirtValues = TMirtValues();
    MirtValues.DIGLA = ReadSettingBool(QStringLiteral("DIGLA"), false);
    MirtValues.OFFICE11 = ReadSettingBool(QStringLiteral("OFFICE11"), false);
    LoadProxySettings();

    Query& m = *dm.QTemp;
    m.setSql(QStringLiteral("SELECT M.*, CASE WHEN M.X_KONTOBANKOWE IS NOT NULL AND K.B_AKTYWNE = 1 "
                            "THEN M.X_KONTOBANKOWE END AS KONTOBANKOWE_DEFAULT "
                            "FROM MIRT M LEFT JOIN KONTOBANKOWE K ON K.ID = M.X_KONTOBANKOWE"));
    m.open();
    auto b = [&](const char* name) { return m.hasField(QLatin1String(name)) && m[QLatin1String(name)].asBoolean(); };
    auto i = [&](const char* name) { return m.hasField(QLatin1String(name)) ? m[QLatin1String(name)].asInteger() : 0; };
    auto t = [&](const char* name) { return m.hasField(QLatin1String(name)) ? m[QLatin1String(name)].asString() : QString(); };
    MirtValues.X_WALUTA = i("X_WALUTA");
    MirtValues.AKCEPTACJAFS = b("AKCEPTACJAFS");
    MirtValues.DODATKOWEPOZYCJEFS = b("DODATKOWEPOZYCJEFS");
    if (m.hasField(QStringLiteral("MAGAZYNSTART_DATA")))
        MirtValues.MAGAZYNSTART_DATA = m[QStringLiteral("MAGAZYNSTART_DATA")].asDateTime();
    MirtValues.MIASTO_DOK = t("MIASTO_DOK");
    MirtValues.MIASTO_KLIENT = t("MIASTO_KLIENT");
    MirtValues.KRAJ_KLIENT = t("KRAJ_KLIENT");
    MirtValues.ZKART = b("ZKART");
    MirtValues.WGWYSTAWIAJACYCH = b("WGWYSTAWIAJACYCH");
    MirtValues.B_MMAG = b("B_MMAG");
    // Auditing and the company's own customer are read together; an older
    // schema without them leaves both as they were.
    if (m.hasField(QStringLiteral("B_LOG")) && m.hasField(QStringLiteral("X_FIRMA"))) {
        AuditLogActive = b("B_LOG");
        MirtValues.X_FIRMA = i("X_FIRMA");
    }
    MirtValues.X_FORMAPLATNOSCI = i("X_FORMAPLATNOSCI");
    MirtValues.KONTOBANKOWE_DEFAULT = i("KONTOBANKOWE_DEFAULT");
    SchemaVersion = i("WERSJABAZY");
    CurrentWarehouseName =
        dm.QueryValueParams(QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :ID"), {AktMag}, TNullAs::EmptyString)
            .toString();
    CurrentProfileName = profileName;
    if (services.printParamString) {
        MirtValues.PrintText07 = services.printParamString(0, 7);
        MirtValues.PrintText37 = services.printParamString(3, 7);
    }
    MirtValues.B_DATYWGTYPU = b("B_DATYWGTYPU");
    MirtValues.ZO_ALARM = b("ZO_ALARM");
    MirtValues.B_BRAKIMAGAZYNOWE = b("B_BRAKIMAGAZYNOWE");
    MirtValues.B_VATBRUTTO = b("B_VATBRUTTO");
    MirtValues.B_VATBRUTTOFZ = b("B_VATBRUTTOFZ");
    MirtValues.B_LASTVATFS = b("B_LASTVATFS");
    MirtValues.B_VATKLIENT = b("B_VATKLIENT");
    MirtValues.B_DO_ROZLICZENIA = b("B_DO_ROZLICZENIA");
    MirtValues.KURSY_WALUT = i("KURSY_WALUT");
    MirtValues.KURSY_WALUT_ZAKUPU = i("KURSY_WALUT_ZAKUPU");
    MirtValues.B_AKCEPTACJA_BRAKOW = b("B_AKCEPTACJA_BRAKOW");
    MirtValues.B_VatWgPKWIU = b("B_VATWGPKWIU");
    WarehouseRightsActive = dm.QueryValueParams(QStringLiteral("SELECT B_MAGAZYN_PRAWA FROM UZYTKOWNIK WHERE ID = :ID"),
                                                {CurrentUserId}, TNullAs::False)
                                .toBool();
}

enum class UpdateOutcome { Continue, Terminate, EndLogin };

// The schema update through the update library, with its questions.
UpdateOutcome runSchemaUpdate(TDM& dm, TLoginForm& form)
{
    const QString path = updateLibraryPath();
    if (!QFile::exists(path))
        return UpdateOutcome::Continue;
    QLibrary lib(path);
    auto check = reinterpret_cast<CheckUpdateFn>(lib.resolve("CheckUpdate"));
    auto update = reinterpret_cast<UpdateKelFn>(lib.resolve("UpdateKel"));
    if (!check || !update)
        return UpdateOutcome::Continue;
    if (auto setSink = reinterpret_cast<KelUpdateSetMessageSinkFn>(lib.resolve("KelUpdateSetMessageSink")))
        setSink(&kel::ui::messageSink());
    UpdateOutcome outcome = UpdateOutcome::Continue;
    int newVersion = 0;
    if (check(SchemaVersion, newVersion)) {
        const QString version = QString::number(newVersion);
        if (!AskQuestion(QStringLiteral("Baza danych zostanie zaktualizowana do wersji ") + version
                             + QStringLiteral("\r\nCzy rozpocząć aktualizację?"),
                         nullptr, true, QStringLiteral("Kel"), 400, 180)) {
            outcome = UpdateOutcome::Terminate;
        } else {
            bool go = true;
            if (AskQuestion(QStringLiteral("Czy zrobić kopię zapasową bazy danych?"), nullptr, true, QStringLiteral("Kel"),
                            400, 180)) {
                bool made = false;
                if (LoginServices().backup)
                    made = LoginServices().backup();
                else
                    ShowInfo(QStringLiteral("Kopia zapasowa bazy danych nie jest dostępna w tej wersji programu."),
                             nullptr, QStringLiteral("Kel"));
                if (!made
                    && !AskQuestion(QStringLiteral("Proces robienia kopi zapasowej zakończony niepowodzeniem.\r\n"
                                                   "Czy pomimo tego rozpocząć aktualizację bazy do wersji ")
                                        + version + u'?',
                                    nullptr, true, QStringLiteral("Kel"), 400, 180))
                    go = false;
            }
            if (!go) {
                // Without the update the program would start without rights
                // and company settings: the login ends here.
                outcome = UpdateOutcome::EndLogin;
            } else if (update(dm.MirtConnection, form.winId(), &form) == -1
                       && !AskQuestion(QStringLiteral("Aktualizacja zakończyła się niepowodzeniem!\r\nProszę skontaktować "
                                                      "się z producentem.\r\n\r\nCzy mimo to chcesz uruchomić program? "
                                                      "(Niezalecane)"),
                                       &form, false, QStringLiteral("Kel"), 400, 180)) {
                outcome = UpdateOutcome::Terminate;
            }
        }
    }
    if (auto setSink = reinterpret_cast<KelUpdateSetMessageSinkFn>(lib.resolve("KelUpdateSetMessageSink")))
        setSink(nullptr);
    return outcome;
}

} // namespace

bool TDM::Login()
{
    bool result = false;
    bool terminate = false;
    {
        TLoginForm form(*this);
        if (ReadRegBool(KelRegistryKey, QStringLiteral("FSP"), true))
            WriteRegBool(KelRegistryKey, QStringLiteral("FSP"), false);
        try {
            if (form.RunLogin()) {
                LoadPrawa();
                LoadPrawaUzytkownika();
                const UpdateOutcome outcome = runSchemaUpdate(*this, form);
                terminate = outcome == UpdateOutcome::Terminate;
                if (outcome != UpdateOutcome::EndLogin) {
                    LoadPrawa();
                    LoadPrawaUzytkownika();
                    LoadPrawaMagazyn();
                    CompanyHeaderText =
                        LoginServices().companyHeaderText ? LoginServices().companyHeaderText() : QString();
                    readCompanySettings(*this, form.cmbPolaczenie->currentText());
                    try {
                        LoadDFConfig(false);
                    } catch (const std::exception& e) {
                        // A computer without fiscal printer settings works
                        // without them; why they could not be read is logged.
                        qCWarning(lcLogin, "fiscal printer settings not loaded: %s", e.what());
                    }
                    // A program told to end does not offer a download on its way out.
                    result = !terminate && CheckProgramVersion(SchemaVersion, &form);
                }
            }
        } catch (const kel::KelException& e) {
            ShowError(e.message(), nullptr, QStringLiteral("Kel"));
            result = false;
        } catch (const DbError& e) {
            ShowError(e.message(), nullptr, QStringLiteral("Kel"));
            result = false;
        }
    }
    // The exchange rates on every path, a cancelled login included.
    try {
        if (LoginServices().updateCurrencyRates)
            LoginServices().updateCurrencyRates(MirtValues.KURSY_WALUT);
    } catch (const std::exception& e) {
        // The rate table is brought up to date at the next chance.
        qCWarning(lcLogin, "exchange rates not updated: %s", e.what());
    }
    return result && !terminate;
}

void CheckProgramVersionChange()
{
    const QString version = GetProgramVersion();
    const bool updated = RegValueExists(KelSettingsKey, QStringLiteral("RV"))
        && ReadSettingString(QStringLiteral("RV"), QString()) != version;
    if (RegValueExists(KelSettingsKey, QStringLiteral("TOWTYP")) && ReadSettingInt(QStringLiteral("TOWTYP"), 0) == 1)
        WriteSettingInt(QStringLiteral("TOWTYP"), 2);
    if (updated) {
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\Grids"));
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM"));
        if (AskQuestion(QStringLiteral("Nastąpiła aktualizacja do nowszej wersji.\r\nCzy chcesz obejrzeć listę zmian?"),
                        nullptr, true, QStringLiteral("Kel"), 400, 180)) {
            const QString changes = QCoreApplication::applicationDirPath() + QStringLiteral("/KelZmiany.txt");
            if (QFile::exists(changes) && LoginServices().openUrl)
                LoginServices().openUrl(changes);
        }
    }
    WriteSettingString(QStringLiteral("RV"), version);
}
