/*
 * Keeps the serial numbers of one stocktaking line in step with the database. Reload reads the
 * header, then the lists of numbers before, in the pool and chosen, all through read, which binds
 * the values the object holds. Include, Remove, FillEmpty and Rename each pass one write to step,
 * which runs it and then calls Reload, so the lists are never adjusted by hand. The checks before
 * a write use the lists of the last Reload, which therefore has to run once before the first
 * change.
 */
#include "lists/stockhistory/StocktakingSerials.h"

#include "documents/stock/CostLots.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Query;

namespace kel::stockhistory {

namespace {

// The numbers of the goods the line recorded (a history row of kind 14
// for it).
const char* const kOfTheLine =
    "EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = 14 "
    "AND H.X_POZYCJA = :LINE)";

} // namespace

TStocktakingSerials::TStocktakingSerials(kel::db::Connection& Connection, int GoodsId, int LineId, int StocktakingId,
                                         int Counted)
    : m_c(Connection)
    , m_goods(GoodsId)
    , m_line(LineId)
    , m_stocktaking(StocktakingId)
    , m_counted(Counted)
{
}

QString TStocktakingSerials::ProgressText() const
{
    return QStringLiteral("Uporządkowano %1 z %2 elementów   ").arg(m_chosen.size()).arg(m_counted);
}

QList<TSerialNumberRow> TStocktakingSerials::read(const QString& Sql)
{
    Query q(m_c, Sql);
    // The list queries share one table of values but use different parameters, so only those named
    // in the given text are bound. The pool query, for instance, has SKIND and SLINE only when a
    // source line is known.
    const QStringList names = q.paramNames();
    const std::pair<const char*, int> values[] = {{"LINE", m_line},
                                                  {"TOWAR", m_goods},
                                                  {"MAGAZYN", m_header.WarehouseId},
                                                  {"SKIND", m_sourceKind},
                                                  {"SLINE", m_sourceLine}};
    for (const auto& [name, value] : values)
        if (names.contains(QString::fromLatin1(name)))
            q.setParam(QString::fromLatin1(name), value);
    q.open();
    QList<TSerialNumberRow> rows;
    // The column order is fixed for every query passed in: id, number, then D_STAN, where 14 marks
    // a number the stocktaking made.
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asInteger() == 14});
    return rows;
}

void TStocktakingSerials::Reload()
{
    Query h(m_c, QStringLiteral("SELECT CAST(KEL_DOC_NR(14, 0, I.NR) AS varchar), M.NAZWA, I.X_MAGAZYN, I.DATA, "
                                "T.NAZWA || CASE WHEN COALESCE(TRIM(T.SYMBOL), '') <> '' "
                                "  THEN ' [' || T.SYMBOL || ']' ELSE '' END "
                                "FROM IW_X_TOWAR L JOIN IW I ON I.ID = L.X_IW "
                                "LEFT JOIN MAGAZYN M ON M.ID = I.X_MAGAZYN "
                                "LEFT JOIN TOWAR T ON T.ID = :TOWAR WHERE L.ID = :LINE"));
    h.setParam(QStringLiteral("TOWAR"), m_goods);
    h.setParam(QStringLiteral("LINE"), m_line);
    h.open();
    // Cleared first, so a line that no longer exists leaves Found false and WarehouseId 0 rather
    // than the previous values. The header is read before the lists because the chosen numbers are
    // searched by its warehouse.
    m_header = {};
    if (!h.isEmpty()) {
        m_header.Found = true;
        m_header.Number = h.field(0).asString();
        m_header.Warehouse = h.field(1).asString();
        m_header.WarehouseId = h.field(2).asInteger();
        m_header.Date = h.field(3).value().toDateTime();
        m_header.Goods = h.field(4).asString();
    }
    // The line's first layer names where its quantity came from; only the
    // numbers that came with it return to stock through this line.
    if (!m_sourceRead) {
        // Looked up once per object, also when there is no source. The flag is set only after the
        // call returns, so a lookup that throws is tried again on the next Reload.
        if (const auto source = TCostLotLogic(m_c).SourceOf(m_line, 14)) {
            m_sourceKind = source->first;
            m_sourceLine = source->second;
        }
        m_sourceRead = true;
    }
    m_before = read(QStringLiteral("SELECT N.ID, N.NUMER, N.D_STAN FROM IW_X_TOWAR_X_NUMERSERYJNY X "
                                   "JOIN NUMERSERYJNY N ON N.ID = X.X_NUMERSERYJNY "
                                   "WHERE X.X_IW_X_TOWAR = :LINE ORDER BY N.NUMER, N.ID"));
    // Without a source line the condition is left out and the pool is limited by the line's own
    // history rows alone.
    const QString fromSource = m_sourceLine > 0
        ? QStringLiteral(" AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST S WHERE S.X_NUMERSERYJNY = N.ID "
                         "AND S.TYPDOKUMENTU = :SKIND AND S.X_POZYCJA = :SLINE)")
        : QString();
    // The pool holds numbers in no warehouse (null or 0), the chosen list those in the
    // stocktaking's warehouse. Setting or clearing X_MAGAZYN is thus all it takes to move a number
    // between them.
    m_pool = read(QStringLiteral("SELECT N.ID, N.NUMER, N.D_STAN FROM NUMERSERYJNY N "
                                 "WHERE N.X_TOWAR = :TOWAR AND COALESCE(N.X_MAGAZYN, 0) = 0 AND ") +
                  QString::fromLatin1(kOfTheLine) + fromSource + QStringLiteral(" ORDER BY N.NUMER, N.ID"));
    // Sorting by D_STAN first keeps numbers of equal origin together, with null counted as 0, so
    // numbers the stocktaking made come after those without a state.
    m_chosen = read(QStringLiteral("SELECT N.ID, N.NUMER, N.D_STAN FROM NUMERSERYJNY N "
                                   "WHERE N.X_TOWAR = :TOWAR AND N.X_MAGAZYN = :MAGAZYN AND ") +
                    QString::fromLatin1(kOfTheLine) +
                    QStringLiteral(" ORDER BY COALESCE(N.D_STAN, 0), N.NUMER, N.ID"));
}

