#pragma once

// The fiscal printer driver behind the exports: one call's settings, texts
// and receipt, and the routing of each request to a printer family by the
// record's TYP and PROTOKOL. Nothing here outlives a call: every route opens
// its port or library at the start and closes it before it returns.

#include "core/DrukarkiGlobals.h"
#include "core/PozycjaPF.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace kel::fiscal {

// At most this many lines make one receipt.
inline constexpr int kMaxReceiptLines = 48;

// A file of this name in the working folder makes every connection test
// pass without a printer; debug builds only, so that a stray file on a
// till never lets receipts register without a printer.
inline constexpr const char* kDebugFileName = "KelDF_Debug.asc";
#ifdef NDEBUG
inline constexpr bool kDebugBuild = false;
#else
inline constexpr bool kDebugBuild = true;
#endif

// How long the driver waits for the Elemis bridge program by default.
inline constexpr int kDefaultFiskgateTimeoutS = 120;

class TDriverCall {
public:
    // Copies the record and the text table for the call.
    TDriverCall(const TDFConfig& Config, const char* Texts, uint32_t TextsSize);

    const TDFConfig& Config() const { return m_config; }
    // A text of the table (code page 1250); empty for a bad reference.
    QByteArray Raw(uint32_t Ref) const;
    QString Text(uint32_t Ref) const;

    // The folder the vendor libraries are loaded from: the program's own.
    QString ProgramFolder;
    // The folder holding the serial devices COMn maps to ("/dev").
    QString DeviceFolder;
    // Whether the debug file in the working folder is honoured.
    bool HonourDebugFile = kDebugBuild;
    // The folder the driver exchanges files with the Elemis bridge program
    // in (the user's own, never the working folder), and how long it waits
    // for that program.
    QString DataFolder;
    int FiskgateTimeoutMs = kDefaultFiskgateTimeoutS * 1000;

    // The device of the record's COM port.
    QString ComDevice() const;

private:
    TDFConfig m_config;
    QByteArray m_texts;
};

// The arguments of a receipt print the routes read.
struct TPrintedReceipt {
    std::vector<TPozycjaPF> Items;
    double Total = 0;
    QString Footer;
    double TotalDiscountPct = 0;
    double Date = 0;  // the sale date, days since 1899-12-30
    QString SystemNo;
};

// What became of a receipt print. Only a printer that answers for the
// whole receipt can say "not printed" for certain; a print cut off midway
// is unknown, and the caller must not print the receipt again unasked.
enum class TPrintOutcome : int32_t { Printed = 0, NotPrinted = 1, Unknown = 2 };

bool CheckConnection(const TDriverCall& Call);
// Empty when the number cannot be read.
QString NrParagonu(const TDriverCall& Call);
bool PrintPF(const TDriverCall& Call, const TPrintedReceipt& Receipt);
// The same with its outcome; PrintPF is true only for Printed.
TPrintOutcome PrintPFOutcome(const TDriverCall& Call, const TPrintedReceipt& Receipt);
bool CancelPF(const TDriverCall& Call);

// A message box without an owner, caption "Kel", OK.
void DriverBox(const QString& Text);
// The same as an error box.
void DriverError(const QString& Text);
// The same as an information box.
void DriverInfo(const QString& Text);

// Money times 10000 in whole grosz, halves away from zero.
int64_t GroszHalfAwayFromZero(int64_t Value10000);

// The environment variable naming the serial device folder; the program
// sets it from its workstation setting, without it the driver uses "/dev".
inline constexpr const char* kDeviceFolderVariable = "KEL_COM_DEVICE_FOLDER";
QString DeviceFolderFromEnvironment();

// The environment variable with the wait for the bridge program in seconds
// (the program sets it from its workstation setting FISKGATE_TIMEOUT);
// without it, or with a value below 1, the default.
inline constexpr const char* kFiskgateTimeoutVariable = "KEL_FISKGATE_TIMEOUT";
int FiskgateTimeoutMsFromEnvironment();
// The user's folder for the files exchanged with the bridge program:
// "VORN/KEL/fiskgate" in the user's data folder.
QString FiscalDataFolder();

} // namespace kel::fiscal
