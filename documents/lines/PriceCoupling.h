#pragma once

// Net and gross prices of a line kept in step by the database's own price
// functions, so that a line editor shows what the document's sums will
// compute. The VAT rate travels at its full precision: a 0.5 % rate must
// not be taken as 1 %.
#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"

#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

namespace kel::lines {

// Gross from net (CENABRUTTOZNETTO) and net from gross (CENANETTOZBRUTTO)
// at the rate of the VAT row VatId (no row: 0 %). Throws DbError.
Decimal GrossFromNet(kel::db::Connection& C, const Decimal& Net, const QVariant& VatId, bool GrossPrices);
Decimal NetFromGross(kel::db::Connection& C, const Decimal& Gross, const QVariant& VatId, bool GrossPrices);

// The three handlers of a line editor. One guard is set only while a
// handler writes the other price, so that the value it writes starts no
// second handler. A failure of the price function is shown once, the other
// price keeps its value and the coupling goes on working.
class TPriceCoupling {
public:
    struct TAccess {
        std::function<std::optional<Decimal>()> Net;
        std::function<std::optional<Decimal>()> Gross;
        std::function<void(const Decimal&)> SetNet;
        std::function<void(const Decimal&)> SetGross;
        std::function<QVariant()> VatId;
    };

    TPriceCoupling(kel::db::Connection& C, TAccess Access, bool GrossPrices, QWidget* Owner = nullptr);
    ~TPriceCoupling();
    TPriceCoupling(const TPriceCoupling&) = delete;
    TPriceCoupling& operator=(const TPriceCoupling&) = delete;

    // Runs when the coupling ends, so handlers bound to it can stop.
    std::function<void()> onDestroyed;

    bool grossPrices() const { return m_gross; }
    // Handlers run only once the editors are bound.
    void setBound(bool Bound) { m_bound = Bound; }

    void netChanged();
    void grossChanged();
    void vatChanged();

private:
    void run(bool WriteGross);

    kel::db::Connection& m_c;
    TAccess m_access;
    bool m_gross = false;
    bool m_bound = false;
    bool m_writing = false;
    QWidget* m_owner = nullptr;
};

}  // namespace kel::lines
