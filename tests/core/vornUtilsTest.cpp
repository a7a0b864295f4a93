/*
 * Covers the general helpers: version values of the program, the temporary directory, joining with
 * a separator, reading the number at the start of a text, Polish quotation marks and the check of
 * database names. Outputs passed by reference are preset to values a correct call has to replace
 * or leave alone, so that a missing write shows. The number tests rest on the separators of
 * PolishLocale(). The name check reports through a dialog, which the shared message recorder
 * catches in place of a user.
 */
#include "tests/support/QtPrinters.h"
#include "core/vornUtils.h"

#include "tests/support/MessageRecorder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The no-break space looks like an ordinary blank in a literal, yet the number tests treat the two
// differently, so it has a name.
const QString Nbsp = QStringLiteral("\u00A0");

} // namespace

TEST(VersionInfo, BuildFillsTheProgramValues)
{
    QString value = QStringLiteral("unchanged");
    GetVersionInfoValue(QStringLiteral("DataBase"), value);
    EXPECT_EQ(value, QStringLiteral("20180317"));

    // An unknown name leaves the output untouched, so a caller can preset its own default.
    value = QStringLiteral("unchanged");
    GetVersionInfoValue(QStringLiteral("NoSuchValue"), value);
    EXPECT_EQ(value, QStringLiteral("unchanged"));

    GetVersionInfoValue(QStringLiteral("FileVersion"), value);
    EXPECT_EQ(value, GetProgramVersion());

    // A value set this way is found by later lookups in the same process.
    SetVersionInfoValue(QStringLiteral("Comments"), QStringLiteral("próba"));
    GetVersionInfoValue(QStringLiteral("Comments"), value);
    EXPECT_EQ(value, QStringLiteral("próba"));
}

TEST(VersionInfo, ProgramVersionHasFourNumbers)
{
    QString text;
    int major = -1, minor = -1, release = -1, build = -1;
    GetProgramVersionNumbers(text, major, minor, release, build);
    EXPECT_EQ(text, QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));
    EXPECT_GE(major, 1);
    EXPECT_EQ(GetProgramVersion(), text);

    QString fileText;
    int m = 0, n = 0, r = 0, b = 0;
    // The running program asked for by its path has to give the same numbers as the direct call;
    // other files are covered by the next test.
    GetFileVersion(QCoreApplication::applicationFilePath(), fileText, m, n, r, b);
    EXPECT_EQ(fileText, text);
    EXPECT_EQ(std::tuple(m, n, r, b), std::tuple(major, minor, release, build));
}

TEST(VersionInfo, OtherFilesHaveNoVersion)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.bin"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An existing file without a version, a missing file and an empty name all end the same way:
    // empty text and four zeros, with nothing of the preset values left.
    for (const QString& name : {other, dir.filePath(QStringLiteral("missing")), QString()}) {
        QString text = QStringLiteral("x");
        int m = 1, n = 2, r = 3, b = 4;
        GetFileVersion(name, text, m, n, r, b);
        EXPECT_EQ(text, QString());
        EXPECT_EQ(std::tuple(m, n, r, b), std::tuple(0, 0, 0, 0));
    }
}

TEST(GetTempDirectory, EndsWithOneDelimiter)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("TMPDIR");
    // The directory is given with a trailing slash to show that no second one is added. The
    // variable is put back before the comparison, so a failing check can't leave it changed.
    qputenv("TMPDIR", (dir.path() + QStringLiteral("/")).toLocal8Bit());
    const QString temp = GetTempDirectory();
    qputenv("TMPDIR", saved);
    // The expected path is canonical, because the temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(temp, QDir(dir.path()).canonicalPath() + u'/');
}

TEST(AppendWithSeparator, JoinsOnlyAfterTheFirstItem)
{
    EXPECT_EQ(AppendWithSeparator(QString(), QStringLiteral("a"), QStringLiteral(", ")), QStringLiteral("a"));
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(", ")),
              QStringLiteral("a, b"));
    // What decides is whether there is text already, not whether the new item is empty, so an
    // empty item still adds its separator.
    EXPECT_EQ(AppendWithSeparator(QStringLiteral("a"), QString(), QStringLiteral(";")), QStringLiteral("a;"));
}

