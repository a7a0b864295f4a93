/*
 * Turns a numbering request into the next index and printed number of its series.
 * NextDocumentNumber resolves the table name to a kind, builds the scope, takes its lock through
 * LockDocumentNumbering and only then reads the largest index; that order is what keeps two saves
 * from computing the same number. WithNumberingWait bounds the wait for the lock, and a wait that
 * runs out surfaces as ENumberingBusy. The result is only computed here, so the caller must store
 * it in the same transaction, before the lock goes.
 */
#include "documents/base/DocumentNumbering.h"

#include "core/MirtSettings.h"
#include "core/MirtUtils.h"
#include "platform/db/Query.h"

#include <algorithm>

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

ENumberingBusy::ENumberingBusy()
    : kel::KelException(QStringLiteral("Numer dokumentu nadaje w tej chwili inne stanowisko.\n"
                                       "Spróbuj zapisać dokument ponownie za chwilę."))
{
}

int NumberingLockTimeoutSeconds()
{
    // PostgreSQL reads a lock_timeout of 0 as no limit at all, so a setting of 0 or below is
    // raised to one second and the wait stays bounded.
    return std::max(1, ReadSettingInt(QStringLiteral("NUMERACJA_CZEKAJ"), 30));
}

void WithNumberingWait(Connection& Connection, const std::function<void()>& Step)
{
    // The wait is bounded for these statements only; whatever the session
    // had before comes back afterwards (set_config local to the transaction,
    // so a failure that ends it or its savepoint takes the limit back too).
    Query previous(Connection, QStringLiteral("SELECT current_setting('lock_timeout')"));
    previous.open();
    const QString before = previous.field(0).asString();
    Query limit(Connection, QStringLiteral("SELECT set_config('lock_timeout', :V, true)"));
    limit.setParam(0, QStringLiteral("%1s").arg(NumberingLockTimeoutSeconds()));
    limit.open();
    Step();
    // The text read at the start goes back unchanged, unit included. This second call is local to
    // the transaction as well, so the session's own setting is never altered.
    limit.setParam(0, before);
    limit.open();
}

void LockDocumentNumbering(Connection& Connection, QVector<TNumberingScope> Scopes)
{
    // One common order keeps two saves that need the same two series from each holding one lock
    // and waiting for the other. The sort must also come before std::unique, which drops only
    // neighbouring equals: scopes of kinds 11, 3, 3 in one year become 3, 11.
    std::sort(Scopes.begin(), Scopes.end());
    Scopes.erase(std::unique(Scopes.begin(), Scopes.end()), Scopes.end());
    if (Scopes.isEmpty())
        return;
    try {
        WithNumberingWait(Connection, [&] {
            for (const TNumberingScope& s : Scopes) {
                Query lock(Connection, QStringLiteral("SELECT KEL_LOCK_DOC_IDX(:K, :S, :Y)"));
                lock.setParams({s.Kind, s.Subtype, s.Year});
                lock.open();
            }
        });
    } catch (const DbError& e) {
        // 55P03: lock_not_available, the wait ran out.
        if (e.sqlState() == QLatin1String("55P03"))
            throw ENumberingBusy();
        throw;
    }
}

const QVector<QPair<QString, int>>& NumberedTables()
{
    return NumberedDocumentTables();
}

// "PF" and "PRO FORMA" are names of series rather than tables, so they are answered before the
// list is searched. They give 3, the kind of invoices, because receipts are rows of FS as well.
// The name is trimmed and upper-cased, so " fs " finds "FS", while the entries of the list are
// compared as they stand.
int NumberingTableKind(const QString& NumberingTable)
{
    const QString name = NumberingTable.trimmed().toUpper();
    if (name == QLatin1String("PF") || name == QLatin1String("PRO FORMA"))
        return 3;
    for (const auto& [table, kind] : NumberedTables())
        if (table == name)
            return kind;
    return 0;
}

namespace {

// The SQL must name the two ends of the year first and the extra parameters after them, because
// the values are bound in that order. MAX returns one row even for an empty series, holding NULL,
// so field(0) exists without a test; a series starting at 1 rests on asInteger reading that NULL
// as 0.
int largestIndex(Connection& connection, const QString& sql, const QDateTime& from, const QDateTime& to,
                 const QVariantList& extra = {})
{
    Query q(connection, sql);
    QVariantList params{from, to};
    params += extra;
    q.setParams(params);
    q.open();
    return q.field(0).asInteger();
}

} // namespace

