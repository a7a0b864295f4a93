/*
 * Takes a user from the login window to a ready program, and handles the first start after the
 * program's version has changed. TDM::Login drives the sequence: rights are loaded, the schema is
 * updated through an optional library, rights are loaded again, then company and printer settings
 * are read and the program is matched against the database version. Results go mostly into
 * program-wide values, so the order counts: the version check relies on the SchemaVersion that
 * readCompanySettings has just stored. Backup, web pages and exchange rates are reached through
 * callbacks in LoginServices, each tested before use because it may be unset.
 */
#include "Login.h"

#include "DrukarkiGlobals.h"
#include "MirtDM.h"
#include "MirtGlobals.h"
#include "MirtPassword.h"
#include "MirtRights.h"
#include "MirtSettings.h"
#include "core/ConnectionProfiles.h"
#include "core/KelException.h"
#include "core/KelUpdateDll.h"
#include "ui/MirtDialog.h"
#include "vornUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QLoggingCategory>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

// Refilled by readCompanySettings. After a cancelled first login it still holds its initial
// values, and the exchange rate update is then called with those.
TMirtValues MirtValues;

// The object is built on the first call and returned by reference, so callbacks assigned through
// it stay in force for the rest of the run.
TLoginServices& LoginServices()
{
    static TLoginServices services;
    return services;
}

namespace {

Q_LOGGING_CATEGORY(lcLogin, "kel.login")

QString updateLibraryPath()
{
    // An absolute path in the program's folder, so the working folder has no influence on which
    // library is loaded.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libKelUpdateDll.so");
}

// Empty until SetLoginWindowFactory fills it; TDM::Login tests for that and gives up with a log
// entry.
TLoginWindowFactory& loginWindowFactory()
{
    static TLoginWindowFactory factory;
    return factory;
}

} // namespace

// Must run before TDM::Login. A later call replaces the earlier factory, and an empty one makes
// Login return false.
void SetLoginWindowFactory(TLoginWindowFactory Factory)
{
    loginWindowFactory() = std::move(Factory);
}

// The comparison is between texts and must be exact: version 120 matches "120" but not "0120" or
// "120.0". A mismatch returns false whatever the user answers, since agreeing only opens a page
// and leaves the running program as it is.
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
    // The reset comes first so that a field the current schema lacks does not keep its value from
    // an earlier login.
    MirtValues = TMirtValues();
    MirtValues.DIGLA = ReadSettingBool(QStringLiteral("DIGLA"), false);
    MirtValues.OFFICE11 = ReadSettingBool(QStringLiteral("OFFICE11"), false);
    LoadProxySettings();

    Query& m = *dm.QTemp;
    // The LEFT JOIN keeps the MIRT row even when it names no bank account. CASE has no ELSE, so
    // KONTOBANKOWE_DEFAULT is NULL unless the account exists and has B_AKTYWNE = 1.
    m.setSql(QStringLiteral("SELECT M.*, CASE WHEN M.X_KONTOBANKOWE IS NOT NULL AND K.B_AKTYWNE = 1 "
                            "THEN M.X_KONTOBANKOWE END AS KONTOBANKOWE_DEFAULT "
                            "FROM MIRT M LEFT JOIN KONTOBANKOWE K ON K.ID = M.X_KONTOBANKOWE"));
    m.open();
    // The three readers b, i and t turn an absent column into false, 0 or an empty text, so a
    // schema without it can still be read.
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
        // AuditLogActive lies outside MirtValues, so the reset at the start of this function does
        // not touch it.
        AuditLogActive = b("B_LOG");
        MirtValues.X_FIRMA = i("X_FIRMA");
    }
    MirtValues.X_FORMAPLATNOSCI = i("X_FORMAPLATNOSCI");
    MirtValues.KONTOBANKOWE_DEFAULT = i("KONTOBANKOWE_DEFAULT");
    // Login calls this function after the schema update, so the number stored here is the one the
    // database holds afterwards.
    SchemaVersion = i("WERSJABAZY");
    // Fields of m are still read further down, so this call must leave dm.QTemp and its open row
    // alone.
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

// Continue goes on with the login. Terminate still lets Login read all settings but makes it
// return false, without the version check. EndLogin skips the settings as well.
enum class UpdateOutcome { Continue, Terminate, EndLogin };

