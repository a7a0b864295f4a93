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
};

bool CheckConnection(const TDriverCall& Call);
// Empty when the number cannot be read.
QString NrParagonu(const TDriverCall& Call);
bool PrintPF(const TDriverCall& Call, const TPrintedReceipt& Receipt);
bool CancelPF(const TDriverCall& Call);

// A message box without an owner, caption "Kel", OK.
void DriverBox(const QString& Text);
// The same as an information box.
void DriverInfo(const QString& Text);

// Money times 10000 in whole grosz, halves away from zero.
int64_t GroszHalfAwayFromZero(int64_t Value10000);

// The environment variable naming the serial device folder; the program
// sets it from its workstation setting, without it the driver uses "/dev".
inline constexpr const char* kDeviceFolderVariable = "KEL_COM_DEVICE_FOLDER";
QString DeviceFolderFromEnvironment();

} // namespace kel::fiscal
