/*
 * Checks how profile files are listed, saved, loaded and overwritten, often by writing raw bytes
 * on one side and using the API on the other. A listed name is turned back into a path by
 * ProfileFilePath and then read by LoadConnectionFile. SaveConnectionFile creates new files and
 * OverwriteConnectionFile changes existing ones, so the two refuse opposite situations. Each test
 * that touches the disk works in its own ProfileFolder.
 */
#include "ProfileFolder.h"

#include "core/ConnectionProfiles.h"
#include "core/KelConnectionApi.h"
#include "core/VornAdminCode.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kel::connection;
using kel::test::ProfileFolder;

namespace {

// Enough to be listed: what counts is the [Kel] section, and the empty Pass loads as an empty
// password.
const QByteArray kProfile = "[Kel]\nName=x\nHost=h\nPort=1\nDB=d\nUser=u\nPass=\n";

QStringList list(const ProfileFolder& folder)
{
    return ListConnectionProfiles(folder.path(), ProfileMask, ProfileSection);
}

// Permission bits without the file type. If stat fails, the zeroed struct gives 0, which cannot
// pass for 0600.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

// Collects warnings written to the log while it lives.
class LogCapture {
public:
    // Qt takes a plain function as its handler, so the lines live in a static list. Clearing it
    // here drops what an earlier capture left, and two captures alive at once would share it. The
    // destructor puts the previous handler back.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtWarningMsg)
            s_lines << msg;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

TEST(ConnectionProfiles, ListsOnlyProfileFilesSortedByName)
{
    ProfileFolder folder;
    folder.write("b.ini", kProfile);
    folder.write("A.ini", kProfile);
    folder.write("c.ini", "[Other]\nHost=h\n");        // no Kel section
    folder.write("d.txt", kProfile);                    // not *.ini
    folder.write("X.INI", kProfile);                    // name + ".ini" would not find it
    folder.write(".ini", kProfile);                     // no name at all
    folder.write("lower.ini", "; comment\n[ kel ]\nHost=h\n");
    folder.write("a.ini.ini", kProfile);
    // A folder whose name fits the mask must not be taken for a profile.
    QDir(folder.path()).mkdir("folder.ini");

    // "lower" is included although its header is "[ kel ]": case and blanks inside the brackets do
    // not matter. a.ini.ini appears as "a.ini", losing one extension.
    EXPECT_EQ(list(folder), QStringList({"A", "a.ini", "b", "lower"}));
}

TEST(ConnectionProfiles, ProfileNameLeadsBackToItsFile)
{
    // Only the trailing extension goes: the name rebuilt into a path must
    // load the very file that was listed.
    ProfileFolder folder;
    folder.write("a.ini.ini", "[Kel]\nName=first\n");
    folder.write("a.ini", "[Kel]\nName=second\n");
    for (const QString& name : list(folder)) {
        QString n, h, p, d, u, pw;
        ASSERT_TRUE(LoadConnectionFile(ProfileFilePath(folder.path(), name), n, h, p, d, u, pw));
        // The name "a.ini" becomes a.ini.ini and loads "first"; the name "a" becomes a.ini and
        // loads "second". Stripping both extensions would give "a" twice and lose one profile.
        EXPECT_EQ(n, name == "a.ini" ? "first" : "second") << name.toStdString();
    }
}

TEST(ConnectionProfiles, BrokenFilesAreSkippedWithAWarning)
{
    ProfileFolder folder;
    folder.write("good.ini", kProfile);
    // The length is given because the data holds zero bytes: 11 characters of text plus 3 binary
    // ones make 14. Without it the array would end at the first zero.
    folder.write("binary.ini", QByteArray("[Kel]\nHost=\0\0\x01", 14));
    folder.write("header.ini", "[Kel\nHost=h\n");
    // 6 + 71,680 = 71,686 bytes; the file is skipped in spite of its proper [Kel] header.
    folder.write("huge.ini", "[Kel]\n" + QByteArray(70 * 1024, 'x'));
    folder.write("locked.ini", kProfile);
    QFile::setPermissions(folder.file("locked.ini"), QFileDevice::Permissions());

    LogCapture log;
    QStringList names = list(folder);
    if (::geteuid() == 0) // root reads any file
        names.removeAll("locked");
    EXPECT_EQ(names, QStringList({"good"}));
    // The locked file is left out of this check because root can read it, and then no warning is
    // due.
    for (const char* file : {"binary.ini", "header.ini", "huge.ini"})
        EXPECT_TRUE(log.text().contains(folder.file(file))) << file << "\n" << log.text().toStdString();
    EXPECT_TRUE(log.text().contains("uszkodzony nagłówek sekcji w wierszu 1")) << log.text().toStdString();
}

TEST(ConnectionProfiles, FolderThatCannotBeReadGivesNoNames)
{
    ProfileFolder folder;
    EXPECT_TRUE(ListConnectionProfiles(folder.file("missing"), ProfileMask, ProfileSection).isEmpty());
    // A path that exists but is not a folder gives an empty list too.
    folder.write("plain-file", kProfile);
    EXPECT_TRUE(ListConnectionProfiles(folder.file("plain-file"), ProfileMask, ProfileSection).isEmpty());
}

TEST(ConnectionProfiles, GetConnectionsEndsEveryNameWithCrLf)
{
    ProfileFolder folder;
    // No path is passed in, so this relies on ProfileFolder having made its folder the current
    // profile folder.
    EXPECT_EQ(GetConnectionsText(), QString());
    folder.write("one.ini", kProfile);
    folder.write("two.ini", kProfile);
    EXPECT_EQ(GetConnectionsText(), QString("one\r\ntwo\r\n"));
    // The closing CR LF must not produce a third, empty name.
    EXPECT_EQ(SplitConnectionList(GetConnectionsText()), QStringList({"one", "two"}));
}

TEST(ConnectionProfiles, SaveWritesTheSixKeysPrivatelyAndLoadReadsThemBack)
{
    ProfileFolder folder;
    const QString file = folder.file("Firma Łódź.ini");
    const QString password = QString::fromUtf8("zażółć gęślą jaźń");
    ASSERT_TRUE(SaveConnectionFile(file, "Firma Łódź", "db.example", "5433", "kel_firma", "kel", password));
    // The file holds a password, so group and others get no access.
    EXPECT_EQ(modeOf(file), 0600u);

    // The final line break would leave an empty last piece; skipping it leaves the header and six
    // keys, seven lines.
    const QStringList lines = QString::fromUtf8(folder.read("Firma Łódź.ini")).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], "[Kel]");
    const QStringList keys = {"Name=Firma Łódź", "Host=db.example", "Port=5433", "DB=kel_firma", "User=kel"};
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(lines[i + 1], keys[i]);
    ASSERT_TRUE(lines[6].startsWith("Pass="));
    const QString pass = lines[6].mid(5);
    // These 17 characters are stored as 128. The length matters on the way back: a Pass of another
    // size, such as "ABC", loads as an empty password.
    EXPECT_EQ(pass.size(), 128);
    EXPECT_FALSE(pass.contains(password));

