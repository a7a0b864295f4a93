// The installation front end: its start, its window and checks, the profile
// and the script's parameters (a recording stand-in for the script), and
// the shipped script itself against the test cluster.
#include "maintenance/install/KelInstallPostgreSQLMain.h"

#include "core/ConnectionProfiles.h"
#include "tests/connection/ProfileFolder.h"
#include "tests/maintenance/MaintenanceTestFiles.h"
#include "tests/maintenance/TestCompanies.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Checks the installer from its start to the database it creates. The first suite tests which
// parameters and answers let the window open. KelInstallTest then drives the real window, with the
// folder and file choosers replaced by functions that return what the test has set, and with a
// script that only records its arguments and environment. ShippedScript leaves the window out and
// runs the real script as a child process. Values pass from the form's fields into the profile
// file and the script's seven arguments, while the passwords travel in the environment.
const QString CompanyPassword = QStringLiteral("Hasło spółki 4");
// The blanks and apostrophes have to reach the script unchanged, so any quoting on the way would
// show up in the recorded value.
const QString SuperuserPassword = QStringLiteral("Tajne 'postgres' 1");

// QSettings cannot be copied, but returning it straight from the expression creates it in the
// caller, as C++17 guarantees. Each call opens the settings anew and writes changes out when the
// temporary object is destroyed.
QSettings kelSettings()
{
    return QSettings(QStringLiteral("VORN"), QStringLiteral("KEL"));
}

// The library is expected beside the test executable. SetUp links it from there into the folders
// that the window looks in.
QString library()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libKelConnection.so"));
}

// One start: its parameters, the answer to give and whether the window should open. An answer of
// nullopt also states that no question may be asked.
struct StartCase {
    const char* what;
    QStringList parameters;
    std::optional<ModalResult> answer;  // none: no question
    bool window;
};
// GoogleTest finds this function through the type's own namespace. Without it a failing row would
// be printed as raw bytes instead of its description.
void PrintTo(const StartCase& c, std::ostream* os)
{
    *os << c.what;
}

class InstallStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(InstallStart, AsksAndNotesTheServerOnlyWhenItIsInstalled)
{
    const StartCase& c = GetParam();
    // Removed first, as a value left from an earlier row would make a start without a window look
    // as if it had noted the server.
    kelSettings().remove(QStringLiteral("FSP"));
    test::recorder().clear();
    // Queued only when a question is expected, so that no unused answer is left over for the next
    // row.
    if (c.answer)
        test::recorder().answer(*c.answer);
    EXPECT_EQ(maintenance::KelInstallPostgreSQLStart(c.parameters), c.window) << c.what;
    ASSERT_EQ(test::recorder().count(), c.answer ? 1u : 0u) << c.what;
    if (c.answer) {
        EXPECT_EQ(test::recorder().last().kind(), DialogKind::Question);
        EXPECT_EQ(test::recorder().last().caption(), QStringLiteral("Instalacja serwera PostgreSQL"));
        EXPECT_TRUE(test::recorder().last().text().startsWith(
            QStringLiteral("Czy chcesz zainstalować serwer bazy danych PostgreSQL?\r\n\r\n")));
    }
    // The key has to appear exactly when the window is allowed to open. A refusal or a patch run
    // must leave the settings without it.
    EXPECT_EQ(kelSettings().contains(QStringLiteral("FSP")), c.window) << c.what;
    if (c.window) {
        EXPECT_EQ(kelSettings().value(QStringLiteral("FSP")).toInt(), 1);
    }
}

