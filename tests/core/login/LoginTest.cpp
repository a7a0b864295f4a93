/*
 * Drives the login window and the complete TDM::Login against a live test database. A test writes
 * profile files and stored settings, and the login reads them, opens the main connection, fills
 * the user list and checks the password. Tests of the form alone answer the window through its
 * showModal hook, while those of the complete login answer the real modal window from a timer.
 * Profile folder and stored settings are wiped before a test, but database rows stay, so a test
 * that changes the password of user 7 has to put it back.
 */
#include "core/ConnectionProfiles.h"
#include "core/KelUpdateDll.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtPassword.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/TestDatabase.h"
#include "ui/LoginForm.h"
#include "ui/MirtDialog.h"
#include "updater/Catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace kel;
using kel::ui::ModalResult;

namespace {

QString profileFolder()
{
    return kel::connection::ProgramFolder();
}

// Writes one connection file for the program to find, with the password cut to the 30 characters a
// profile holds. A failed ASSERT leaves only this helper and not the calling test, which goes on
// and then fails at its own checks.
void writeProfile(const QString& name, const db::ConnectionSettings& s)
{
    QDir().mkpath(profileFolder());
    const QString file = kel::connection::ProfileFilePath(profileFolder(), name);
    QFile::remove(file);
    ASSERT_TRUE(kel::connection::SaveConnectionFile(file, name, s.host, QString::number(s.port), s.database, s.user,
                                                    s.password.left(30)));
}

// Gives each test its own unconnected TDM, since connecting is part of what the login has to do.
// The settings are static and were adapted once for the suite.
class Login : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        settings = test::companyDatabase();
        // The test cluster's password may be longer than a profile holds.
        test::adminExec(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                            .arg(db::Connection::quoteIdentifier(settings.user),
                                 db::Connection::quoteLiteral(settings.password.left(30))));
        settings.password = settings.password.left(30);
        auto c = test::openCompany();
        // User 7 is active and user 8 is deactivated, the two kinds the user list has to tell
        // apart. ON CONFLICT keeps the rows of an earlier run, so the password of user 7 is set
        // separately below.
        c->exec(QStringLiteral("UPDATE UZYTKOWNIK SET HASLO = NULL WHERE ID = -1;"
                               "INSERT INTO UZYTKOWNIK (ID, LOGIN, IMIE, NAZWISKO, B_AKTYWNY) VALUES "
                               "(7, 'anna', 'Anna', 'Żółkiewska', true), (8, 'jan', 'Jan', 'Nowak', false) ON CONFLICT (ID) DO NOTHING"));
        setPassword(*c, 7, HashUserPassword(QStringLiteral("tajne hasło")));
    }
    // Stores the given text as it is, without hashing, so a test can also plant a password in the
    // legacy form.
    static void setPassword(db::Connection& c, int id, const QString& stored)
    {
        db::Query q(c, QStringLiteral("UPDATE UZYTKOWNIK SET HASLO_128 = :H WHERE ID = :ID"));
        q.setParams({stored, id});
        q.exec();
    }
    void SetUp() override
    {
        test::recorder().clear();
        // Leftover profiles would change the outcome: a single profile connects by itself, while
        // with several the choice depends on the remembered name.
        QDir(profileFolder()).removeRecursively();
        DeleteRegKey(KelRegistryKey);
        dm = std::make_unique<TDM>();
        // Drops the hooks of the previous test. The one set by WholeLogin captures its fixture,
        // which no longer exists by then.
        LoginServices() = TLoginServices();
    }
    void TearDown() override { dm.reset(); }
    static db::ConnectionSettings settings;
    std::unique_ptr<TDM> dm;
};
db::ConnectionSettings Login::settings;

} // namespace

