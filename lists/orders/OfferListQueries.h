#pragma once

// The statements of the sales offer list. Every value is bound.

#include "platform/db/Connection.h"

#include <QString>

namespace kel::offers {

// The offers dated within [:OD, :DO) with NUMER, the customer's names and
// NIP, the currency's symbol and the profile's; those whose number,
// customer short name, address or NIP digits contain :FILTER
// (case-insensitive); with :TYLKO_PRZYPISANI_KONTRAHENCI only those of the
// customers assigned to :USER_ID (every offer when :USER_ID is 0). Newest
// year first, then by index.
QString OfferListSql();

// The numbers (NR) of the sales orders (Table "ZMO") or purchase orders
// ("ZMW") made from the offer, joined by commas in the order they were
// made; empty when none.
QString OrdersMadeFromOffer(db::Connection& C, const QString& Table, int OfferId);

} // namespace kel::offers
