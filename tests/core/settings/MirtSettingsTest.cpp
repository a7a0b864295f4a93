/*
 * Runs the workstation settings functions against a store on disk: defaults, typed round trips,
 * mismatched types, key paths, deletion, and the globals loaded from it. Values mostly go in
 * through the Write functions and come back through the Read functions, while a plain QSettings on
 * the same store shows the stored form where that matters. The globals are process-wide variables,
 * separate from the store, so a test that checks a reload first fills them with values the load
 * has to replace.
 */
#include "SettingsStore.h"

#include "core/KelException.h"
#include "core/MirtGlobals.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"

#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using kel::test::kelSettingsFile;
using kel::test::vornSettingsFile;

namespace {

class MirtSettings : public kel::test::SettingsStoreTest {};

// Bypasses the settings readers and hands back what QSettings holds. An empty group stays at the
// top level, and an absent name gives an invalid QVariant.
QVariant raw(const QString& group, const QString& name)
{
    QSettings s(QStringLiteral("VORN"), QStringLiteral("KEL"));
    s.beginGroup(group);
    return s.value(name);
}

} // namespace

TEST_F(MirtSettings, AFreshStoreGivesEveryDefaultAndStaysEmpty)
{
    // The expected defaults. The type in the settings table, not the one in the QVariant, decides
    // which reader checks a row.
    struct Case {
        const char* name;
        QVariant value;
    } cases[] = {
        {"AktMag", 0},          {"FVIEW", true},          {"NEWND", false},        {"FILTER_WORDS", true},
        {"ODOK_KOPIE_0", 2},    {"ODOK_KOPIE_1", 1},      {"ODOK_KOPIE_2", 2},     {"ODOK_KOPIE_3", 1},
        {"ODOK_KOPIE_4", 1},    {"KFSPRNA", true},        {"FSPRNKP", true},       {"LOGO", false},
        {"FS_ZEROWE", false},   {"TOWARY_ZEROWE", true},  {"TOWARY_BEZ_GRUPY", true},
        {"ZMo_STATUS_LISTA", 1}, {"ZMW_ANALIZA_STAN_MAX", 0}, {"JPK_FA_WALUTA_ID", -1},
        {"JPK_VAT_ZAKUP_KOREKTA", true}, {"PDF_OSADZ_CZCIONKI", true}, {"RV", QString()},
        {"SERWER_PROXY_HASLO", QString()},
    };
    for (const Case& c : cases) {
        const WorkstationSetting* s = FindWorkstationSetting(c.name);
        // Has to be an ASSERT: a name absent from the table gives null, and the switch below
        // dereferences it.
        ASSERT_TRUE(s) << c.name;
        switch (s->type) {
        case SettingType::Bool:
            EXPECT_EQ(ReadSettingBool(c.name), c.value.toBool()) << c.name;
            break;
        case SettingType::Int:
            EXPECT_EQ(ReadSettingInt(c.name), c.value.toInt()) << c.name;
            break;
        case SettingType::Text:
            EXPECT_EQ(ReadSettingString(c.name), c.value.toString()) << c.name;
            break;
        }
    }
    // Every entry of the table reads on an empty store, through every reader.
    for (const WorkstationSetting& s : WorkstationSettings()) {
        // A fallback passed by the caller wins over the table's default and skips the type check,
        // so 7 comes back even for a Bool or Text entry.
        EXPECT_EQ(ReadSettingBool(s.name, true), true);
        EXPECT_EQ(ReadSettingInt(s.name, 7), 7);
        // Starts as something other than the fallback, so the comparison proves that the reader
        // assigned it.
        QString text = "x";
        ReadSettingString(s.name, "d", text);
        EXPECT_EQ(text, "d");
        EXPECT_EQ(ReadRegFloat(KelSettingsKey, s.name, 1.5), 1.5);
        EXPECT_FALSE(RegValueExists(KelSettingsKey, s.name));
    }
    // Checked after all the reads above, to show that reading creates neither the key nor the
    // file.
    EXPECT_FALSE(RegKeyExists(KelSettingsKey));
    EXPECT_FALSE(QFileInfo::exists(kelSettingsFile()));
    // Without a fallback the name must be in the table with the matching type. Breaking that is a
    // std::logic_error, whereas bad stored data raises KelException.
    EXPECT_THROW(ReadSettingBool("NOT_IN_THE_TABLE"), std::logic_error);
    EXPECT_THROW(ReadSettingInt("FVIEW"), std::logic_error);
}