    QString n, h, p, d, u, pw;
    ASSERT_TRUE(LoadConnectionFile(file, n, h, p, d, u, pw));
    EXPECT_EQ(QStringList({n, h, p, d, u, pw}),
              QStringList({"Firma Łódź", "db.example", "5433", "kel_firma", "kel", password}));
}

TEST(ConnectionProfiles, SaveNeverTouchesAnExistingFile)
{
    ProfileFolder folder;
    folder.write("taken.ini", kProfile);
    // The owner may write the file, so the refusal below comes from its existence and not from its
    // permissions.
    QFile::setPermissions(folder.file("taken.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(SaveConnectionFile(folder.file("taken.ini"), "taken", "other", "1", "d", "u", "p"));
    EXPECT_EQ(folder.read("taken.ini"), kProfile);

    // Nor what a link in its place points at.
    folder.write("target", "keep");
    QFile::link(folder.file("target"), folder.file("link.ini"));
    EXPECT_FALSE(SaveConnectionFile(folder.file("link.ini"), "link", "h", "1", "d", "u", "p"));
    EXPECT_EQ(folder.read("target"), "keep");
}

TEST(ConnectionProfiles, RefusedValuesWriteNothing)
{
    ProfileFolder folder;
    // Each row has one value that cannot be stored. The line break matters because the host would
    // otherwise add a Pass line of its own to the file.
    struct Case {
        const char* what;
        QString host;
        QString password;
    } cases[] = {
        {"password longer than 30", "h", QString(31, 'a')},
        {"password outside code page 1250", "h", QString::fromUtf8("пароль")},
        {"line break in a value", "h\nPass=x", "p"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(SaveConnectionFile(folder.file("p.ini"), "p", c.host, "1", "d", "u", c.password)) << c.what;
        // The path is the same for each case, so a file left behind would make the next save fail
        // for the wrong reason.
        EXPECT_FALSE(QFileInfo::exists(folder.file("p.ini"))) << c.what;
    }
    // Exactly 30 characters are still accepted, which places the limit between 30 and 31.
    EXPECT_TRUE(SaveConnectionFile(folder.file("p.ini"), "p", "h", "1", "d", "u", QString(30, 'a')));
}

TEST(ConnectionProfiles, LoadRules)
{
    ProfileFolder folder;
    // Filled with a marker to show that a failed load leaves the caller's strings as they were.
    QString n = "keep", h = "keep", p = "keep", d = "keep", u = "keep", pw = "keep";
    EXPECT_FALSE(LoadConnectionFile(folder.file("missing.ini"), n, h, p, d, u, pw));
    EXPECT_EQ(QStringList({n, h, p, d, u, pw}), QStringList(6, "keep"));

    // A missing Port key gives 5432, but a key that is present and empty stays empty. Blanks
    // around values and enclosing quotes are dropped, and a second [Kel] section is ignored.
    struct Case {
        const char* content;
        const char* port;
        const char* host;
        const char* password;
    } cases[] = {
        {"[Kel]\nHost=h\n", "5432", "h", ""},                                    // no Port key
        {"[Kel]\nPort=\n", "", "", ""},                                          // empty Port stays empty
        {"[KEL]\r\nport = 6000 \r\nHOST=\"quoted\"\r\n", "6000", "quoted", ""},   // Windows spelling
        {"[Other]\nPort=1\n[Kel]\nPort=2\n[Kel]\nPort=3\n", "2", "", ""},        // first Kel section
        {"[Kel]\nPass=ABC\n", "5432", "", ""},                                   // not 128 letters
    };
    // The strings are not reset between cases, so a successful load has to clear absent keys: the
    // first case leaves the host "h" and the second expects it empty.
    for (const Case& c : cases) {
        folder.write("c.ini", c.content);
        ASSERT_TRUE(LoadConnectionFile(folder.file("c.ini"), n, h, p, d, u, pw)) << c.content;
        EXPECT_EQ(p, c.port) << c.content;
        EXPECT_EQ(h, c.host) << c.content;
        EXPECT_EQ(pw, c.password) << c.content;
    }
}

TEST(ConnectionProfiles, ReadsProfilesWrittenInCodePage1250)
{
    ProfileFolder folder;
    QStringEncoder cp1250("windows-1250");
    const QString name = QString::fromUtf8("Hurtownia Żółw");
    // Nothing in the file names its encoding, and these bytes are not valid UTF-8, so the loader
    // has to recognise the code page by itself.
    folder.write("cp.ini", "[Kel]\nName=" + QByteArray(cp1250.encode(name)) + "\n");
    QString n, h, p, d, u, pw;
    ASSERT_TRUE(LoadConnectionFile(folder.file("cp.ini"), n, h, p, d, u, pw));
    EXPECT_EQ(n, name);
}

TEST(ConnectionProfiles, OverwriteRewritesTheKeysAndKeepsTheRest)
{
    ProfileFolder folder;
    // The opposite of SaveConnectionFile: without an existing file this fails and creates none.
    EXPECT_FALSE(OverwriteConnectionFile(folder.file("none.ini"), "n", "h", "1", "d", "u", "p"));
    EXPECT_FALSE(QFileInfo::exists(folder.file("none.ini")));

    folder.write("p.ini", "; kept comment\n[Kel]\nName=old\nHost=old\nExtra=kept\n\n[Other]\nHost=other\n");
    // Starts as 0644 so that the check for 0600 shows the rewrite tightening the mode.
    QFile::setPermissions(folder.file("p.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    ASSERT_TRUE(OverwriteConnectionFile(folder.file("p.ini"), "new", "host2", "7000", "db2", "u2", "tajne"));
    EXPECT_EQ(modeOf(folder.file("p.ini")), 0600u);

    const QString text = QString::fromUtf8(folder.read("p.ini"));
    // Name and Host change where they stand, Extra keeps its place, and the four missing keys are
    // added at the end of [Kel]. The Host in [Other] has to survive.
    EXPECT_TRUE(text.startsWith(
        "; kept comment\n[Kel]\nName=new\nHost=host2\nExtra=kept\nPort=7000\nDB=db2\nUser=u2\nPass="))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n[Other]\nHost=other\n")) << text.toStdString();
    QString n, h, p, d, u, pw;
    ASSERT_TRUE(LoadConnectionFile(folder.file("p.ini"), n, h, p, d, u, pw));
    EXPECT_EQ(pw, "tajne");

    // A refused value leaves the old file whole.
    const QByteArray before = folder.read("p.ini");
    EXPECT_FALSE(OverwriteConnectionFile(folder.file("p.ini"), "new", "h", "1", "d", "u", QString(31, 'x')));
    EXPECT_EQ(folder.read("p.ini"), before);
    // No second file may remain beside the profile; hidden files would not show up in this
    // listing.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({"p.ini"}));
}

TEST(ConnectionProfiles, TypedNamesStayInsideTheFolder)
{
    // Length 100 passes and 101 fails. Dots, dashes and spaces are fine inside a name, but the
    // rows refuse a dot, dash or space in front and a space at the end.
    struct Case {
        QString name;
        bool valid;
    } cases[] = {
        {"Firma Łódź", true},   {"kel_2017 (kopia)", true}, {"a.b,c-d", true}, {QString(100, 'a'), true},
        {"", false},            {"../etc/passwd", false},   {"a/b", false},    {".ukryty", false},
        {" spacja", false},     {"spacja ", false},         {"a\nb", false},   {"a*b", false},
        {"-opcja", false},      {QString(101, 'a'), false}, {"a\\b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidProfileName(c.name), c.valid) << c.name.toStdString();

    // The extension is added even when the name already ends in it, which keeps "a" and "a.ini"
    // apart.
    EXPECT_EQ(ProfileFilePath("/p", "a.ini"), "/p/a.ini.ini");
    // A refused name gives an empty path, so a caller has to check for that before using the
    // result.
    EXPECT_TRUE(ProfileFilePath("/p", "../x").isEmpty());
    EXPECT_TRUE(ProfileFilePath("/p", "").isEmpty());
    EXPECT_TRUE(ProfileFilePath("/p", "a\tb").isEmpty());
}
