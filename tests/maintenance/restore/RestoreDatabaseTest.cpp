// The restore routine against the test cluster: a container made from a
// small company schema is restored under new names, and every way the
// restore can fail leaves what was on the server before working.
#include "maintenance/restore/RestoreDatabase.h"

#include "core/ConnectionProfiles.h"
#include "maintenance/container/BackupContainer.h"
#include "platform/db/Query.h"
#include "tests/maintenance/MaintenanceTestFiles.h"
#include "tests/maintenance/TestCompanies.h"
#include "tests/connection/ProfileFolder.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel;
using kel::ui::DialogKind;

namespace {

// The wrong-password case of RestoreFailure uses the same text with a small first letter, so the
// two differ in letter case alone.
const QString ArchivePassword = QStringLiteral("Archiwum-1");
const QString CompanyPassword = QStringLiteral("Hasło firmy 7");

using test::adminValue;
using test::databaseExists;
using test::dropCompany;
using test::roleExists;
using test::strayDatabases;

// A connection as the company's role with the company password.
std::unique_ptr<db::Connection> openAsCompany(const QString& name)
{
    return test::openAsCompany(name, CompanyPassword);
}

// gtest builds a new fixture for each test, so the recorded starts, the program paths, the memo
// and the profile folder begin fresh. The two static members outlive a single test.
class RestoreDatabaseTest : public ::testing::Test {
protected:
    // The parameterized suites derived from this class inherit this function, so gtest runs it
    // once for each of them, and each suite gets its own temporary folder.
    static void SetUpTestSuite()
    {
        // A private temporary folder, to see what the restore leaves there.
        s_tmp = new test::PrivateTemporaryFolder;
        // RestoreDatabase is not handed the company password as an argument. The tests expect the
        // restored role and its profile to carry the value stored under this key, so it must be in
        // place before the first restore.
        QSettings(QStringLiteral("VORN"), QStringLiteral("KEL"))
            .setValue(QStringLiteral("KelUpdateDll/HasloPodmiotu"), CompanyPassword);
    }
    static void TearDownTestSuite()
    {
        delete s_tmp;
        s_tmp = nullptr;
    }

    void SetUp() override
    {
        // Without a cluster the test fails here instead of being skipped, and gtest does not run
        // the test body after a fatal failure in SetUp.
        ASSERT_TRUE(test::haveCluster()) << "no test cluster";
        test::recorder().clear();
        // The wrapped programs leave a record of their starts, which lets a test check the order,
        // arguments and environment of what the restore ran.
        programs.PgDump = recording.wrapPostgreSql(QStringLiteral("pg_dump"));
        programs.PgRestore = recording.wrapPostgreSql(QStringLiteral("pg_restore"));
        programs.KelRestoreP = recording.wrap(QStringLiteral("KelRestoreP"),
                                              QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KelRestoreP")));
        // This program is given by its plain path, so a start of it would not show up in the
        // recording.
        programs.KelBackupP = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("KelBackupP"));
        // The source database is created by the first test that gets here and kept for the later
        // suites as well, because nothing resets the pointer. Containers of different schemas are
        // all made from it.
        if (!source)
            source = std::make_unique<db::ConnectionSettings>(test::createDatabase(QStringLiteral("zrodlo"), false));
    }

    // A container of the schema Schema holding one table of goods whose
    // first row's name is Marker.
    QString makeContainer(const QString& schema, const QString& marker)
    {
        return test::makeContainer(*source, folder.path(), schema, marker, ArchivePassword);
    }

    // Header is the schema name the restore is told to expect in the container, and name is what
    // the user typed for the new company. They are separate so that a test can make them differ or
    // disagree with the container. The default major of 15 is the lowest that gets past the
    // version check.
    bool restore(const QString& container, const QString& header, const QString& name,
                 const QString& archivePassword = ArchivePassword, int major = 15)
    {
        const db::ConnectionSettings admin = test::adminSettings();
        return maintenance::RestoreDatabase(QFileInfo(container).path(), QFileInfo(container).fileName(), header, name,
                                            admin.password, archivePassword, &memo, &bar, major, admin.host,
                                            QString::number(admin.port), programs);
    }

