/*
 * Rebuilds the two warehouse documents that follow from a move's substitute quantities, an issue
 * in WZ and a receipt in PZ. Both generators take the same path inside one savepoint: delete what
 * the link table ties to the move, read the move's header, stop if no line has a substitute
 * quantity, then number and insert the header, its lines and a new link row. They share no state
 * and find each other's inputs only in the move's tables, so neither reads what the other wrote.
 */
#include "documents/generators/MoveGenerators.h"

#include "documents/base/DocumentNumbering.h"
#include "documents/generators/GeneratorRun.h"
#include "core/MirtGlobals.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;
using kel::generators::RunUnderGeneratorSavepoint;

namespace {

// The move's header as both generators need it. Source comes from X_MAGAZYN1 and Target from
// X_MAGAZYN2; 0 stands for a NULL warehouse.
struct TMove {
    QDateTime Date;
    QString Number;
    int Source = 0;
    int Target = 0;
};

// Answers false and leaves Out untouched when the move has no row.
bool readMove(Connection& C, int MmId, TMove& Out)
{
    Query q(C, QStringLiteral("SELECT DATA, NR, COALESCE(X_MAGAZYN1, 0), COALESCE(X_MAGAZYN2, 0) FROM MM WHERE ID = :MM"));
    q.setParam(0, MmId);
    q.open();
    if (q.isEmpty())
        return false;
    Out = {q.field(0).asDateTime(), q.field(1).asString(), q.field(2).asInteger(), q.field(3).asInteger()};
    return true;
}

// Uses the same ILOSC_ZAMIENNIK > 0 test as the line inserts below, so the two must change
// together. A NULL quantity fails it and counts as nothing sent.
bool sendsSubstitutes(Connection& C, int MmId)
{
    Query q(C, QStringLiteral("SELECT EXISTS (SELECT 1 FROM MM_X_TOWAR WHERE X_MM = :MM AND ILOSC_ZAMIENNIK > 0)"));
    q.setParam(0, MmId);
    q.open();
    return q.field(0).asBoolean();
}

// "<number of the series>/<the move's number>", the series of Table and
// Subtype 1 in the year of the move's date, under its numbering lock.
TAssignedNumber numberFor(Connection& C, const QString& Table, const TMove& Move)
{
    TNumberingRequest request;
    request.NumberingTable = Table;
    // The same 1 that the inserts write to TYP_WYDANIA and TYP_PRZYJECIA.
    request.Subtype = 1;
    request.Date = Move.Date;
    TAssignedNumber n = NextDocumentNumber(C, request);
    // Series number "12" and move number "7" give "12/7". Idx keeps the plain series position.
    n.Number = QStringLiteral("%1/%2").arg(n.Number, Move.Number);
    return n;
}

} // namespace

