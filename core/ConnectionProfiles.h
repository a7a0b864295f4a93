#pragma once

// Connection profiles: one INI file per profile in the program's folder,
// section "Kel", keys Name, Host, Port, DB, User and Pass (the password in
// the scrambled 128-letter form). Read by the login and kept by the
// connection-profile library's windows.

#include <QString>
#include <QStringList>

namespace kel::connection {

inline const QString ProfileSection = QStringLiteral("Kel");
inline const QString ProfileMask = QStringLiteral("*.ini");
inline const QString DefaultPort = QStringLiteral("5432");

// The folder of the profiles: KEL_HOME when set, else the program's folder.
QString ProgramFolder();

// True when a typed profile name may become a file name: letters, digits,
// blanks and , . - _ ( ), at most 100 characters, not starting with a dot
// and without blanks at either end.
bool IsValidProfileName(const QString& Name);
// The text shown when a typed name is refused.
QString InvalidProfileNameMessage();
// The text shown when a password cannot be kept in the scrambled form.
QString InvalidPasswordMessage();
// True for a TCP port number: 1 to 65535, digits only (blanks around allowed).
bool IsValidPort(const QString& Port);
// The text shown when the port is refused.
QString InvalidPortMessage();

// Folder + Name + ".ini"; empty when Name cannot be a file name in Folder
// (empty, or holding a path separator or a control character).
QString ProfileFilePath(const QString& Folder, const QString& Name);

// The names of the profile files in Folder: files matching Mask (case
// counts) whose INI text has Section, each less its trailing extension,
// sorted by name without regard to case. A file that cannot be read or is
// not an INI text is skipped with a warning in the log. A folder that
// cannot be read gives no names.
QStringList ListConnectionProfiles(const QString& Folder, const QString& Mask, const QString& Section);

// Reads a profile: false (outputs unchanged) when the file is missing or
// cannot be read. Port is "5432" when the key is missing; Password is the
// password held by Pass.
bool LoadConnectionFile(const QString& FileName, QString& Name, QString& Host, QString& Port, QString& DB,
                        QString& User, QString& Password);

// Creates a profile file (mode 0600): false, and nothing written, when the
// file exists, a value holds a line break, the password cannot be kept in
// the scrambled form, or the file cannot be written.
bool SaveConnectionFile(const QString& FileName, const QString& Name, const QString& Host, const QString& Port,
                        const QString& DB, const QString& User, const QString& Password);

// Rewrites the six keys of an existing profile, keeping anything else the
// file holds: false when the file does not exist or on the refusals of
// SaveConnectionFile.
bool OverwriteConnectionFile(const QString& FileName, const QString& Name, const QString& Host,
                             const QString& Port, const QString& DB, const QString& User,
                             const QString& Password);

// All profile names of the program folder, each followed by CRLF.
QString GetConnectionsText();

} // namespace kel::connection