// Only PATCH in capitals and as the second parameter skips the question and the window. In lower
// case or in first place it is treated like any other parameter and the question is asked.
INSTANTIATE_TEST_SUITE_P(
    Starts, InstallStart,
    ::testing::Values(
        StartCase{"PATCH", {QStringLiteral("/opt/kel"), QStringLiteral("PATCH")}, std::nullopt, false},
        StartCase{"patch in lower case", {QStringLiteral("/opt/kel"), QStringLiteral("patch")}, ModalResult::Yes, true},
        StartCase{"PATCH as the first parameter", {QStringLiteral("PATCH")}, ModalResult::Yes, true},
        StartCase{"the answer No", {QStringLiteral("/opt/kel")}, ModalResult::No, false},
        StartCase{"no parameters", {}, ModalResult::Yes, true}));

class KelInstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The window takes the company role's password from this setting. The tests look for it in
        // the profile and in the script's environment.
        QSettings(QStringLiteral("VORN"), QStringLiteral("KEL"))
            .setValue(QStringLiteral("KelUpdateDll/HasloPodmiotu"), CompanyPassword);
    }
    static void TearDownTestSuite()
    {
        // The choosers hold a pointer to the fixture of the test that set them. Resetting them
        // keeps later suites from calling into an object that is gone.
        maintenance::SetInstallFolderChooser(nullptr);
        maintenance::SetProfileFileChooser(nullptr);
    }

    void SetUp() override
    {
        test::recorder().clear();
        // The installer's folder: the stand-in script and the library.
        script = recording.wrap(maintenance::InstallScriptName, QStringLiteral("/bin/true"));
        // The library is linked into both folders because the window uses the installer's folder
        // when it is started without parameters. One test removes this link to see what happens
        // then.
        ASSERT_TRUE(QFile::link(library(), recording.path(QStringLiteral("libKelConnection.so"))));
        ASSERT_TRUE(QFile::link(library(), QDir(programFolder.path()).filePath(QStringLiteral("libKelConnection.so"))));
        // nextFolder is read when a button is clicked, not here, so a test can change it between
        // two clicks. An empty value stands for a cancelled choice.
        maintenance::SetInstallFolderChooser([this](QWidget*, const QString&) { return nextFolder; });
        maintenance::SetProfileFileChooser([this](QWidget*, const QString& proposed) {
            // Keeps the proposed path, so a test can check what the user would have been offered.
            proposedProfiles << proposed;
            return nextProfile;
        });
    }

    void TearDown() override
    {
        // A window that has closed has already deleted itself, and its QPointer is then null,
        // which delete accepts. Only windows still open are deleted here, as after a refused
        // check.
        for (const QPointer<TKelInstallPostgreSQLMainForm>& w : windows)
            delete w.data();
    }

    // A shown window; like the program's, it deletes itself when it closes.
    TKelInstallPostgreSQLMainForm* window(const QStringList& parameters)
    {
        auto* form = new TKelInstallPostgreSQLMainForm(parameters, recording.folder());
        windows.push_back(form);
        form->show();
        test::processEvents();
        return form;
    }
    // Fills in everything except the server folder, which keeps its default. The port differs from
    // the preset 5434, so the recorded value shows that the field was really read.
    void fill(TKelInstallPostgreSQLMainForm& form, const QString& name)
    {
        form.edtPodmiot->setText(name);
        form.edtHaslo->setText(SuperuserPassword);
        form.edtHasloConf->setText(SuperuserPassword);
        form.edtPort->setText(QStringLiteral("5499"));
    }
    QList<test::RecordedStart> scriptRuns() const { return recording.runs(); }

    test::RecordingPrograms recording;
    QTemporaryDir programFolder;
    test::ProfileFolder profiles;
    QString script;
    QString nextFolder;
    QString nextProfile;
    QStringList proposedProfiles;
    std::vector<QPointer<TKelInstallPostgreSQLMainForm>> windows;
};

