// KelBackupP and KelRestoreP run as programs: exit code, standard error and
// the files they leave, for each way a caller can start them; and a company
// database that goes through pg_dump, both programs and pg_restore comes
// back with the same rows.
#include "maintenance/container/BackupContainer.h"

#include "platform/db/Query.h"
#include "tests/maintenance/MaintenanceTestFiles.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel;

namespace {



// Child processes do the work here, and the tests judge them by exit code, output and files. The
// table of cases goes through runProgram, which controls the password variable and keeps the two
// output channels apart; the round trip goes through runTool, which merges them for the failure
// message. Both expect KelBackupP and KelRestoreP in the folder of the test binary. Wrapping
// changes the dump in place by adding 128 bytes at each end, while unwrapping writes a second
// file. The round trip compares digests of the tables taken before the dump and after the restore.
struct ProgramRun {
    int exitCode = -1;
    QString errorText;
    QString standardOutput;
};

// With setEnv false the variable is absent, which is not the same as present and empty;
// envPassword is then ignored.
ProgramRun runProgram(const QString& name, const QStringList& args, const QString& envPassword = QString(),
               bool setEnv = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A variable inherited from the shell that runs the tests would let the case of "-" without a
    // password succeed.
    env.remove(QStringLiteral("KEL_ARCHIVE_PASSWORD"));
    if (setEnv)
        env.insert(QStringLiteral("KEL_ARCHIVE_PASSWORD"), envPassword);
    p.setProcessEnvironment(env);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(name), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    ProgramRun r;
    // A crashed program gives -1, which no case expects, so it cannot pass for an ordinary error
    // code.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // The texts are read as UTF-8, and the line end after the message is cut off before the
    // comparison.
    r.errorText = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.standardOutput = QString::fromUtf8(p.readAllStandardOutput());
    return r;
}

// What a case leaves behind.
enum class Files { DumpUnchanged, ContainerMade, NoOutput, OutputMade };

// One command line and its expected outcome. The arguments hold placeholders because the temporary
// folder does not exist yet when the table is built. An empty errorStart is stricter than it
// looks: standard error must then be empty.
struct ProgramCase {
    const char* what;
    const char* program;
    // {dump} the plain dump, {container} a container with password
    // "Tajne1", {out} the output path, {missing} a file that does not exist.
    QStringList args;
    bool setEnv;
    QString envPassword;
    int exitCode;
    QString errorStart;
    Files files;
};

const QString BackupParamError = QStringLiteral("Brak parametru!\nProces archiwizacji nie może być zakończony.");
const QString RestoreParamError = QStringLiteral("Brak parametru!\nProces przywrócenia archiwum nie może być zakończony.");
// KelRestoreP gives this text with exit code 3, both for a password that does not match and for a
// file that holds none.
const QString WrongPassword = QStringLiteral("Brak hasła!\nProces archiwizacji nie może być zakończony.");

class ArchivePrograms : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ArchivePrograms, EndWithTheirCodeTextAndFiles)
{
    const ProgramCase& c = GetParam();
    QTemporaryDir dir;
    const QString dump = QDir(dir.path()).filePath(QStringLiteral("firma_20171128_1127.kelb"));
    const QString container = QDir(dir.path()).filePath(QStringLiteral("archiwum.kelb"));
    const QString out = QDir(dir.path()).filePath(QStringLiteral("archiwum.kelb_"));
    // The dump is 1000 bytes long: the five letters a custom-format pg_dump archive begins with,
    // and 995 bytes of filler.
    const QByteArray dumpBytes = QByteArray("PGDMP") + QByteArray(995, 'd');
    test::writeFile(dump, dumpBytes);
    test::writeFile(container, dumpBytes);
    // The container is made in place from the same bytes, through the library and not through
    // KelBackupP, so the unwrap cases do not depend on the other program.
    ASSERT_TRUE(maintenance::WrapArchive(container, QStringLiteral("Tajne1"), QStringLiteral("firma")).ok());

    QStringList args;
    // Each argument is copied, since the parameter is shared and constant.
    for (QString a : c.args) {
        a.replace(QStringLiteral("{dump}"), dump);
        a.replace(QStringLiteral("{container}"), container);
        a.replace(QStringLiteral("{out}"), out);
        a.replace(QStringLiteral("{missing}"), QDir(dir.path()).filePath(QStringLiteral("brak.kelb")));
        args << a;
    }
    const ProgramRun r = runProgram(QString::fromLatin1(c.program), args, c.envPassword, c.setEnv);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
    EXPECT_TRUE(r.errorText.startsWith(c.errorStart)) << c.what << ": " << r.errorText.toStdString();
    // Every text starts with an empty string, so the check above proves nothing for a successful
    // run.
    if (c.errorStart.isEmpty()) {
        EXPECT_TRUE(r.errorText.isEmpty()) << c.what << ": " << r.errorText.toStdString();
    }
    EXPECT_TRUE(r.standardOutput.isEmpty());

