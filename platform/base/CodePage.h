#pragma once

// Code page 1250, the Polish Windows code page: the byte form of texts that
// peers written for it read (printer records, stored passwords, files
// saved by older tools).

#include <QByteArray>
#include <QString>

#include <optional>

namespace kel {

// The text's bytes; nullopt when a character has no byte in the code page.
std::optional<QByteArray> ToCp1250(const QString& Text);
// The same, with every character outside the code page as "?".
QByteArray ToCp1250Lossy(const QString& Text);
QString FromCp1250(const QByteArray& Bytes);

// A text file that may be saved in UTF-8 or in code page 1250: a UTF-8
// byte-order mark is dropped; bytes that are not valid UTF-8 are read as
// code page 1250.
QString DecodeUtf8OrCp1250(const QByteArray& Bytes);

} // namespace kel
