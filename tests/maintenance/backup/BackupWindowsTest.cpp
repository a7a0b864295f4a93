// The backup routine, the backup dialog and the database copy against the
// test company, with pg_dump and pg_restore behind recording wrappers.
#include "maintenance/backup/BackupDatabase.h"
#include "maintenance/backup/BackupWindows.h"
#include "maintenance/backup/EditBackupParams.h"
#include "maintenance/backup/EditCopyDBParams.h"

#include "core/ConnectionProfiles.h"
#include "core/Login.h"
#include "core/MirtDM.h"
#include "core/MirtGlobals.h"
#include "core/MirtRights.h"
#include "core/MirtSettings.h"
#include "maintenance/container/BackupContainer.h"
#include "tests/maintenance/MaintenanceTestFiles.h"
#include "tests/connection/ModalHelper.h"
#include "tests/connection/ProfileFolder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"
#include "ui/MirtLaunchers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel;
using kel::ui::DialogKind;
using kel::ui::ModalResult;

namespace {

// Runs the backup routine, the backup dialog and the copy dialog on a live test database while
// recorders stand in for message boxes and note every program start. A typical test sets a form's
// fields, queues the answer to an expected question, clicks OK and then reads what is left:
// messages, program starts, files and rows of KELLOG. The connection in DM is made by the first
// test and shared by the later ones. SetUp therefore has to put the rights, the log, the recorder
// and the folder settings back before each test.
constexpr int kUser = 934;



// GoogleTest builds a new fixture object for each test, so recording, folder and profiles start
// fresh every time. Only s_tmp and the global DM outlive a single test.
class BackupWindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // leftInTemporaryFolder reads its entries through this object, so it has to exist before
        // the first test and stay until the last one has finished.
        s_tmp = new test::PrivateTemporaryFolder;
        // The copy test logs in to the new database with this same password, so the value here and
        // the one in that test have to change together.
        QSettings(QStringLiteral("VORN"), QStringLiteral("KEL"))
            .setValue(QStringLiteral("KelUpdateDll/HasloPodmiotu"), QStringLiteral("Hasło kopii 3"));
    }
    static void TearDownTestSuite()
    {
        delete s_tmp;
        s_tmp = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use
        // a connection that was never made.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::recorder().clear();
        // Only the first test connects. Whatever a test changes in the company's tables is still
        // there for the next one, which is why the statements below clean up first.
        if (!DM) {
            DM = new TDM(qApp);
            DM->ConnectMain(test::companyDatabase());
        }
        // One arg call fills both %1 markers with the same user. Emptying KELLOG lets logRows see
        // the current test's rows alone, and ON CONFLICT keeps the insert repeatable, since the
        // user row is never deleted.
        exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = %1; DELETE FROM KELLOG; "
                            "INSERT INTO UZYTKOWNIK (ID, LOGIN, B_AKTYWNY) VALUES (%1, 'archiwista', true) "
                            "ON CONFLICT (ID) DO NOTHING")
                 .arg(kUser));
        // The audit rows expected below carry this number as their third field, so it has to agree
        // with the user just inserted.
        CurrentUserId = kUser;
        AuditLogActive = true;
        // Comes after the insert because the right is stored under that user's ID. It also undoes
        // the withdrawal that a previous test may have made.
        grant(true);
        kel::maintenance::BackupFinishDelayMs = 0;
        // PostgreSQL's programs are found through the setting: the wrappers.
        recording.wrapPostgreSql(QStringLiteral("pg_dump"));
        recording.wrapPostgreSql(QStringLiteral("pg_restore"));
        // The wrappers belong to a member that is built anew for each test, so the setting has to
        // be written again each time.
        WriteSettingString(QStringLiteral("PostgreSQLBin"), recording.folder());
        // The backup dialog takes its folder text from ArchFolder when it is created. Tests that
        // need another starting value change it before they construct the form.
        ArchFolder = folder.path();
        RegisterBackupWindows();
    }

    void exec(const QString& sql) { DM->MirtConnection->exec(sql); }
    // Deletes before it inserts, so any sequence of calls leaves one row for right 1003 or none,
    // never two. The same number opens each audit row that the backup writes.
    void grant(bool on)
    {
        exec(QStringLiteral("DELETE FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = %1").arg(kUser));
        if (on)
            exec(QStringLiteral("INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (%1, 1003)").arg(kUser));
        // Both loads follow the change in the table, so that a grant or a withdrawal counts at
        // once in the running test.
        LoadPrawa();
        LoadPrawaUzytkownika();
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
    // Hidden files are listed too, so a leftover temporary file with a leading dot would make the
    // comparisons fail. Sorting by name lets a test compare the whole list in one step.
    QStringList files() const { return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QString connectionPassword() const { return DM->MirtConnection->settings().password; }
    QString user() const { return DM->MirtConnection->settings().user; }
    // Joins all rows into one text in the order of their IDs and splits it again, one entry for
    // each row, such as 1003|Administracja|934|description. On an empty table string_agg gives
    // NULL, coalesce turns it into an empty text, and SkipEmptyParts turns that into an empty list
    // instead of a list with one empty entry. A description with a line break in it would count as
    // two entries.
    QStringList logRows()
    {
        return test::text(*DM->MirtConnection,
                          QStringLiteral("SELECT coalesce(string_agg(X_PRAWA || '|' || GRUPA || '|' || X_UZYTKOWNIK || '|' "
                                         "|| OPIS, E'\\n' ORDER BY ID), '') FROM KELLOG"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    // Looks for each secret as a part of every recorded argument, so a password inside a longer
    // connection string is found as well. The secrets passed in must not be empty, since every
    // string contains the empty one.
    void expectNoSecretOnACommandLine(const QStringList& secrets) const
    {
        for (const test::RecordedStart& s : recording.starts())
            for (const QString& a : s.arguments)
                for (const QString& secret : secrets)
                    EXPECT_FALSE(a.contains(secret)) << s.program.toStdString() << ": " << a.toStdString();
        // The passwords are meant for the child processes alone. Had the routine set them in its
        // own process, they would still be visible here after the run.
        EXPECT_TRUE(qEnvironmentVariableIsEmpty("PGPASSWORD"));
        EXPECT_TRUE(qEnvironmentVariableIsEmpty("KEL_ARCHIVE_PASSWORD"));
    }
    void expectContainer(const QString& path, const QString& password)
    {
        const auto info = maintenance::ReadContainerInfo(path);
        // A fatal failure returns from this helper only, which keeps info from being read when it
        // is empty. The calling test itself goes on.
        ASSERT_TRUE(info.has_value()) << path.toStdString();
        EXPECT_EQ(info->HeaderText, user());
        EXPECT_EQ(info->ArchivePassword, password);
        // The header takes the first 128 bytes, so the dump begins at offset 128, and pg_dump's
        // custom format opens with these five letters.
        EXPECT_EQ(test::readFile(path).mid(128, 5), QByteArray("PGDMP"));
    }
    // The two patterns cover the working files of the copy, one for the dump side and one for the
    // restore side. An empty list means that both were removed.
    QStringList leftInTemporaryFolder() const
    {
        return s_tmp->entries({QStringLiteral("kel-kopia-*"), QStringLiteral("kel-odtwarzanie-*")});
    }

    test::RecordingPrograms recording;
    QTemporaryDir folder;
    test::ProfileFolder profiles;
    static inline test::PrivateTemporaryFolder* s_tmp = nullptr;
};

} // namespace

// Calls the routine without its dialog, so the archive password can differ from the connection's.
// That difference lets the test tell which of the two secrets reached which child process.
TEST_F(BackupWindowsTest, TheRoutineKeepsSecretsInTheChildrensEnvironments)
{
    maintenance::TMaintenancePrograms programs = maintenance::DefaultMaintenancePrograms();
    // The wrapper is given the real program to pass on to, so the container is still written and
    // can be read back below.
    programs.KelBackupP = recording.wrap(QStringLiteral("KelBackupP"), programs.KelBackupP);
    QPlainTextEdit memo;
    QProgressBar bar;
    ASSERT_TRUE(maintenance::BackupDatabase(nullptr, *DM->MirtConnection, folder.path(), QStringLiteral("a.kelb"), &bar,
                                            &memo, QStringLiteral("Archiwum-9"), programs))
        << memo.toPlainText().toStdString();
    expectContainer(file(QStringLiteral("a.kelb")), QStringLiteral("Archiwum-9"));
    EXPECT_EQ(files(), QStringList{QStringLiteral("a.kelb")});
    EXPECT_EQ(bar.maximum(), maintenance::BackupProgressMax);

    const QList<test::RecordedStart> starts = recording.runs();
    // Fatal on purpose: the checks below index the first and the second start, and the order
    // matters because the dump has to come before the wrapping.
    ASSERT_EQ(recording.programsRun(), (QStringList{QStringLiteral("pg_dump"), QStringLiteral("KelBackupP")}));
    const db::ConnectionSettings s = DM->MirtConnection->settings();
    // The arguments of a pg_dump of our day: no "-i", the database after
    // "-d" as a name whatever it holds, the schema as a quoted identifier.
    const QStringList dumpArgs = starts[0].arguments;
    EXPECT_FALSE(dumpArgs.contains(QStringLiteral("-i")));
    // The first nine and the last six arguments are compared separately. Whatever stands between
    // them is left open, except that the check above rules out "-i" anywhere.
    EXPECT_EQ(dumpArgs.mid(0, 9), (QStringList{QStringLiteral("-h"), s.host, QStringLiteral("-p"), QString::number(s.port),
                                               QStringLiteral("-U"), s.user, QStringLiteral("-F"), QStringLiteral("c"),
                                               QStringLiteral("-b")}));
    // The schema has the same name as the connection's user and is put in double quotes: the user
    // firma gives "firma". The database goes into a connection string instead, so its name stands
    // in single quotes.
    EXPECT_EQ(dumpArgs.mid(dumpArgs.size() - 6),
              (QStringList{QStringLiteral("-e"), QStringLiteral("pg_trgm"), QStringLiteral("-n"), u'"' + s.user + u'"',
                           QStringLiteral("-d"), QStringLiteral("dbname='%1'").arg(s.database)}));
    EXPECT_EQ(starts[0].secrets.value(QStringLiteral("PGPASSWORD")), connectionPassword());
    // Each child gets only its own secret: pg_dump must not see the archive password, and
    // KelBackupP must not see the database password.
    EXPECT_FALSE(starts[0].secrets.contains(QStringLiteral("KEL_ARCHIVE_PASSWORD")));
    // The first argument is skipped and not compared. After it come a dash and the user name,
    // which ends up as the header text of the container.
    EXPECT_EQ(starts[1].arguments.mid(1), (QStringList{QStringLiteral("-"), s.user}));
    EXPECT_EQ(starts[1].secrets.value(QStringLiteral("KEL_ARCHIVE_PASSWORD")), QStringLiteral("Archiwum-9"));
    EXPECT_FALSE(starts[1].secrets.contains(QStringLiteral("PGPASSWORD")));
    expectNoSecretOnACommandLine({connectionPassword(), QStringLiteral("Archiwum-9")});
}

// The empty last argument is the archive password. The routine has to refuse it before any program
// starts, so the checks ask for one error, no recorded start and an empty folder. The progress bar
// may be null.
TEST_F(BackupWindowsTest, APasswordlessConnectionIsToldBeforePgDump)
{
    QPlainTextEdit memo;
    EXPECT_FALSE(maintenance::BackupDatabase(nullptr, *DM->MirtConnection, folder.path(), QStringLiteral("a.kelb"), nullptr,
                                             &memo, QString()));
    ASSERT_EQ(test::recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(test::recorder().last().text().startsWith(QStringLiteral("Połączenie z bazą danych nie ma hasła")));
    EXPECT_TRUE(recording.starts().isEmpty());
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(BackupWindowsTest, TheDialogProposesTheDatabaseAndServerTimeAsFileName)
{
    TEditBackupParamsForm form;
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Archiwizacja danych"));
    EXPECT_EQ(form.edtFolder->text(), folder.path());
    EXPECT_TRUE(form.edtFolder->isReadOnly());
    // The database name is escaped so that a dot or a plus sign in it matches only itself. For a
    // database firma the pattern accepts firma_20171128_1127.kelb: 20 and six more digits for the
    // date, then four for the time.
    const QRegularExpression name(QStringLiteral("^%1_20\\d{6}_\\d{4}\\.kelb$")
                                      .arg(QRegularExpression::escape(DM->MirtConnection->settings().database)));
    EXPECT_TRUE(name.match(form.edtPlik->text()).hasMatch()) << form.edtPlik->text().toStdString();
    EXPECT_FALSE(form.mOutput->isVisible());
    // The file takes the connection's password, not a user's: the label
    // names the profile it comes from and what it protects.
    EXPECT_EQ(form.lblHaslo->text(), TEditBackupParamsForm::PasswordCaption(CurrentProfileName,
                                                                            DM->MirtConnection->settings().user));
    EXPECT_EQ(form.lblUwaga->text(), maintenance::ArchiveProtectionNote());
    // Lets the pending show and layout events run, so that the picture and the tidiness check see
    // the finished window.
    test::processEvents();
    const QString png = test::grabToPng(&form, QStringLiteral("EditBackupParamsForm"));
    EXPECT_TRUE(QFileInfo::exists(png));
    EXPECT_EQ(test::untidyPlaces(&form), QStringList());
}

// The caption comes from a static function of two strings, so neither the fixture nor a database
// is needed. The profile name wins when there is one, and the user name is used only when the
// profile name is empty.
TEST(BackupPasswordCaption, NamesTheProfileOrElseTheDatabaseUser)
{
    EXPECT_EQ(TEditBackupParamsForm::PasswordCaption(QStringLiteral("KelDemo"), QStringLiteral("keldemo")),
              QStringLiteral("Zabezpieczone hasłem połączenia z bazą danych z profilu „KelDemo” tego komputera "
                             "(nie hasłem użytkownika programu)."));
    EXPECT_EQ(TEditBackupParamsForm::PasswordCaption(QString(), QStringLiteral("keldemo")),
              QStringLiteral("Zabezpieczone hasłem połączenia z bazą danych użytkownika „keldemo” "
                             "(nie hasłem użytkownika programu)."));
}

// The path lies inside the test's own folder and is never created, so it is certain not to exist
// on any machine.
TEST_F(BackupWindowsTest, AMissingFolderIsRefused)
{
    TEditBackupParamsForm form;
    form.show();
    // The field is read-only for the user, but setText still works from code, so the test needs no
    // folder chooser.
    form.edtFolder->setText(file(QStringLiteral("nie-ma")));
    form.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("Katalog nie istnieje w podanej lokalizacji.\r\n"
                             "Proszę wybrać prawidłową lokalizację katalogu i spróbować ponownie."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Done());
    EXPECT_TRUE(recording.starts().isEmpty());
}

TEST_F(BackupWindowsTest, WithNoFolderChosenOkAsksForOneInsteadOfCallingItMissing)
{
    // Has to happen before the form is constructed, because the form has already taken over the
    // folder afterwards.
    ArchFolder.clear();
    TEditBackupParamsForm form;
    form.show();
    ASSERT_TRUE(form.edtFolder->text().isEmpty());
    form.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    // Having chosen nothing yet is not an error, so the kind of the message differs from the one
    // for a missing folder.
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(test::recorder().last().text(), TEditBackupParamsForm::EmptyFolderMessage());
    EXPECT_FALSE(test::recorder().last().text().contains(QStringLiteral("nie istnieje")));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Done());
    EXPECT_TRUE(recording.starts().isEmpty());
}

TEST_F(BackupWindowsTest, AnExistingFileStaysWhenOverwritingIsDeclined)
{
    TEditBackupParamsForm form;
    form.show();
    form.edtPlik->setText(QStringLiteral("stary.kelb"));
    test::writeFile(file(QStringLiteral("stary.kelb")), "poprzednie archiwum");
    // The answer is queued before the click, because click runs the whole handler, question
    // included, before it returns.
    test::recorder().answer(ModalResult::No);
    form.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().text(),
              QStringLiteral("W tej lokalizacji już znajduje się plik o tej samej nazwie.\r\n"
                             "Czy nadpisać plik znajdujący się w folderze docelowym?."));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(test::readFile(file(QStringLiteral("stary.kelb"))), QByteArray("poprzednie archiwum"));
    EXPECT_TRUE(recording.starts().isEmpty());
}

// Goes through the accepted overwrite, an apostrophe in the file name and the remembered folder in
// one run.
TEST_F(BackupWindowsTest, ASuccessfulBackupWritesTheContainerAndTheAuditRow)
{
    // Emptied so that the later check on ArchFolder proves that the form wrote the folder back
    // after a successful backup.
    ArchFolder.clear();
    TEditBackupParamsForm form;
    form.show();
    form.edtFolder->setText(folder.path());
    form.edtPlik->setText(QStringLiteral("firma'archiwum.kelb"));
    test::writeFile(file(QStringLiteral("firma'archiwum.kelb")), "poprzednie archiwum");
    test::recorder().answer(ModalResult::Yes);
    form.btnOK->click();
    // The first message is the question about overwriting, the second the report of success.
    ASSERT_EQ(test::recorder().count(), 2u);
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Info);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Archiwizacja bazy danych zakończona pomyślnie."));
    EXPECT_TRUE(form.Done());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(ArchFolder, folder.path());
    // A name the user typed is used as it stands, quote included.
    expectContainer(file(QStringLiteral("firma'archiwum.kelb")), connectionPassword());
    // Comparing the full list also shows that no intermediate file stays beside the container.
    EXPECT_EQ(files(), QStringList{QStringLiteral("firma'archiwum.kelb")});
    // The description holds the file name with its apostrophe, so the name has to reach the SQL of
    // the audit row unharmed.
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("1003|Administracja|%1|Utworzenie archiwum bazy danych "
                                                    "\"firma'archiwum.kelb\"")
                                         .arg(kUser)});
    expectNoSecretOnACommandLine({connectionPassword()});
}

