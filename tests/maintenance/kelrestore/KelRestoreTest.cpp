// The restore program: its archive choice, its checks in their order, a
// restore into the test cluster through the window and the quiet start,
// with the open dialog and the password window replaced.
#include "maintenance/kelrestore/KelRestoreMain.h"
#include "maintenance/kelrestore/KelRestorePass.h"

#include "core/ConnectionProfiles.h"
#include "core/MirtSettings.h"
#include "maintenance/container/BackupContainer.h"
#include "tests/connection/ProfileFolder.h"
#include "tests/maintenance/MaintenanceTestFiles.h"
#include "tests/maintenance/TestCompanies.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/TestDatabase.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel;
using kel::ui::DialogKind;
using kel::ui::ModalResult;
using Choice = TKelRestoreMainForm::TArchiveChoice;

namespace {

// The default password of choose() and the one container() passes on for its archives. The
// wrong-password row uses archiwum-9, which differs only in the case of its first letter, so it
// also shows that case counts.
const QString ArchivePassword = QStringLiteral("Archiwum-9");
// Holds blanks and Polish letters, so the full restore passes only if these survive the way from
// the settings to the database role and to the saved profile.
const QString CompanyPassword = QStringLiteral("Firma łódź 5");

// The window with a version that a test may fix, for servers the test
// cluster is not.
class ProbedForm : public TKelRestoreMainForm {
public:
    // Empty means that the real probe asks the server. A value answers without any connection, so
    // rows with 15 and an empty administrator password still get past the version check.
    std::optional<int> version;
    int GetServerMajorVersion(const QString& Host, const QString& Password, const QString& Port) override
    {
        // The base class is named because a plain call would come back to this override without
        // end.
        return version ? *version : TKelRestoreMainForm::GetServerMajorVersion(Host, Password, Port);
    }
};

// The members are new for each test, except for the two static ones: s_tmp lives as long as a
// suite, source as long as the process.
class KelRestoreTest : public ::testing::Test {
protected:
    // The derived fixtures are suites of their own and inherit this function, so it runs again for
    // each of them, every time after the previous suite's teardown.
    static void SetUpTestSuite()
    {
        s_tmp = new test::PrivateTemporaryFolder;
        // The restore tests expect this value twice: as the password of the restored company role
        // and in the profile written for it.
        QSettings(QStringLiteral("VORN"), QStringLiteral("KEL"))
            .setValue(QStringLiteral("KelUpdateDll/HasloPodmiotu"), CompanyPassword);
    }
    static void TearDownTestSuite()
    {
        // Both choosers capture the fixture object of the last test, which no longer exists here.
        // Dropping them keeps a later suite from calling into it.
        maintenance::SetArchiveFileChooser(nullptr);
        maintenance::SetArchivePasswordChooser(nullptr);
        delete s_tmp;
        s_tmp = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so nothing below runs
        // without the cluster.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::recorder().clear();
        // The setting that follows makes the program look for its PostgreSQL tools in the
        // recording folder. Without both steps the checks on recording.runs() would be empty
        // whatever the program started.
        recording.wrapPostgreSql(QStringLiteral("pg_restore"));
        WriteSettingString(QStringLiteral("PostgreSQLBin"), recording.folder());
        // Built by the first test that gets here and kept in a static member, because the later
        // tests and suites can all fill their containers from the same database.
        if (!source)
            source = std::make_unique<db::ConnectionSettings>(test::createDatabase(QStringLiteral("zrodlo"), false));
        // Both choosers read nextFile and nextPassword when they are called, not when they are
        // installed, so a test may change the answers at any time before the click.
        maintenance::SetArchiveFileChooser([this](QWidget*) {
            ++fileDialogs;
            return nextFile;
        });
        maintenance::SetArchivePasswordChooser([this](QWidget*) {
            ++passwordWindows;
            return nextPassword;
        });
    }

