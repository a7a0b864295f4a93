#pragma once

// How the stock routines ask the database on a window's connection: a
// failure is shown once and answers false, and inside a transaction only
// the request itself is taken back, so the document's work goes on.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

class QWidget;

// Runs Step on C: under a savepoint inside a transaction, so that a
// failure (a lock wait that ran out included) takes back only this
// request. The error is shown ("Wywołanie ExecSQL"); false then.
template <class Step>
bool RunStockRequest(kel::db::Connection& C, QWidget* Owner, Step&& Step_)
{
    kel::db::DbError error{QString()};
    bool ok = true;
    try {
        if (C.inTransaction())
            ok = kel::db::RunUnderSavepoint(C, Step_, &error);
        else
            Step_();
    } catch (const kel::db::DbError& e) {
        // Also a transaction that failed before: no savepoint can be set.
        error = e;
        ok = false;
    }
    if (!ok)
        ShowError(error.message(), Owner, QStringLiteral("Wywołanie ExecSQL"), 400, 180);
    return ok;
}
