/*
 * Builds, inspects and opens backup containers by plain byte offsets. WrapArchive prepares and
 * checks header and trailer in memory first, then writes header, dump and trailer in that order;
 * UnwrapArchive goes through ReadContainerInfo to check the password before it copies anything.
 * Both write through ReplacingFile, so the target changes only in commit(), after the new file has
 * been flushed and synced. Failures travel as a TArchiveOutcome with a Polish message, and the
 * first one ends the run.
 */
#include "maintenance/container/BackupContainer.h"

#include "core/VornAdminCode.h"
#include "platform/base/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace kel::maintenance {
namespace {

constexpr qint64 CopyChunk = 1 << 20;

TArchiveOutcome failure(TArchiveResult result, const QString& message)
{
    return {result, message};
}

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Nie można otworzyć pliku %1.\n%2").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotWrite(const QString& path, const QString& reason)
{
    return QStringLiteral("Nie można zapisać pliku %1.\n%2").arg(QDir::toNativeSeparators(path), reason);
}

// Copies From's bytes from its current position to its end.
bool copyRest(QFile& from, QFileDevice& to, QString& error)
{
    // Reads at most 1 MiB at a time, so memory use does not grow with the dump: 2.5 MiB takes
    // reads of 1, 1 and 0.5 MiB and a fourth that comes back empty.
    QByteArray buffer;
    while (true) {
        buffer = from.read(CopyChunk);
        // An empty read means the end of the file or a read error; only error() tells them apart,
        // and without it a dump cut short by a failing disk would pass as complete.
        if (buffer.isEmpty()) {
            if (from.error() != QFileDevice::NoError) {
                error = cannotOpen(from.fileName(), from.errorString());
                return false;
            }
            return true;
        }
        // Writing fewer bytes than asked counts as a failure, for instance on a full disk.
        if (to.write(buffer) != buffer.size()) {
            error = cannotWrite(to.fileName(), to.errorString());
            return false;
        }
    }
}

// A new file beside Target that takes Target's place only when Commit
// succeeds; otherwise it is removed and Target stays as it was.
class ReplacingFile {
public:
    // The template lies in the target's own directory, because rename() works only within one file
    // system.
    explicit ReplacingFile(const QString& target)
        : m_target(target)
        , m_file(target + QStringLiteral(".XXXXXX"))
    {
        m_file.setAutoRemove(true);
    }
    bool open(QString& error)
    {
        if (m_file.open())
            return true;
        error = cannotWrite(m_target, m_file.errorString());
        return false;
    }
    QFileDevice& device() { return m_file; }
    bool commit(QString& error)
    {
        // flush() hands Qt's buffer to the system and fsync() pushes it to the disk. Both have to
        // succeed before the rename, or a crash could leave the target's name on incomplete data.
        if (!m_file.flush() || ::fsync(m_file.handle()) != 0) {
            error = cannotWrite(m_target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        const QByteArray from = QFile::encodeName(m_file.fileName());
        const QByteArray to = QFile::encodeName(m_target);
        m_file.close();
        // rename() replaces the target in one step; QFile::rename would not
        // replace an existing file.
        if (std::rename(from.constData(), to.constData()) != 0) {
            error = cannotWrite(m_target, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // Only now has the file taken the target's name; on every earlier return the destructor
        // still removes the temporary file.
        m_file.setAutoRemove(false);
        return true;
    }

private:
    QString m_target;
    QTemporaryFile m_file;
};

} // namespace

std::optional<QByteArray> ArchiveHeaderBytes(const QString& User)
{
    // A zero character would end the name early for the reader: "ab", zero, "c" would come back as
    // "ab".
    if (User.isEmpty() || User.contains(QChar(u'\0')))
        return std::nullopt;
    const auto bytes = kel::ToCp1250(User);
    if (!bytes || bytes->size() > ArchiveHeaderSize)
        return std::nullopt;
    // A name of 3 bytes fills offsets 0 to 2 and leaves 125 zeros; one of 128 bytes leaves none,
    // and ArchiveHeaderText returns it whole because it finds no zero.
    QByteArray header(ArchiveHeaderSize, '\0');
    std::memcpy(header.data(), bytes->constData(), static_cast<size_t>(bytes->size()));
    return header;
}

QString ArchiveHeaderText(const QByteArray& Header)
{
    QByteArray bytes = Header.left(ArchiveHeaderSize);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return kel::FromCp1250(bytes);
}

bool IsValidArchivePassword(const QString& Password)
{
    return !Password.isEmpty() && CanScramblePassword(Password);
}

QString ArchiveTrailerPassword(const QByteArray& Trailer)
{
    QByteArray bytes = Trailer.right(PasswordTrailerSize);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    // The form is letters only; anything else cannot unscramble.
    return UnscrambleShort(QString::fromLatin1(bytes));
}

TArchiveOutcome WrapArchive(const QString& DumpPath, const QString& Password, const QString& User)
{
    const auto header = ArchiveHeaderBytes(User);
    if (!header)
        return failure(TArchiveResult::ParameterError,
                       QStringLiteral("Nazwa użytkownika bazy danych musi mieć od 1 do 128 bajtów i tylko znaki "
                                      "strony kodowej 1250."));
    if (!IsValidArchivePassword(Password))
        return failure(TArchiveResult::ParameterError,
                       QStringLiteral("Hasło archiwum musi mieć od 1 do 30 znaków strony kodowej 1250."));
    const QByteArray trailer = ScrambleShort(Password).toLatin1();
    // The scrambled text must fill the trailer exactly and read back as the same password, or
    // UnwrapArchive could never accept it. The test runs before the dump is opened, so a refusal
    // touches no file.
    if (trailer.size() != PasswordTrailerSize || ArchiveTrailerPassword(trailer) != Password)
        return failure(TArchiveResult::ParameterError,
                       QStringLiteral("Hasła archiwum nie można zapisać w pliku archiwum."));

    QFile dump(DumpPath);
    // isFile() also refuses directories. When it fails, open() is never tried and error() stays
    // NoError, which is how the message tells a missing file from one that cannot be opened.
    if (!QFileInfo(DumpPath).isFile() || !dump.open(QIODevice::ReadOnly))
        return failure(TArchiveResult::FileError,
                       cannotOpen(DumpPath, dump.error() == QFileDevice::NoError
                                                ? QStringLiteral("Plik nie istnieje.")
                                                : dump.errorString()));
    // The dump stays open for reading while its replacement grows beside it under another name.
    ReplacingFile container(DumpPath);
    QString error;
    if (!container.open(error))
        return failure(TArchiveResult::FileError, error);
    QFileDevice& out = container.device();
    if (out.write(*header) != header->size())
        return failure(TArchiveResult::FileError, cannotWrite(DumpPath, out.errorString()));
    if (!copyRest(dump, out, error))
        return failure(TArchiveResult::FileError, error);
    if (out.write(trailer) != trailer.size())
        return failure(TArchiveResult::FileError, cannotWrite(DumpPath, out.errorString()));
    dump.close();
    if (!container.commit(error))
        return failure(TArchiveResult::FileError, error);
    return {};
}

std::optional<TContainerInfo> ReadContainerInfo(const QString& ContainerPath, QString* Error)
{
    auto fail = [Error](const QString& text) {
        if (Error)
            *Error = text;
        return std::optional<TContainerInfo>();
    };
    QFile file(ContainerPath);
    if (!QFileInfo(ContainerPath).isFile() || !file.open(QIODevice::ReadOnly))
        return fail(cannotOpen(ContainerPath, file.error() == QFileDevice::NoError ? QStringLiteral("Plik nie istnieje.")
                                                                                   : file.errorString()));
    // The two fields take 256 bytes together: a file of 255 is refused, one of 256 passes as a
    // container with an empty dump.
    if (file.size() < ArchiveHeaderSize + PasswordTrailerSize)
        return fail(QStringLiteral("Plik %1 nie jest archiwum bazy danych: jest za krótki.")
                        .arg(QDir::toNativeSeparators(ContainerPath)));
    const QByteArray header = file.read(ArchiveHeaderSize);
    // After the header, seek() jumps over the dump to the trailer: in a file of 1000 bytes it goes
    // to 872, so the cost does not depend on the dump's size.
    if (header.size() != ArchiveHeaderSize || !file.seek(file.size() - PasswordTrailerSize))
        return fail(cannotOpen(ContainerPath, file.errorString()));
    const QByteArray trailer = file.read(PasswordTrailerSize);
    if (trailer.size() != PasswordTrailerSize)
        return fail(cannotOpen(ContainerPath, file.errorString()));
    return TContainerInfo{ArchiveHeaderText(header), ArchiveTrailerPassword(trailer)};
}

TArchiveOutcome UnwrapArchive(const QString& ContainerPath, const QString& OutputPath, const QString& Password)
{
    if (!IsValidArchivePassword(Password))
        return failure(TArchiveResult::ParameterError,
                       QStringLiteral("Hasło archiwum musi mieć od 1 do 30 znaków strony kodowej 1250."));
    QString error;
    const auto info = ReadContainerInfo(ContainerPath, &error);
    if (!info)
        return failure(TArchiveResult::FileError, error);
    // Compared unscrambled and exactly, letter case included; a trailer that
    // does not unscramble matches no password.
    if (info->ArchivePassword.isEmpty() || info->ArchivePassword != Password)
        return failure(TArchiveResult::WrongPassword,
                       QStringLiteral("Brak hasła!\nProces archiwizacji nie może być zakończony."));

    QFile container(ContainerPath);
    // Opened a second time, since ReadContainerInfo closes its own handle on return; the copy
    // starts at offset 128, right behind the header.
    if (!container.open(QIODevice::ReadOnly) || !container.seek(ArchiveHeaderSize))
        return failure(TArchiveResult::FileError, cannotOpen(ContainerPath, container.errorString()));
    ReplacingFile output(OutputPath);
    if (!output.open(error))
        return failure(TArchiveResult::FileError, error);
    if (!copyRest(container, output.device(), error))
        return failure(TArchiveResult::FileError, error);
    if (!output.commit(error))
        return failure(TArchiveResult::FileError, error);
    return {};
}

QString ArchiveProtectionNote()
{
    return QStringLiteral("Hasło chroni tylko rozpakowanie archiwum programami Kel (KelRestore, KelRestoreP). "
                          "Kopia bazy danych w pliku nie jest zaszyfrowana: kto ma plik, może odczytać jego zawartość "
                          "innymi programami.");
}

} // namespace kel::maintenance
