#pragma once

// Elemis printers. The connection test talks to the printer library
// directly; a receipt (and the cash drawer after it) is handed to the
// bridge program fiskgate as an instruction file, and its result file says
// whether the receipt was printed. Both files live in the call's data
// folder; fiskgate runs there, started from the program's folder.

#include "fiscal/driver/Driver.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace kel::fiscal {

inline constexpr const char* kElemisLibraryFile = "libfprnuser.so";
inline constexpr const char* kFiskgateProgram = "fiskgate";
inline constexpr const char* kElemisReceiptFile = "kelelemis.df";
inline constexpr const char* kElemisDrawerFile = "kelelemis_sz.df";
inline constexpr const char* kFiskgateResultFile = "fiskgate_wynik.txt";

bool CheckConnectionElemis(const TDriverCall& Call);
TPrintOutcome PrintPFElemis(const TDriverCall& Call, const TPrintedReceipt& Receipt);

// The instruction files, in code page 1250 with CR LF.
QByteArray ElemisReceiptFile(const TDriverCall& Call, const TPrintedReceipt& Receipt);
QByteArray ElemisDrawerFile(const TDriverCall& Call, const QDate& Date);

// A day of the caller's date-time (days since 1899-12-30).
QDate DateOfDateTime(double Days);
// A number as the instruction file carries it: up to 15 significant
// digits, "." for the decimal separator, whatever the locale.
QString ElemisNumber(double Value);

// How a run of the bridge program ended.
enum class TFiskgateRun { Finished, NotStarted, TimedOut };
// Runs fiskgate from the program's folder on an instruction file of the
// data folder, the data folder as its working folder, and waits for it up
// to the call's limit with the user's input held back. A program still
// running then is killed and reaped.
TFiskgateRun RunFiskgate(const TDriverCall& Call, const QString& FileName);

} // namespace kel::fiscal
