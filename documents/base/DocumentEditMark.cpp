/*
 * Reads, sets and clears the session id that marks a document row as being edited. Each routine
 * first checks the table name against the numbered tables and the id for being positive, and does
 * nothing otherwise. The two writers run in their own transaction with a five second lock limit,
 * so Main must be a connection whose commit does not close the window's work. Database errors do
 * not leave these routines: they are shown, or only logged when clearing.
 */
#include "documents/base/DocumentEditMark.h"

#include "documents/base/DocumentNumbering.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "ui/MirtDialog.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Quoted names are case-sensitive in PostgreSQL and unquoted ones are stored in lower case, so the
// name is lowered before quoting: " FS " becomes "fs" in quotes.
QString tableIdentifier(const QString& table)
{
    return Connection::quoteIdentifier(table.trimmed().toLower());
}

} // namespace

// Trims and raises the name before comparing, so case and outer spaces do not matter. The entries
// of NumberedTables must be in upper case to match.
bool IsDocumentTable(const QString& Table)
{
    const QString name = Table.trimmed().toUpper();
    for (const auto& entry : NumberedTables())
        if (entry.first == name)
            return true;
    return false;
}

int LiveEditMarkHolder(Connection& Main, const QString& Table, int DocumentId, int OwnSession)
{
    if (!IsDocumentTable(Table) || DocumentId <= 0)
        return 0;
    // A table name cannot be a bound parameter, so it is put into the text, after the check above.
    // The ids are bound.
    Query q(Main, QStringLiteral("SELECT D.SESSION_ID FROM %1 D WHERE D.ID = :ID AND D.SESSION_ID IS NOT NULL "
                                 "AND D.SESSION_ID <> :OWN AND KEL_SESSION_ID_EXISTS(D.SESSION_ID)")
                      .arg(tableIdentifier(Table)));
    q.setParams({DocumentId, OwnSession});
    try {
        q.open();
    } catch (const DbError& e) {
        // A failed query is shown and then gives 0, the same answer as for no holder.
        ShowError(e.message(), nullptr, QStringLiteral("Kel"));
        return 0;
    }
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

// The UPDATE replaces any earlier mark without looking at it; whether a live session holds the
// document is for LiveEditMarkHolder to tell beforehand.
bool SetEditMark(Connection& Main, const QString& Table, int DocumentId, int Session)
{
    if (!IsDocumentTable(Table) || DocumentId <= 0)
        return false;
    // Its own short transaction, so that the wait for a row another
    // workstation holds is bounded and the window never freezes.
    try {
        kel::db::TransactionGuard tx(Main);
        // The last argument, true, limits the setting to the current transaction. It must
        // therefore run after tx begins, and it ends with the commit or rollback.
        Query limit(Main, QStringLiteral("SELECT set_config('lock_timeout', '5s', true)"));
        limit.open();
        Query mark(Main, QStringLiteral("UPDATE %1 SET SESSION_ID = :S WHERE ID = :ID").arg(tableIdentifier(Table)));
        mark.setParams({Session, DocumentId});
        mark.exec();
        tx.commit();
        return true;
    } catch (const DbError& e) {
        // 55P03 is lock_not_available: the five seconds ran out, so the user is told to try again
        // instead of seeing the server's text.
        if (e.sqlState() == QLatin1String("55P03"))
            ShowError(QStringLiteral("Dokument jest w tej chwili zapisywany na innym stanowisku.\n"
                                     "Spróbuj go zmodyfikować za chwilę."),
                      nullptr, QStringLiteral("Kel"));
        else
            ShowError(e.message(), nullptr, QStringLiteral("Kel"));
        return false;
    }
}

void ClearEditMark(Connection& Main, const QString& Table, int DocumentId, int Session)
{
    if (!IsDocumentTable(Table) || DocumentId <= 0 || Session == 0)
        return;
    try {
        kel::db::TransactionGuard tx(Main);
        Query limit(Main, QStringLiteral("SELECT set_config('lock_timeout', '5s', true)"));
        limit.open();
        // If session 120 set the mark and session 345 has since taken it over, clearing for 120
        // matches no row and 345 stays in place.
        Query clear(Main, QStringLiteral("UPDATE %1 SET SESSION_ID = NULL WHERE ID = :ID AND SESSION_ID = :S")
                              .arg(tableIdentifier(Table)));
        clear.setParams({DocumentId, Session});
        clear.exec();
        tx.commit();
    } catch (const DbError& e) {
        // A mark left behind is stale once this session ends: the next
        // workstation takes it over without a question.
        qWarning("Edit mark not cleared: %s", qPrintable(e.message()));
    }
}