int CreateWWFromMM(QWidget* MoveWindow, Connection& C, int MmId)
{
    int wz = 0;
    const bool ok = RunUnderGeneratorSavepoint(MoveWindow, C, [&] {
        wz = 0;
        // Runs before the check below, so a move whose substitutes were all removed also loses its
        // earlier issue; the early return counts as success and the deletion stands.
        Query del(C, QStringLiteral("DELETE FROM WZ WHERE ID IN (SELECT X_WZ FROM MM_X_WZ WHERE X_MM = :MM)"));
        del.setParam(0, MmId);
        del.exec();
        TMove move;
        if (!readMove(C, MmId, move) || !sendsSubstitutes(C, MmId))
            return;
        const TAssignedNumber n = numberFor(C, QStringLiteral("WZ"), move);
        Query ins(C, QStringLiteral("INSERT INTO WZ (TYP_WYDANIA, IDX, NR, DATA, X_MAGAZYN, X_UZYTKOWNIK) "
                                    "VALUES (1, :IDX, :NR, :D, :M, :U) RETURNING ID"));
        // A warehouse of 0 is written back as NULL, not as an id.
        ins.setParams({n.Idx, n.Number, move.Date, move.Source > 0 ? QVariant(move.Source) : QVariant(), CurrentUserId});
        ins.open();
        wz = ins.field(0).asInteger();
        // Line numbers belong to this issue alone, so two workstations
        // generating at once cannot interleave them.
        Query lines(C, QStringLiteral("INSERT INTO WZ_X_TOWAR (X_WZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, X_MM_X_TOWAR) "
                                      "SELECT :WZ, row_number() OVER (ORDER BY L.LP, L.ID), L.X_TOWAR, "
                                      "       L.ILOSC_ZAMIENNIK, L.X_JEDNOSTKAMIARY, L.ID "
                                      "  FROM MM_X_TOWAR L WHERE L.X_MM = :MM AND L.ILOSC_ZAMIENNIK > 0 "
                                      " ORDER BY L.LP, L.ID"));
        lines.setParams({wz, MmId});
        lines.exec();
        // The next run finds this issue through this row; without it, a later save would add a
        // second issue beside it.
        Query link(C, QStringLiteral("INSERT INTO MM_X_WZ (X_MM, X_WZ) VALUES (:MM, :WZ)"));
        link.setParams({MmId, wz});
        link.exec();
    });
    // After a failure wz may already hold the id of a row that was rolled back, so it must not be
    // returned.
    return ok ? wz : 0;
}

int CreatePWFromMM(QWidget* MoveWindow, Connection& C, int MmId)
{
    int pz = 0;
    const bool ok = RunUnderGeneratorSavepoint(MoveWindow, C, [&] {
        pz = 0;
        Query del(C, QStringLiteral("DELETE FROM PZ WHERE ID IN (SELECT X_PZ FROM MM_X_PZ WHERE X_MM = :MM)"));
        del.setParam(0, MmId);
        del.exec();
        TMove move;
        if (!readMove(C, MmId, move) || !sendsSubstitutes(C, MmId))
            return;
        const TAssignedNumber n = numberFor(C, QStringLiteral("PZ"), move);
        Query ins(C, QStringLiteral("INSERT INTO PZ (TYP_PRZYJECIA, IDX, NR, DATA, X_MAGAZYN, X_UZYTKOWNIK) "
                                    "VALUES (1, :IDX, :NR, :D, :M, :U) RETURNING ID"));
        ins.setParams({n.Idx, n.Number, move.Date, move.Target > 0 ? QVariant(move.Target) : QVariant(), CurrentUserId});
        ins.open();
        pz = ins.field(0).asInteger();
        // What arrives is the substitute of the moved goods (the goods
        // itself when it has none), at the substitute's purchase price.
        Query lines(C, QStringLiteral(
                           "INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO, X_MM_X_TOWAR) "
                           "SELECT :PZ, row_number() OVER (ORDER BY L.LP, L.ID), COALESCE(S.ID, L.X_TOWAR), "
                           "       L.ILOSC_ZAMIENNIK, L.X_JEDNOSTKAMIARY, "
                           "       CASE WHEN S.ID IS NOT NULL THEN COALESCE(S.CENA_ZAKUPU, 0) "
                           "            ELSE COALESCE(L.CENANETTO, 0) END, L.ID "
                           "  FROM MM_X_TOWAR L JOIN TOWAR T ON T.ID = L.X_TOWAR "
                           "  LEFT JOIN TOWAR S ON S.ID = T.X_TOWAR AND S.ID <> T.ID "
                           " WHERE L.X_MM = :MM AND L.ILOSC_ZAMIENNIK > 0 "
                           " ORDER BY L.LP, L.ID"));
        // Goods that name themselves as substitute count as having none and keep the move line's
        // price. Quantity and unit come from the move line in either case; a missing price becomes
        // 0.
        lines.setParams({pz, MmId});
        lines.exec();
        Query link(C, QStringLiteral("INSERT INTO MM_X_PZ (X_MM, X_PZ) VALUES (:MM, :PZ)"));
        link.setParams({MmId, pz});
        link.exec();
    });
    return ok ? pz : 0;
}
