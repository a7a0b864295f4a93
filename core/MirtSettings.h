#pragma once

// Per-user values of the program. They keep the layout of the Windows
// registry key HKEY_CURRENT_USER\Software\VORN\KEL: the key path names a
// QSettings file and group ("\Software\VORN\KEL\Lists" is group "Lists" of
// organisation VORN, application KEL; "\Software\VORN" is the organisation's
// own file). The first two levels ("Software" and the organisation) and the
// application compare without regard to case, as registry keys do; the
// levels below and the value names are taken as written.
//
// Every call opens and closes the store on its own. Reading never creates a
// key or a file. A key path outside "Software\<organisation>" or a value
// name holding a slash cannot be opened: reads give the default, writes do
// nothing.
//
// Types: a Boolean is kept as the integer 0 or 1 (any non-zero reads as
// true), an integer as an integer, a float as a double, a text as a text.
// A stored value that cannot be read as the asked type raises
// kel::KelException.

#include <QString>
#include <QVariant>

#include <vector>

// The program's own key and its settings key.
inline const QString KelRegistryKey = QStringLiteral("\\Software\\VORN\\KEL");
inline const QString KelSettingsKey = QStringLiteral("\\Software\\VORN\\KEL\\Settings");

void WriteSettingBool(const QString& Name, bool Value);
void WriteSettingInt(const QString& Name, int Value);
void WriteSettingString(const QString& Name, const QString& Value);

bool ReadSettingBool(const QString& Name, bool Default);
int ReadSettingInt(const QString& Name, int Default);
void ReadSettingString(const QString& Name, const QString& Default, QString& Value);
QString ReadSettingString(const QString& Name, const QString& Default);

// The same with the default of the workstation settings table below; a
// name that is not in the table raises std::logic_error (a programming
// fault, not a missing value).
bool ReadSettingBool(const QString& Name);
int ReadSettingInt(const QString& Name);
QString ReadSettingString(const QString& Name);

void WriteRegBool(const QString& Key, const QString& Name, bool Value);
void WriteRegInt(const QString& Key, const QString& Name, int Value);
void WriteRegFloat(const QString& Key, const QString& Name, double Value);
void WriteRegString(const QString& Key, const QString& Name, const QString& Value);

bool ReadRegBool(const QString& Key, const QString& Name, bool Default);
int ReadRegInt(const QString& Key, const QString& Name, int Default);
double ReadRegFloat(const QString& Key, const QString& Name, double Default);
void ReadRegString(const QString& Key, const QString& Name, const QString& Default, QString& Value);
QString ReadRegString(const QString& Key, const QString& Name, const QString& Default);

// Deletes the key with all its subkeys; true when deleted or absent.
bool DeleteRegKey(const QString& Key);
// True when the key exists and holds the value.
bool RegValueExists(const QString& Key, const QString& Name);
// True when the key exists (holds a value or a subkey).
bool RegKeyExists(const QString& Key);

// The workstation settings under the Settings key with their defaults.
// Not listed: SIZ_FMAINW and SIZ_FMAINH (their default is the main window's
// design size), WARCH (its readers differ in the default) and the
// remembered answers of questions (named by their callers).
enum class SettingType { Bool, Int, Text };

struct WorkstationSetting {
    const char* name;
    SettingType type;
    QVariant defaultValue;
};

const std::vector<WorkstationSetting>& WorkstationSettings();
// The table entry of Name, or nullptr.
const WorkstationSetting* FindWorkstationSetting(const QString& Name);