    switch (c.files) {
    case Files::DumpUnchanged:
        EXPECT_EQ(test::readFile(dump), dumpBytes) << c.what;
        break;
    case Files::ContainerMade: {
        const QByteArray made = test::readFile(dump);
        // 128 bytes of header, the 1000 of the dump and 128 of trailer make 1256. The user is read
        // back from the first block and the password from the last.
        ASSERT_EQ(made.size(), 1256) << c.what;
        EXPECT_EQ(maintenance::ArchiveHeaderText(made.left(128)), QStringLiteral("firma"));
        EXPECT_EQ(maintenance::ArchiveTrailerPassword(made.right(128)), QStringLiteral("Tajne1"));
        break;
    }
    case Files::NoOutput:
        // A refused run must not leave even an empty output file.
        EXPECT_FALSE(QFileInfo::exists(out)) << c.what;
        break;
    case Files::OutputMade:
        // Unwrapping drops the header alone. The output is the container from byte 128 on, 1128
        // bytes here, with the trailer still at its end.
        EXPECT_EQ(test::readFile(out), test::readFile(container).mid(128)) << c.what;
        break;
    }
    // Nothing else is left in the folder.
    QStringList expected{QStringLiteral("archiwum.kelb"), QStringLiteral("firma_20171128_1127.kelb")};
    if (c.files == Files::OutputMade)
        expected << QStringLiteral("archiwum.kelb_");
    // The folder is listed by name, so the appended "archiwum.kelb_" has to move in front of the
    // "firma" file.
    expected.sort();
    // This also catches temporary files left behind and a "brak.kelb" created by opening a missing
    // file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected) << c.what;
}

// The exit codes in the table are 0 for success, 1 for a file that cannot be opened, 2 for
// parameters and 3 for the password. A "-" in place of the password takes it from the environment;
// without the variable it counts as a missing parameter, just like an empty argument.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, ArchivePrograms,
    ::testing::Values(
        ProgramCase{"wrap, password from the environment", "KelBackupP", {"{dump}", "-", "firma"}, true,
                    QStringLiteral("Tajne1"), 0, QString(), Files::ContainerMade},
        ProgramCase{"wrap, password on the command line", "KelBackupP", {"{dump}", "Tajne1", "firma"}, false, QString(), 0,
                    QString(), Files::ContainerMade},
        ProgramCase{"wrap, two parameters", "KelBackupP", {"{dump}", "Tajne1"}, false, QString(), 2, BackupParamError,
                    Files::DumpUnchanged},
        ProgramCase{"wrap, four parameters", "KelBackupP", {"{dump}", "Tajne1", "firma", "x"}, false, QString(), 2,
                    BackupParamError, Files::DumpUnchanged},
        ProgramCase{"wrap, an empty password counts it and the rest as missing", "KelBackupP", {"{dump}", "", "firma"},
                    false, QString(), 2, BackupParamError, Files::DumpUnchanged},
        ProgramCase{"wrap, an empty user", "KelBackupP", {"{dump}", "Tajne1", ""}, false, QString(), 2, BackupParamError,
                    Files::DumpUnchanged},
        ProgramCase{"wrap, \"-\" without the variable", "KelBackupP", {"{dump}", "-", "firma"}, false, QString(), 2,
                    BackupParamError, Files::DumpUnchanged},
        ProgramCase{"wrap, a missing dump", "KelBackupP", {"{missing}", "-", "firma"}, true, QStringLiteral("Tajne1"), 1,
                    QStringLiteral("Nie można otworzyć pliku"), Files::DumpUnchanged},
        ProgramCase{"unwrap, password from the environment", "KelRestoreP", {"{container}", "{out}", "-"}, true,
                    QStringLiteral("Tajne1"), 0, QString(), Files::OutputMade},
        ProgramCase{"unwrap, two parameters", "KelRestoreP", {"{container}", "{out}"}, false, QString(), 2,
                    RestoreParamError, Files::NoOutput},
        ProgramCase{"unwrap, an empty password", "KelRestoreP", {"{container}", "{out}", ""}, false, QString(), 2,
                    RestoreParamError, Files::NoOutput},
        ProgramCase{"unwrap, the password in another letter case", "KelRestoreP", {"{container}", "{out}", "-"}, true,
                    QStringLiteral("tajne1"), 3, WrongPassword, Files::NoOutput},
        ProgramCase{"unwrap, a plain dump has no password", "KelRestoreP", {"{dump}", "{out}", "-"}, true,
                    QStringLiteral("Tajne1"), 3, WrongPassword, Files::NoOutput},
        ProgramCase{"unwrap, a missing container", "KelRestoreP", {"{missing}", "{out}", "-"}, true,
                    QStringLiteral("Tajne1"), 1, QStringLiteral("Nie można otworzyć pliku"), Files::NoOutput}));

