// The backup container: header and trailer layout, wrapping in place and
// unwrapping under the archive password.
#include "maintenance/container/BackupContainer.h"

#include "core/VornAdminCode.h"
#include "tests/maintenance/MaintenanceTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kel::maintenance;
using kel::test::readFile;
using kel::test::writeFile;

namespace {



// Writes dumps into temporary folders, wraps and unwraps them, and compares the bytes on both
// sides. A container is a 128-byte header with the user's name, the dump itself and a 128-byte
// trailer from which the password can be read back. The dumps are random apart from their first
// five bytes, so each test keeps the original in memory to compare with. Parameterised suites
// cover the accepted and refused names, the refused parameters and the passwords that do not
// match.
QByteArray someDump(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    // The start of a custom-format dump, to look like one.
    bytes.replace(0, 5, "PGDMP");
    return bytes;
}

// Each test gets its own empty directory, which QTemporaryDir removes afterwards. Hidden files are
// listed too, so that a leftover working file cannot go unnoticed.
class BackupContainerTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    QTemporaryDir dir;
};

} // namespace

// One user name with the expected verdict. For a refused name nameBytes is never read, so those
// rows carry 0.
struct HeaderCase {
    const char* what;
    QString user;
    bool accepted;
    int nameBytes;  // bytes before the zero padding
};

class ArchiveHeader : public ::testing::TestWithParam<HeaderCase> {};

// Splits the header at nameBytes: no zero may stand before that point and nothing but zeros after
// it. For łódź that means 4 bytes of name and 124 zeros. Reading the text back must give the same
// name.
TEST_P(ArchiveHeader, HoldsTheNameInCodePage1250PaddedWithZeros)
{
    const HeaderCase& c = GetParam();
    const auto header = ArchiveHeaderBytes(c.user);
    ASSERT_EQ(header.has_value(), c.accepted) << c.what;
    // A refused name yields no header, so there is nothing further to look into.
    if (!c.accepted)
        return;
    ASSERT_EQ(header->size(), ArchiveHeaderSize);
    EXPECT_EQ(header->left(c.nameBytes).indexOf('\0'), -1);
    // With a name of exactly 128 bytes both sides are empty and compare equal, so the full header
    // needs no special case.
    EXPECT_EQ(header->mid(c.nameBytes), QByteArray(ArchiveHeaderSize - c.nameBytes, '\0'));
    EXPECT_EQ(ArchiveHeaderText(*header), c.user);
}

// The limits lie at 128 and 129 bytes. A zero character inside the name is refused, as it could
// not be told from the padding, and Cyrillic letters have no code in page 1250.
INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveHeader,
    ::testing::Values(HeaderCase{"three bytes", QStringLiteral("abc"), true, 3},
                      HeaderCase{"Polish letters, one byte each", QStringLiteral("łódź"), true, 4},
                      HeaderCase{"exactly 128 bytes, no terminating zero", QString(128, u'x'), true, 128},
                      HeaderCase{"129 bytes", QString(129, u'x'), false, 0},
                      HeaderCase{"outside code page 1250", QStringLiteral("Жук"), false, 0},
                      HeaderCase{"empty", QString(), false, 0},
                      HeaderCase{"a zero character", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b"), false,
                                 0}));

TEST_F(BackupContainerTest, WrapsAThousandByteDumpInPlace)
{
    const QByteArray dump = someDump(1000);
    writeFile(file("firma_20171128_1127.kelb"), dump);
    const TArchiveOutcome out = WrapArchive(file("firma_20171128_1127.kelb"), QStringLiteral("tajne1"), QStringLiteral("firma"));
    ASSERT_TRUE(out.ok()) << out.Message.toStdString();

    const QByteArray c = readFile(file("firma_20171128_1127.kelb"));
    // 128 bytes of header, 1000 of dump and 128 of trailer make 1256.
    ASSERT_EQ(c.size(), 1256);
    EXPECT_EQ(c.left(5), QByteArray("firma"));
    // The name takes 5 of the 128 header bytes, which leaves 123 zeros.
    EXPECT_EQ(c.mid(5, 123), QByteArray(123, '\0'));
    EXPECT_EQ(c.mid(128, 1000), dump);
    const QByteArray trailer = c.right(128);
    // Every byte of the trailer is a capital letter from A to Z, whatever the password is made of.
    for (char ch : trailer)
        EXPECT_TRUE(ch >= 'A' && ch <= 'Z');
    EXPECT_EQ(ArchiveTrailerPassword(trailer), QStringLiteral("tajne1"));
    // No temporary file is left, and the container is the owner's alone.
    EXPECT_EQ(files(), QStringList{QStringLiteral("firma_20171128_1127.kelb")});
    // In Qt's permission flags 0x0077 selects the bits for the group and for others. All of them
    // must be clear.
    EXPECT_EQ(QFileInfo(file("firma_20171128_1127.kelb")).permissions() & 0x0077, QFile::Permissions());
}