// Opens the window twice, with and without the program folder as a parameter. Without it there is
// nothing to show, so the label and its title are both hidden.
TEST_F(KelInstallTest, TheWindowStartsWithItsDefaults)
{
    auto form = window({programFolder.path()});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Instalacja bazy danych PostgreSQL"));
    EXPECT_EQ(form->size(), QSize(500, 416));
    EXPECT_EQ(form->edtPort->text(), QStringLiteral("5434"));
    EXPECT_EQ(form->focusWidget(), form->edtPodmiot);
    EXPECT_FALSE(form->lblKel->isHidden());
    EXPECT_EQ(form->lblKel->text(), programFolder.path());
    EXPECT_EQ(form->lblKatalog->text(), maintenance::DefaultServerFolder);
    EXPECT_EQ(form->lblData->text(), maintenance::DefaultDataFolder);
    test::grabToPng(form, QStringLiteral("KelInstallPostgreSQLMainForm"));

    auto bare = window({});
    EXPECT_TRUE(bare->lblKelTitle->isHidden());
    EXPECT_TRUE(bare->lblKel->isHidden());
}

// Choosing /srv/pg for the server also sets the data folder to /srv/pg/data. Choosing /dane/pg/
// for the data drops the last slash and leaves the server folder alone.
TEST_F(KelInstallTest, TheServerFolderBringsItsDataFolderAndNotTheOtherWay)
{
    auto form = window({programFolder.path()});
    nextFolder = QStringLiteral("/srv/pg");
    form->btnKatalog->click();
    EXPECT_EQ(form->lblKatalog->text(), QStringLiteral("/srv/pg"));
    EXPECT_EQ(form->lblData->text(), QStringLiteral("/srv/pg/data"));
    nextFolder = QStringLiteral("/dane/pg/");
    form->btnData->click();
    EXPECT_EQ(form->lblKatalog->text(), QStringLiteral("/srv/pg"));
    EXPECT_EQ(form->lblData->text(), QStringLiteral("/dane/pg"));
    // Stands for cancelling the chooser. Both labels have to keep their last values instead of
    // becoming empty.
    nextFolder.clear();
    form->btnKatalog->click();
    form->btnData->click();
    EXPECT_EQ(form->lblKatalog->text(), QStringLiteral("/srv/pg"));
    EXPECT_EQ(form->lblData->text(), QStringLiteral("/dane/pg"));
}

// The inputs of one row and the single message they should lead to. The text is compared only as a
// beginning, so a row may leave out what follows.
struct InstallCheckCase {
    const char* what;
    QString name;
    QString password;
    QString confirmation;
    QString serverFolder;
    QString port;
    DialogKind kind;
    QString text;
    bool focusOnConfirmation;
};
// Needed for the same reason as the one for StartCase, as GoogleTest looks up a printer for each
// parameter type.
void PrintTo(const InstallCheckCase& c, std::ostream* os)
{
    *os << c.what;
}

// Takes the windows and the choosers from KelInstallTest and adds the parameter through the
// interface class, since TestWithParam would bring in a second Test base.
class InstallChecks : public KelInstallTest, public ::testing::WithParamInterface<InstallCheckCase> {};

// Each row also fails the checks after its own: only the first speaks.
TEST_P(InstallChecks, TheFirstFailingCheckStopsWithNothingWritten)
{
    const InstallCheckCase& c = GetParam();
    auto form = window({programFolder.path()});
    form->edtPodmiot->setText(c.name);
    form->edtHaslo->setText(c.password);
    form->edtHasloConf->setText(c.confirmation);
    // Written straight into the label, as the chooser treats an empty folder as cancelled and
    // could not produce this state.
    form->lblKatalog->setText(c.serverFolder);
    form->edtPort->setText(c.port);
    // The focus starts somewhere else, so finding it on the confirmation field afterwards proves
    // that the check moved it there.
    form->edtPodmiot->setFocus();
    form->btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u) << c.what;
    EXPECT_EQ(test::recorder().last().kind(), c.kind) << c.what;
    EXPECT_TRUE(test::recorder().last().text().startsWith(c.text)) << test::recorder().last().text().toStdString();
    if (c.focusOnConfirmation) {
        EXPECT_EQ(form->focusWidget(), form->edtHasloConf);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(scriptRuns().isEmpty());
    EXPECT_TRUE(QDir(profiles.path()).entryList(QDir::Files).isEmpty());
}

