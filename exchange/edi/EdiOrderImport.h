#pragma once

// An EDI order turned into lines of a goods issue that is being edited: the
// order number and the buyer go to the header, each order line
// becomes an issue line for the goods of its barcode, in the order's
// sequence and with the order's line numbers.

#include "exchange/edi/DocumentOrderXML.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace kel::db {
class Connection;
}

// How the quantity check treats the lines (the company settings).
struct TEdiQuantityRules {
    bool DeliveryChoice = false;  // lines draw from a chosen delivery
    bool NegativeStock = false;   // stock may go below zero
};

struct TEdiImportResult {
    // The header was written (order number and customer).
    bool HeaderWritten = false;
    int CustomerId = 0;  // 0: no customer has the buyer's tax id
    int LinesAdded = 0;
    // One information per line whose barcode names no goods (or is empty).
    QStringList UnknownCodes;
    // Why the import stopped at a line (a refused quantity, a failed
    // write); the lines before it stay. Empty when every line was taken.
    QString Refusal;
};

// Writes the order into issue WzId on Tx, the issue window's open
// transaction: NRZAMOWIENIA and the customer (the first whose NIP equals the
// buyer's tax id as a whole; none clears it), then one line per order line
// with LP, the goods whose barcode equals the EAN as a whole, its unit, the
// quantity (through the issue's own quantity check) and PCB. Each line is
// written under a savepoint of its own. Every file text reaches the
// database as a bound value.
TEdiImportResult ImportEdiOrder(kel::db::Connection& Tx, int WzId, const TEdiOrder& Order,
                                const TEdiQuantityRules& Rules);