TEST_F(BackupWindowsTest, AFailedDumpShowsTheOutputAndKeepsTheOldFile)
{
    // Replaces the wrapper from SetUp with one that fails, whose simulated error text is looked
    // for in the output field below.
    recording.wrapPostgreSql(QStringLiteral("pg_dump"), 1, QStringLiteral("--version"));
    TEditBackupParamsForm form;
    form.show();
    form.edtPlik->setText(QStringLiteral("stary.kelb"));
    test::writeFile(file(QStringLiteral("stary.kelb")), "poprzednie archiwum");
    test::recorder().answer(ModalResult::Yes);
    form.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 2u);
    EXPECT_EQ(test::recorder().last().kind(), DialogKind::Error);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Wystąpił błąd podczas archiwizacji bazy danych. "));
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.Done());
    // The form stays usable after a failure, so the user can correct the cause and click OK again.
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_TRUE(form.mOutput->isVisible());
    EXPECT_TRUE(form.mOutput->toPlainText().contains(QStringLiteral("symulowany błąd programu")));
    // The output field is hidden until something goes wrong. The window has to be tall enough to
    // show it.
    EXPECT_GE(form.height(), 500);
    // Although overwriting was confirmed, the old archive must survive, so it may be replaced only
    // once the new dump has succeeded.
    EXPECT_EQ(files(), QStringList{QStringLiteral("stary.kelb")});
    EXPECT_EQ(test::readFile(file(QStringLiteral("stary.kelb"))), QByteArray("poprzednie archiwum"));
    EXPECT_TRUE(logRows().isEmpty());
    test::processEvents();
    test::grabToPng(&form, QStringLiteral("EditBackupParamsForm-blad"));
}

