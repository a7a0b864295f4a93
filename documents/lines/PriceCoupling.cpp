/*
 * Converts between net and gross prices with server functions and keeps a pair of price fields in
 * step. A change handler picks the direction, then run reads one price through the access
 * callbacks, converts it and writes the other. Nothing is converted until m_bound is set. Database
 * failures are shown to the user in run, while direct callers of the two conversion functions get
 * them as DbError.
 */
#include "documents/lines/PriceCoupling.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::lines {

namespace {

// Function is spliced into the statement text, so it must stay a fixed name from the code; the
// values are bound.
Decimal convert(Connection& C, const QString& Function, const Decimal& Price, const QVariant& VatId, bool GrossPrices)
{
    // The rate is divided on the server, in numeric, and handed over
    // without a cast to a two-decimal type.
    Query q(C, QStringLiteral("SELECT %1(CAST(:P AS numeric), "
                              "(SELECT VAT FROM VAT WHERE ID = :V) / 100, :G)::text")
                   .arg(Function));
    q.setParam(QStringLiteral("P"), Price.toString());
    // Without a chosen rate the lookup runs with ID 0.
    q.setParam(QStringLiteral("V"), VatId.isValid() && !VatId.isNull() ? VatId.toInt() : 0);
    q.setParam(QStringLiteral("G"), GrossPrices);
    // Inside a document's transaction a failing call must not abort it.
    if (C.inTransaction()) {
        DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(C, [&] { q.open(); }, &error))
            throw error;
    } else {
        q.open();
    }
    // An unreadable result becomes a DbError too, so callers have one kind of failure to handle.
    const std::optional<Decimal> d = Decimal::parse(q.field(0).asString());
    if (!d)
        throw DbError(QStringLiteral("Nie udało się przeliczyć ceny."));
    return *d;
}

}  // namespace

Decimal GrossFromNet(Connection& C, const Decimal& Net, const QVariant& VatId, bool GrossPrices)
{
    return convert(C, QStringLiteral("CENABRUTTOZNETTO"), Net, VatId, GrossPrices);
}

Decimal NetFromGross(Connection& C, const Decimal& Gross, const QVariant& VatId, bool GrossPrices)
{
    return convert(C, QStringLiteral("CENANETTOZBRUTTO"), Gross, VatId, GrossPrices);
}

TPriceCoupling::TPriceCoupling(Connection& C, TAccess Access, bool GrossPrices, QWidget* Owner)
    : m_c(C), m_access(std::move(Access)), m_gross(GrossPrices), m_owner(Owner)
{
}

TPriceCoupling::~TPriceCoupling()
{
    if (onDestroyed)
        onDestroyed();
}

void TPriceCoupling::run(bool WriteGross)
{
    // Writing a price can raise its own change event; m_writing stops that from converting
    // straight back.
    if (!m_bound || m_writing)
        return;
    const std::optional<Decimal> from = WriteGross ? m_access.Net() : m_access.Gross();
    if (!from)
        return;
    Decimal value;
    try {
        value = WriteGross ? GrossFromNet(m_c, *from, m_access.VatId(), m_gross)
                           : NetFromGross(m_c, *from, m_access.VatId(), m_gross);
    } catch (const DbError& e) {
        ShowError(QStringLiteral("Nie udało się przeliczyć ceny:\r\n%1").arg(e.message()), m_owner);
        return;
    }
    m_writing = true;
    // The flag must be cleared on a throw as well, or every later change would be ignored.
    try {
        if (WriteGross)
            m_access.SetGross(value);
        else
            m_access.SetNet(value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
}

void TPriceCoupling::netChanged() { run(true); }

void TPriceCoupling::grossChanged() { run(false); }

// A new rate keeps the price the document is kept in: a gross document recomputes net, a net one
// gross.
void TPriceCoupling::vatChanged() { run(!m_gross); }

}  // namespace kel::lines