TEST_F(MirtSettings, ValuesRoundTripWithTheirStoredTypes)
{
    // Both flags are set to the opposite of their defaults, so a lost write can't pass as a
    // default.
    WriteSettingBool("NEWND", true);
    WriteSettingBool("FVIEW", false);
    WriteSettingInt("AktMag", -42);
    // Commas, semicolons, quotes and a leading @ have meanings of their own in QSettings text
    // files, so these strings check that they are escaped on the way out and back.
    WriteSettingString("ArchFolder", "/home/kel/archiwum, stare");
    WriteRegFloat(KelRegistryKey + "\\Lists", "Kurs", 4.2175);
    WriteRegString(KelRegistryKey + "\\Lists", "FILTERFIRMA", "@Variant(x) = ;\"ż\"");
    WriteRegInt(KelRegistryKey, "uBiuro", 12);

    EXPECT_TRUE(ReadSettingBool("NEWND"));
    EXPECT_FALSE(ReadSettingBool("FVIEW"));
    EXPECT_EQ(ReadSettingInt("AktMag", 0), -42);
    EXPECT_EQ(ReadSettingString("ArchFolder", ""), "/home/kel/archiwum, stare");
    // Compared exactly, so the stored form must keep the full precision of the double.
    EXPECT_EQ(ReadRegFloat(KelRegistryKey + "\\Lists", "Kurs", 0), 4.2175);
    EXPECT_EQ(ReadRegString(KelRegistryKey + "\\Lists", "FILTERFIRMA", ""), "@Variant(x) = ;\"ż\"");
    EXPECT_EQ(ReadRegInt(KelRegistryKey, "uBiuro", 0), 12);

    // Booleans are the integers 0 and 1; any non-zero integer reads as true.
    EXPECT_EQ(raw("Settings", "NEWND").toString(), "1");
    EXPECT_EQ(raw("Settings", "FVIEW").toString(), "0");
    WriteSettingInt("DIGLA", 5);
    EXPECT_TRUE(ReadSettingBool("DIGLA", false));
    // The program's own key keeps its values at the top.
    EXPECT_EQ(raw("", "uBiuro").toInt(), 12);
}

TEST_F(MirtSettings, AValueOfAnotherTypeRaises)
{
    WriteSettingString("AktMag", "pierwszy");
    // The fallback covers only an absent value; one that is present but unreadable raises instead
    // of giving 0.
    EXPECT_THROW(ReadSettingInt("AktMag", 0), kel::KelException);
    EXPECT_THROW(ReadSettingBool("AktMag", false), kel::KelException);
    EXPECT_THROW(ReadRegFloat(KelSettingsKey, "AktMag", 0), kel::KelException);
    WriteRegFloat(KelSettingsKey, "F", 1.5);
    // 1.5 is a number, yet the integer reader refuses it rather than cutting it to 1.
    EXPECT_THROW(ReadSettingInt("F", 0), kel::KelException);
}

TEST_F(MirtSettings, KeyPathsMapOntoTheStore)
{
    // Root levels compare as registry keys do; DEBUGMODE lives one level up.
    WriteRegInt("SOFTWARE\\VORN", "DEBUGMODE", 1);
    EXPECT_EQ(ReadRegInt("\\Software\\Vorn", "DEBUGMODE", 0), 1);
    EXPECT_FALSE(RegValueExists(KelRegistryKey, "DEBUGMODE"));
    EXPECT_TRUE(QFileInfo::exists(vornSettingsFile()));

    // A leading or trailing backslash and the case of the root levels make no difference to where
    // the value lands.
    WriteRegString("\\software\\vorn\\kel\\BARCODE\\", "PRINTER", "Zebra");
    EXPECT_EQ(ReadRegString(KelRegistryKey + "\\BARCODE", "PRINTER", ""), "Zebra");
    EXPECT_EQ(raw("BARCODE", "PRINTER").toString(), "Zebra");

    // Outside Software\<organisation>, or a name with a separator: nothing opens.
    WriteRegInt("\\Elsewhere\\X", "A", 1);
    // These writes are dropped without raising, so the reads below find nothing.
    WriteRegInt(KelSettingsKey, "a/b", 1);
    WriteRegInt(KelSettingsKey, "a\\b", 1);
    EXPECT_EQ(ReadRegInt("\\Elsewhere\\X", "A", 9), 9);
    EXPECT_FALSE(RegValueExists(KelSettingsKey, "a/b"));
    // QSettings treats a slash as a group separator, so an accepted "a/b" would have appeared as a
    // subkey a.
    EXPECT_FALSE(RegKeyExists(KelSettingsKey + "\\a"));
}

