#pragma once

// The internal issue (WW) and receipt (PW) of a move with substitute goods:
// what a move line sends as a substitute leaves the source warehouse as
// the moved goods and arrives in the target warehouse as its substitute.
// The move window calls both after every save; each replaces what the
// previous save made. Written on the caller's transaction, never
// committed, under a savepoint of its own (see IssueGenerators.h).

#include "platform/db/Connection.h"

class QWidget;

// The id of the new internal issue; 0 when no line sends a substitute or a
// statement failed (shown; the previous issue then stays).
int CreateWWFromMM(QWidget* MoveWindow, kel::db::Connection& Connection, int MmId);
// The id of the new internal receipt; 0 as above.
int CreatePWFromMM(QWidget* MoveWindow, kel::db::Connection& Connection, int MmId);
