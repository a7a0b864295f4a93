#pragma once

// The quantity format of the sales printouts, read from the document's
// lines. Kept beside the printouts, below the document windows, so that a
// printout never reaches up into them.

#include "platform/db/Connection.h"

// The largest number of decimals any line quantity of the invoice
// (correction) needs, read from the numeric values themselves; 0 when no
// quantity has a fraction, 3 when the document has no lines or the lookup
// fails. Printouts choose their quantity format by it.
int GetFSQuantityDecimals(int FsId, kel::db::Connection& Connection);
int GetKFSQuantityDecimals(int KfsId, kel::db::Connection& Connection);
