/*
 * Holds the program-wide values and carries the workstation and proxy ones between memory and the
 * settings store. Loading the workstation values stops at the first one missing, while the proxy
 * values are read independently with defaults. Saving writes whatever the workstation globals hold
 * at that moment, so values left at 0 by a broken-off load are stored as 0.
 */
#include "core/MirtGlobals.h"

#include "core/KelException.h"
#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"

int AktMag = 0;
int MF_Left = 0;
int MF_Top = 0;
int MF_Width = 0;
int MF_Height = 0;
QString ArchFolder;

bool FloatingWindows = true;

int CurrentUserId = 0;
QString CurrentUserName;
QString CurrentProfileName;
QString ProfileDatabase;
QString ProfileUser;
QString ProfilePort;
int SchemaVersion = 0;
QString CompanyHeaderText;
QString CurrentWarehouseName;

int CurrentProfileId = 0;

bool ProxyEnabled = false;
QString ProxyAddress;
QString ProxyPort;
QString ProxyLogin;
QString ProxyPassword;

bool EventEditorFlag = true;

namespace {

// A value that must be present: a missing one ends the reading.
struct MissingValue {};

int requiredInt(const QString& Name)
{
    // The separate check is needed because the default 0 would look the same as a stored 0.
    if (!RegValueExists(KelSettingsKey, Name))
        throw MissingValue{};
    return ReadSettingInt(Name, 0);
}

} // namespace

void LoadWorkstationGlobals()
{
    // Resetting first keeps values of an earlier call from surviving when the key is absent or the
    // reading breaks off.
    AktMag = MF_Left = MF_Top = MF_Width = MF_Height = 0;
    ArchFolder.clear();
    EventEditorFlag = true;
    if (!RegKeyExists(KelSettingsKey))
        return;
    // With MF_Top missing, AktMag and MF_Left keep what was read, while the sizes stay 0 and
    // ArchFolder empty.
    try {
        AktMag = requiredInt(QStringLiteral("AktMag"));
        MF_Left = requiredInt(QStringLiteral("MF_Left"));
        MF_Top = requiredInt(QStringLiteral("MF_Top"));
        MF_Width = requiredInt(QStringLiteral("MF_Width"));
        MF_Height = requiredInt(QStringLiteral("MF_Height"));
        if (!RegValueExists(KelSettingsKey, QStringLiteral("ArchFolder")))
            throw MissingValue{};
        ArchFolder = ReadSettingString(QStringLiteral("ArchFolder"), QString());
    } catch (const MissingValue&) {
    } catch (const kel::KelException&) {
    }
}

void SaveWorkstationGlobals()
{
    WriteSettingInt(QStringLiteral("AktMag"), AktMag);
    WriteSettingInt(QStringLiteral("MF_Left"), MF_Left);
    WriteSettingInt(QStringLiteral("MF_Top"), MF_Top);
    WriteSettingInt(QStringLiteral("MF_Width"), MF_Width);
    WriteSettingInt(QStringLiteral("MF_Height"), MF_Height);
    WriteSettingString(QStringLiteral("ArchFolder"), ArchFolder);
}

void LoadProxySettings()
{
    // A missing value here falls back to its own default and does not stop the ones after it.
    ProxyEnabled = ReadSettingBool(QStringLiteral("SERWER_PROXY"), false);
    ProxyAddress = ReadSettingString(QStringLiteral("SERWER_PROXY_ADRES"), QString());
    ProxyPort = ReadSettingString(QStringLiteral("SERWER_PROXY_PORT"), QString());
    ProxyLogin = ReadSettingString(QStringLiteral("SERWER_PROXY_LOGIN"), QString());
    ProxyPassword = UnscrambleShort(ReadSettingString(QStringLiteral("SERWER_PROXY_HASLO"), QString()));
}