void TStocktakingSerials::step(const std::function<void()>& Write)
{
    // Inside a transaction a failed statement would spoil the earlier changes too, so the write
    // gets a savepoint and its error is thrown on after the rollback to it. With auto-commit on
    // and no transaction open there is nothing to protect, and the write runs directly.
    if (m_c.inTransaction() || !m_c.autoCommit()) {
        kel::db::DbError error{QString()};
        if (!kel::db::RunUnderSavepoint(m_c, Write, &error))
            throw error;
    } else {
        Write();
    }
    // Reached only when the write succeeded; after an error the lists stay as they were.
    Reload();
}

void TStocktakingSerials::Include(int SerialId)
{
    if (!CanInclude())
        return;
    step([&] {
        // Only a number of the line's pool, so that a stale row moves nothing.
        Query q(m_c, QStringLiteral("UPDATE NUMERSERYJNY N SET X_MAGAZYN = :MAGAZYN WHERE N.ID = :ID "
                                    "AND N.X_TOWAR = :TOWAR AND COALESCE(N.X_MAGAZYN, 0) = 0 AND ") +
                         QString::fromLatin1(kOfTheLine));
        q.setParam(QStringLiteral("MAGAZYN"), m_header.WarehouseId);
        q.setParam(QStringLiteral("ID"), SerialId);
        q.setParam(QStringLiteral("TOWAR"), m_goods);
        q.setParam(QStringLiteral("LINE"), m_line);
        // The number of updated rows is not checked: when none matched, the Reload in step simply
        // brings the lists up to date.
        q.exec();
    });
}

void TStocktakingSerials::Remove(int SerialId)
{
    bool made = false;
    bool listed = false;
    // The origin is taken from the chosen list before the write, as step replaces that list. An id
    // not in it is ignored without touching the database.
    for (const TSerialNumberRow& r : m_chosen)
        if (r.Id == SerialId) {
            listed = true;
            made = r.FromStocktaking;
        }
    if (!listed)
        return;
    step([&] {
        // The delete repeats the D_STAN test, so a number that existed before the stocktaking
        // can't be deleted even if the list is out of date.
        Query q(m_c, made ? QStringLiteral("DELETE FROM NUMERSERYJNY WHERE ID = :ID AND D_STAN = 14")
                          : QStringLiteral("UPDATE NUMERSERYJNY SET X_MAGAZYN = NULL WHERE ID = :ID"));
        q.setParam(QStringLiteral("ID"), SerialId);
        q.exec();
    });
}

int TStocktakingSerials::FillEmpty()
{
    // With 5 counted and 3 chosen, 2 are missing. The value is worked out before step, whose
    // Reload changes m_chosen, and is also what the caller gets back.
    const int missing = m_counted - int(m_chosen.size());
    if (missing <= 0)
        return 0;
    step([&] {
        Query q(m_c, QStringLiteral("SELECT UzupelnijNumerySeryjne(:ILE, :TOWAR, :MAGAZYN, 14, :LINE, :IW)"));
        q.setParam(QStringLiteral("ILE"), missing);
        q.setParam(QStringLiteral("TOWAR"), m_goods);
        q.setParam(QStringLiteral("MAGAZYN"), m_header.WarehouseId);
        q.setParam(QStringLiteral("LINE"), m_line);
        q.setParam(QStringLiteral("IW"), m_stocktaking);
        // The database function does its inserting while the SELECT runs, so opening the query is
        // the write; its result is not read.
        q.open();
    });
    return missing;
}

void TStocktakingSerials::Rename(int SerialId, const QString& Number)
{
    step([&] {
        Query q(m_c, QStringLiteral("UPDATE NUMERSERYJNY SET NUMER = :N WHERE ID = :ID"));
        q.setParam(QStringLiteral("N"), Number);
        q.setParam(QStringLiteral("ID"), SerialId);
        q.exec();
    });
}

}  // namespace kel::stockhistory