// The rows follow the order of the checks: name, confirmation, server folder, password, port. In
// the row without a password both fields are empty and therefore equal, which gets it past the
// confirmation.
INSTANTIATE_TEST_SUITE_P(
    Checks, InstallChecks,
    ::testing::Values(
        InstallCheckCase{"a name with a blank", QStringLiteral("Moja firma"), QStringLiteral("a"), QStringLiteral("b"),
                         QString(), QString(), DialogKind::SystemBox,
                         QStringLiteral("Podana nazwa bazy danych nie jest poprawna."), false},
        InstallCheckCase{"another confirmation", QStringLiteral("Firma"), QStringLiteral("a"), QStringLiteral("b"),
                         QString(), QString(), DialogKind::Info, QStringLiteral("Nieprawidłowo potwierdzone hasło"), true},
        InstallCheckCase{"no server folder", QStringLiteral("Firma"), QString(), QString(), QString(), QString(),
                         DialogKind::Info, QStringLiteral("Proszę wybrać katalog docelowy instalacji"), false},
        InstallCheckCase{"no password", QStringLiteral("Firma"), QString(), QString(), QStringLiteral("/srv/pg"),
                         QString(), DialogKind::Info,
                         QStringLiteral("Proszę wprowadzić hasło superużytkownika serwera PostgreSQL"), false},
        InstallCheckCase{"no port", QStringLiteral("Firma"), QStringLiteral("a"), QStringLiteral("a"),
                         QStringLiteral("/srv/pg"), QString(), DialogKind::Info,
                         QStringLiteral("Proszę wprowadzić numer portu"), false}));

TEST_F(KelInstallTest, FirmaGetsAProfileOfItsOwnRoleAndTheScriptItsValues)
{
    auto form = window({programFolder.path()});
    fill(*form, QStringLiteral("Firma"));
    // Choosing the server folder also sets the data folder, and the script's sixth argument below
    // depends on that.
    nextFolder = QStringLiteral("/srv/pg");
    form->btnKatalog->click();
    form->btnOK->click();
    EXPECT_EQ(test::recorder().count(), 0u) << test::recorder().last().text().toStdString();
    EXPECT_FALSE(form->isVisible());

    QString name, host, port, database, user, password;
    ASSERT_TRUE(connection::LoadConnectionFile(profiles.file(QStringLiteral("Firma.ini")), name, host, port, database,
                                               user, password));
    EXPECT_EQ(name, QStringLiteral("Firma"));
    EXPECT_EQ(host, QStringLiteral("localhost"));
    EXPECT_EQ(port, QStringLiteral("5499"));
    // The company name is put into lower case for the database and for the role, while the profile
    // and its file keep the typed form.
    EXPECT_EQ(database, QStringLiteral("firma"));
    EXPECT_EQ(user, QStringLiteral("firma"));
    EXPECT_EQ(password, CompanyPassword);

    const QList<test::RecordedStart> runs = scriptRuns();
    ASSERT_EQ(runs.size(), 1);
    // The fourth and fifth arguments are only dashes. The script refuses real passwords in those
    // places, as a later test shows, and reads them from its environment.
    EXPECT_EQ(runs[0].arguments, (QStringList{QStringLiteral("localhost"), QStringLiteral("firma"), QStringLiteral("/srv/pg"),
                                              QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("/srv/pg/data"),
                                              QStringLiteral("5499")}));
    EXPECT_EQ(runs[0].secrets.value(QStringLiteral("PGPASSWORD")), SuperuserPassword);
    EXPECT_EQ(runs[0].secrets.value(QStringLiteral("KEL_COMPANY_PASSWORD")), CompanyPassword);
    // Both paths are resolved first, because a temporary folder may be reached through a symbolic
    // link and the plain strings would then differ.
    EXPECT_EQ(QDir(runs[0].workingFolder).canonicalPath(), QDir(recording.folder()).canonicalPath());
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("PGPASSWORD"));
    // The profile may hold the company role's password but not the superuser's, which is needed
    // only while the script runs.
    EXPECT_FALSE(test::readFile(profiles.file(QStringLiteral("Firma.ini"))).contains(SuperuserPassword.toUtf8()));
}

