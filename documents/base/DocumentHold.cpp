#include "documents/base/DocumentHold.h"

#include "documents/base/DocumentNumbering.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace kel::documents {

namespace {

constexpr int kHoldKey = 1262834688;

} // namespace

bool HoldDocument(Connection& C, int Kind, int DocumentId)
{
    // Under a savepoint: a wait that runs out undoes only itself, and the
    // session's own lock limit comes back with it.
    kel::db::Savepoint step(C);
    try {
        WithNumberingWait(C, [&] {
            Query lock(C, QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:K AS integer), CAST(:ID AS integer))"));
            lock.setParams({kHoldKey + Kind, DocumentId});
            lock.open();
        });
    } catch (const DbError& e) {
        step.rollback();
        // 55P03: lock_not_available, the wait ran out.
        if (e.sqlState() == QLatin1String("55P03"))
            return false;
        throw;
    }
    step.release();
    return true;
}

bool HoldDocumentNow(Connection& C, int Kind, int DocumentId)
{
    return !DocumentHeldElsewhere(C, Kind, DocumentId) && HoldDocument(C, Kind, DocumentId);
}

bool TryHoldDocument(Connection& C, int Kind, int DocumentId)
{
    Query lock(C, QStringLiteral("SELECT pg_try_advisory_xact_lock(CAST(:K AS integer), CAST(:ID AS integer))"));
    lock.setParams({kHoldKey + Kind, DocumentId});
    lock.open();
    return lock.field(0).asBoolean();
}

bool DocumentHeldElsewhere(Connection& C, int Kind, int DocumentId)
{
    // A lock of two integer keys shows its first key as classid, its second
    // as objid and 2 as objsubid.
    Query q(C, QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND granted "
                              "AND database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                              "AND classid = CAST(CAST(:K AS bigint) AS oid) AND objid = CAST(CAST(:ID AS bigint) AS oid) "
                              "AND objsubid = 2 AND pid <> pg_backend_pid())"));
    q.setParams({kHoldKey + Kind, DocumentId});
    q.open();
    return q.field(0).asBoolean();
}

} // namespace kel::documents
