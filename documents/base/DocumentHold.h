#pragma once

// The hold of a document that a save uses up: an order invoiced, a
// production order whose ingredients are issued, an internal order
// realised into issues. What is left of such a document is read from what
// other documents have committed, so two workstations working on it at
// once would both take the whole rest. The save holds the document first
// (before any numbering or goods lock, so the lock order stays the same
// everywhere), then reads what is left again: a workstation that held it
// before has committed by then, or rolled back.
//
// The hold is a transaction advisory lock: first key 1262834688 ("KEL\0"
// + 2048) plus the document's kind, second key the document's id. It
// never stands in the way of an edit of the document's own rows.

#include "platform/db/Connection.h"

namespace kel::documents {

// Holds the document of Kind until the connection's transaction ends,
// waiting for another workstation's hold at most as long as for a
// numbering lock (NUMERACJA_CZEKAJ). False when that wait ran out (the
// transaction is still usable then); any other failure throws
// kel::db::DbError.
bool HoldDocument(kel::db::Connection& Connection, int Kind, int DocumentId);

// The same for a document another workstation may hold for long (while a
// window of the document it is making stays open): false at once when
// another session holds it now; a hold taken in the same instant elsewhere
// is waited for as by HoldDocument.
bool HoldDocumentNow(kel::db::Connection& Connection, int Kind, int DocumentId);

// Holds the document when no other session holds it; waits for nothing.
bool TryHoldDocument(kel::db::Connection& Connection, int Kind, int DocumentId);

// Whether another session holds the document now. Waits for nothing.
bool DocumentHeldElsewhere(kel::db::Connection& Connection, int Kind, int DocumentId);

} // namespace kel::documents