TEST_F(MirtSettings, DeleteRegKeyTakesTheSubkeysAndAcceptsAbsentKeys)
{
    // Deleting a key that doesn't exist counts as success.
    EXPECT_TRUE(DeleteRegKey(KelRegistryKey + "\\Grids\\Nothing"));
    WriteRegInt(KelRegistryKey + "\\Grids\\FForm\\gridA", "Columns", 1);
    WriteRegInt(KelRegistryKey + "\\Grids\\FForm\\gridB", "Columns", 2);
    WriteRegInt(KelRegistryKey + "\\Grids\\FOther\\grid", "Columns", 3);
    WriteRegInt(KelRegistryKey + "\\Lists", "SIZW_TForm", 300);

    EXPECT_TRUE(DeleteRegKey(KelRegistryKey + "\\Grids\\FForm"));
    EXPECT_FALSE(RegKeyExists(KelRegistryKey + "\\Grids\\FForm"));
    // FForm holds no values of its own, so the deletion must reach the grids beneath it while
    // leaving its sibling FOther alone.
    EXPECT_FALSE(RegValueExists(KelRegistryKey + "\\Grids\\FForm\\gridB", "Columns"));
    EXPECT_TRUE(RegValueExists(KelRegistryKey + "\\Grids\\FOther\\grid", "Columns"));

    EXPECT_TRUE(DeleteRegKey(KelRegistryKey + "\\Grids"));
    EXPECT_FALSE(RegKeyExists(KelRegistryKey + "\\Grids"));
    EXPECT_EQ(ReadRegInt(KelRegistryKey + "\\Lists", "SIZW_TForm", 0), 300);
}

TEST_F(MirtSettings, GlobalsRoundTripThroughTheStore)
{
    LoadWorkstationGlobals();
    EXPECT_EQ(AktMag, 0);
    EXPECT_EQ(MF_Width, 0);
    EXPECT_TRUE(ArchFolder.isEmpty());
    EXPECT_TRUE(EventEditorFlag);
    EXPECT_FALSE(RegKeyExists(KelSettingsKey)) << "reading at start never creates the key";

    AktMag = 3;
    MF_Left = -10;
    MF_Top = 20;
    MF_Width = 1024;
    MF_Height = 700;
    ArchFolder = "/srv/kopie Łódź";
    SaveWorkstationGlobals();

    // Spoils the globals after saving, so the checks below pass only if the load assigns each of
    // them.
    AktMag = MF_Left = MF_Top = MF_Width = MF_Height = 99;
    ArchFolder = "other";
    EventEditorFlag = false;
    LoadWorkstationGlobals();
    EXPECT_EQ(AktMag, 3);
    EXPECT_EQ(MF_Left, -10);
    EXPECT_EQ(MF_Top, 20);
    EXPECT_EQ(MF_Width, 1024);
    EXPECT_EQ(MF_Height, 700);
    EXPECT_EQ(ArchFolder, "/srv/kopie Łódź");
    EXPECT_TRUE(EventEditorFlag);
    EXPECT_EQ(ReadSettingInt("MF_Width", 0), 1024);
}

// Loading goes in a fixed order and stops at the first value that is missing or unreadable,
// without raising. Values read before that point stay, and the later ones become 0 or empty even
// when stored. In the first row AktMag 4 and MF_Left 5 survive, but the missing MF_Top leaves
// MF_Width at 0 despite the stored 6.
TEST_F(MirtSettings, GlobalsStopReadingAtTheFirstMissingValue)
{
    struct Case {
        const char* what;
        std::function<void()> store;
        int aktMag, left, top;
        const char* folder;
    } cases[] = {
        {"MF_Top missing", [] {
             WriteSettingInt("AktMag", 4);
             WriteSettingInt("MF_Left", 5);
             WriteSettingInt("MF_Width", 6);
             WriteSettingString("ArchFolder", "x");
         }, 4, 5, 0, ""},
        {"MF_Left unreadable", [] {
             WriteSettingInt("AktMag", 4);
             WriteSettingString("MF_Left", "abc");
             WriteSettingInt("MF_Top", 6);
         }, 4, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // Each row needs an empty store, or the ArchFolder of the first would still be there for
        // the second.
        clear();
        c.store();
        AktMag = MF_Left = MF_Top = MF_Width = 99;
        ArchFolder = "stale";
        LoadWorkstationGlobals();
        EXPECT_EQ(AktMag, c.aktMag) << c.what;
        EXPECT_EQ(MF_Left, c.left) << c.what;
        EXPECT_EQ(MF_Top, c.top) << c.what;
        EXPECT_EQ(MF_Width, 0) << c.what;
        EXPECT_EQ(ArchFolder, c.folder) << c.what;
    }
}

TEST_F(MirtSettings, ProxySettingsGiveThePasswordBack)
{
    WriteSettingBool("SERWER_PROXY", true);
    WriteSettingString("SERWER_PROXY_ADRES", "proxy.local");
    WriteSettingString("SERWER_PROXY_PORT", "3128");
    WriteSettingString("SERWER_PROXY_LOGIN", "jan");
    // The password is stored scrambled, and the load must reverse that to give the plain text,
    // including the non-ASCII letter.
    WriteSettingString("SERWER_PROXY_HASLO", ScrambleShort("hasło"));
    LoadProxySettings();
    EXPECT_TRUE(ProxyEnabled);
    EXPECT_EQ(ProxyAddress, "proxy.local");
    EXPECT_EQ(ProxyPort, "3128");
    EXPECT_EQ(ProxyLogin, "jan");
    EXPECT_EQ(ProxyPassword, "hasło");
}