// Only the header is removed. The trailer stays at the end of the output, so 1000 bytes of dump
// come back as 1128.
TEST_F(BackupContainerTest, UnwrapGivesEverythingAfterTheHeader)
{
    const QByteArray dump = someDump(1000);
    writeFile(file("a.kelb"), dump);
    ASSERT_TRUE(WrapArchive(file("a.kelb"), QStringLiteral("tajne1"), QStringLiteral("firma")).ok());
    const TArchiveOutcome out = UnwrapArchive(file("a.kelb"), file("a.kelb_"), QStringLiteral("tajne1"));
    ASSERT_TRUE(out.ok()) << out.Message.toStdString();
    const QByteArray unwrapped = readFile(file("a.kelb_"));
    ASSERT_EQ(unwrapped.size(), 1128);
    EXPECT_EQ(unwrapped.left(1000), dump);
    EXPECT_EQ(unwrapped.right(128), readFile(file("a.kelb")).right(128));
}

TEST_F(BackupContainerTest, TwoWrapsOfOneDumpDifferOnlyInTheTrailerAndBothOpen)
{
    const QByteArray dump = someDump(700);
    writeFile(file("1.kelb"), dump);
    writeFile(file("2.kelb"), dump);
    const QString password(30, u'ż');  // the longest password the form holds
    ASSERT_TRUE(WrapArchive(file("1.kelb"), password, QStringLiteral("firma")).ok());
    ASSERT_TRUE(WrapArchive(file("2.kelb"), password, QStringLiteral("firma")).ok());
    const QByteArray a = readFile(file("1.kelb"));
    const QByteArray b = readFile(file("2.kelb"));
    // Without the last 128 bytes the two files have to be the same, 128 bytes of header and 700 of
    // dump each.
    EXPECT_EQ(a.chopped(128), b.chopped(128));
    // The same password gives a different trailer each time, so containers cannot be compared byte
    // for byte to find out whether they hold the same dump.
    EXPECT_NE(a.right(128), b.right(128));
    EXPECT_TRUE(UnwrapArchive(file("1.kelb"), file("1.out"), password).ok());
    EXPECT_TRUE(UnwrapArchive(file("2.kelb"), file("2.out"), password).ok());
    // Each output carries its own container's trailer after the same dump.
    EXPECT_EQ(readFile(file("1.out")).chopped(128), dump);
    EXPECT_EQ(readFile(file("2.out")).chopped(128), dump);
}

// Each row has exactly one bad parameter, so the refusal can be put down to it.
struct RefusalCase {
    const char* what;
    QString password;
    QString user;
};

class WrapRefusal : public ::testing::TestWithParam<RefusalCase> {};

// Wrapping replaces the dump in its own place, so a refusal has to come before the file is
// touched. The dump must be unchanged and still be the only file in the folder.
TEST_P(WrapRefusal, LeavesTheDumpAsItWas)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("d.kelb"));
    const QByteArray dump = someDump(300);
    writeFile(path, dump);
    const TArchiveOutcome out = WrapArchive(path, GetParam().password, GetParam().user);
    EXPECT_EQ(out.Result, TArchiveResult::ParameterError) << GetParam().what;
    EXPECT_FALSE(out.Message.isEmpty());
    EXPECT_EQ(readFile(path), dump);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// 31 characters is one more than the longest password accepted, and 129 bytes is one more than the
// header can hold.
INSTANTIATE_TEST_SUITE_P(
    Parameters, WrapRefusal,
    ::testing::Values(RefusalCase{"31-character password", QString(31, u'a'), QStringLiteral("firma")},
                      RefusalCase{"password outside code page 1250", QStringLiteral("日本"), QStringLiteral("firma")},
                      RefusalCase{"empty password", QString(), QStringLiteral("firma")},
                      RefusalCase{"129-byte user", QStringLiteral("tajne1"), QString(129, u'u')}));

