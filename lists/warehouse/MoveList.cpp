/*
 * Builds the queries of the move and stocktaking lists and deletes one document of either kind.
 * The move rows and their footer sums are assembled from the same join and condition texts, so
 * both cover the same moves. A delete works on the caller's transaction in a fixed order: lock,
 * refusal check, delete of the header row. A refusal or a row already gone leaves as an exception,
 * with commit and rollback left to the caller.
 */
#include "lists/warehouse/MoveList.h"

#include "lists/warehouse/IssueList.h"

#include "core/KelException.h"
#include "documents/stock/CostLots.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace {

// The moves of the period between two warehouses the user may see.
QString moveRows()
{
    // Both joins are inner ones: a move drops out as soon as one of its two warehouses is absent
    // from the user's GET_MAGAZYN rows. The select lists put in front rely on the aliases M, A and
    // B.
    return QStringLiteral("FROM MM M "
                          "JOIN GET_MAGAZYN(:X_UZYTKOWNIK, :X_PRAWA) A ON A.ID = M.X_MAGAZYN1 "
                          "JOIN GET_MAGAZYN(:X_UZYTKOWNIK, :X_PRAWA) B ON B.ID = M.X_MAGAZYN2 ");
}

QString moveConditions()
{
    // For May, :OD is 1 May and :DO is 1 June: a move of 31 May 23:59 is in, one of 1 June 00:00
    // is out.
    return QStringLiteral("WHERE (M.X_MAGAZYN2 = :MAGAZYN_ID OR M.X_MAGAZYN1 = :MAGAZYN_ID OR :MAGAZYN_ID = 0) "
                          "AND M.DATA >= :OD AND M.DATA < :DO "
                          "AND UPPER(M.NR) LIKE UPPER('%' || :FILTER || '%') ");
}

} // namespace

// Sorted by year before IDX, so number 3 of 2024 stands above number 1 of 2024, and both above
// number 90 of 2023. Moves without an IDX close their year.
QString MoveListSql()
{
    // The value costs a function call per row: a list read in blocks
    // computes it for the rows read.
    return QStringLiteral("SELECT M.ID, M.DATA, M.IDX, M.NR, M.ODEBRAL, M.X_MAGAZYN1, M.X_MAGAZYN2, M.X_UZYTKOWNIK, "
                          "M.X_WALUTA, M.UWAGI, M.B_PRINTED, M.DATA_UTWORZENIA, M.B_ZAMIENNIK, M.IMIENAZWISKO, M.CLO, "
                          "KEL_DOC_NR(9, 0, M.NR) AS NUMER, "
                          "WARTOSC_MM(M.ID) + COALESCE(M.CLO, 0) AS WARTOSC, "
                          "A.NAZWA AS MAGAZYN1, B.NAZWA AS MAGAZYN2, "
                          "COALESCE(A.B_AKTYWNY, FALSE) AS B_AKTYWNY1, COALESCE(B.B_AKTYWNY, FALSE) AS B_AKTYWNY2, "
                          "DATE_TRUNC('MONTH', M.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC ") +
        moveRows() + moveConditions() +
        QStringLiteral("ORDER BY EXTRACT(YEAR FROM M.DATA) DESC, M.IDX DESC NULLS LAST, M.ID DESC");
}

QString MoveListTotalsSql()
{
    // Costs are summed per move before the join, so the duty is added once, not once per cost row:
    // costs 40 and 60 with duty 15 give 115. The left join keeps moves without cost rows, at their
    // duty alone.
    return QStringLiteral("SELECT M.ID, COALESCE(Z.KOSZT, 0) + COALESCE(M.CLO, 0) AS WARTOSC ") + moveRows() +
        QStringLiteral("LEFT JOIN (SELECT L.X_MM, SUM(K.KOSZT) AS KOSZT FROM MM P "
                       "  JOIN MM_X_TOWAR L ON L.X_MM = P.ID "
                       "  JOIN KOSZT K ON K.WYD_TYP = 9 AND K.X_WYD_X_TOWAR = L.ID "
                       "  WHERE P.DATA >= :OD AND P.DATA < :DO GROUP BY L.X_MM) Z ON Z.X_MM = M.ID ") +
        moveConditions();
}