TEST_F(BackupWindowsTest, WithoutTheRightNothingOpens)
{
    // SetUp grants the right again, so the withdrawal does not reach the tests that follow.
    grant(false);
    bool opened = false;
    // One look, early: a dialog that opened would be closed by it instead
    // of blocking the test, and no look is left over for the next test.
    test::whenShown<TEditBackupParamsForm>([&](TEditBackupParamsForm* f) {
        opened = true;
        f->reject();
    }, 0);
    EXPECT_FALSE(ShowEditBackupParamsForm(nullptr));
    ShowEditCopyDBParamsForm(nullptr);
    // Gives the arranged look time to run before opened is read. The look holds a reference to
    // that local variable, so it must not fire after the test has ended.
    test::processEvents(300);
    EXPECT_FALSE(opened);
    // One refusal comes from each of the two calls. The last one belongs to the copy dialog, which
    // names the same right as the backup dialog.
    ASSERT_EQ(test::recorder().count(DialogKind::Error), 2u);
    EXPECT_EQ(test::recorder().last().text(), NoRightMessage(QStringLiteral("Archiwizacja danych")));
}

TEST_F(BackupWindowsTest, TheLoginsOfferWritesAContainer)
{
    ASSERT_TRUE(LoginServices().backup);
    // Arranged before the call, because the offer does not return until its dialog is closed. The
    // click on OK inside the look is what ends it.
    test::whenShown<TEditBackupParamsForm>([&](TEditBackupParamsForm* f) {
        EXPECT_EQ(f->parentWidget(), nullptr);
        f->edtPlik->setText(QStringLiteral("przed-aktualizacja.kelb"));
        f->btnOK->click();
    });
    EXPECT_TRUE(LoginServices().backup());
    expectContainer(file(QStringLiteral("przed-aktualizacja.kelb")), connectionPassword());
}