TEST_F(Login, OneProfileConnectsByItselfAndTheRightPasswordLogsIn)
{
    writeProfile(QStringLiteral("Firma"), settings);
    // The user is remembered per profile under "u" plus the profile name. With 7 stored, Anna is
    // already selected when the window opens, and the test need not pick her.
    WriteRegInt(KelRegistryKey, QStringLiteral("uFirma"), 7);
    TLoginForm form(*dm);
    int shown = 0;
    // Stands in for the modal loop: the checks run at the moment the window would appear, and the
    // returned code acts as the button pressed.
    form.showModal = [&](TLoginForm& f) {
        ++shown;
        EXPECT_EQ(f.cmbPolaczenie->currentText(), QStringLiteral("Firma"));
        EXPECT_TRUE(dm->MirtConnection->isOpen());
        EXPECT_EQ(f.cmbUzytkownik->currentText(), QStringLiteral("Anna Żółkiewska"));
        EXPECT_EQ(f.cmbUzytkownik->findText(QStringLiteral("Jan Nowak")), -1);  // deactivated
        EXPECT_TRUE(f.btnOK->isEnabled());
        f.show();
        test::grabToPng(&f, QStringLiteral("login"));
        f.edtHaslo128->setText(QStringLiteral("tajne hasło"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(form.RunLogin());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(CurrentUserId, 7);
    EXPECT_EQ(CurrentUserName, QStringLiteral("Anna Żółkiewska"));
    // A successful login stores the profile name, which the next start uses to select the profile.
    EXPECT_EQ(ReadRegString(KelRegistryKey, QStringLiteral("OstatniePolaczenie"), QString()), QStringLiteral("Firma"));
    EXPECT_EQ(test::recorder().count(), 0u);
}

// Closing the connection manager without choosing keeps the profile that
// was chosen before, and OK stays usable with it.
TEST_F(Login, TheProfileStaysChosenAfterTheConnectionManager)
{
    writeProfile(QStringLiteral("Firma"), settings);
    writeProfile(QStringLiteral("Druga"), settings);
    TLoginForm form(*dm);
    form.LoadProfileNames();
    ASSERT_EQ(form.cmbPolaczenie->count(), 2);
    form.cmbPolaczenie->setCurrentIndex(form.cmbPolaczenie->findText(QStringLiteral("Firma")));
    form.ProfileChanged();
    form.cmbUzytkownik->setCurrentIndex(form.cmbUzytkownik->findData(7));
    ASSERT_TRUE(dm->MirtConnection->isOpen());

    // RunProfileManager blocks in a modal loop, so the manager can only be closed from a timer
    // queued before the call. The function looks through the top-level windows and tries again
    // every 10 ms until the window titled "Narzędzia" is visible. Timers copy the function but
    // refer to these locals; once the window is rejected no new timer is started.
    bool managerSeen = false;
    std::function<void()> closeManager;
    closeManager = [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d != &form && d->isVisible() && d->windowTitle() == QStringLiteral("Narzędzia")) {
                managerSeen = true;
                d->reject();
                return;
            }
        }
        QTimer::singleShot(10, closeManager);
    };
    QTimer::singleShot(0, closeManager);
    form.RunProfileManager();
    // Without this check the test would also pass if the manager had not opened at all.
    EXPECT_TRUE(managerSeen);
    EXPECT_EQ(form.cmbPolaczenie->currentText(), QStringLiteral("Firma"));
    EXPECT_TRUE(dm->MirtConnection->isOpen());
    EXPECT_TRUE(form.cmbUzytkownik->isEnabled());
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(Login, WrongPasswordShowsTheMessageAndTheWindowAgain)
{
    writeProfile(QStringLiteral("Firma"), settings);
    TLoginForm form(*dm);
    int shown = 0;
    form.showModal = [&](TLoginForm& f) {
        ++shown;
        f.cmbUzytkownik->setCurrentIndex(f.cmbUzytkownik->findData(7));
        // Differs from the stored password only in upper and lower case.
        f.edtHaslo128->setText(QStringLiteral("TAJNE HASŁO"));
        // The first answer is OK with the wrong password, the second is Cancel. The second has to
        // differ, because the login shows the window again after each wrong password and would not
        // come to an end.
        return int(shown == 1 ? QDialog::Accepted : QDialog::Rejected);
    };
    EXPECT_FALSE(form.RunLogin());
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Nieprawidłowe hasło lub login"));
}

TEST_F(Login, RememberedButMissingProfileOrUserIsNotSelected)
{
    writeProfile(QStringLiteral("Firma"), settings);
    writeProfile(QStringLiteral("Druga"), settings);
    // Neither remembered value can be used: no profile has this name, and user 8 is not in the
    // list of active users.
    WriteRegString(KelRegistryKey, QStringLiteral("OstatniePolaczenie"), QStringLiteral("Nie ma takiej"));
    WriteRegInt(KelRegistryKey, QStringLiteral("uFirma"), 8);  // deactivated since
    TLoginForm form(*dm);
    form.showModal = [&](TLoginForm& f) {
        EXPECT_EQ(f.cmbPolaczenie->currentIndex(), -1);
        EXPECT_FALSE(f.cmbUzytkownik->isEnabled());
        // Selecting the profile by hand connects and fills the user list. The remembered user is
        // missing from it, so nobody is selected and OK stays disabled until a user is picked.
        f.cmbPolaczenie->setCurrentIndex(f.cmbPolaczenie->findText(QStringLiteral("Firma")));
        EXPECT_EQ(f.cmbUzytkownik->currentIndex(), -1);
        EXPECT_FALSE(f.btnOK->isEnabled());
        f.cmbUzytkownik->setCurrentIndex(0);
        EXPECT_TRUE(f.btnOK->isEnabled());
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(form.RunLogin());
}

// Which typed password a stored form accepts: never an empty one, also not
// from a legacy form that scrambles the empty text.
TEST(UserPassword, StoredFormsAcceptOnlyTheirPassword)
{
    const QString hashed = HashUserPassword(QStringLiteral("tajne"));
    // Each row gives a stored form, a typed password and the expected verdict. Clear text in the
    // column is refused even when the typed text equals it, so only the hashed and the scrambled
    // form can let a user in.
    struct Case {
        const char* name;
        QString stored;
        QString typed;
        bool accepted;
    } cases[] = {
        {"one-way form, right password", hashed, QStringLiteral("tajne"), true},
        {"one-way form, wrong password", hashed, QStringLiteral("tajnE"), false},
        {"one-way form, empty typed", hashed, QString(), false},
        {"legacy form, right password", ScrambleShort(QStringLiteral("Stare1")), QStringLiteral("Stare1"), true},
        {"legacy form, empty typed", ScrambleShort(QStringLiteral("Stare1")), QString(), false},
        {"legacy form of the empty text, empty typed", ScrambleShort(QString()), QString(), false},
        {"nothing stored, empty typed", QString(), QString(), false},
        {"clear text stored", QStringLiteral("tajne"), QStringLiteral("tajne"), false},
    };
    // Makes sure that the scrambled empty text really counts as a legacy form. Otherwise its row
    // below would be refused merely as an unknown format and would not test the rule about empty
    // passwords.
    ASSERT_TRUE(IsLegacyScrambledPassword(ScrambleShort(QString())));
    for (const Case& c : cases)
        EXPECT_EQ(VerifyUserPassword(c.stored, c.typed), c.accepted) << c.name;
}

TEST_F(Login, LegacyScrambledPasswordLogsInAndIsReplacedByTheOneWayForm)
{
    // A separate connection is used because the one of dm is not open until the login runs.
    auto c = test::openCompany();
    setPassword(*c, 7, ScrambleShort(QStringLiteral("Stare1")));
    writeProfile(QStringLiteral("Firma"), settings);
    TLoginForm form(*dm);
    form.showModal = [&](TLoginForm& f) {
        f.cmbUzytkownik->setCurrentIndex(f.cmbUzytkownik->findData(7));
        f.edtHaslo128->setText(QStringLiteral("Stare1"));
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(form.RunLogin());
    db::Query q(*c, QStringLiteral("SELECT HASLO_128 FROM UZYTKOWNIK WHERE ID = 7"));
    q.open();
    const QString stored = q[QStringLiteral("HASLO_128")].asString();
    // This prefix marks an encoded Argon2id hash. Verifying the same password against it next
    // shows that the replacement was made from the typed password.
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$")));
    EXPECT_TRUE(VerifyUserPassword(stored, QStringLiteral("Stare1")));
    // Puts the common password of user 7 back, since the row outlives this test and the others log
    // in with it.
    setPassword(*c, 7, HashUserPassword(QStringLiteral("tajne hasło")));
}

TEST_F(Login, AConnectionFailureNamesTheCompany)
{
    // Changes a copy, because the static settings are shared by the suite. The single profile then
    // tries to connect by itself and fails, which leaves no profile selected when the window
    // appears.
    db::ConnectionSettings bad = settings;
    bad.password = QStringLiteral("złe hasło");
    writeProfile(QStringLiteral("Firma"), bad);
    TLoginForm form(*dm);
    form.showModal = [&](TLoginForm& f) {
        EXPECT_EQ(f.cmbPolaczenie->currentIndex(), -1);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(form.RunLogin());
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(test::recorder().last().text().startsWith(QStringLiteral("Nie można ustanowić połączenia z firmą Firma\r\n\r\n„")));
}

// Runs TDM::Login from start to end, including the version check and the currency rates. The
// default state is a valid profile, user 7 remembered and a current schema; tests of other cases
// change the version before they log in.
class WholeLogin : public Login {
protected:
    void SetUp() override
    {
        // The base setup has to come first: it wipes profiles and stored settings and resets the
        // services, so run later it would undo the lines below.
        Login::SetUp();
        InstallLoginForm();
        writeProfile(QStringLiteral("Firma"), settings);
        WriteRegInt(KelRegistryKey, QStringLiteral("uFirma"), 7);
        rateUpdates = 0;
        // Replaces the update of the rates by a counter, so the tests can tell whether and how
        // often the login asked for it.
        LoginServices().updateCurrencyRates = [this](int) { ++rateUpdates; };
        auto c = test::openCompany();
        c->exec(QStringLiteral("UPDATE MIRT SET WERSJABAZY = %1").arg(lastVersion()));
    }
    // The login window is shown through exec(); it is answered from a timer.
    static void answerLoginWindow(bool ok)
    {
        // Looks for a visible login window, types the password and closes it either way. If the
        // window is not there yet, it tries again in 10 ms. The choice is captured by value, so a
        // waiting timer holds no reference to the caller.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* f = qobject_cast<TLoginForm*>(w); f && f->isVisible()) {
                f->edtHaslo128->setText(QStringLiteral("tajne hasło"));
                if (ok)
                    f->accept();
                else
                    f->reject();
                return;
            }
        }
        QTimer::singleShot(10, [ok] { answerLoginWindow(ok); });
    }
    bool login(bool ok = true)
    {
        // Queued before the call, because Login blocks in the window's event loop and the timer
        // fires inside it.
        QTimer::singleShot(0, [ok] { answerLoginWindow(ok); });
        return dm->Login();
    }
    void setVersion(int v)
    {
        auto c = test::openCompany();
        c->exec(QStringLiteral("UPDATE MIRT SET WERSJABAZY = %1").arg(v));
    }
    // The last version of the catalogue built into the program.
    static int lastVersion() { return updater::Catalogue::builtIn().lastVersion(); }
    int rateUpdates = 0;
};

TEST_F(WholeLogin, CurrentSchemaLogsInLoadsSettingsAndUpdatesRates)
{
    EXPECT_TRUE(login());
    EXPECT_EQ(CurrentUserId, 7);
    EXPECT_EQ(SchemaVersion, lastVersion());
    EXPECT_EQ(CurrentProfileName, QStringLiteral("Firma"));
    EXPECT_EQ(rateUpdates, 1);
    EXPECT_EQ(test::recorder().count(), 0u);
}

TEST_F(WholeLogin, DecliningTheUpdateEndsTheProgram)
{
    // A version older than the catalogue's last one makes the login offer the update. The
    // recorder's answer is queued beforehand because the question comes in the middle of the
    // login.
    setVersion(20171020);
    test::recorder().answer(ModalResult::No);
    EXPECT_FALSE(login());
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("Baza danych zostanie zaktualizowana do wersji %1\r\nCzy rozpocząć aktualizację?").arg(lastVersion()));
    // The rates are updated even though the login ended with false.
    EXPECT_EQ(rateUpdates, 1);
}

TEST_F(WholeLogin, AFailedUpdateAsksWhetherToStartAnyway)
{
    setVersion(20171020);
    // Loading the same library file again gives the copy already in the process, so a catalogue
    // set through this handle is seen by every user of the library.
    QLibrary lib(QCoreApplication::applicationDirPath() + QStringLiteral("/libKelUpdateDll.so"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto inject = reinterpret_cast<KelUpdateSetCatalogueFn>(lib.resolve("KelUpdateSetCatalogue"));
    ASSERT_TRUE(inject);
    // Holds one step, 20171026, which is newer than the version set above and therefore gets run.
    // It reads a table that does not exist, so the update fails at a known place.
    const updater::Catalogue failing = updater::Catalogue::fromScripts(
        {}, {{QStringLiteral("update_20171026"), 0, QStringLiteral("SELECT * FROM NIE_MA_TAKIEJ_TABELI")}});
    // Only a pointer is handed over, so the catalogue has to stay alive during the login. It is
    // taken back right after the login and before the checks, ahead of the local object's end.
    inject(&failing);
    // The answers are used up in the order of the questions, so a new question in this path needs
    // its answer at the right place in this row.
    test::recorder().answer(ModalResult::Yes);  // update?
    test::recorder().answer(ModalResult::No);   // backup?
    test::recorder().answer(ModalResult::No);   // start anyway?
    // The update's log window is its own modal dialog ("Kelmarket"): close it.
    std::function<void()> closeLog = [&closeLog] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == QLatin1String("Kelmarket")) {
                d->accept();
                return;
            }
        }
        QTimer::singleShot(20, closeLog);
    };
    // Starts before the login window appears and keeps polling beside its timer. Each of the two
    // ignores the other's window, as one looks for the title and the other for the form type.
    QTimer::singleShot(0, closeLog);
    const bool result = login();
    inject(nullptr);
    EXPECT_FALSE(result);
    EXPECT_TRUE(test::recorder().last().text().startsWith(QStringLiteral("Aktualizacja zakończyła się niepowodzeniem!")));
    EXPECT_EQ(rateUpdates, 1);
}

TEST_F(WholeLogin, AVersionMismatchEndsTheLogin)
{
    // Newer than the catalogue's last version, so there is nothing to update to. The single box is
    // the question about the mismatch, and answering No ends the login.
    setVersion(20990101);
    test::recorder().answer(ModalResult::No);
    EXPECT_FALSE(login());
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(test::recorder().last().text().startsWith(QStringLiteral("Wersja programu jest niezgodna z wersją bazy danych.")));
    EXPECT_EQ(test::recorder().last().request.width, 420);
}

TEST_F(WholeLogin, ACancelledLoginStillUpdatesTheRates)
{
    // Stored as true so that a change can be seen. The read below has true as its default, so a
    // value that was merely deleted would fail the check; the cancelled login has to store false.
    WriteRegBool(KelRegistryKey, QStringLiteral("FSP"), true);
    EXPECT_FALSE(login(false));
    EXPECT_EQ(rateUpdates, 1);
    EXPECT_FALSE(ReadRegBool(KelRegistryKey, QStringLiteral("FSP"), true));
    EXPECT_EQ(test::recorder().count(), 0u);
}