    // The restore's private folders in the temporary folder.
    static QStringList leftInTemporaryFolder()
    {
        return s_tmp->entries({QStringLiteral("kel-odtwarzanie-*")});
    }

    // Reads the marker as the company itself, with the company password. A match with the marker
    // given to makeContainer therefore shows both which data is in the database and that its login
    // works.
    QString marker(const QString& name) { return test::companyMarker(name, CompanyPassword); }

    test::RecordingPrograms recording;
    // A test may swap one of these paths for a failing program, and since the member belongs to
    // one fixture object the change ends with that test.
    maintenance::TMaintenancePrograms programs;
    QTemporaryDir folder;
    QPlainTextEdit memo;
    QProgressBar bar;
    test::ProfileFolder profiles;
    static inline test::PrivateTemporaryFolder* s_tmp = nullptr;
    static inline std::unique_ptr<db::ConnectionSettings> source;
};

} // namespace

TEST_F(RestoreDatabaseTest, AServerBefore15StartsNothing)
{
    const QString container = makeContainer(QStringLiteral("stary"), QStringLiteral("x"));
    // The text is a sentinel: if the refused restore cleared the memo or wrote to it, the
    // comparison in the loop would fail.
    memo.setPlainText(QStringLiteral("przed"));
    // 14 is the highest major that must be refused, one below the 15 used by the other tests.
    for (int major : {8, 9, 10, 14}) {
        EXPECT_FALSE(restore(container, QStringLiteral("stary"), QStringLiteral("Stary"), ArchivePassword, major));
        // The container was built before the loop and its making is not recorded, so an empty list
        // here speaks for the restore alone.
        EXPECT_TRUE(recording.starts().isEmpty()) << major;
        EXPECT_EQ(memo.toPlainText(), QStringLiteral("przed"));
    }
    EXPECT_FALSE(roleExists(QStringLiteral("stary")));
    // The refusal shows no message, so the return value is all the caller learns from it.
    EXPECT_EQ(test::recorder().count(), 0u);
}

// One naming case: header is the schema in the container, typed is the name the user enters, and
// company is the lower-case form expected on the server, such as Nowa_2017 giving nowa_2017.
struct NameCase {
    const char* what;
    QString header;
    QString typed;
    QString company;
};

class RestoreNames : public RestoreDatabaseTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RestoreNames, GivesRoleDatabaseSchemaAndProfileTheLowerCaseName)
{
    const NameCase& c = GetParam();
    // Clears the company first, so the restore has to create role and database itself and the
    // checks below cannot pass on leftovers of an earlier run.
    dropCompany(c.company);
    const QString container = makeContainer(c.header, QStringLiteral("Pierwszy"));
    ASSERT_TRUE(restore(container, c.header, c.typed)) << memo.toPlainText().toStdString();
    EXPECT_EQ(test::recorder().count(), 0u);