// The neighbour has the dump's base name with the ending tmp. Wrapping must neither overwrite nor
// remove it, so its working file needs a name that cannot collide with one already there.
TEST_F(BackupContainerTest, AFileUnderTheOldTemporaryNameIsNeverTouched)
{
    writeFile(file("firma.tmp"), "cudzy plik");
    writeFile(file("firma.kelb"), someDump(200));
    ASSERT_TRUE(WrapArchive(file("firma.kelb"), QStringLiteral("x"), QStringLiteral("firma")).ok());
    EXPECT_EQ(readFile(file("firma.tmp")), QByteArray("cudzy plik"));
    EXPECT_EQ(files(), (QStringList{QStringLiteral("firma.kelb"), QStringLiteral("firma.tmp")}));
}

// The message has to name the file, and the failed attempt must not leave an empty container
// behind.
TEST_F(BackupContainerTest, AMissingDumpIsAFileError)
{
    const TArchiveOutcome out = WrapArchive(file("brak.kelb"), QStringLiteral("x"), QStringLiteral("firma"));
    EXPECT_EQ(out.Result, TArchiveResult::FileError);
    EXPECT_TRUE(out.Message.contains(QStringLiteral("brak.kelb")));
    EXPECT_TRUE(files().isEmpty());
}

// The container is always made with the same password. Either the typed one differs from it, or
// zeroTrailer spoils the container while the typed one is right.
struct MismatchCase {
    const char* what;
    QString typed;
    bool zeroTrailer;
};

class UnwrapMismatch : public ::testing::TestWithParam<MismatchCase> {};

TEST_P(UnwrapMismatch, IsRefusedAndLeavesTheOutputAlone)
{
    QTemporaryDir dir;
    const QString container = QDir(dir.path()).filePath(QStringLiteral("c.kelb"));
    const QString output = QDir(dir.path()).filePath(QStringLiteral("c.kelb_"));
    writeFile(container, someDump(400));
    ASSERT_TRUE(WrapArchive(container, QStringLiteral("Tajne1"), QStringLiteral("firma")).ok());
    if (GetParam().zeroTrailer) {
        QByteArray bytes = readFile(container);
        // The file has 400 + 256 = 656 bytes, so the trailer starts at 528 and the replacement
        // keeps the length.
        bytes.replace(bytes.size() - 128, 128, QByteArray(128, '\0'));
        writeFile(container, bytes);
    }
    // The output exists beforehand, so opening it for writing before the password is checked would
    // show up as lost content.
    writeFile(output, "poprzednia zawartość");
    const TArchiveOutcome out = UnwrapArchive(container, output, GetParam().typed);
    EXPECT_EQ(out.Result, TArchiveResult::WrongPassword) << GetParam().what;
    EXPECT_EQ(out.Message, QStringLiteral("Brak hasła!\nProces archiwizacji nie może być zakończony."));
    EXPECT_EQ(readFile(output), QByteArray("poprzednia zawartość"));
}

INSTANTIATE_TEST_SUITE_P(Passwords, UnwrapMismatch,
                         ::testing::Values(MismatchCase{"another letter case", QStringLiteral("tajne1"), false},
                                           MismatchCase{"another password", QStringLiteral("Inne"), false},
                                           MismatchCase{"a zero trailer, the right password", QStringLiteral("Tajne1"),
                                                        true}));

// The smallest possible container has 128 + 128 = 256 bytes. With 255 both functions have to give
// up before they read a header or a trailer, and no output may appear.
TEST_F(BackupContainerTest, AFileShorterThanHeaderAndTrailerIsNoContainer)
{
    writeFile(file("krotki.kelb"), QByteArray(255, 'A'));
    const TArchiveOutcome out = UnwrapArchive(file("krotki.kelb"), file("out"), QStringLiteral("x"));
    EXPECT_EQ(out.Result, TArchiveResult::FileError);
    EXPECT_FALSE(QFileInfo::exists(file("out")));
    EXPECT_FALSE(ReadContainerInfo(file("krotki.kelb")).has_value());
}

// Reads both values back without being given the password. The Polish letter in it shows that it
// survives the way through code page 1250.
TEST_F(BackupContainerTest, ContainerInfoGivesHeaderAndPassword)
{
    writeFile(file("i.kelb"), someDump(256));
    ASSERT_TRUE(WrapArchive(file("i.kelb"), QStringLiteral("hasło"), QStringLiteral("Firma")).ok());
    const auto info = ReadContainerInfo(file("i.kelb"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->HeaderText, QStringLiteral("Firma"));
    EXPECT_EQ(info->ArchivePassword, QStringLiteral("hasło"));
}
