#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace kel::fiscal {

// The lines a status section writes after its "0", from the printer's
// answer record; nothing when the record is too short or lacks its marker.
// The records are ASCII; a byte outside it is taken as code page 1250.
std::optional<QStringList> TaxRateLines(const QByteArray& answer);
std::optional<QStringList> SoftwareStatusLines(const QByteArray& answer);
std::optional<QStringList> HardwareStatusLines(const QByteArray& answer);
std::optional<QStringList> PrinterStateLines(const QByteArray& answer);

} // namespace kel::fiscal