// Every table of a schema: its row count and a checksum of its rows.
QMap<QString, QString> tableDigests(db::Connection& c, const QString& schema)
{
    QMap<QString, QString> digests;
    db::Query tables(c, QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = :S ORDER BY 1"));
    tables.setParam(0, schema);
    tables.open();
    QStringList names;
    // first() already stands on the first row, so that row is read before next() is called. A
    // schema without tables gives an empty map.
    if (tables.first()) {
        do
            names << tables.field(0).asString();
        while (tables.next());
    }
    // The names are collected first, so the list of tables has been read to its end before further
    // queries use the same connection.
    for (const QString& t : names) {
        // Rows are sorted by their own text, because a restored table may return them in another
        // order. An empty table has nothing to aggregate; coalesce turns the NULL into an empty
        // text and the digest is "0:".
        digests.insert(t, test::text(c, QStringLiteral("SELECT count(*) || ':' || coalesce(md5(string_agg(r::text, "
                                                       "E'\\n' ORDER BY r::text)), '') FROM %1.%2 r")
                                            .arg(db::Connection::quoteIdentifier(schema), db::Connection::quoteIdentifier(t))));
    }
    return digests;
}

// Returns the exit code, or -1 after a crash or five minutes without an end. The output is not
// filled in after a timeout.
int runTool(const QString& program, const QStringList& args, const QString& password, QString* output = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both variables are set for every tool: the PostgreSQL programs read the first, the archive
    // programs the second. Wrapping and unwrapping thus get the same password, one with a space
    // and a Polish letter in it.
    env.insert(QStringLiteral("PGPASSWORD"), password);
    env.insert(QStringLiteral("KEL_ARCHIVE_PASSWORD"), QStringLiteral("Hasło archiwum"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(300000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(ArchiveRoundTrip, ACompanyComesBackWithTheSameRows)
{
    ASSERT_TRUE(test::haveCluster()) << "no test cluster";
    auto company = test::openCompany();
    // Polish letters and a long dash make a wrong encoding anywhere on the way change the digest
    // of this table.
    test::exec(*company, QStringLiteral("UPDATE PODMIOT SET NAZWA = 'Zażółć gęślą jaźń – Sp. z o.o.'"));
    const db::ConnectionSettings source = company->settings();
    // The company's schema bears the name of its database user.
    const QString schema = source.user;
    const QMap<QString, QString> before = tableDigests(*company, schema);
    // Two empty maps would compare equal at the end, so the test first makes sure there are tables
    // to compare.
    ASSERT_GT(before.size(), 20);

    QTemporaryDir dir;
    const QString container = QDir(dir.path()).filePath(QStringLiteral("firma.kelb"));
    const QString bin = test::PostgreSqlBinFolder();
    QString out;
    // The schema name is quoted inside the argument because pg_dump reads it as a pattern and
    // would fold unquoted capitals. Choosing a schema leaves out extensions and large objects, so
    // pg_trgm and -b are asked for by name.
    ASSERT_EQ(runTool(QDir(bin).filePath(QStringLiteral("pg_dump")),
                      {QStringLiteral("-h"), source.host, QStringLiteral("-p"), QString::number(source.port),
                       QStringLiteral("-U"), source.user, QStringLiteral("-F"), QStringLiteral("c"), QStringLiteral("-b"),
                       QStringLiteral("-f"), container, QStringLiteral("-e"), QStringLiteral("pg_trgm"),
                       QStringLiteral("-n"), u'"' + schema + u'"',
                       QStringLiteral("-d"), source.database},
                      source.password, &out),
              0)
        << out.toStdString();
    const QString self = QCoreApplication::applicationDirPath();
    // The file is wrapped in place: from here on it no longer starts as a pg_dump archive.
    ASSERT_EQ(runTool(QDir(self).filePath(QStringLiteral("KelBackupP")), {container, QStringLiteral("-"), schema},
                      QString(), &out),
              0)
        << out.toStdString();
    const QString unwrapped = container + u'_';
    ASSERT_EQ(runTool(QDir(self).filePath(QStringLiteral("KelRestoreP")), {container, unwrapped, QStringLiteral("-")},
                      QString(), &out),
              0)
        << out.toStdString();
    // The trailer stays in the unwrapped file, so the restore below also shows that pg_restore
    // accepts the 128 bytes after the archive.
    EXPECT_EQ(QFileInfo(unwrapped).size(), QFileInfo(container).size() - 128);

    const db::ConnectionSettings target = test::createDatabase(QStringLiteral("odtworzona"), false);
    // With -O the objects belong to the user who restores them, and the role that owned them in
    // the source is not needed.
    ASSERT_EQ(runTool(QDir(bin).filePath(QStringLiteral("pg_restore")),
                      {QStringLiteral("-Fc"), QStringLiteral("-h"), target.host, QStringLiteral("-p"),
                       QString::number(target.port), QStringLiteral("-U"), target.user, QStringLiteral("-d"),
                       target.database, QStringLiteral("-O"), unwrapped},
                      target.password, &out),
              0)
        << out.toStdString();
    db::Connection restored(target);
    restored.open();
    // The schema keeps its name in the new database. Map equality covers names as well as digests,
    // so a lost or an extra table fails too.
    EXPECT_EQ(tableDigests(restored, schema), before);
}
