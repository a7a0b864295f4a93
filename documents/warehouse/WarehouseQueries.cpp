/*
 * Runs or supplies the SQL behind the warehouse windows in three ways. The header and
 * related-document functions only return text, with a named parameter left for the window to bind.
 * The look-ups and lists execute at once and hand back plain values, and the writes send one row
 * id through execOn. Nothing is kept between calls and no transaction is begun or committed here,
 * so steps that must succeed together rely on the caller's transaction.
 */
#include "documents/warehouse/WarehouseQueries.h"

#include "documents/stock/GoodsLocks.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;
using kel::db::IdNameList;
using kel::db::queryIdNames;
using kel::db::queryValue;

namespace kel::warehouse {

namespace {

// Binds Id to parameter 0, so Sql needs exactly one placeholder. An id that matches no row changes
// nothing and is not reported to the caller.
void execOn(Connection& C, const QString& Sql, int Id)
{
    Query q(C, Sql);
    q.setParam(0, Id);
    q.exec();
}

} // namespace

// ---- the window queries

QString IssueHeaderSql()
{
    // An issue can be linked to several invoices, and FAKTURA shows the one with the lowest id,
    // cut to 20 characters, or an empty text when there is none. The CASE tests B_PROFORMA first,
    // so a row with both flags set is numbered as subtype 2, not 0.
    return QStringLiteral(
        "SELECT W.*, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS NUMER, "
        "WARTOSC_WYDANIA_WZ(W.ID) AS WARTOSCWZ, WARTOSC_WZ(W.ID) AS WARTOSCMAG, "
        "SPRAWDZ_ZWROT_DO_WZ(W.ID) AS ZWROT, "
        "EXISTS (SELECT 1 FROM WZ_X_FS X WHERE X.X_WZ = W.ID) AS DOFAKTURY, "
        "COALESCE((SELECT LEFT(' DO: ' || KEL_DOC_NR(3, CASE WHEN F.B_PROFORMA THEN 2 "
        "  WHEN F.B_FS THEN 0 ELSE 1 END, F.NR), 20) FROM WZ_X_FS X JOIN FS F ON F.ID = X.X_FS "
        "  WHERE X.X_WZ = W.ID ORDER BY X.X_FS LIMIT 1), '') AS FAKTURA, "
        "(date_trunc('month', W.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC "
        "FROM WZ W WHERE W.ID = :ID");
}

QString ReceiptHeaderSql()
{
    // Both dates are cut to the first of their month before comparing: 31 March and 1 March match,
    // 31 March and 1 April do not. The current date is the server's, and a null DATA gives null,
    // not false.
    return QStringLiteral(
        "SELECT P.*, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NUMER, "
        "GET_WARTOSC_PZ(P.ID) AS WARTOSCPZ, "
        "(date_trunc('month', P.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC "
        "FROM PZ P WHERE P.ID = :ID");
}

QString MoveHeaderSql()
{
    // Without COALESCE a null CLO would make the whole sum null; with it, a value of 100 and no
    // duty gives 100.
    return QStringLiteral(
        "SELECT M.*, KEL_DOC_NR(9, 0, M.NR) AS NUMER, WARTOSC_MM(M.ID) AS WARTOSC, "
        "WARTOSC_MM(M.ID) + COALESCE(M.CLO, 0) AS WARTOSC_PLUS_CLO, "
        "(date_trunc('month', M.DATA) = date_trunc('month', CURRENT_DATE)) AS B_BIEZACY_MIESIAC "
        "FROM MM M WHERE M.ID = :ID");
}

QString ReceiptRelatedDocumentsSql()
{
    return QStringLiteral("SELECT X_DOC, TYPDOKUMENTU, LEFT(NR_DOC, 50) AS NR_DOC FROM V_PZ_DOCS WHERE X_PZ = :DOC_ID "
                          "ORDER BY TYPDOKUMENTU, X_DOC");
}

// ---- lists

IdNameList VatRateChoices(Connection& C)
{
    // trim_scale drops trailing zeros, so 8.00 reads "8%" and 8.50 reads "8.5%". Sorting uses the
    // numeric column, since as text "23%" would come before "8%".
    return queryIdNames(C, QStringLiteral("SELECT ID, trim_scale(VAT)::text || '%' FROM VAT ORDER BY VAT, ID"));
}

IdNameList DiscountChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM RABAT ORDER BY RABAT, ID"));
}

IdNameList IssueKindChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM TYPROZCHODU ORDER BY NAZWA, ID"));
}

IdNameList CurrencyChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
}

// ---- look-ups

QVariant ServerNow(Connection& C)
{
    // PostgreSQL fixes LOCALTIMESTAMP at the start of the transaction, so repeated calls inside
    // one transaction return the same time.
    return queryValue(C, QStringLiteral("SELECT LOCALTIMESTAMP(0)"));
}

QVariant SessionId(Connection& C)
{
    return queryValue(C, QStringLiteral("SELECT KEL_SESSION_ID()"));
}

QString DocumentNumberPrefix(Connection& C, int Kind, int Subtype)
{
    Query q(C, QStringLiteral("SELECT KEL_DOC_NR(:K, :T, '')"));
    q.setParam(0, Kind);
    q.setParam(1, Subtype);
    q.open();
    return q.field(0).asString();
}