    // The schema comes back as the window's header text once the file is chosen; the marker is
    // what companyMarker() reads after a restore. Different markers therefore tell two archives of
    // one schema apart.
    QString container(const QString& schema, const QString& marker, const QString& fileName = QString())
    {
        return test::makeContainer(*source, folder.path(), schema, marker, ArchivePassword, fileName);
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    // The window filled in for the test cluster.
    void fill(TKelRestoreMainForm& form, const QString& name)
    {
        // No archive is chosen here, so the OK button stays disabled until choose() succeeds.
        // Checks that need no archive call RunRestore() directly.
        const db::ConnectionSettings admin = test::adminSettings();
        form.edtPodmiot->setText(name);
        form.edtHost->setText(admin.host);
        form.edtHaslo->setText(admin.password);
        form.edtPort->setText(QString::number(admin.port));
    }
    // Sets the answers of both replaced dialogs and runs the real click handler. The answers stay
    // in place afterwards, so a later click gets them again unless the test sets new ones.
    bool choose(TKelRestoreMainForm& form, const QString& path, const QString& password = ArchivePassword)
    {
        nextFile = path;
        nextPassword = password;
        return form.btnKatalogClick() == Choice::Chosen;
    }

    test::RecordingPrograms recording;
    QTemporaryDir folder;
    // A test that counts the listed profiles relies on this folder starting empty for each test.
    test::ProfileFolder profiles;
    QString nextFile;
    // No value means that the password window was cancelled, which is not the same as an empty
    // password.
    std::optional<QString> nextPassword;
    // Both counters show how far the program got: an archive refused by its name or length must
    // leave passwordWindows at 0.
    int fileDialogs = 0;
    int passwordWindows = 0;
    static inline test::PrivateTemporaryFolder* s_tmp = nullptr;
    static inline std::unique_ptr<db::ConnectionSettings> source;
};

// How the window looks before and after an archive choice.
struct WindowState {
    QString label;
    QString header;
    bool okEnabled;
    // The default comparison covers every field, so a field added here joins the unchanged-window
    // checks once stateOf() fills it.
    bool operator==(const WindowState&) const = default;
};
WindowState stateOf(const TKelRestoreMainForm& form)
{
    return {form.lblKatalog->text(), form.HeaderText(), form.btnOK->isEnabled()};
}

struct ChoiceCase {
    const char* what;
    enum Kind { DialogCancelled, PasswordCancelled, WrongPassword, CapitalExtension, PlainDump, TooShort } kind;
    // False where the choice must end before the password window opens.
    bool asksPassword;
    // Info can stand for no message because no row expects an information box.
    DialogKind message;  // Info for none
    QString text;        // the start of the message
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// the type. Without it a failing row would be printed as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os)
{
    *os << c.what;
}

// The parameter interface is added separately because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class ArchiveChoice : public KelRestoreTest, public ::testing::WithParamInterface<ChoiceCase> {};

// Each row runs twice, on a fresh window and on one where a good archive is already chosen. In
// both the refused choice must leave label, header and OK button exactly as they were.
TEST_P(ArchiveChoice, ChangesNothingOfTheWindowOrOfAnEarlierChoice)
{
    const ChoiceCase& c = GetParam();
    const QString good = container(QStringLiteral("wybor"), QStringLiteral("x"));
    QString path = good;
    std::optional<QString> password = ArchivePassword;
    switch (c.kind) {
    case ChoiceCase::DialogCancelled:
        path.clear();
        break;
    case ChoiceCase::PasswordCancelled:
        password.reset();
        break;
    case ChoiceCase::WrongPassword:
        password = QStringLiteral("archiwum-9");
        break;
    case ChoiceCase::CapitalExtension:
        path = file(QStringLiteral("wybor.KELB"));
        // QFile::copy refuses a target that exists. The second condition accepts that, as on a
        // file system that ignores case, where two names differing only in case mean the same
        // file.
        ASSERT_TRUE(QFile::copy(good, path) || QFileInfo::exists(path));
        break;
    case ChoiceCase::PlainDump:
        path = file(QStringLiteral("wybor.backup"));
        // Takes the container without its first 128 bytes and gives it another extension; the
        // refusal has to come before any password is asked for.
        ASSERT_TRUE(test::writeFile(path, test::readFile(good).mid(128)));
        break;
    case ChoiceCase::TooShort:
        path = file(QStringLiteral("krotki.kelb"));
        // The extension is the accepted one here, so the file can be refused only for what it
        // holds: 200 bytes are too few, and the message differs from the one for a wrong name.
        ASSERT_TRUE(test::writeFile(path, QByteArray(200, 'k')));
        break;
    }
    for (bool earlierChoice : {false, true}) {
        ProbedForm form;
        if (earlierChoice) {
            ASSERT_TRUE(choose(form, good));
        }
        const WindowState before = stateOf(form);
        EXPECT_EQ(before.okEnabled, earlierChoice);
        test::recorder().clear();
        // An earlier good choice has already opened the password window once. Without this reset
        // the cancelled-dialog row would count 1 instead of 0 in the second pass.
        passwordWindows = 0;
        // Must follow choose(), which overwrites both answers with those of the good archive.
        nextFile = path;
        nextPassword = password;
        EXPECT_NE(form.btnKatalogClick(), Choice::Chosen) << c.what;
        EXPECT_EQ(stateOf(form), before) << c.what;
        EXPECT_EQ(passwordWindows, c.asksPassword ? 1 : 0) << c.what;
        if (c.message == DialogKind::Info) {
            EXPECT_EQ(test::recorder().count(), 0u) << c.what;
        } else {
            // Has to be fatal, because last() below needs a recorded message.
            ASSERT_EQ(test::recorder().count(), 1u) << c.what;
            EXPECT_EQ(test::recorder().last().kind(), c.message) << c.what;
            EXPECT_TRUE(test::recorder().last().text().startsWith(c.text)) << test::recorder().last().text().toStdString();
        }
    }
}

// Only two rows reach the password window. The others end at the open dialog or at the checks of
// file name and length, which therefore come before the password.
INSTANTIATE_TEST_SUITE_P(
    Choices, ArchiveChoice,
    ::testing::Values(
        ChoiceCase{"the open dialog cancelled", ChoiceCase::DialogCancelled, false, DialogKind::Info, {}},
        ChoiceCase{"the password window cancelled", ChoiceCase::PasswordCancelled, true, DialogKind::Info, {}},
        ChoiceCase{"a wrong archive password", ChoiceCase::WrongPassword, true, DialogKind::Error,
                   QStringLiteral("Niewłaściwe hasło do archiwum")},
        ChoiceCase{"a container named .KELB", ChoiceCase::CapitalExtension, false, DialogKind::Error,
                   QStringLiteral("Plik ")},
        ChoiceCase{"a plain dump", ChoiceCase::PlainDump, false, DialogKind::Error, QStringLiteral("Plik ")},
        ChoiceCase{"a file shorter than header and trailer", ChoiceCase::TooShort, false, DialogKind::Error,
                   QStringLiteral("Niepoprawny plik archiwum!\r\n")}));

// The counterpart of the refused choices: the label changes from the placeholder to the path, the
// header shows the schema with its capital letter, OK becomes enabled and no message appears.
TEST_F(KelRestoreTest, AContainerWithItsPasswordIsChosen)
{
    ProbedForm form;
    EXPECT_EQ(form.lblKatalog->text(), TKelRestoreMainForm::PlaceholderCaption());
    EXPECT_FALSE(form.btnOK->isEnabled());
    const QString path = container(QStringLiteral("Wybrany"), QStringLiteral("x"));
    ASSERT_TRUE(choose(form, path));
    EXPECT_EQ(form.lblKatalog->text(), path);
    EXPECT_EQ(form.HeaderText(), QStringLiteral("Wybrany"));
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_EQ(test::recorder().count(), 0u);
}

// The workstation connects with the company role's password kept in its
// profile, which no user ever typed; that password protects the archive, so
// the password window takes it from a profile of this computer.
TEST_F(KelRestoreTest, TheArchivePasswordComesFromAConnectionProfileOfThisComputer)
{
    // The arguments are profile name, host, port, database, user and password. Only this profile
    // holds the password of the archive made below; the next one holds another.
    ASSERT_TRUE(connection::SaveConnectionFile(profiles.file(QStringLiteral("Firma.ini")), QStringLiteral("Firma"),
                                               QStringLiteral("localhost"), QStringLiteral("5432"),
                                               QStringLiteral("firma"), QStringLiteral("firma"), ArchivePassword));
    ASSERT_TRUE(connection::SaveConnectionFile(profiles.file(QStringLiteral("Inna.ini")), QStringLiteral("Inna"),
                                               QStringLiteral("localhost"), QStringLiteral("5432"),
                                               QStringLiteral("inna"), QStringLiteral("inna"),
                                               QStringLiteral("Inne-hasło-1")));
    {
        TKelRestorePassForm pass;
        // Three entries: the choice to type a password, then the two profiles saved above.
        ASSERT_EQ(pass.cmbProfil->count(), 3);
        EXPECT_EQ(pass.cmbProfil->itemText(0), TKelRestorePassForm::TypedPasswordChoice());
        EXPECT_EQ(pass.cmbProfil->itemText(1), QStringLiteral("Firma"));
        EXPECT_EQ(pass.cmbProfil->itemText(2), QStringLiteral("Inna"));
        // A profile is offered first; its password is used, never shown.
        EXPECT_EQ(pass.cmbProfil->currentIndex(), 1);
        EXPECT_FALSE(pass.edtPass->isEnabled());
        EXPECT_TRUE(pass.edtPass->text().isEmpty());
        EXPECT_EQ(pass.ArchivePassword(), ArchivePassword);
        EXPECT_EQ(pass.lblUwaga->text(), maintenance::ArchiveProtectionNote());
        // Entry 0 enables the field, and ArchivePassword() then returns the typed text instead of
        // the profile's password.
        pass.cmbProfil->setCurrentIndex(0);
        EXPECT_TRUE(pass.edtPass->isEnabled());
        pass.edtPass->setText(QStringLiteral("wpisane"));
        EXPECT_EQ(pass.ArchivePassword(), QStringLiteral("wpisane"));
        pass.show();
        test::processEvents();
        test::grabToPng(&pass, QStringLiteral("KelRestorePassFormProfiles"));
        EXPECT_EQ(test::untidyPlaces(&pass), QStringList());
    }

    const QString path = container(QStringLiteral("Profil"), QStringLiteral("p"));
    struct Case {
        QString profile;
        bool chosen;
    };
    // The same container is tried with both profiles: Inna must be refused with the wrong-password
    // message, Firma accepted.
    for (const Case& c : {Case{QStringLiteral("Inna"), false}, Case{QStringLiteral("Firma"), true}}) {
        test::recorder().clear();
        // Uses the real password window without showing it. The lambda holds a reference to the
        // loop variable, so it is valid only within this pass; SetUp installs the usual chooser
        // again for the next test.
        maintenance::SetArchivePasswordChooser([&c](QWidget* parent) -> std::optional<QString> {
            TKelRestorePassForm pass(parent);
            EXPECT_TRUE(pass.SelectProfile(c.profile));
            return pass.ArchivePassword();
        });
        ProbedForm form;
        nextFile = path;
        EXPECT_EQ(form.btnKatalogClick() == Choice::Chosen, c.chosen) << c.profile.toStdString();
        if (!c.chosen) {
            ASSERT_EQ(test::recorder().count(), 1u);
            EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Niewłaściwe hasło do archiwum"));
        }
    }

    // A profile gone since the window listed it: told, and the window stays.
    TKelRestorePassForm pass;
    // The window must be built and the profile selected while the file still exists, since the
    // case is about a list that has gone out of date.
    ASSERT_TRUE(pass.SelectProfile(QStringLiteral("Inna")));
    QFile::remove(profiles.file(QStringLiteral("Inna.ini")));
    test::recorder().clear();
    // Without this the window would never be visible, and the check that it stays open after the
    // click would mean nothing.
    pass.show();
    pass.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Error);
    EXPECT_TRUE(pass.isVisible());
}

struct CheckCase {
    const char* what;
    std::optional<int> version;  // none: the test cluster's
    QString name;
    bool fileChosen;
    // An empty text is a real value here, the missing password, so the cluster's own one needs the
    // separate mark. For the port below, empty is free to mean the default.
    QString password;            // "*": the cluster's
    QString port;                // empty: the cluster's
    DialogKind kind;
    QString text;                // the start of the message
};
void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.what;
}

class RestoreChecks : public KelRestoreTest, public ::testing::WithParamInterface<CheckCase> {};

// Every row also fails each later check: only the first failing one speaks,
// and the window stays as it was.
TEST_P(RestoreChecks, TheFirstFailingCheckStopsWithItsMessage)
{
    const CheckCase& c = GetParam();
    ProbedForm form;
    form.version = c.version;
    fill(form, c.name);
    // fill() has already entered the cluster's values; a row replaces only those it wants to be
    // wrong.
    if (c.password != QLatin1String("*"))
        form.edtHaslo->setText(c.password);
    if (!c.port.isEmpty())
        form.edtPort->setText(c.port);
    if (c.fileChosen) {
        ASSERT_TRUE(choose(form, container(QStringLiteral("sprawdzany"), QStringLiteral("x"))));
    }
    // Taken after the archive choice, so a chosen file and the enabled OK button belong to the
    // state that must be kept.
    const WindowState before = stateOf(form);
    test::recorder().clear();
    // An existing database is not replaced: No.
    const bool question = c.kind == DialogKind::Question;
    // Queued before the restore starts, because the question is answered while RunRestore() is
    // still running.
    if (question)
        test::recorder().answer(ModalResult::No);

    // Called directly and not through the button: with no file chosen OK is disabled, and click()
    // on a disabled button does nothing.
    EXPECT_FALSE(form.RunRestore());
    ASSERT_EQ(test::recorder().count(), 1u) << c.what;
    EXPECT_EQ(test::recorder().last().kind(), c.kind) << c.what;
    EXPECT_TRUE(test::recorder().last().text().startsWith(c.text)) << test::recorder().last().text().toStdString();
    // Shows that the queued No was really used up by the question.
    EXPECT_EQ(test::recorder().pendingAnswers(), 0u);
    EXPECT_EQ(stateOf(form), before);
    // The window is never shown in this test, so isVisible() would be false for all its parts.
    // isHidden() tells only whether a part was hidden explicitly.
    EXPECT_FALSE(form.pnlClient->isHidden());
    EXPECT_TRUE(form.mOutput->isHidden());
    EXPECT_TRUE(form.edtPodmiot->isEnabled());
    // Covers everything since SetUp, so choosing the archive must not start the wrapped program
    // either.
    EXPECT_TRUE(recording.runs().isEmpty()) << c.what;
    EXPECT_FALSE(form.Restored());
}

// Both version rows compare this whole text with the start of the message, so a change to the
// program's wording has to be made here too.
const QString VersionText = QStringLiteral("Nieobsługiwana wersja serwera bazy danych. \r\nWymagany jest serwer PosgreSQL w "
                                           "wersji 15 lub nowszej.\r\nZmień parametry połączenia do bazy danych.");

// The rows show the order of the checks. Version 14 comes with a bad name, no file and no
// password, yet only the version is reported; 54x is reported before the bad name beside it.
// POSTGRES must find the existing postgres database, so names are compared without regard to case.
// An empty expected text accepts any wording, as every text starts with it.
INSTANTIATE_TEST_SUITE_P(
    Checks, RestoreChecks,
    ::testing::Values(
        CheckCase{"a server of version 14", 14, QStringLiteral("Zła nazwa"), false, QString(), {}, DialogKind::Error,
                  VersionText},
        CheckCase{"a server of version 9", 9, QStringLiteral("Firma"), true, QStringLiteral("*"), {}, DialogKind::Error,
                  VersionText},
        CheckCase{"a wrong administrator password", std::nullopt, QStringLiteral("Zła nazwa"), false,
                  QStringLiteral("złe-hasło"), {}, DialogKind::Error, QString()},
        CheckCase{"a port that is not a number", std::nullopt, QStringLiteral("Zła nazwa"), false, QStringLiteral("*"),
                  QStringLiteral("54x"), DialogKind::Error, QStringLiteral("'54x' nie jest poprawnym numerem portu.")},
        CheckCase{"a name with a blank", std::nullopt, QStringLiteral("Zła nazwa"), false, QStringLiteral("*"), {},
                  DialogKind::SystemBox, QStringLiteral("Podana nazwa bazy danych nie jest poprawna.")},
        CheckCase{"a name with a Polish letter", std::nullopt, QStringLiteral("Łódź"), true, QStringLiteral("*"), {},
                  DialogKind::SystemBox, QStringLiteral("Podana nazwa bazy danych nie jest poprawna.")},
        CheckCase{"no file chosen", 15, QStringLiteral("Firma"), false, QString(), {}, DialogKind::Info,
                  QStringLiteral("Proszę wskazać plik z archiwum bazy danych")},
        CheckCase{"no administrator password", 15, QStringLiteral("Firma"), true, QString(), {}, DialogKind::Info,
                  QStringLiteral("Proszę wprowadzić hasło administracyjne")},
        CheckCase{"an existing database in other letters, not replaced", std::nullopt, QStringLiteral("POSTGRES"), true,
                  QStringLiteral("*"), {}, DialogKind::Question,
                  QStringLiteral("Baza danych o podanej nazwie już istnieje na serwerze.\r\nZostanie ona zastąpiona "
                                 "bazą danych z archiwum.\r\nCzy kontynuować operację?")}));

TEST_F(KelRestoreTest, AContainerBecomesACompanyDatabaseWithAProfile)
{
    // A database left by an interrupted run would bring up the replace question, for which no
    // answer is queued.
    test::dropCompany(QStringLiteral("kr_okno"));
    ProbedForm form;
    // The mixed case matters: database and role must come out as kr_okno, while the profile file
    // keeps the name Kr_Okno as typed.
    fill(form, QStringLiteral("Kr_Okno"));
    ASSERT_TRUE(choose(form, container(QStringLiteral("okno"), QStringLiteral("Z okna"))));
    form.show();
    test::processEvents();
    test::grabToPng(&form, QStringLiteral("KelRestoreMainForm"));
    {
        // Lives in its own block so that this child window is gone before OK is clicked on its
        // parent.
        TKelRestorePassForm pass(&form);
        pass.show();
        test::processEvents();
        test::grabToPng(&pass, QStringLiteral("KelRestorePassForm"));
    }

    // The handler finishes the whole restore before click() returns, so the results can be checked
    // at once.
    form.btnOK->click();
    ASSERT_TRUE(form.Restored()) << form.mOutput->toPlainText().toStdString();
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Odzyskiwanie bazy danych zakończone powodzeniem."));
    EXPECT_FALSE(form.isVisible());
    // Reads the marker with the company password, so it proves both the restored data and the
    // password of the new role.
    EXPECT_EQ(test::companyMarker(QStringLiteral("kr_okno"), CompanyPassword), QStringLiteral("Z okna"));
    QString name, host, port, database, user, password;
    ASSERT_TRUE(connection::LoadConnectionFile(profiles.file(QStringLiteral("Kr_Okno.ini")), name, host, port, database,
                                               user, password));
    EXPECT_EQ(database, QStringLiteral("kr_okno"));
    EXPECT_EQ(user, QStringLiteral("kr_okno"));
    EXPECT_EQ(password, CompanyPassword);
    // A failed ASSERT above leaves the test before this line; the drop at the start of the test
    // covers that on the next run.
    test::dropCompany(QStringLiteral("kr_okno"));
}

TEST_F(KelRestoreTest, AFailingRestoreShowsTheOutputPanel)
{
    test::dropCompany(QStringLiteral("kr_blad"));
    // Replaces the wrapper from SetUp with a failing one. It must be in place before OK is
    // clicked.
    recording.wrapPostgreSql(QStringLiteral("pg_restore"), 1,
                                 QStringList{QStringLiteral("--version"), QStringLiteral("--list")});
    ProbedForm form;
    fill(form, QStringLiteral("Kr_Blad"));
    ASSERT_TRUE(choose(form, container(QStringLiteral("blad"), QStringLiteral("x"))));
    form.show();
    form.btnOK->click();
    EXPECT_FALSE(form.Restored());
    EXPECT_TRUE(form.isVisible());
    // After a failure the input panel gives way to the output, and OK is hidden, so the restore
    // cannot be started again from this window.
    EXPECT_TRUE(form.pnlClient->isHidden());
    EXPECT_FALSE(form.mOutput->isHidden());
    EXPECT_TRUE(form.btnOK->isHidden());
    EXPECT_TRUE(form.btnCancel->isEnabled());
    EXPECT_TRUE(form.mOutput->toPlainText().contains(QStringLiteral("symulowany błąd programu")));
    // Neither the database nor the role may be left behind by the failed restore, which is also
    // why this test needs no drop at its end.
    EXPECT_FALSE(test::databaseExists(QStringLiteral("kr_blad")));
    EXPECT_FALSE(test::roleExists(QStringLiteral("kr_blad")));
    test::processEvents();
    test::grabToPng(&form, QStringLiteral("KelRestoreMainFormOutput"));
    // Cancel is the only way on: it closes the window.
    form.btnCancel->click();
    EXPECT_FALSE(form.isVisible());
}

// The name is the part of the file name before the first underscore plus _local, with the folder
// dropped: firma_20171128_1127.kelb gives firma_local. With no underscore, or with one at the
// start, that part is empty and only _local remains. A plain TEST, as this needs no cluster.
TEST(KelRestoreNames, AQuietRestoreNamesTheDatabaseAfterTheFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/archiwa/firma_20171128_1127.kelb", "firma_local"},
        {"sklep_2.kelb", "sklep_local"},
        {"bez-podkreslenia.kelb", "_local"},
        {"_poczatek.kelb", "_local"},
    };
    for (const auto& [path, name] : cases)
        EXPECT_EQ(maintenance::QuietDatabaseName(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

// Runs the quiet start with buffers in place of standard input and error output. The replaced file
// and password choosers of the base fixture still answer.
class QuietRestore : public KelRestoreTest {
protected:
    // A quiet start against the test cluster (the window's server fields
    // otherwise keep their defaults).
    int run(const QStringList& parameters, const QByteArray& input)
    {
        QBuffer in;
        in.setData(input);
        in.open(QIODevice::ReadOnly);
        // QBuffer ignores setData() while it is open, so the buffer is closed first; otherwise a
        // second run in one test would keep the earlier text.
        errors.close();
        errors.setData(QByteArray());
        errors.open(QIODevice::WriteOnly);
        fileDialogs = 0;
        test::recorder().clear();
        // The callback sets only host and port. The database name has to come from the file name
        // and the administrator password from the input.
        return maintenance::RunKelRestore(parameters, in, errors, [](TKelRestoreMainForm& form) {
            const db::ConnectionSettings admin = test::adminSettings();
            form.edtHost->setText(admin.host);
            form.edtPort->setText(QString::number(admin.port));
        });
    }
    // Ends in carriage return and line feed, so the program must take off both before it uses the
    // password.
    QByteArray adminLine() const { return test::adminSettings().password.toUtf8() + "\r\n"; }
    // Decodes with the local encoding, as the expected texts contain Polish letters.
    QString errorText() const { return QString::fromLocal8Bit(errors.data()); }
    QBuffer errors;
};

TEST_F(QuietRestore, RestoresUnderTheFileNameAndReplacesAnExistingDatabaseWithoutAQuestion)
{
    test::dropCompany(QStringLiteral("firma_local"));
    nextFile = container(QStringLiteral("firma"), QStringLiteral("Pierwsza"), QStringLiteral("firma_20171128_1127.kelb"));
    nextPassword = ArchivePassword;
    ASSERT_EQ(run({QStringLiteral("/q")}, adminLine()), 0) << errorText().toStdString();
    EXPECT_EQ(test::companyMarker(QStringLiteral("firma_local"), CompanyPassword), QStringLiteral("Pierwsza"));
    EXPECT_TRUE(QFileInfo::exists(profiles.file(QStringLiteral("firma_local.ini"))));

    // The same file name as before with another marker, so the second run meets the database of
    // the first and must put Druga in place of Pierwsza.
    nextFile = container(QStringLiteral("firma"), QStringLiteral("Druga"), QStringLiteral("firma_20171128_1127.kelb"));
    ASSERT_EQ(run({QStringLiteral("/Q")}, adminLine()), 0) << errorText().toStdString();
    EXPECT_EQ(test::companyMarker(QStringLiteral("firma_local"), CompanyPassword), QStringLiteral("Druga"));
    // run() clears the recorder at its start, so this counts only the second run, the one that
    // found an existing database.
    EXPECT_EQ(test::recorder().count(DialogKind::Question), 0u);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Odzyskiwanie bazy danych zakończone powodzeniem."));
    // The password came from standard input only.
    for (const test::RecordedStart& s : recording.runs())
        for (const QString& a : s.arguments)
            EXPECT_FALSE(a.contains(test::adminSettings().password)) << a.toStdString();
    test::dropCompany(QStringLiteral("firma_local"));
}

struct QuietCase {
    const char* what;
    enum Kind { DialogCancelled, SecondParameter, WrongAdminPassword, NoPasswordLine, WrongArchivePassword,
                FailingRestore } kind;
    // Cancelling the open dialog counts as a normal end with 0; the other rows end with 1.
    int exitCode;
    QString error;  // a text the error output holds; empty: nothing written
};
void PrintTo(const QuietCase& c, std::ostream* os)
{
    *os << c.what;
}

class QuietFailure : public QuietRestore, public ::testing::WithParamInterface<QuietCase> {};

// Each case changes one thing in an otherwise valid start, so the failure can only come from that
// change.
TEST_P(QuietFailure, EndsWithNothingDone)
{
    const QuietCase& c = GetParam();
    test::dropCompany(QStringLiteral("cicha_local"));
    nextFile = container(QStringLiteral("cicha"), QStringLiteral("x"), QStringLiteral("cicha_1.kelb"));
    nextPassword = ArchivePassword;
    QStringList parameters{QStringLiteral("/Q")};
    QByteArray input = adminLine();
    switch (c.kind) {
    case QuietCase::DialogCancelled:
        nextFile.clear();
        break;
    case QuietCase::SecondParameter:
        // The input still holds the right password, so the start is refused for the extra
        // parameter alone, and before the open dialog appears.
        parameters << test::adminSettings().password;
        break;
    case QuietCase::WrongAdminPassword:
        input = "złe hasło\n";
        break;
    case QuietCase::NoPasswordLine:
        input.clear();
        break;
    case QuietCase::WrongArchivePassword:
        nextPassword = QStringLiteral("inne");
        break;
    case QuietCase::FailingRestore:
        recording.wrapPostgreSql(QStringLiteral("pg_restore"), 1,
                                 QStringList{QStringLiteral("--version"), QStringLiteral("--list")});
        break;
    }
    EXPECT_EQ(run(parameters, input), c.exitCode) << c.what;
    if (c.error.isEmpty())
        EXPECT_TRUE(errors.data().isEmpty()) << c.what << ": " << errorText().toStdString();
    else
        EXPECT_TRUE(errorText().contains(c.error)) << c.what << ": " << errorText().toStdString();
    // A surplus parameter stops the program before it asks for a file; in the other cases the
    // dialog opens exactly once.
    EXPECT_EQ(fileDialogs, c.kind == QuietCase::SecondParameter ? 0 : 1) << c.what;
    EXPECT_FALSE(test::databaseExists(QStringLiteral("cicha_local"))) << c.what;
    EXPECT_FALSE(test::roleExists(QStringLiteral("cicha_local"))) << c.what;
    EXPECT_EQ(test::recorder().count(DialogKind::Question), 0u) << c.what;
    // Only the failing restore gets as far as starting pg_restore; the other cases must stop
    // before that.
    if (c.kind != QuietCase::FailingRestore) {
        EXPECT_TRUE(recording.runs().isEmpty()) << c.what;
    }
}

// The expected texts are fragments looked for anywhere in the error output, so the wording around
// them may change without breaking a row.
INSTANTIATE_TEST_SUITE_P(
    Failures, QuietFailure,
    ::testing::Values(
        QuietCase{"the open dialog cancelled", QuietCase::DialogCancelled, 0, {}},
        QuietCase{"the password as a second parameter", QuietCase::SecondParameter, 1,
                  QStringLiteral("standardowego wejścia")},
        QuietCase{"a wrong administrator password", QuietCase::WrongAdminPassword, 1, QStringLiteral("postgres")},
        QuietCase{"no password line", QuietCase::NoPasswordLine, 1, QStringLiteral("password")},
        QuietCase{"a wrong archive password", QuietCase::WrongArchivePassword, 1,
                  QStringLiteral("Niewłaściwe hasło do archiwum")},
        QuietCase{"a failing restore", QuietCase::FailingRestore, 1, QStringLiteral("symulowany błąd programu")}));

} // namespace
