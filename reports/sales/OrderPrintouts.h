#pragma once

// Printouts of the purchase orders (ZMW), the sales orders (ZMO) and the
// sales offers (OS). Every caption comes from the printout language; an
// order in a foreign currency shows its value and its VAT summary in PLN.
// They leave the program in the copy passes of the document marking
// (SalesReports.h) and answer the last pass's output result.

#include <QString>

class TMirtReports;

namespace kel::db {
class Connection;
}

namespace kel::reports {

// Gross: the document's prices are gross prices.
QString GetZMWTemplate(bool Gross);
QString GetZMOTemplate(bool Gross);
QString GetOSTemplate(bool Gross);

// ProducerSymbols: the goods lines show the producers' symbols.
int PrintZMW(TMirtReports& Reports, int ZmwId, kel::db::Connection& Connection, int ProfileId, int Language,
             bool LogoFlag, bool ProducerSymbols, int Marking, int Copies);
// Confirmation: printed as the confirmation of the order.
int PrintZMO(TMirtReports& Reports, int ZmoId, kel::db::Connection& Connection, int ProfileId, int Language,
             bool LogoFlag, bool Confirmation, int Marking, int Copies);
int PrintOS(TMirtReports& Reports, int OsId, kel::db::Connection& Connection, int ProfileId, int Language,
            bool LogoFlag, int Marking, int Copies);

} // namespace kel::reports
