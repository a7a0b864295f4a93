/*
 * Exercises profile access from outside: through functions resolved from the connection library at
 * run time, and through the kel_write_profile program run as a separate process. The library tests
 * hand their own message recorder and combo to the manager and then look at what arrived there.
 * Files written either way are read back with LoadConnectionFile, called directly, so both routes
 * have to agree on the format.
 */
#include "ModalHelper.h"
#include "ProfileFolder.h"

#include "core/KelConnectionApi.h"
#include "connection/LoginNarzedziaDll.h"
#include "tests/support/MessageRecorder.h"
#include "ui/ProfileComboAdapter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLibrary>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kel::connection;
using kel::test::ProfileFolder;
using kel::test::recorder;

namespace {

// Loads the library anew for each test; a fatal failure in SetUp keeps the test body from running
// with null function pointers.
class KelConnectionLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder().clear();
        library.setFileName(KelConnectionLibraryPath());
        ASSERT_TRUE(library.load()) << library.errorString().toStdString();
        // resolve() returns an untyped pointer, so nothing checks the signature: the Proc types
        // have to match the exported functions exactly.
        getConnections = reinterpret_cast<GetConnectionsProc>(library.resolve(GetConnectionsExport));
        saveConnectionFile = reinterpret_cast<SaveConnectionFileProc>(library.resolve(SaveConnectionFileExport));
        showLoginNarzedzia = reinterpret_cast<ShowLoginNarzedziaProc>(library.resolve(ShowLoginNarzedziaExport));
        ASSERT_TRUE(getConnections && saveConnectionFile && showLoginNarzedzia);
    }

    QString connections()
    {
        // Starts with text in it to show that the call replaces the string and does not append to
        // it.
        QString list = "stale";
        getConnections(list);
        return list;
    }

    QLibrary library;
    GetConnectionsProc getConnections = nullptr;
    SaveConnectionFileProc saveConnectionFile = nullptr;
    ShowLoginNarzedziaProc showLoginNarzedzia = nullptr;
    ProfileFolder folder;
};

// Runs the tool with the given profile folder and returns its exit code, or -1 if it crashed. The
// password travels in the environment, not in the arguments; a null pointer means that the
// variable is not set.
int runWriteProfile(const QStringList& args, const QString& home, const QString* password, QString* err = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KEL_HOME", home);
    // Removes a value inherited from the test's own environment, which would otherwise hide the
    // case without a password.
    env.remove("KEL_PROFILE_PASSWORD");
    if (password)
        env.insert("KEL_PROFILE_PASSWORD", *password);
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + "/kel_write_profile", args);
    p.waitForFinished(30000);
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST_F(KelConnectionLibrary, ExportsListAndWriteProfiles)
{
    EXPECT_EQ(connections(), QString());
    ASSERT_TRUE(saveConnectionFile(folder.file("Biuro.ini"), "Biuro", "h", "5432", "d", "u", "tajne"));
    // Refused because the file exists; the host read back below is still "h".
    EXPECT_FALSE(saveConnectionFile(folder.file("Biuro.ini"), "Biuro", "other", "5432", "d", "u", "x"));
    EXPECT_EQ(connections(), QString("Biuro\r\n"));

    QString n, h, p, d, u, pw;
    ASSERT_TRUE(LoadConnectionFile(folder.file("Biuro.ini"), n, h, p, d, u, pw));
    EXPECT_EQ(h, "h");
    EXPECT_EQ(pw, "tajne");
}

