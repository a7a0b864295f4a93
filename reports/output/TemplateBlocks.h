#pragma once

// What the shared template fragments read, filled the one way every
// printing routine fills them (reports/templates/README.md).

#include <QString>

namespace kel::db {
class Connection;
}
namespace kel::report {
class Report;
}

namespace kel::reports {

// SPRZEDAWCA = the own company's block; NABYWCA = the counterparty's block
// for a customer id above 0, else empty. A document that stored its party
// texts when it was saved passes them: a text that is not blank wins over
// the current data, so a reprint shows the parties as they were. Read on
// the connection given (the document's own, which sees unsaved changes).
void SetPartyBlocks(kel::report::Report& Report, kel::db::Connection& Connection, int CustomerId,
                    const QString& StoredSeller = {}, const QString& StoredBuyer = {});

} // namespace kel::reports
