#pragma once

// The settings of this workstation's user that the window "Opcje" edits:
// flags, folders and the proxy, each a named value under the Settings key
// with its default. The proxy password is kept in its reversible form (the
// proxy needs the clear text) and never handed back to the window.

#include <QString>
#include <QVariantMap>

#include <vector>

namespace kel::settings {

enum class LocalKind { Flag, Text };

struct TLocalSetting {
    const char* Name;
    LocalKind Kind;
    bool FlagDefault;  // texts default to ""
};

// Every setting of the window but the proxy password, in page order.
const std::vector<TLocalSetting>& LocalSettings();

// Name -> value (bool or QString) with the defaults for missing values.
QVariantMap LoadLocalSettings();

// Writes every value of the table from Values; the proxy password only
// when TypedPassword is not empty. False (nothing written) when the typed
// password cannot be kept in the stored form.
bool SaveLocalSettings(const QVariantMap& Values, const QString& TypedPassword);

// Deletes the stored window, list and grid layouts (Docs, Lists, Grids);
// true when none of them is left.
bool ResetStoredLayouts();

} // namespace kel::settings
