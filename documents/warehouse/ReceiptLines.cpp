/*
 * Covers the lines of a goods receipt, above all returns, where a KOSZT row with TYPDOKUMENTU 11
 * and WYD_TYP 10 ties a receipt line to the issue line it brings back. While the user types,
 * ReceiptValueRefusal asks ReturnableQuantity for the limit, without any lock. At the save
 * SyncReturnCostRows checks the limit again under locks and only then brings the cost rows in
 * line, so its answer is the one that counts. The other routines are single statements on the
 * caller's connection.
 */
#include "documents/warehouse/ReceiptLines.h"

#include "core/KelException.h"
#include "documents/lines/LineChecks.h"
#include "documents/warehouse/WarehouseQueries.h"
#include "platform/db/Query.h"

#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;
using kel::db::queryValue;

namespace kel::warehouse {

namespace {

// Null and text that does not parse both become 0, so a caller cannot tell a missing value from a
// zero one. This is what turns a SUM over no rows into 0.
Decimal decimalOf(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    const auto d = Decimal::parse(V.toString());
    return d ? *d : Decimal();
}

}  // namespace

// Returns and unknown subtypes share kind 0 with the ordinary receipt.
int ReceiptPrintKind(int Subtype)
{
    return Subtype == rstPW ? 1 : 0;
}

QString ReceiptLinesSql()
{
    return QStringLiteral(
        "SELECT L.*, T.NAZWA AS TOWAR, T.SYMBOL, J.NAZWA AS JEDNOSTKAMIARY, "
        "ROUND(COALESCE(L.ILOSC, 0) * COALESCE(L.CENANETTO, 0), 2) AS WARTOSC, "
        "COALESCE(W.NAZWA, (SELECT NAZWA FROM WALUTA WHERE NAZWA = 'PLN' ORDER BY ID LIMIT 1)) AS WALUTA, "
        "CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY, COALESCE(T.B_NUMSER, FALSE) AS B_NUMSER, "
        "KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA "
        "FROM PZ_X_TOWAR L "
        "LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
        "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY "
        "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
        "WHERE L.X_PZ = :PZ_ID ORDER BY L.LP, L.ID");
}

// The line's own cost row is left out of the sum, so its present quantity does not reduce its own
// limit. With 10 issued and other returns of 3 and 4, 3 may be returned; if the others took 12,
// the limit is 0 and not -2. A cost row whose receipt line gives no quantity counts with its own
// ILOSC.
std::optional<TReturnableQuantity> ReturnableQuantity(Connection& C, int ReceiptLineId)
{
    // The issue line comes from the line's own cost row (the batch it brings
    // back); the other returns of that issue line count by their cost rows,
    // as the receipt picker's "Do zwrotu" does, each at its line's quantity
    // (a row follows its line only at the save).
    Query q(C, QStringLiteral(
                   "SELECT K.X_DOKUMENT_X_TOWAR, W.ILOSC, "
                   "  (SELECT COALESCE(SUM(COALESCE(P.ILOSC, O.ILOSC)), 0) FROM KOSZT O "
                   "     LEFT JOIN PZ_X_TOWAR P ON P.ID = O.X_WYD_X_TOWAR "
                   "     WHERE O.TYPDOKUMENTU = 11 AND O.WYD_TYP = 10 "
                   "     AND O.X_DOKUMENT_X_TOWAR = K.X_DOKUMENT_X_TOWAR AND O.X_WYD_X_TOWAR <> :L1) "
                   "FROM KOSZT K JOIN WZ_X_TOWAR W ON W.ID = K.X_DOKUMENT_X_TOWAR "
                   "WHERE K.TYPDOKUMENTU = 11 AND K.WYD_TYP = 10 AND K.X_WYD_X_TOWAR = :L "
                   "ORDER BY K.ID LIMIT 1"));
    q.setParams({ReceiptLineId, ReceiptLineId});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TReturnableQuantity r;
    r.IssueLineId = q.field(0).asInteger();
    r.Issued = decimalOf(q.field(1).value());
    r.Returnable = r.Issued - decimalOf(q.field(2).value());
    if (r.Returnable < Decimal())
        r.Returnable = Decimal();
    return r;
}

// The source limit applies to a return line that is already stored, because the limit is found
// through the line's id. It is checked when a price is typed as well, against the quantity the
// line holds. A limit of 3 accepts 3 and refuses 3.5. A line without a source issue has no upper
// limit here, and 0 is accepted in every case.
QString ReceiptValueRefusal(Connection& C, const TReceiptValueInput& In)
{
    if (In.Subtype == rstZZ && In.LineId > 0) {
        const auto limit = ReturnableQuantity(C, In.LineId);
        if (limit && In.Quantity > limit->Returnable)
            return QStringLiteral("Dostępna ilość z dokumentu wydania: %1")
                .arg(kel::lines::FormatQuantity(limit->Returnable, 8));
    }
    if (In.Value < Decimal())
        return QStringLiteral("Ilośc nie może być mniejsza od 0");
    return QString();
}

// The order is lock, check, write. Checking before the locks would let another return take the
// same quantity in between, and writing before the check would change cost rows of a receipt that
// is then refused.
void SyncReturnCostRows(Connection& C, int PzId)
{
    // The receipt's return lines: each takes back from its issue line what
    // the other returns of that line leave of it.
    const QString returns = QStringLiteral(
        "SELECT K.X_DOKUMENT_X_TOWAR AS WZL, L.X_TOWAR FROM KOSZT K "
        "JOIN PZ_X_TOWAR L ON L.ID = K.X_WYD_X_TOWAR "
        "WHERE L.X_PZ = :PZ AND K.TYPDOKUMENTU = 11 AND K.WYD_TYP = 10");
    // Other workstations returning the same goods wait here; what they
    // committed is read after the wait.
    if (!LockListedGoods(C, QStringLiteral("SELECT DISTINCT C.X_TOWAR FROM (%1) C").arg(returns), {PzId}))
        return;
    Query over(C, QStringLiteral(
                      "SELECT T.NAZWA, W.ILOSC - COALESCE(SUM(COALESCE(P.ILOSC, O.ILOSC)) FILTER (WHERE P.X_PZ IS DISTINCT FROM :PZ1), 0) "
                      "       AS RESZTA, "
                      "       COALESCE(SUM(P.ILOSC) FILTER (WHERE P.X_PZ = :PZ2), 0) AS ZWROT "
                      "FROM (SELECT DISTINCT C.WZL FROM (%1) C) Z "
                      "JOIN WZ_X_TOWAR W ON W.ID = Z.WZL LEFT JOIN TOWAR T ON T.ID = W.X_TOWAR "
                      "JOIN KOSZT O ON O.TYPDOKUMENTU = 11 AND O.WYD_TYP = 10 AND O.X_DOKUMENT_X_TOWAR = W.ID "
                      "LEFT JOIN PZ_X_TOWAR P ON P.ID = O.X_WYD_X_TOWAR "
                      "GROUP BY W.ID, W.ILOSC, T.NAZWA "
                      "HAVING COALESCE(SUM(P.ILOSC) FILTER (WHERE P.X_PZ = :PZ3), 0) > "
                      "       W.ILOSC - COALESCE(SUM(COALESCE(P.ILOSC, O.ILOSC)) FILTER (WHERE P.X_PZ IS DISTINCT FROM :PZ4), 0) "
                      "ORDER BY T.NAZWA, W.ID LIMIT 1").arg(returns));
    // The nested query brings its own :PZ placeholder, and the outer one needs the id four more
    // times under separate names.
    for (const char* name : {"PZ", "PZ1", "PZ2", "PZ3", "PZ4"})
        over.setParam(QString::fromLatin1(name), PzId);
    over.open();
    // The check adds up this receipt's lines per issue line, so two lines returning the same one
    // are judged together. With 10 issued, 5 returned elsewhere and lines of 4 and 3 here, 7
    // exceeds 5 and the message names 5. The query stops at the first such goods by name.
    if (!over.isEmpty()) {
        Decimal rest = decimalOf(over.field(1).value());
        if (rest < Decimal())
            rest = Decimal();
        throw kel::KelException(QStringLiteral("Towar „%1”: dostępna ilość z dokumentu wydania: %2")
                                    .arg(over.field(0).asString(), kel::lines::FormatQuantity(rest, 8).trimmed()));
    }
    Query sync(C, QStringLiteral("UPDATE KOSZT K SET ILOSC = L.ILOSC, KOSZT = round(L.ILOSC * K.CENAZAKUPU, 2) "
                                 "FROM PZ_X_TOWAR L WHERE L.X_PZ = :PZ AND K.TYPDOKUMENTU = 11 AND K.WYD_TYP = 10 "
                                 "AND K.X_WYD_X_TOWAR = L.ID AND K.ILOSC IS DISTINCT FROM L.ILOSC"));
    // Rows whose quantity already matches are skipped, so their stored cost stays as it is. A
    // changed row is revalued at its own purchase price: 3 units at 12.35 give 37.05.
    sync.setParam(QStringLiteral("PZ"), PzId);
    sync.exec();
}

void RenumberReceiptLines(Connection& C, int PzId)
{
    execStatement(C, QStringLiteral("SELECT POZYCJE_PZ(:PZ)"), {PzId});
}

int ReceiptLineCount(Connection& C, int PzId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :PZ"), {PzId}).toInt();
}

// A quantity that is null counts as 0 and so is included.
int ReceiptLinesWithoutQuantity(Connection& C, int PzId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :PZ AND COALESCE(ILOSC, 0) <= 0"), {PzId})
        .toInt();
}

// One piece without a warehouse is enough. The document type in the condition is needed because
// X_POZYCJA alone does not say which kind of document the line belongs to.
bool ReceiptLineSerialsIssued(Connection& C, int LineId)
{
    return queryValue(C,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H JOIN NUMERSERYJNY N ON N.ID = H.X_NUMERSERYJNY "
                                     "WHERE H.TYPDOKUMENTU = 10 AND H.X_POZYCJA = :L AND N.X_MAGAZYN IS NULL)"),
                      {LineId})
        .toBool();
}