QString StocktakingListSql()
{
    // The value as the stocktaking's window and printouts give it: a
    // shortfall at the batches it took as they stand now.
    return QStringLiteral(
        "SELECT I.ID, I.DATA, I.IDX, I.NR, I.X_MAGAZYN, I.X_UZYTKOWNIK, I.DATA_UTWORZENIA, I.UWAGI, "
        "WARTOSC_IW(I.ID) AS WARTOSC, "
        "I.IMIENAZWISKO, KEL_DOC_NR(14, 0, I.NR) AS NUMER, G.NAZWA AS MAGAZYN, "
        "COALESCE(G.B_AKTYWNY, FALSE) AS B_AKTYWNY, "
        "DATE_TRUNC('MONTH', I.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC "
        "FROM IW I JOIN GET_MAGAZYN(:X_UZYTKOWNIK, :X_PRAWA) G ON G.ID = I.X_MAGAZYN "
        "WHERE (I.X_MAGAZYN = :MAGAZYN_ID OR :MAGAZYN_ID = 0) "
        "AND I.DATA >= :OD AND I.DATA < :DO "
        "AND UPPER(I.NR) LIKE UPPER('%' || :FILTER || '%') "
        "ORDER BY I.DATA DESC, I.ID DESC");
}

QString WarehouseDocumentDeleteQuestion(const QString& Name)
{
    return QStringLiteral("Czy chcesz usunąć dokument „%1”?").arg(Name);
}

QString MoveDeleteRefusal(Connection& C, int MmId, const QString& Number)
{
    const bool negative = CurrentCostLotMethod().NegativeStock;
    QString refusal = CostLotDeleteRefusal(C, clkMove, true, MmId, Number, negative);
    if (!refusal.isEmpty())
        return refusal;
    // The substitutes arrive on the move's receipt: issued from there,
    // they are moved goods that went out again just the same.
    Query receipts(C, QStringLiteral("SELECT X_PZ FROM MM_X_PZ WHERE X_MM = :MM ORDER BY ID"));
    receipts.setParam(QStringLiteral("MM"), MmId);
    receipts.open();
    // The first refusal ends the loop. The text is built with the move's number, also when a
    // receipt's goods are the reason.
    for (bool more = receipts.first(); more && refusal.isEmpty(); more = receipts.next())
        refusal = CostLotDeleteRefusal(C, clkReceipt, true, receipts.field(0).asInteger(), Number, negative);
    return refusal;
}

QString StocktakingDeleteRefusal(Connection& C, int IwId, const QString& Number)
{
    return CostLotDeleteRefusal(C, clkStocktaking, true, IwId, Number, CurrentCostLotMethod().NegativeStock);
}

namespace {

void deleteRow(Connection& Tx, const QString& Table, int Id)
{
    // A table name cannot be bound as a parameter, so it goes into the text. It is lowered first
    // because quoting makes PostgreSQL match the case exactly, while unquoted names are folded to
    // lower case.
    Query q(Tx, QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(Connection::quoteIdentifier(Table.toLower())));
    q.setParam(QStringLiteral("ID"), Id);
    if (q.exec() != 1)
        throw kel::KelException(QStringLiteral("Dokument został już usunięty na innym stanowisku."));
}

} // namespace

void DeleteMove(Connection& Tx, int MmId, const QString& Number)
{
    LockWarehouseDocument(Tx, QStringLiteral("MM"), MmId);
    // Asked on Tx after the lock, so the answer and the delete belong to one transaction.
    const QString refusal = MoveDeleteRefusal(Tx, MmId, Number);
    if (!refusal.isEmpty())
        throw kel::KelException(refusal);
    deleteRow(Tx, QStringLiteral("MM"), MmId);
}

void DeleteStocktaking(Connection& Tx, int IwId, const QString& Number)
{
    LockWarehouseDocument(Tx, QStringLiteral("IW"), IwId);
    const QString refusal = StocktakingDeleteRefusal(Tx, IwId, Number);
    if (!refusal.isEmpty())
        throw kel::KelException(refusal);
    deleteRow(Tx, QStringLiteral("IW"), IwId);
}