TEST_F(KelConnectionLibrary, ManagerTalksThroughTheCallersMessagesAndCombo)
{
    ASSERT_TRUE(saveConnectionFile(folder.file("a.ini"), "a", "h", "1", "d", "u", "p"));
    ASSERT_TRUE(saveConnectionFile(folder.file("b.ini"), "b", "h", "1", "d", "u", "p"));
    QComboBox combo;
    combo.addItems(SplitConnectionList(connections()));
    QComboBoxProfileCombo comboApi(&combo);

    // The form and its widgets are found by object name, so renaming one of them in the dialog
    // breaks this test.
    kel::test::whenShownNamed("LoginNarzedziaDllForm", [](QWidget* form) {
        auto* list = form->findChild<QListWidget*>("ListConnections");
        ASSERT_TRUE(list);
        EXPECT_EQ(list->count(), 2);
        form->findChild<QPushButton*>("btnUsun")->click(); // nothing selected: a message
        // Queued after the first click, which shows a message that needs no answer; the Yes is for
        // the question that follows.
        recorder().answer(kel::ui::ModalResult::Yes);
        list->setCurrentRow(0);
        form->findChild<QPushButton*>("btnUsun")->click();
        // The delete has rebuilt the list, so row 0 is now "b". Choosing it again is what makes
        // the call return 0.
        list->setCurrentRow(0);
        form->findChild<QPushButton*>("btnZamknij")->click();
    });
    EXPECT_EQ(showLoginNarzedzia(nullptr, &comboApi, &recorder()), 0);

    ASSERT_EQ(recorder().count(), 2u);
    EXPECT_EQ(recorder().messages()[0].text(), "Wybierz połączenie, które chcesz usunąć.");
    EXPECT_EQ(recorder().messages()[1].text(), "Czy usunąć wybrane połączenie?");
    EXPECT_FALSE(QFileInfo::exists(folder.file("a.ini")));
    // The caller's own combo has followed the delete through the adapter.
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "b");
}

TEST(KelWriteProfile, WritesAProfileWithThePasswordFromTheEnvironment)
{
    ProfileFolder folder;
    const QString home = folder.file("kel"); // created by the tool
    const QString password = "tajne hasło";
    QString err;
    ASSERT_EQ(runWriteProfile({"Biuro", "db", "5433", "kel_biuro", "kel"}, home, &password, &err), 0)
        << err.toStdString();
    const QString file = home + "/Biuro.ini";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QString n, h, p, d, u, pw;
    ASSERT_TRUE(LoadConnectionFile(file, n, h, p, d, u, pw));
    EXPECT_EQ(QStringList({n, h, p, d, u, pw}), QStringList({"Biuro", "db", "5433", "kel_biuro", "kel", password}));

    // An existing profile is kept unless replacing was asked for.
    const QString other = "inne";
    // Without --replace an existing profile ends in exit code 1, and the host stays "db".
    EXPECT_EQ(runWriteProfile({"Biuro", "db2", "5433", "kel_biuro", "kel"}, home, &other), 1);
    ASSERT_TRUE(LoadConnectionFile(file, n, h, p, d, u, pw));
    EXPECT_EQ(h, "db");
    EXPECT_EQ(runWriteProfile({"--replace", "Biuro", "db2", "5433", "kel_biuro", "kel"}, home, &other), 0);
    ASSERT_TRUE(LoadConnectionFile(file, n, h, p, d, u, pw));
    EXPECT_EQ(h, "db2");
    EXPECT_EQ(pw, other);

    // Refusals: no password variable, an unsafe name, a password too long.
    const QString tooLong(31, 'x');
    // A missing password variable and a refused name end with 2, a password that cannot be stored
    // with 1.
    EXPECT_EQ(runWriteProfile({"Nowy", "h", "1", "d", "u"}, home, nullptr), 2);
    EXPECT_EQ(runWriteProfile({"../Nowy", "h", "1", "d", "u"}, home, &password), 2);
    EXPECT_EQ(runWriteProfile({"Nowy", "h", "1", "d", "u"}, home, &tooLong), 1);
    EXPECT_EQ(QDir(home).entryList(QDir::Files), QStringList({"Biuro.ini"}));
    // This is where "../Nowy" would have landed, one level above the tool's folder.
    EXPECT_FALSE(QFileInfo::exists(folder.file("Nowy.ini")));
}