QPair<int, int> LineCostSource(Connection& C, int Kind, int LineId)
{
    // Parameters are numbered as they appear in the text, so the line id is 0 and the kind is 1,
    // the reverse of the argument order. The kind must be tested too, because line ids of
    // different document kinds share this column.
    Query q(C, QStringLiteral("SELECT TYPDOKUMENTU, X_DOKUMENT_X_TOWAR FROM KOSZT WHERE X_WYD_X_TOWAR = :L "
                              "AND WYD_TYP = :K ORDER BY ID LIMIT 1"));
    q.setParam(0, LineId);
    q.setParam(1, Kind);
    q.open();
    if (q.isEmpty())
        return {0, 0};
    return {q.field(0).asInteger(), q.field(1).asInteger()};
}

QString CustomerName(Connection& C, int CustomerId)
{
    return queryValue(C, QStringLiteral("SELECT NAZWA FROM FIRMA WHERE ID = :ID"), {CustomerId}).toString();
}

QVariant CustomerTransportNotes(Connection& C, int CustomerId)
{
    return queryValue(C, QStringLiteral("SELECT UWAGI_TRANSPORT FROM FIRMA WHERE ID = :ID"), {CustomerId});
}

bool CustomerIsDomestic(Connection& C, int CustomerId)
{
    // COALESCE covers only a null flag on an existing row; a missing customer yields no row, and
    // the empty variant converts to false.
    const QVariant v = queryValue(C, QStringLiteral("SELECT COALESCE(B_POLSKA, TRUE) FROM FIRMA WHERE ID = :ID"), {CustomerId});
    return v.toBool();
}

QVariant GoodsStockIn(Connection& C, int WarehouseId, int GoodsId)
{
    return queryValue(C, QStringLiteral("SELECT ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                      {WarehouseId, GoodsId});
}

QVariant GoodsQuantityOnDocument(Connection& C, const QString& LinesTable, const QString& DocumentField,
                                 int DocumentId, int GoodsId)
{
    // Table and column names cannot be bound, so they are inserted as quoted identifiers. Quoting
    // makes PostgreSQL match case exactly, hence the lower-casing: unquoted names are stored in
    // lower case. SUM over no rows is null, which keeps "not on the document" apart from a total
    // of 0.
    return queryValue(C,
                      QStringLiteral("SELECT SUM(ILOSC) FROM %1 WHERE X_TOWAR = :T AND %2 = :D")
                          .arg(Connection::quoteIdentifier(LinesTable.toLower()),
                               Connection::quoteIdentifier(DocumentField.toLower())),
                      {GoodsId, DocumentId});
}

int IssueSubtypeOf(Connection& C, int IssueId)
{
    return queryValue(C, QStringLiteral("SELECT TYP_WYDANIA FROM WZ WHERE ID = :ID"), {IssueId}).toInt();
}

int IssueFirstOrder(Connection& C, int IssueId)
{
    // "First" means the lowest order id, not the earliest date.
    return queryValue(C, QStringLiteral("SELECT X_ZO FROM WZ_X_ZO WHERE X_WZ = :WZ ORDER BY X_ZO LIMIT 1"), {IssueId})
        .toInt();
}

bool MoveSendsSubstitutes(Connection& C, int MoveId)
{
    // A null or zero ILOSC_ZAMIENNIK does not count as sending a substitute.
    return queryValue(C,
                      QStringLiteral("SELECT EXISTS (SELECT 1 FROM MM_X_TOWAR WHERE X_MM = :MM AND ILOSC_ZAMIENNIK > 0)"),
                      {MoveId})
        .toBool();
}

// ---- writes

void ClearIssueAutoMark(Connection& C, int IssueId)
{
    execOn(C, QStringLiteral("UPDATE WZ SET B_AUTO = FALSE WHERE ID = :ID"), IssueId);
}

void DeleteIssueLine(Connection& C, int LineId)
{
    execOn(C, QStringLiteral("DELETE FROM WZ_X_TOWAR WHERE ID = :ID"), LineId);
}

void DeleteReceiptLine(Connection& C, int LineId)
{
    // A return's cost row goes with its line.
    execOn(C, QStringLiteral("DELETE FROM KOSZT WHERE WYD_TYP = 10 AND X_WYD_X_TOWAR = :ID"), LineId);
    // Runs as a second statement, so only a surrounding transaction keeps the cost row if this
    // delete fails.
    execOn(C, QStringLiteral("DELETE FROM PZ_X_TOWAR WHERE ID = :ID"), LineId);
}

void DeleteMoveLine(Connection& C, int LineId)
{
    execOn(C, QStringLiteral("DELETE FROM MM_X_TOWAR WHERE ID = :ID"), LineId);
}

// The result is read to its end before locking, so the goods go to LockGoodsItems in a single
// call. Ids are passed in query order with repeats kept: rows 5, 3, 5 give a list of three.
bool LockListedGoods(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    QList<int> items;
    for (bool more = q.first(); more; more = q.next())
        items << q.field(0).asInteger();
    if (items.isEmpty())
        return false;
    kel::stock::LockGoodsItems(C, items);
    return true;
}

} // namespace kel::warehouse
