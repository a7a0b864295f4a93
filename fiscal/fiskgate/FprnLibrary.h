#pragma once

#include "fiscal/fiskgate/FprnUser.h"

#include <QString>

#include <initializer_list>

namespace kel::fiscal {

// Every function of the printer library fiskgate uses. A new command is one
// more entry here and its prototype in FprnUser.h.
#define KEL_FPRN_EXPORTS(X) \
    X(OpenFPrn)             \
    X(CloseFPrn)            \
    X(cmPrinterStatus)      \
    X(cmSoftwareStatus)     \
    X(cmReceiptCancel)      \
    X(cmSaleItem)           \
    X(cmDiscount)           \
    X(cmSetSysNum)          \
    X(cmPayment)            \
    X(cmOpenDrawer)         \
    X(cmCashInDrawer)       \
    X(cmZReport)            \
    X(cmXReport)            \
    X(cmSetPrinterSpeed)    \
    X(cmSetClerkPwd)        \
    X(cmClerkLogon)         \
    X(cmMemReportByDate)    \
    X(cmMemReportByZNo)     \
    X(cmMemReportMonthly)   \
    X(cmUploadTaxRate)      \
    X(cmHardwareStatus)

enum class TFprnExport {
#define KEL_FPRN_ENUM(name) name,
    KEL_FPRN_EXPORTS(KEL_FPRN_ENUM)
#undef KEL_FPRN_ENUM
};

// The printer library, loaded by absolute path from a given folder (the
// program's own, never the working folder). A missing file or function is
// not an error here: each section asks Has() for what it will call and
// reports the missing library itself.
class TFprnLibrary {
public:
    static constexpr const char* FileName = "libfprnuser.so";

    // No library: every function missing (tests fill the pointers in).
    TFprnLibrary() = default;
    explicit TFprnLibrary(const QString& folder);
    ~TFprnLibrary();
    TFprnLibrary(const TFprnLibrary&) = delete;
    TFprnLibrary& operator=(const TFprnLibrary&) = delete;

    bool Has(std::initializer_list<TFprnExport> exports) const;

#define KEL_FPRN_POINTER(name) decltype(&::name) name = nullptr;
    KEL_FPRN_EXPORTS(KEL_FPRN_POINTER)
#undef KEL_FPRN_POINTER

private:
    void* m_handle = nullptr;
};

} // namespace kel::fiscal
