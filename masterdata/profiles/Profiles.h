#pragma once

// What the profile windows need that no widget does: how a stored logo is
// to be read as a picture, reading a logo file whole, the folder a browse
// starts in, and the current user's default mark of a profile.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kel::db {
class Connection;
}

namespace kel::profiles {

// The picture type a logo is shown with. The stored bytes decide it from
// their first two: "BM" a bitmap, FF D8 a JPEG picture; any other bytes
// keep the default, JPEG, under which every other format the image
// loader knows (PNG, ICO, GIF) is read by its own signature.
enum class TLogoPictureType { Jpeg, Bitmap };

// The type for Bytes; empty bytes leave Current as it is.
TLogoPictureType LogoPictureType(const QByteArray& Bytes, TLogoPictureType Current = TLogoPictureType::Jpeg);

// The picture of a logo under its type; a null image for empty bytes and
// for formats the loader cannot draw (EMF, WMF), which are kept whole all
// the same.
QImage LogoImage(const QByteArray& Bytes, TLogoPictureType Type);

// The file's bytes, whole. False with the system's reason in Error when
// the file cannot be read.
bool ReadLogoFile(const QString& Path, QByteArray& Bytes, QString& Error);

// The folder of the logo last loaded when it still exists; empty otherwise.
QString LogoStartFolder(const QString& LogoPath);

// The picture-open dialog's filter.
QString LogoFileFilter();

// Whether the profile is the user's default (no link row: not).
bool IsDefaultProfile(kel::db::Connection& Connection, int ProfileId, int UserId);
// Marks or unmarks the profile as the user's default; the database clears
// the user's previous default. Throws kel::db::DbError.
void SetDefaultProfileOn(kel::db::Connection& Connection, int ProfileId, int UserId, bool Default);

} // namespace kel::profiles