TEST(LeadingText, TakesTheLeadingRunOfTheLocale)
{
    // The table below holds for a decimal comma and a no-break space between groups. Other locale
    // data stops the test here and not in puzzling rows.
    ASSERT_EQ(PolishLocale().decimalPoint(), QStringLiteral(","));
    ASSERT_EQ(PolishLocale().groupSeparator(), Nbsp);
    struct Case {
        QString text;
        QString floatText;
        QString intText;
    };
    // The run starts at the first character, so a leading blank or sign gives empty text. Group
    // separators are dropped from the result, while an ordinary blank ends the run: "1 234" gives
    // "1". Digits of other scripts don't count.
    const Case cases[] = {
        {QString(), QString(), QString()},
        {QStringLiteral("123"), QStringLiteral("123"), QStringLiteral("123")},
        {QStringLiteral("12,50 zł"), QStringLiteral("12,50"), QStringLiteral("12")},
        {QStringLiteral("1") + Nbsp + QStringLiteral("234,5"), QStringLiteral("1234,5"), QStringLiteral("1234")},
        {QStringLiteral("1 234"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral(" 5"), QString(), QString()},
        {QStringLiteral("-5"), QString(), QString()},
        {QStringLiteral("+5"), QString(), QString()},
        {QStringLiteral("1.5"), QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("7szt."), QStringLiteral("7"), QStringLiteral("7")},
        {QStringLiteral("١٢"), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LeadingFloatText(c.text), c.floatText);
        EXPECT_EQ(LeadingIntText(c.text), c.intText);
    }
}

TEST(TryTextTo, ParsesTheLeadingNumber)
{
    struct Case {
        QString text;
        bool floatOk;
        double floatValue;
        bool intOk;
        int intValue;
    };
    // Empty or blank text counts as zero and succeeds, but a blank before a digit fails. "1,2,3"
    // fails as a float because of its second comma, while the integer stops at the first and gives
    // 1. 2147483648 is one more than an int holds, so only the float succeeds.
    const Case cases[] = {
        {QString(), true, 0, true, 0},
        {QStringLiteral("   "), true, 0, true, 0},
        {QStringLiteral(" 5"), false, 0, false, 0},
        {QStringLiteral("-5"), false, 0, false, 0},
        {QStringLiteral("5"), true, 5, true, 5},
        {QStringLiteral("12,5"), true, 12.5, true, 12},
        {QStringLiteral("12,5kg"), true, 12.5, true, 12},
        {QStringLiteral("1") + Nbsp + QStringLiteral("234,75"), true, 1234.75, true, 1234},
        {QStringLiteral("1,2,3"), false, 0, true, 1},
        {QStringLiteral(","), false, 0, false, 0},
        {QStringLiteral("abc"), false, 0, false, 0},
        {QStringLiteral("2147483647"), true, 2147483647.0, true, 2147483647},
        {QStringLiteral("2147483648"), true, 2147483648.0, false, 0},
        {Nbsp, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starting at -1 shows that a failed call also writes its output: the table expects 0
        // there.
        double f = -1;
        EXPECT_EQ(TryTextToFloat(c.text, f), c.floatOk);
        EXPECT_DOUBLE_EQ(f, c.floatValue);
        int i = -1;
        EXPECT_EQ(TryTextToInt(c.text, i), c.intOk);
        EXPECT_EQ(i, c.intValue);
    }
}

TEST(PolishQuoted, UsesTheLowAndHighMarks)
{
    const QString quoted = PolishQuoted(QStringLiteral("Kel"));
    EXPECT_EQ(quoted, QStringLiteral("„Kel”"));
    // Both marks exist in windows-1250, as bytes 84 and 94, so quoted text survives being stored
    // in that code page.
    QStringEncoder encoder("windows-1250");
    EXPECT_EQ(QByteArray(encoder.encode(quoted)), QByteArray("\x84Kel\x94"));
}

TEST(CheckDatabaseName, AcceptsOnlyTheAllowedCharacters)
{
    const QString message = QString::fromUtf8(
        "Podana nazwa bazy danych nie jest poprawna.\r\n\r\nNazwa może składać się z następujących znaków:\r\n"
        "0-9 a-z A-z , . - _ ( )\r\ni nie może zawierać spacji.");
    struct Case {
        QString name;
        bool valid;
    };
    // Letters are limited to the plain Latin ones, so "żółw" is refused. "../x" fails on its
    // slash, as dots are allowed.
    const Case cases[] = {
        {QStringLiteral("kel_2017"), true},
        {QStringLiteral("Firma(1).a-b,c"), true},
        {QStringLiteral("Z"), true},
        {QString(), false},
        {QStringLiteral("firma nowa"), false},
        {QStringLiteral("żółw"), false},
        {QStringLiteral("a;drop"), false},
        {QStringLiteral("a'b"), false},
        {QStringLiteral("a\"b"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("a\tb"), false},
    };
    auto& recorder = kel::test::recorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The recorder is shared, so it is emptied before each name; the counts below then belong
        // to that name alone.
        recorder.clear();
        EXPECT_EQ(CheckDatabaseName(c.name), c.valid);
        if (c.valid) {
            EXPECT_EQ(recorder.count(), 0u);
            continue;
        }
        ASSERT_EQ(recorder.count(), 1u);
        const auto& shown = recorder.last().request;
        EXPECT_EQ(shown.kind, kel::ui::DialogKind::SystemBox);
        EXPECT_EQ(shown.icon, kel::ui::DialogIcon::Information);
        EXPECT_EQ(shown.caption, QStringLiteral("Błąd"));
        EXPECT_EQ(shown.text, message);
        EXPECT_TRUE(shown.showOk);
        EXPECT_FALSE(shown.showYes || shown.showNo || shown.showCancel);
        EXPECT_TRUE(shown.stayOnTop);
    }
    // The last names are refused ones, so a message is still recorded here and would count in a
    // later test.
    recorder.clear();
}
