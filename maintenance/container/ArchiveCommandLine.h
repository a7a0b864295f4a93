#pragma once

// The command line of the two archive programs, KelBackupP (dump path,
// archive password, database user) and KelRestoreP (container path, output
// path, archive password). Each takes exactly three parameters, counted up
// to the first empty one: an empty parameter counts as missing, together
// with every parameter after it.
//
// A password parameter "-" stands for the variable KEL_ARCHIVE_PASSWORD of
// the program's own environment, so that the password never shows in the
// process list; the main program always passes "-".
//
// The programs have no windows (a message box would block the caller that
// waits for them): messages go to standard error, which the caller shows.

#include <QString>
#include <QStringList>

#include <optional>

namespace kel::maintenance {

inline constexpr char ArchivePasswordVariable[] = "KEL_ARCHIVE_PASSWORD";
inline constexpr char ArchivePasswordFromEnvironment[] = "-";

// The three parameters, or none when the count is not exactly three.
std::optional<QStringList> ArchiveParameters(const QStringList& Arguments);
// The password a parameter stands for ("-": the environment's, maybe empty).
QString ResolveArchivePassword(const QString& Parameter);

// The programs' bodies: Arguments without the program name; the result is
// the exit code (0 done, 1 file error, 2 parameter error, 3 wrong password).
int WrapArchiveMain(const QStringList& Arguments);
int UnwrapArchiveMain(const QStringList& Arguments);

} // namespace kel::maintenance
