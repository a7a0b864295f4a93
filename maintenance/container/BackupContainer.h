#pragma once

// The backup container (extension "kelb"): one file holding a company's
// schema dump in PostgreSQL's custom format between a fixed 128-byte header
// and a fixed 128-byte trailer.
//
//   offset 0        128 bytes  the database user whose schema was dumped,
//                              code page 1250, zero-padded (no zero when the
//                              name is exactly 128 bytes long)
//   offset 128      N bytes    the dump, byte for byte
//   offset 128 + N  128 bytes  the archive password in the scrambled
//                              128-letter form
//
// The file has no magic number, version or checksum: readers find the two
// fields by their sizes. The scrambled form is no encryption; it only gates
// the programs that unwrap a container.

#include <QByteArray>
#include <QString>

#include <optional>

namespace kel::maintenance {

inline constexpr int ArchiveHeaderSize = 128;
inline constexpr int PasswordTrailerSize = 128;
// The scrambled form holds at most this many characters.
inline constexpr int MaxArchivePasswordLength = 30;

// How a run of the archive programs ended; the values are their exit codes.
enum class TArchiveResult {
    Ok = 0,
    FileError = 1,       // a file could not be read, created or replaced
    ParameterError = 2,  // a parameter missing or refused; no file touched
    WrongPassword = 3    // the container's password is another one (or none)
};

struct TArchiveOutcome {
    TArchiveResult Result = TArchiveResult::Ok;
    QString Message;     // Polish, for the user; empty after success
    bool ok() const { return Result == TArchiveResult::Ok; }
};

// The 128 header bytes for a user name; none when the name is empty, holds a
// zero character or a character outside code page 1250, or is longer than
// 128 bytes.
std::optional<QByteArray> ArchiveHeaderBytes(const QString& User);
// The name a header holds: its bytes up to the first zero, at most 128.
QString ArchiveHeaderText(const QByteArray& Header);
// True when a password can make a trailer that readers accept: not empty, at
// most 30 characters, all of code page 1250.
bool IsValidArchivePassword(const QString& Password);
// The password a trailer holds: the trailer's text up to the first zero
// byte, unscrambled; empty when that text is not exactly 128 letters.
QString ArchiveTrailerPassword(const QByteArray& Trailer);

// Turns the dump at DumpPath into a container at the same path. The
// container is written beside the dump under a new unique name (mode 0600)
// and then takes the dump's place in one rename, so a failure leaves the
// dump as it was and no other file is touched.
TArchiveOutcome WrapArchive(const QString& DumpPath, const QString& Password, const QString& User);

// Checks the container's password and writes everything after its header
// (the dump followed by the trailer, which pg_restore reads unchanged) into
// OutputPath (mode 0600, replacing a file there only after success). A wrong
// password leaves the output untouched.
TArchiveOutcome UnwrapArchive(const QString& ContainerPath, const QString& OutputPath, const QString& Password);

// The header name and the password of a container, for a program that asks
// the user for the password before it restores; none (and Error filled)
// when the file cannot be read or is shorter than header and trailer.
struct TContainerInfo {
    QString HeaderText;
    QString ArchivePassword;  // empty when the trailer does not unscramble
};
std::optional<TContainerInfo> ReadContainerInfo(const QString& ContainerPath, QString* Error = nullptr);

// What the password of a container protects, as the backup and the restore
// windows tell the user: the programs check it before they unwrap, but the
// dump inside is stored as pg_dump wrote it, not encrypted.
QString ArchiveProtectionNote();

} // namespace kel::maintenance