// The name has a blank and a Polish letter in it. The administrator's password is filled in
// correctly, so the name is the only reason left for the refusal.
TEST_F(BackupWindowsTest, TheCopyRefusesABadNameAndStaysOpen)
{
    TEditCopyDBParamsForm form;
    form.show();
    form.edtHaslo->setText(test::adminSettings().password);
    form.edtNazwa->setText(QStringLiteral("zła nazwa"));
    form.btnOK->click();
    EXPECT_EQ(test::recorder().count(), 1u);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(recording.starts().isEmpty());
    EXPECT_EQ(form.edtHaslo->echoMode(), QLineEdit::Password);
    test::processEvents();
    test::grabToPng(&form, QStringLiteral("EditCopyDBParamsForm"));
}

TEST_F(BackupWindowsTest, TheCopyMakesALowerCaseDatabaseWithAProfile)
{
    // The database goes before the role, because PostgreSQL does not drop a role that still owns a
    // database. FORCE ends sessions left open by an interrupted run, which would otherwise block
    // the drop.
    test::adminExec(QStringLiteral("DROP DATABASE IF EXISTS kopia_firmy WITH (FORCE)"));
    test::adminExec(QStringLiteral("DROP ROLE IF EXISTS kopia_firmy"));
    WriteSettingString(QStringLiteral("HasloKopiiBazy"), QStringLiteral("Kopia-7"));
    // A name found nowhere else in these tests, so reading it from the copy proves that the rows
    // came over and not just the tables.
    exec(QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Firma do skopiowania'"));
    TEditCopyDBParamsForm form;
    form.show();
    const QString admin = test::adminSettings().password;
    form.edtHaslo->setText(admin);
    // Typed in mixed case on purpose. The database and its role become kopia_firmy, while the
    // profile file and the audit row keep Kopia_Firmy.
    form.edtNazwa->setText(QStringLiteral("Kopia_Firmy"));
    form.btnOK->click();
    ASSERT_EQ(test::recorder().count(), 1u) << test::recorder().last().text().toStdString();
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Kopiowanie bazy zakończone powodzeniem."))
        << form.mOutput->toPlainText().toStdString();
    EXPECT_TRUE(form.Copied());
    EXPECT_FALSE(form.isVisible());

    // Starts from the administrator's settings for host and port, then logs in as the copy's own
    // role, which also proves that the role and its password were set up.
    db::ConnectionSettings copy = test::adminSettings(QStringLiteral("kopia_firmy"));
    copy.user = QStringLiteral("kopia_firmy");
    copy.password = QStringLiteral("Hasło kopii 3");
    db::Connection c(copy);
    c.open();
    EXPECT_EQ(test::text(c, QStringLiteral("SELECT NAZWA FROM PODMIOT")), QStringLiteral("Firma do skopiowania"));
    EXPECT_EQ(test::text(c, QStringLiteral("SELECT WERSJABAZY FROM MIRT")), QStringLiteral("20180317"));
    c.close();
    QString name, host, port, database, user, password;
    ASSERT_TRUE(connection::LoadConnectionFile(profiles.file(QStringLiteral("Kopia_Firmy.ini")), name, host, port,
                                               database, user, password));
    EXPECT_EQ(database, QStringLiteral("kopia_firmy"));

    EXPECT_EQ(logRows(), QStringList{QStringLiteral("1003|Administracja|%1|Utworzenie archiwum bazy danych \"Kopia_Firmy\"")
                                         .arg(kUser)});
    // pg_restore runs twice for one copy. Only the last run is checked for the administrator's
    // password.
    EXPECT_EQ(recording.programsRun(), (QStringList{QStringLiteral("pg_dump"), QStringLiteral("pg_restore"),
                                          QStringLiteral("pg_restore")}));
    EXPECT_EQ(recording.runs().last().secrets.value(QStringLiteral("PGPASSWORD")), admin);
    expectNoSecretOnACommandLine({admin, connectionPassword(), QStringLiteral("Kopia-7"), QStringLiteral("Hasło kopii 3")});
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
    test::adminExec(QStringLiteral("DROP DATABASE kopia_firmy WITH (FORCE)"));
    test::adminExec(QStringLiteral("DROP ROLE kopia_firmy"));
}

// The dump uses the connection's own login and goes through. The wrong administrator password
// matters only afterwards, on the restoring side.
TEST_F(BackupWindowsTest, AFailedRestoreIsToldAndTheCopyStillLogged)
{
    TEditCopyDBParamsForm form;
    form.show();
    form.edtHaslo->setText(QStringLiteral("złe hasło administratora"));
    form.edtNazwa->setText(QStringLiteral("Kopia_Nieudana"));
    form.btnOK->click();
    // More than one error may be shown on the way, so only the text of the last one is fixed.
    ASSERT_GE(test::recorder().count(DialogKind::Error), 1u);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Błąd przy odtwarzaniu bazy danych z pliku archiwum."));
    EXPECT_FALSE(form.Copied());
    // Unlike a refused name, a failed restore closes the form, so Copied is what tells the caller
    // that there is no copy.
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(logRows().size(), 1);
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(profiles.file(QStringLiteral("Kopia_Nieudana.ini"))));
}