    // A plain role that owns its database and schema and logs in with the
    // company password; the schema is found without qualification.
    EXPECT_FALSE(adminValue(QStringLiteral("SELECT rolsuper OR rolcreaterole FROM pg_roles WHERE rolname = :N"),
                            {c.company})
                     .toBool());
    // The stored verifier begins with its method name, so the LIKE tells a SCRAM password from an
    // MD5 one. pg_authid can be read by superusers only, hence the admin connection.
    EXPECT_TRUE(adminValue(QStringLiteral("SELECT rolpassword LIKE 'SCRAM-SHA-256$%' FROM pg_authid WHERE rolname = :N"),
                           {c.company})
                    .toBool());
    EXPECT_EQ(adminValue(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = :N"), {c.company})
                  .toString(),
              c.company);
    // The Polish letters checked below must survive in this single-byte encoding.
    EXPECT_EQ(adminValue(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = :N"),
                         {c.company})
                  .toString(),
              QStringLiteral("WIN1250"));
    auto company = openAsCompany(c.company);
    // The marker is the first row; the other two rows hold Polish letters, so a wrong conversion
    // between encodings would show up in the joined text.
    EXPECT_EQ(test::text(*company, QStringLiteral("SELECT string_agg(nazwa, ',' ORDER BY id) FROM towar")),
              QStringLiteral("Pierwszy,Żółta łódź,Gęś"));
    // The query joins every schema that has a table named towar. A copy left under the old schema
    // name would add a second entry after a comma, so equality with, for example,
    // nowa_2017/nowa_2017 proves that the schema was renamed, not duplicated, and that the company
    // owns it.
    EXPECT_EQ(test::text(*company, QStringLiteral("SELECT string_agg(n.nspname || '/' || pg_get_userbyid(n.nspowner), ',') "
                                                  "FROM pg_namespace n JOIN pg_class t ON t.relnamespace = n.oid "
                                                  "WHERE t.relname = 'towar'")),
              c.company + u'/' + c.company);

    // The profile for the login, named as typed.
    QString name, host, port, database, user, password;
    // The file name and the display name keep the typed letter case, while the database and user
    // inside are in lower case.
    ASSERT_TRUE(connection::LoadConnectionFile(profiles.file(c.typed + QStringLiteral(".ini")), name, host, port, database,
                                               user, password));
    EXPECT_EQ(name, c.typed);
    EXPECT_EQ(database, c.company);
    EXPECT_EQ(user, c.company);
    EXPECT_EQ(password, CompanyPassword);

    // Nothing is left on the server or in the temporary folder.
    EXPECT_EQ(strayDatabases(c.company), 0);
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

// In the first case the schema already has its final name and just the typed letters differ. In
// the second the schema firma_zrodlo has to become nowa_2017.
INSTANTIATE_TEST_SUITE_P(
    Names, RestoreNames,
    ::testing::Values(NameCase{"one name in another letter case", QStringLiteral("firma_odtw"),
                               QStringLiteral("Firma_Odtw"), QStringLiteral("firma_odtw")},
                      NameCase{"a new name", QStringLiteral("firma_zrodlo"), QStringLiteral("Nowa_2017"),
                               QStringLiteral("nowa_2017")}));

TEST_F(RestoreDatabaseTest, SecretsReachOnlyTheirProgramsEnvironments)
{
    dropCompany(QStringLiteral("sekrety"));
    const QString container = makeContainer(QStringLiteral("sekrety"), QStringLiteral("s"));
    ASSERT_TRUE(restore(container, QStringLiteral("sekrety"), QStringLiteral("Sekrety")));
    const QString admin = test::adminSettings().password;
    const QList<test::RecordedStart> starts = recording.runs();
    // The expected order is unpacking the container, listing the dump, then restoring it. This
    // must be a fatal assertion, because the lines below index the first three starts.
    ASSERT_EQ(recording.programsRun(), (QStringList{QStringLiteral("KelRestoreP"), QStringLiteral("pg_restore"), QStringLiteral("pg_restore")}));
    EXPECT_EQ(starts[0].arguments.value(2), QStringLiteral("-"));
    EXPECT_EQ(starts[0].secrets.value(QStringLiteral("KEL_ARCHIVE_PASSWORD")), ArchivePassword);
    EXPECT_FALSE(starts[0].secrets.contains(QStringLiteral("PGPASSWORD")));
    EXPECT_EQ(starts[1].arguments.value(0), QStringLiteral("--list"));
    // Listing a dump reads the file without connecting to a server, so this start needs no
    // password at all.
    EXPECT_TRUE(starts[1].secrets.isEmpty());
    EXPECT_EQ(starts[2].secrets.value(QStringLiteral("PGPASSWORD")), admin);
    EXPECT_FALSE(starts[2].secrets.contains(QStringLiteral("KEL_ARCHIVE_PASSWORD")));
    // Command lines can be seen in process lists, so no argument of any start may carry a
    // password. The search is for a substring, which also catches one embedded in a longer
    // argument such as a connection string.
    for (const test::RecordedStart& s : starts)
        for (const QString& a : s.arguments)
            for (const QString& secret : {admin, ArchivePassword, CompanyPassword})
                EXPECT_FALSE(a.contains(secret)) << s.program.toStdString() << " " << a.toStdString();
    // The passwords belong in the environments of the started programs, so this process must not
    // have them in its own, where every later child would inherit them.
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("PGPASSWORD"));
    EXPECT_TRUE(qEnvironmentVariableIsEmpty("KEL_ARCHIVE_PASSWORD"));
}

TEST_F(RestoreDatabaseTest, ASecondRestoreUnderOneNameReplacesTheFirst)
{
    dropCompany(QStringLiteral("druga"));
    ASSERT_TRUE(restore(makeContainer(QStringLiteral("druga"), QStringLiteral("Pierwszy")), QStringLiteral("druga"),
                        QStringLiteral("Druga")));
    const QByteArray profile = profiles.read(QStringLiteral("Druga.ini"));
    ASSERT_FALSE(profile.isEmpty());
    // The same schema is packed again with another marker, so the marker read afterwards tells
    // which of the two restores the database came from.
    ASSERT_TRUE(restore(makeContainer(QStringLiteral("druga"), QStringLiteral("Drugi")), QStringLiteral("druga"),
                        QStringLiteral("Druga")));
    EXPECT_EQ(marker(QStringLiteral("druga")), QStringLiteral("Drugi"));
    EXPECT_EQ(strayDatabases(QStringLiteral("druga")), 0);
    // The profile of the first restore stays as it was.
    EXPECT_EQ(profiles.read(QStringLiteral("Druga.ini")), profile);
}

TEST_F(RestoreDatabaseTest, ADatabaseInUseIsNotReplaced)
{
    dropCompany(QStringLiteral("zajeta"));
    ASSERT_TRUE(restore(makeContainer(QStringLiteral("zajeta"), QStringLiteral("Stary")), QStringLiteral("zajeta"),
                        QStringLiteral("Zajeta")));
    // This connection stays open until the end of the test, and it is what makes the database
    // count as in use during the second restore.
    auto user = openAsCompany(QStringLiteral("zajeta"));
    EXPECT_FALSE(restore(makeContainer(QStringLiteral("zajeta"), QStringLiteral("Nowy")), QStringLiteral("zajeta"),
                         QStringLiteral("Zajeta")));
    ASSERT_EQ(test::recorder().count(DialogKind::Error), 1u);
    EXPECT_TRUE(test::recorder().last().text().contains(QStringLiteral("jest używana")));
    // The query runs on the connection opened before the refused restore, so it also shows that
    // the session was not cut off.
    EXPECT_EQ(test::value(*user, QStringLiteral("SELECT nazwa FROM towar WHERE id = 1")).toString(), QStringLiteral("Stary"));
    EXPECT_EQ(strayDatabases(QStringLiteral("zajeta")), 0);
}

// Each kind breaks a different input of the restore: the container's bytes, the archive password,
// the pg_restore program or the header.
struct FailureCase {
    const char* what;
    enum Kind { CorruptContainer, WrongPassword, FailingPgRestore, MissingSchema } kind;
};

class RestoreFailure : public RestoreDatabaseTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RestoreFailure, LeavesTheOldDatabaseAndRoleWorkingAndDropsWhatItMade)
{
    const FailureCase& c = GetParam();
    // The new name must not exist beforehand, or the checks that the failed restore left no such
    // role and database would prove nothing.
    dropCompany(QStringLiteral("nowa_bledna"));
    // The old company of the earlier cases is reused: each case must leave
    // it as it found it.
    if (!databaseExists(QStringLiteral("stara"))) {
        ASSERT_TRUE(restore(makeContainer(QStringLiteral("stara"), QStringLiteral("Stary")), QStringLiteral("stara"),
                            QStringLiteral("Stara")));
    }
    ASSERT_EQ(marker(QStringLiteral("stara")), QStringLiteral("Stary"));
    // The container holds the marker Nowy while the old company holds Stary, so a failed restore
    // that still replaced the data would be noticed.
    QString container = makeContainer(QStringLiteral("stara"), QStringLiteral("Nowy"));
    QString header = QStringLiteral("stara");
    QString archivePassword = ArchivePassword;
    switch (c.kind) {
    case FailureCase::CorruptContainer: {
        QFile f(container);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Overwrites 400 bytes from offset 133 with as many others, so the file keeps its length
        // and only its content is damaged.
        bytes.replace(128 + 5, 400, QByteArray(400, 'x'));
        // Reading left the position at the end of the file; without the seek the damaged bytes
        // would be appended after the intact ones.
        f.seek(0);
        f.write(bytes);
        break;
    }
    case FailureCase::WrongPassword:
        archivePassword = QStringLiteral("archiwum-1");
        break;
    case FailureCase::FailingPgRestore:
        // Replaces the wrapper made in SetUp, so KelRestoreP still runs as usual and the trouble
        // begins at pg_restore.
        programs.PgRestore = recording.wrapPostgreSql(QStringLiteral("pg_restore"), 1, QStringLiteral("--list"));
        break;
    case FailureCase::MissingSchema:
        // The container was made from the schema stara, so a header of inna names a schema it does
        // not hold.
        header = QStringLiteral("inna");
        break;
    }
    // The first target already exists and must survive the failure; the second is new, and nothing
    // of it may remain. The same broken input is used for both.
    for (const QString& target : {QStringLiteral("Stara"), QStringLiteral("Nowa_Bledna")}) {
        EXPECT_FALSE(restore(container, header, target, archivePassword)) << c.what;
        EXPECT_EQ(marker(QStringLiteral("stara")), QStringLiteral("Stary")) << c.what;
        EXPECT_FALSE(roleExists(QStringLiteral("nowa_bledna"))) << c.what;
        EXPECT_FALSE(databaseExists(QStringLiteral("nowa_bledna"))) << c.what;
        EXPECT_EQ(strayDatabases(QStringLiteral("stara")) + strayDatabases(QStringLiteral("nowa_bledna")), 0) << c.what;
    }
    // A failed restore must not leave a profile either, since it would point to a database that
    // does not exist.
    EXPECT_FALSE(QFileInfo::exists(profiles.file(QStringLiteral("Nowa_Bledna.ini"))));
    EXPECT_TRUE(leftInTemporaryFolder().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Failures, RestoreFailure,
                         ::testing::Values(FailureCase{"a corrupt container", FailureCase::CorruptContainer},
                                           FailureCase{"a wrong archive password", FailureCase::WrongPassword},
                                           FailureCase{"a failing pg_restore", FailureCase::FailingPgRestore},
                                           FailureCase{"a header naming another schema", FailureCase::MissingSchema}));

TEST_F(RestoreDatabaseTest, NamesOfTheServerAndItsSuperusersAreRefused)
{
    // Roles belong to the whole cluster, so one left by an interrupted run is dropped before it is
    // created again.
    test::adminExec(QStringLiteral("DROP ROLE IF EXISTS szef; CREATE ROLE szef SUPERUSER LOGIN"));
    const QString container = makeContainer(QStringLiteral("szef"), QStringLiteral("x"));
    // Szef is a superuser role, and postgres and Template1 match databases the server brings
    // along. The capital letters show that the check is made on the lower-case name.
    for (const QString& name : {QStringLiteral("Szef"), QStringLiteral("postgres"), QStringLiteral("Template1")}) {
        // Clearing inside the loop makes the count of one error hold for each name separately.
        test::recorder().clear();
        EXPECT_FALSE(restore(container, QStringLiteral("szef"), name)) << name.toStdString();
        EXPECT_EQ(test::recorder().count(DialogKind::Error), 1u) << name.toStdString();
    }
    // A successful restore leaves a plain role, so a role that is still a superuser shows that the
    // refusal came before any change to it.
    EXPECT_TRUE(adminValue(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = 'szef'")).toBool());
    EXPECT_FALSE(databaseExists(QStringLiteral("szef")));
    EXPECT_EQ(strayDatabases(QStringLiteral("szef")), 0);
    test::adminExec(QStringLiteral("DROP ROLE szef"));
}
