#include "documents/warehouse/ReceiptLines.h"

#include "documents/lines/LineChecks.h"
#include "platform/db/Query.h"

#include <QVariant>

using kel::Decimal;
using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;
using kel::db::queryValue;

namespace kel::warehouse {

namespace {

Decimal decimalOf(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    const auto d = Decimal::parse(V.toString());
    return d ? *d : Decimal();
}

}  // namespace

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

std::optional<TReturnableQuantity> ReturnableQuantity(Connection& C, int ReceiptLineId)
{
    // The issue line comes from the line's own cost row (the batch it brings
    // back); the other returns of that issue line count by their cost rows,
    // as the receipt picker's "Do zwrotu" does.
    Query q(C, QStringLiteral(
                   "SELECT K.X_DOKUMENT_X_TOWAR, W.ILOSC, "
                   "  (SELECT COALESCE(SUM(O.ILOSC), 0) FROM KOSZT O WHERE O.TYPDOKUMENTU = 11 AND O.WYD_TYP = 10 "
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

void SyncReturnCostRow(Connection& C, int ReceiptLineId)
{
    execStatement(C,
                  QStringLiteral("UPDATE KOSZT K SET ILOSC = L.ILOSC, KOSZT = round(L.ILOSC * K.CENAZAKUPU, 2) "
                                 "FROM PZ_X_TOWAR L WHERE L.ID = :L AND K.TYPDOKUMENTU = 11 AND K.WYD_TYP = 10 "
                                 "AND K.X_WYD_X_TOWAR = L.ID AND K.ILOSC IS DISTINCT FROM L.ILOSC"),
                  {ReceiptLineId});
}

void RenumberReceiptLines(Connection& C, int PzId)
{
    execStatement(C, QStringLiteral("SELECT POZYCJE_PZ(:PZ)"), {PzId});
}

int ReceiptLineCount(Connection& C, int PzId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :PZ"), {PzId}).toInt();
}

int ReceiptLinesWithoutQuantity(Connection& C, int PzId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_TOWAR WHERE X_PZ = :PZ AND COALESCE(ILOSC, 0) <= 0"), {PzId})
        .toInt();
}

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