// The schema update through the update library, with its questions.
UpdateOutcome runSchemaUpdate(TDM& dm, TLoginWindow& form)
{
    const QString path = updateLibraryPath();
    // The update is optional: without the library file, or without either of its two main exports,
    // the login continues on the present schema. Both of these returns happen before a message
    // sink is handed over.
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
    // newVersion is filled by the call and serves only the texts of the questions. When the call
    // returns false, nothing is asked and the outcome stays Continue.
    if (check(SchemaVersion, newVersion)) {
        const QString version = QString::number(newVersion);
        if (!AskQuestion(QStringLiteral("Baza danych zostanie zaktualizowana do wersji ") + version
                             + QStringLiteral("\r\nCzy rozpocząć aktualizację?"),
                         nullptr, true, QStringLiteral("Kel"), 400, 180)) {
            // Refusing the update does not leave the user on the old schema: Login returns false.
            outcome = UpdateOutcome::Terminate;
        } else {
            bool go = true;
            if (AskQuestion(QStringLiteral("Czy zrobić kopię zapasową bazy danych?"), nullptr, true, QStringLiteral("Kel"),
                            400, 180)) {
                // Stays false both when the backup reports failure and when no backup callback is
                // set, so either case leads to the second question below.
                bool made = false;
                if (LoginServices().backup)
                    made = LoginServices().backup();
                else
                    ShowInfo(QStringLiteral("Kopia zapasowa bazy danych nie jest dostępna w tej wersji programu."),
                             nullptr, QStringLiteral("Kel"));
                // Asked only when no backup was made; a refusal clears go and ends the login. A
                // user who declined the backup in the first place never gets here and goes
                // straight to the update.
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
            } else if (update(dm.MirtConnection, form.WindowId(), form.WindowObject()) == -1
                       && !AskQuestion(QStringLiteral("Aktualizacja zakończyła się niepowodzeniem!\r\nProszę skontaktować "
                                                      "się z producentem.\r\n\r\nCzy mimo to chcesz uruchomić program? "
                                                      "(Niezalecane)"),
                                       form.Window(), false, QStringLiteral("Kel"), 400, 180)) {
                // Reached only when the update returned -1 and the user chose not to start anyway.
                // The results 0 (updated) and 1 (nothing run) both keep Continue.
                outcome = UpdateOutcome::Terminate;
            }
        }
    }
    // Destroying a QLibrary object does not unload the library, so the sink pointer set above
    // would otherwise remain in it.
    if (auto setSink = reinterpret_cast<KelUpdateSetMessageSinkFn>(lib.resolve("KelUpdateSetMessageSink")))
        setSink(nullptr);
    return outcome;
}

} // namespace

// Returns true only when the window accepted the login, no step ended it and the program matches
// the schema version. KelException and DbError are shown to the user and give false; other
// exception types from the login steps pass on to the caller.
bool TDM::Login()
{
    bool result = false;
    bool terminate = false;
    if (!loginWindowFactory()) {
        qCWarning(lcLogin, "no login window installed");
        return false;
    }
    {
        // The window lives to the end of this block because the update and the version check use
        // it as owner of their messages. It is gone before the exchange rates are updated.
        const std::unique_ptr<TLoginWindow> window = loginWindowFactory()(*this);
        TLoginWindow& form = *window;
        // The flag reads as true while it has not been stored, so false is written once and later
        // logins skip the write.
        if (ReadRegBool(KelRegistryKey, QStringLiteral("FSP"), true))
            WriteRegBool(KelRegistryKey, QStringLiteral("FSP"), false);
        try {
            if (form.RunLogin()) {
                LoadPrawa();
                LoadPrawaUzytkownika();
                const UpdateOutcome outcome = runSchemaUpdate(*this, form);
                // Kept apart from result because the settings below are still loaded in this case;
                // it then suppresses the version check and the final true.
                terminate = outcome == UpdateOutcome::Terminate;
                if (outcome != UpdateOutcome::EndLogin) {
                    // Loaded a second time because the update may have changed the tables the
                    // rights come from.
                    LoadPrawa();
                    LoadPrawaUzytkownika();
                    LoadPrawaMagazyn();
                    CompanyHeaderText =
                        LoginServices().companyHeaderText ? LoginServices().companyHeaderText() : QString();
                    // Has to precede CheckProgramVersion, which is given the SchemaVersion stored
                    // here.
                    readCompanySettings(*this, form.ProfileName());
                    try {
                        // With false, a computer without a DF row gets the zero-filled record and
                        // no message. The return value is ignored because both cases let the login
                        // go on.
                        LoadDFConfig(false);
                    } catch (const std::exception& e) {
                        // A computer without fiscal printer settings works
                        // without them; why they could not be read is logged.
                        qCWarning(lcLogin, "fiscal printer settings not loaded: %s", e.what());
                    }
                    // A program told to end does not offer a download on its way out.
                    result = !terminate && CheckProgramVersion(SchemaVersion, form.Window());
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
        // KURSY_WALUT comes from readCompanySettings if the login got that far, otherwise from
        // whatever MirtValues held before.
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
    // Any difference counts, a step back included: stored "5.2" against program "5.1" is also a
    // change. If RV does not exist yet, this is a first start and not an update, so nothing is
    // deleted or asked.
    const bool updated = RegValueExists(KelSettingsKey, QStringLiteral("RV"))
        && ReadSettingString(QStringLiteral("RV"), QString()) != version;
    // Runs on every start, whether or not the version changed. A stored 1 becomes 2; an absent
    // value is not created, and other values stay.
    if (RegValueExists(KelSettingsKey, QStringLiteral("TOWTYP")) && ReadSettingInt(QStringLiteral("TOWTYP"), 0) == 1)
        WriteSettingInt(QStringLiteral("TOWTYP"), 2);
    if (updated) {
        // Both keys go before the question is asked, so the answer has no effect on the deletion.
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\Grids"));
        DeleteRegKey(QStringLiteral("\\Software\\VORN\\KEL\\REPORTS_PARAM"));
        if (AskQuestion(QStringLiteral("Nastąpiła aktualizacja do nowszej wersji.\r\nCzy chcesz obejrzeć listę zmian?"),
                        nullptr, true, QStringLiteral("Kel"), 400, 180)) {
            const QString changes = QCoreApplication::applicationDirPath() + QStringLiteral("/KelZmiany.txt");
            // The list is opened only if the file lies beside the program; otherwise a yes passes
            // without a message.
            if (QFile::exists(changes) && LoginServices().openUrl)
                LoginServices().openUrl(changes);
        }
    }
    // Must stay after the comparison above, which needs the old value. Written on every start, it
    // makes the question appear once per change and creates RV on the first start.
    WriteSettingString(QStringLiteral("RV"), version);
}
