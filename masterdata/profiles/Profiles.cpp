/*
 * Turns stored logo bytes into a picture and reads or writes the default mark that links a user to
 * a profile. A logo goes from ReadLogoFile as raw bytes to LogoPictureType, whose answer tells
 * LogoImage how to decode them. The functions keep no state between calls, and the two database
 * ones work on the connection they are given.
 */
#include "masterdata/profiles/Profiles.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace kel::profiles {

// For "BM" the bytes 0x42 and 0x4D give 0x4D42, which is 19778; FF D8 gives 0xD8FF, which is
// 55551. A single byte is too short for a mark and counts as JPEG.
TLogoPictureType LogoPictureType(const QByteArray& Bytes, TLogoPictureType Current)
{
    if (Bytes.isEmpty())
        return Current;
    if (Bytes.size() >= 2) {
        // The first two bytes as one little-endian 16-bit value.
        const quint16 mark = quint16(quint8(Bytes[0])) | quint16(quint8(Bytes[1])) << 8;
        if (mark == 19778)
            return TLogoPictureType::Bitmap;
        if (mark == 55551)
            return TLogoPictureType::Jpeg;
    }
    return TLogoPictureType::Jpeg;
}

QImage LogoImage(const QByteArray& Bytes, TLogoPictureType Type)
{
    if (Bytes.isEmpty())
        return QImage();
    QByteArray copy(Bytes);
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    // A bitmap is read as one; under the JPEG type a JPEG is read as one
    // and anything else by the signature the loader finds.
    QImageReader reader(&buffer, Type == TLogoPictureType::Bitmap ? QByteArray("bmp") : QByteArray());
    reader.setDecideFormatFromContent(Type != TLogoPictureType::Bitmap);
    return reader.read();
}

// Bytes is assigned only after a complete read, so a failure leaves the caller's old logo in
// place. An empty file succeeds with empty bytes.
bool ReadLogoFile(const QString& Path, QByteArray& Bytes, QString& Error)
{
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly)) {
        Error = QStringLiteral("Nie można otworzyć pliku „%1”.\r\n%2").arg(QDir::toNativeSeparators(Path), file.errorString());
        return false;
    }
    QByteArray read = file.readAll();
    // readAll() has no failure result of its own; a broken read shows only in error().
    if (file.error() != QFileDevice::NoError) {
        Error = QStringLiteral("Nie można odczytać pliku „%1”.\r\n%2").arg(QDir::toNativeSeparators(Path), file.errorString());
        return false;
    }
    Bytes = std::move(read);
    return true;
}

// Only the folder has to exist, not the file: a logo since deleted from an existing folder still
// gives that folder.
QString LogoStartFolder(const QString& LogoPath)
{
    if (LogoPath.trimmed().isEmpty())
        return QString();
    const QDir folder = QFileInfo(LogoPath).absoluteDir();
    return folder.exists() ? folder.absolutePath() : QString();
}

QString LogoFileFilter()
{
    return QStringLiteral("All (*.jpg *.bmp *.ico *.emf *.wmf);;JPEG Image File (*.jpg);;Bitmaps (*.bmp);;"
                          "Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");
}

bool IsDefaultProfile(kel::db::Connection& Connection, int ProfileId, int UserId)
{
    kel::db::Query q(Connection, QStringLiteral("SELECT B_DOMYSLNY FROM PROFIL_X_UZYTKOWNIK "
                                                "WHERE X_PROFIL = :P AND X_UZYTKOWNIK = :U"));
    // The values go in the order in which the names appear in the statement; the update below
    // starts with :B for that reason.
    q.setParams({ProfileId, UserId});
    q.open();
    return !q.isEmpty() && q.field(0).asBoolean();
}

// Without a link row for this profile and user the update matches nothing and no row is created.
void SetDefaultProfileOn(kel::db::Connection& Connection, int ProfileId, int UserId, bool Default)
{
    kel::db::Query q(Connection, QStringLiteral("UPDATE PROFIL_X_UZYTKOWNIK SET B_DOMYSLNY = :B "
                                                "WHERE X_PROFIL = :P AND X_UZYTKOWNIK = :U"));
    q.setParams({Default, ProfileId, UserId});
    q.exec();
}

} // namespace kel::profiles