// A profile with the same name is kept byte for byte, even though its content does not fit the new
// company. The script still runs, so the two steps do not depend on each other.
TEST_F(KelInstallTest, AnExistingProfileStaysAsItWas)
{
    profiles.write(QStringLiteral("Firma.ini"), "[Connection]\nHost=inny\n");
    auto form = window({programFolder.path()});
    fill(*form, QStringLiteral("Firma"));
    form->btnOK->click();
    EXPECT_EQ(profiles.read(QStringLiteral("Firma.ini")), QByteArray("[Connection]\nHost=inny\n"));
    EXPECT_EQ(scriptRuns().size(), 1);
}

TEST_F(KelInstallTest, WithoutParametersTheProfileGoesWhereTheUserSaysAndTheLibraryComesFromTheInstaller)
{
    auto form = window({});
    fill(*form, QStringLiteral("Firma"));
    // A folder apart from the profile folder, so a file found there can only have come from the
    // chooser's answer.
    QTemporaryDir elsewhere;
    nextProfile = QDir(elsewhere.path()).filePath(QStringLiteral("moja.ini"));
    form->btnOK->click();
    ASSERT_GE(test::recorder().count(), 1u);
    // The request to save comes before the chooser opens, so it has to be the first message
    // recorded.
    EXPECT_EQ(test::recorder().messages().front().kind(), DialogKind::Info);
    EXPECT_EQ(test::recorder().messages().front().text(),
              QStringLiteral("Proszę zapisać plik konfiguracji połączenia.\r\nMożna go wykorzystać przy tworzeniu "
                             "połączenia w programie Kel Kelmarket"));
    ASSERT_EQ(proposedProfiles.size(), 1);
    // The proposed file name is made from the company name, while the file is written where the
    // chooser's answer says.
    EXPECT_TRUE(proposedProfiles[0].endsWith(QStringLiteral("/Firma.ini")));
    EXPECT_TRUE(QFileInfo::exists(nextProfile));
    EXPECT_EQ(scriptRuns().size(), 1);

    // Without the library in the installer's folder: the message, no
    // profile, and the script all the same.
    QFile::remove(recording.path(QStringLiteral("libKelConnection.so")));
    // The runs and messages of the first window are dropped, so the counts below speak for the
    // second window alone.
    recording.clear();
    test::recorder().clear();
    auto again = window({});
    fill(*again, QStringLiteral("Firma"));
    nextProfile = QDir(elsewhere.path()).filePath(QStringLiteral("druga.ini"));
    again->btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    // The message names the installer's folder with a closing slash, the place from which the
    // library has just been removed.
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Nieprawidłowy katalog: ") + recording.folder() + u'/');
    EXPECT_FALSE(QFileInfo::exists(nextProfile));
    EXPECT_EQ(scriptRuns().size(), 1);
}

TEST_F(KelInstallTest, AFailingScriptIsShownAndTheWindowStays)
{
    recording.wrap(maintenance::InstallScriptName, QStringLiteral("/bin/true"), 3);
    auto form = window({programFolder.path()});
    fill(*form, QStringLiteral("Firma"));
    form->btnOK->click();
    ASSERT_EQ(test::recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(test::recorder().last().text().contains(QStringLiteral("symulowany błąd programu")));
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->mOutput->isHidden());
    // The window stays open with its fields filled in, so the installation can be tried again.
    EXPECT_TRUE(form->btnOK->isEnabled());
}

