#pragma once

// The customs exchange rates come from a separate library that the
// company installs beside the program, libKelKursyCelne.so, exporting
//   double KursyCelneZDnia(const char* CurrencyName, double Date)
// with the currency's name as zero-terminated Windows-1250 text and the
// date as days since 30 December 1899 (the time of day as the fraction).
// It is loaded only from the program's own folder, by absolute path, for
// each lookup and unloaded afterwards.

#include "platform/base/Decimal.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kel::sales {

inline constexpr const char* CustomsRateLibraryName = "libKelKursyCelne.so";

// The folder the library is looked for in (the program's folder unless a
// test set another); an empty Folder puts the program's folder back.
QString CustomsRateLibraryFolder();
void SetCustomsRateLibraryFolder(const QString& Folder);
// The library's absolute path, and whether that file is there.
QString CustomsRateLibraryPath();
bool CustomsRateLibraryPresent();

// Days since 30 December 1899 with the time of day as the fraction.
double ToOleDate(const QDateTime& Value);

// The customs rate of Currency for Date. Error gets the message to show
// when the library cannot be loaded or lacks its export, or answers no
// positive rate; the rate is kept to four decimals.
std::optional<Decimal> CustomsRateOfDay(const QString& Currency, const QDateTime& Date, QString& Error);

}  // namespace kel::sales