TAssignedNumber NextDocumentNumber(Connection& Connection, const TNumberingRequest& Request)
{
    TAssignedNumber result;
    const QString table = Request.NumberingTable.trimmed().toUpper();
    // Leaves before the date check and the lock: a pro forma without a date is no error here, and
    // its Scope stays all zeros.
    if (table == QLatin1String("PRO FORMA"))
        return result;
    const int kind = NumberingTableKind(table);
    if (kind == 0)
        throw kel::KelException(
            QStringLiteral("Nieznana numeracja dokumentów \"%1\". Dokument nie może zostać zapisany bez numeru.")
                .arg(Request.NumberingTable));
    if (!Request.Date.isValid())
        throw kel::KelException(QStringLiteral("Dokument nie ma daty: nie można nadać mu numeru."));

    // The year is a half-open range, so a document of 31 December 23:59 still counts and one of
    // the following midnight belongs to the next series.
    const int year = Request.Date.date().year();
    const QDateTime from(QDate(year, 1, 1), QTime(0, 0));
    const QDateTime to(QDate(year + 1, 1, 1), QTime(0, 0));
    const bool receipts = table == QLatin1String("PF");
    const bool perSubtype = table == QLatin1String("WZ") || table == QLatin1String("PZ");
    // Receipts share kind 3 with VAT invoices but lock under subtype 1 instead of 0, so the two
    // series do not wait for each other. KP and KW lock under subtype 0 whatever the cash desk, so
    // one lock covers all desks although each desk counts its own numbers.
    result.Scope = {kind, receipts ? 1 : (perSubtype ? Request.Subtype : 0), year};
    LockDocumentNumbering(Connection, {result.Scope});

    // Read after the lock, in a statement of its own, so that it sees what
    // a workstation that held the lock before has committed.
    const QString inYear = QStringLiteral(" D.DATA >= :OD AND D.DATA < :DO");
    int largest = 0;
    QString series;
    if (receipts) {
        // Receipts count IDXPAR and invoices IDX, which lets both series live in FS without
        // mixing.
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDXPAR) FROM FS D WHERE COALESCE(D.B_PF, false) "
                                              "AND NOT COALESCE(D.ZAREJ, false) AND") + inYear,
                               from, to);
    } else if (table == QLatin1String("FS")) {
        // Numbering restarts after the change date; without one every VAT
        // invoice of the year counts.
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDX) FROM FS D WHERE D.B_FS AND") + inYear +
                                   QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM MIRT M WHERE M.ZMIANANR_DATA IS "
                                                  "NOT NULL AND CAST(D.DATA AS date) <= M.ZMIANANR_DATA)"),
                               from, to);
    } else if (table == QLatin1String("WZ")) {
        // V_WZ also holds the numbers issues gave up when their subtype
        // changed, so such a number is not handed out again.
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDX) FROM V_WZ D WHERE") + inYear +
                                   QStringLiteral(" AND D.TYP_WYDANIA = :T"),
                               from, to, {Request.Subtype});
    } else if (table == QLatin1String("PZ")) {
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDX) FROM PZ D WHERE") + inYear +
                                   QStringLiteral(" AND D.TYP_PRZYJECIA = :T"),
                               from, to, {Request.Subtype});
    } else if (table == QLatin1String("KP") || table == QLatin1String("KW")) {
        // The table name is exactly KP or KW in this branch, so it goes into the SQL without
        // quoting.
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDX) FROM %1 D WHERE").arg(table) + inYear +
                                   QStringLiteral(" AND D.X_KASA = :K"),
                               from, to, {Request.CashDeskId});
        // ID > 0 leaves out desk 0, the request's default; the series is then empty and so adds no
        // symbol to the format call.
        Query desk(Connection, QStringLiteral("SELECT SYMBOL FROM KASA WHERE ID > 0 AND ID = :ID"));
        desk.setParam(0, Request.CashDeskId);
        desk.open();
        series = desk.isEmpty() ? QString() : desk.field(0).asString();
    } else {
        // The name is one of NumberedTables(): a fixed identifier.
        largest = largestIndex(Connection,
                               QStringLiteral("SELECT MAX(D.IDX) FROM %1 D WHERE").arg(Connection::quoteIdentifier(table.toLower())) +
                                   inYear,
                               from, to);
    }
    result.Assigned = true;
    // Gaps are not refilled: with 1, 2 and 5 stored the next index is 6.
    result.Idx = largest + 1;
    result.Number = FormatDocumentNumber(result.Idx, Connection, series, Request.Date.date(), false);
    return result;
}
