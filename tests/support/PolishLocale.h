#pragma once

// For one test: the C library's numbers (LC_NUMERIC) and Qt's default
// locale as a workstation under pl_PL has them ("133,4"), both taken back
// at the end. Kel runs under pl_PL, and every file it writes must come out
// as it does under C. Installed() is false when the system lacks the
// locale (scripts/deps generates it); a test then fails rather than pass
// without a Polish locale.

#include <QLocale>

#include <clocale>
#include <string>

namespace kel::test {

class UnderPolishLocale {
public:
    UnderPolishLocale()
        : m_qt(QLocale())
        , m_numeric(std::setlocale(LC_NUMERIC, nullptr))
    {
        m_installed = std::setlocale(LC_NUMERIC, "pl_PL.UTF-8") != nullptr;
        QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    }
    ~UnderPolishLocale()
    {
        std::setlocale(LC_NUMERIC, m_numeric.c_str());
        QLocale::setDefault(m_qt);
    }
    UnderPolishLocale(const UnderPolishLocale&) = delete;
    UnderPolishLocale& operator=(const UnderPolishLocale&) = delete;

    bool Installed() const { return m_installed; }

private:
    QLocale m_qt;
    std::string m_numeric;
    bool m_installed = false;
};

} // namespace kel::test