Decimal GoodsTotalStock(Connection& C, int GoodsId)
{
    return decimalOf(queryValue(C, QStringLiteral("SELECT SUM(ILOSC) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"), {GoodsId}));
}

// Both inserts test for an existing row first, so calling this twice adds nothing. The invoice
// link is skipped if the receipt already has any invoice, not just this one. The last EXISTS keeps
// a null X_FS from being inserted when the issue has no invoice; with several, the lowest id is
// used.
void LinkReturnedIssue(Connection& C, int PzId, int WzId, bool Return)
{
    if (WzId <= 0)
        return;
    execStatement(C,
                  QStringLiteral("INSERT INTO ZZ_X_WZ (X_PZ, X_WZ) SELECT :PZ, :WZ "
                                 "WHERE NOT EXISTS (SELECT 1 FROM ZZ_X_WZ WHERE X_PZ = :PZ1 AND X_WZ = :WZ1)"),
                  {PzId, WzId, PzId, WzId});
    if (!Return)
        return;
    // The returned goods belong to the invoice they were sold with.
    execStatement(C,
                  QStringLiteral("INSERT INTO PZ_X_FS (X_PZ, X_FS) "
                                 "SELECT :PZ, (SELECT X.X_FS FROM WZ_X_FS X WHERE X.X_WZ = :WZ ORDER BY X.X_FS LIMIT 1) "
                                 "WHERE NOT EXISTS (SELECT 1 FROM PZ_X_FS WHERE X_PZ = :PZ1) "
                                 "AND EXISTS (SELECT 1 FROM WZ_X_FS X WHERE X.X_WZ = :WZ1)"),
                  {PzId, WzId, PzId, WzId});
}

}  // namespace kel::warehouse
