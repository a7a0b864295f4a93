#include "platform/base/CNumericScope.h"

namespace kel {

CNumericScope::CNumericScope()
{
    // The thread's locale (the process's unless the thread has its own),
    // with "C" numbers.
    locale_t base = duplocale(uselocale(static_cast<locale_t>(nullptr)));
    if (!base)
        return;
    m_numeric = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_numeric) {
        freelocale(base);
        return;
    }
    m_previous = uselocale(m_numeric);
}

CNumericScope::~CNumericScope()
{
    if (!m_numeric)
        return;
    uselocale(m_previous);
    freelocale(m_numeric);
}

} // namespace kel
