/*
 * Keeps one table of setting names, kinds and defaults, and lets loading and saving walk it, so
 * that both handle the same set of values. The proxy password is outside the table: it is written
 * in scrambled form when one was typed and is not part of the loaded map. Resetting layouts works
 * on separate registry keys.
 */
#include "masterdata/settings/LocalSettings.h"

#include "core/MirtSettings.h"
#include "core/VornAdminCode.h"

namespace kel::settings {

// The table is built on the first call and then shared. Names are keys in the user's stored
// settings, so renaming one loses the value saved under the old name.
const std::vector<TLocalSetting>& LocalSettings()
{
    using K = LocalKind;
    static const std::vector<TLocalSetting> table = {
        {"DOCZZ", K::Flag, false},
        {"OFFICE11", K::Flag, false},
        {"FVIEW", K::Flag, true},
        {"DIGLA", K::Flag, false},
        {"FS_ZEROWE", K::Flag, false},
        {"FS_PROFORMA_ZEROWE", K::Flag, false},
        {"FS_ZALICZKOWA_ZEROWE", K::Flag, false},
        {"ZMO_ZEROWE", K::Flag, true},
        {"OS_ZEROWE", K::Flag, true},
        {"FZ_ZEROWE", K::Flag, true},
        {"ZMW_ZEROWE", K::Flag, true},
        {"PZ_ZEROWE", K::Flag, true},
        {"MM_ZEROWE", K::Flag, false},
        {"WZ_ZEROWE", K::Flag, false},
        {"TOWARY_ZEROWE", K::Flag, true},
        {"ZEROWE", K::Flag, false},
        {"FILTER_WORDS", K::Flag, true},
        {"PDF_OSADZ_CZCIONKI", K::Flag, true},
        {"ROKPG", K::Flag, false},
        {"WYPZA", K::Flag, false},
        {"WZDFS", K::Flag, false},
        {"NEWND", K::Flag, false},
        {"FSRGENERUJWZ", K::Flag, false},
        // The remembered "no" to the backup offer at exit: missing means
        // the offer is still made, as the main window reads it.
        {"WARCH", K::Flag, false},
        {"DOKUMENT_ROBOCZY_KATALOG", K::Text, false},
        {"SERWER_PROXY", K::Flag, false},
        {"SERWER_PROXY_ADRES", K::Text, false},
        {"SERWER_PROXY_PORT", K::Text, false},
        {"SERWER_PROXY_LOGIN", K::Text, false},
        {"ELZABKOL", K::Flag, false},
        {"ELZABKAT", K::Text, false},
    };
    return table;
}

// The value's type follows the kind: flags give a bool, texts a QString, empty when nothing is
// stored.
QVariantMap LoadLocalSettings()
{
    QVariantMap values;
    for (const TLocalSetting& s : LocalSettings()) {
        const QString name = QString::fromLatin1(s.Name);
        if (s.Kind == LocalKind::Flag)
            values[name] = ReadSettingBool(name, s.FlagDefault);
        else
            values[name] = ReadSettingString(name, QString());
    }
    return values;
}

bool SaveLocalSettings(const QVariantMap& Values, const QString& TypedPassword)
{
    // Checked before the first write, so that false means no setting has changed.
    if (!TypedPassword.isEmpty() && !CanScramblePassword(TypedPassword))
        return false;
    // Walks the table and not Values, so unknown names in Values are ignored. A flag missing there
    // is written as its default, a missing text as empty.
    for (const TLocalSetting& s : LocalSettings()) {
        const QString name = QString::fromLatin1(s.Name);
        if (s.Kind == LocalKind::Flag)
            WriteSettingBool(name, Values.value(name, s.FlagDefault).toBool());
        else
            WriteSettingString(name, Values.value(name).toString());
    }
    // An empty password leaves the stored one alone.
    if (!TypedPassword.isEmpty())
        WriteSettingString(QStringLiteral("SERWER_PROXY_HASLO"), ScrambleShort(TypedPassword));
    return true;
}

bool ResetStoredLayouts()
{
    bool gone = true;
    // The delete call stands before && so that it runs even after a failure: if Docs cannot be
    // deleted, Lists and Grids are still tried and the result is false.
    for (const char* key : {"Docs", "Lists", "Grids"})
        gone = DeleteRegKey(KelRegistryKey + u'\\' + QLatin1String(key)) && gone;
    return gone;
}

} // namespace kel::settings
