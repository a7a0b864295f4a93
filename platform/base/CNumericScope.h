#pragma once

// While a CNumericScope lives, the C library formats and reads numbers on
// the calling thread as the "C" locale does: a decimal point, no grouping.
// Qt sets the process's C locale from the environment at start-up, so
// under pl_PL printf("%g") writes "133,4"; a C library that writes a file
// format with printf (libxlsxwriter: cell values, column widths, margins)
// would write numbers its readers refuse. Only the numeric category
// changes, only on this thread, and the thread's locale comes back at the
// end of the scope; Qt's own formatting (QLocale) is untouched.

#include <locale.h>

namespace kel {

class CNumericScope {
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t m_numeric = nullptr;
    locale_t m_previous = nullptr;
};

} // namespace kel