// The shipped script, started as the installer starts it.
class ShippedScript : public ::testing::Test {
protected:
    // Starts the script from the folder of the test executable and returns its exit code, or -1
    // when it crashed. Both passwords go through the environment of the child alone. The two
    // output channels are merged, so that output also holds error messages in the order they were
    // written.
    int run(const QStringList& arguments, const QString& password, QString* output = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), password);
        env.insert(QStringLiteral("KEL_COMPANY_PASSWORD"), CompanyPassword);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QDir(QCoreApplication::applicationDirPath()).filePath(maintenance::InstallScriptName), arguments);
        // Allows five minutes, since creating a company takes a while. It cannot be a fatal check,
        // because those need a function that returns nothing.
        EXPECT_TRUE(p.waitForFinished(300000));
        if (output)
            *output = QString::fromLocal8Bit(p.readAll());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
    // The script wants the folder above the programs: /srv/pg/bin with /.. added is cleaned to
    // /srv/pg.
    static QString serverFolder() { return QDir::cleanPath(test::PostgreSqlBinFolder() + QStringLiteral("/..")); }
};

// A host that begins with a slash is taken by PostgreSQL's client library as the folder of a local
// socket. This one is empty, so no server can answer whatever runs on the machine. The script has
// to report that with exit code 3.
TEST_F(ShippedScript, SaysPlainlyWhenNoServerAnswers)
{
    QTemporaryDir noServer;
    QString output;
    EXPECT_EQ(run({noServer.path(), QStringLiteral("kel_brak"), serverFolder(), QStringLiteral("-"), QStringLiteral("-"),
                   QStringLiteral("/dane"), QStringLiteral("5434")},
                  QStringLiteral("x"), &output),
              3);
    EXPECT_TRUE(output.contains(QStringLiteral("nie odpowiada"))) << output.toStdString();
}

// The fourth and fifth arguments are real words here instead of dashes. Exit code 2 sets this
// refusal apart from the code 3 of a server that does not answer.
TEST_F(ShippedScript, RefusesAPasswordOnTheCommandLine)
{
    QString output;
    EXPECT_EQ(run({QStringLiteral("localhost"), QStringLiteral("kel_brak"), serverFolder(), QStringLiteral("tajne"),
                   QStringLiteral("tajne"), QStringLiteral("/dane"), QStringLiteral("5434")},
                  QStringLiteral("x"), &output),
              2);
    EXPECT_FALSE(output.isEmpty());
}

TEST_F(ShippedScript, CreatesThePlainCompanyRoleAndItsDatabase)
{
    ASSERT_TRUE(test::haveCluster()) << "no test cluster";
    const QString company = QStringLiteral("kel_instalacja");
    // Clears away what an interrupted run may have left, as the test has to see the script create
    // the role and the database itself.
    test::dropCompany(company);
    const db::ConnectionSettings admin = test::adminSettings();
    QString output;
    // Fatal, because the queries below make sense only after the script has succeeded. The
    // script's own output is added to the failure message.
    ASSERT_EQ(run({admin.host, company, serverFolder(), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("/dane"),
                   QString::number(admin.port)},
                  admin.password, &output),
              0)
        << output.toStdString();
    EXPECT_FALSE(test::adminValue(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = :N"), {company}).toBool());
    // Turns the owner's number in pg_database into a role name. The database has to belong to the
    // company's role, not to the administrator who created it.
    EXPECT_EQ(test::adminValue(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = :N"),
                               {company})
                  .toString(),
              company);
    // Logging in with the company's password proves that the script took it from the environment
    // and gave it to the role.
    auto c = test::openAsCompany(company, CompanyPassword);
    // The database must also hold a schema with the same name as the role, which is the one that
    // the backup later passes to pg_dump.
    EXPECT_EQ(test::value(*c, QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = :N"), {company}).toInt(), 1);
    // Closes the connection before the cleanup, so that the company is not dropped while this test
    // still has a session in it.
    c.reset();
    test::dropCompany(company);
}

} // namespace
