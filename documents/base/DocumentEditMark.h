#pragma once

// The edit mark of a document: the server session id of the window that is
// changing it, in the document row's SESSION_ID. The mark is written on the
// main (auto-commit) connection so that other workstations see it while the
// editing window's own transaction is still open. A mark is live while that
// session is connected (pg_stat_activity); a mark of a session that has
// ended is stale and is simply taken over.

#include "platform/db/Connection.h"

#include <QString>

// Document tables whose rows carry the mark and the printed flags; the only
// names these routines put into SQL.
bool IsDocumentTable(const QString& Table);

// The session id of a live connection other than OwnSession that holds the
// mark of the document, 0 when none does.
int LiveEditMarkHolder(kel::db::Connection& Main, const QString& Table, int DocumentId, int OwnSession);

// Sets the mark to Session. Waits a few seconds at most when another
// workstation holds the row locked in its transaction; false then (or on
// any other error, which is shown), true when the mark is set.
bool SetEditMark(kel::db::Connection& Main, const QString& Table, int DocumentId, int Session);

// Clears the mark if it is still Session's (a workstation that took the
// document over keeps its own mark).
void ClearEditMark(kel::db::Connection& Main, const QString& Table, int DocumentId, int Session);
