/*
 * Supplies the SQL of the link lists, their pickers and the lease windows, and runs the few
 * statements that write a link or a binding. Link statements are assembled from one table of names
 * picked by TLinkTable: rowsOf selects the rows of one link table, and numbered wraps them, or a
 * union of two sets, with a running ID and the order. The functions ending in Sql only return
 * text, whose named parameters the caller must bind. The writing functions run on the connection
 * given and issue no commit of their own, so in an open transaction their effect waits for the
 * caller's.
 */
#include "lists/links/LinkQueries.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::links {

namespace {

// The rows stand in the order of TLinkTable, which LinkTableInfo uses as the index: WzKfz is 3 and
// finds WZ_X_KFZ. A new enumerator needs its row at the same position. The key name must match the
// server's index, or InsertLink would throw on a duplicate instead of answering false.
const TLinkTableInfo kTables[] = {
    {"WZ_X_FS", "X_WZ", "X_FS", "wz_x_fs_uk", 11},    {"PZ_X_FS", "X_PZ", "X_FS", "pz_x_fs_uk", 10},
    {"PZ_X_FZ", "X_PZ", "X_FZ", "pz_x_fz_uk", 10},    {"WZ_X_KFZ", "X_WZ", "X_KFZ", "wz_x_kfz_uk", 11},
    {"PZ_X_KFZ", "X_PZ", "X_KFZ", "pz_x_kfz_uk", 10}, {"WZ_X_KFS", "X_WZ", "X_KFS", "wz_x_kfs_uk", 11},
    {"PZ_X_KFS", "X_PZ", "X_KFS", "pz_x_kfs_uk", 10},
};

// A name of the table above, never the user's, as the statement names it.
QString name(const char* Name)
{
    // PostgreSQL folds unquoted names to lower case but takes quoted ones literally, so the
    // capitals of the table must be lowered before quoting.
    return kel::db::Connection::quoteIdentifier(QString::fromLatin1(Name).toLower());
}

// The rows of one link table: the warehouse documents linked to :DOC.
QString rowsOf(TLinkTable Table)
{
    const TLinkTableInfo& t = LinkTableInfo(Table);
    const bool issue = t.WarehouseKind == 11;
    // For WzFs this gives kind 11 with D.TYP_WYDANIA, from wz_x_fs joined to WZ by x_wz, where
    // x_fs is :DOC. A null NR counts as empty text, so an empty filter keeps such a document and a
    // filter with letters or digits drops it.
    return QStringLiteral("SELECT X.ID AS XID, %1 AS TYPDOKUMENTU, D.ID AS X_DOC, "
                          "CAST(KEL_DOC_NR(%1, D.%2, D.NR) AS varchar) AS NUMER, D.DATA, D.NR "
                          "FROM %3 X JOIN %4 D ON D.ID = X.%5 WHERE X.%6 = :DOC "
                          "AND UPPER(COALESCE(D.NR, '')) LIKE UPPER('%' || :FILTER || '%')")
        .arg(t.WarehouseKind)
        .arg(issue ? QStringLiteral("TYP_WYDANIA") : QStringLiteral("TYP_PRZYJECIA"), name(t.Table),
             issue ? QStringLiteral("WZ") : QStringLiteral("PZ"), name(t.WarehouseColumn), name(t.DocumentColumn));
}

QString numbered(const QString& Rows, bool ByStoredNumber)
{
    // ID is numbered afresh because link rows of two tables may share a key: XID 5 can occur in
    // both WZ_X_FS and PZ_X_FS. It shifts when rows come or go, so unlinking has to use XID. The
    // window and the outer query share one order, which makes ID rise down the list. The numbers
    // sort as text, so "10" comes before "9".
    const QString order = ByStoredNumber ? QStringLiteral("L.NR, L.X_DOC") : QStringLiteral("L.NUMER, L.X_DOC");
    return QStringLiteral("SELECT row_number() OVER (ORDER BY %1) AS ID, L.* FROM (%2) L ORDER BY %1")
        .arg(order, Rows);
}

} // namespace

const TLinkTableInfo& LinkTableInfo(TLinkTable Table)
{
    return kTables[int(Table)];
}

bool InsertLink(kel::db::Connection& C, TLinkTable Table, int WarehouseDocumentId, int DocumentId)
{
    const TLinkTableInfo& t = LinkTableInfo(Table);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ($1, $2)")
                            .arg(name(t.Table), name(t.WarehouseColumn), name(t.DocumentColumn));
    // The insert goes straight through libpq: the Qt driver does not pass
    // on the name of the key a refused row broke.
    const auto insert = [&] { C.execWithParams(sql, {WarehouseDocumentId, DocumentId}); };
    try {
        // In PostgreSQL a failed statement aborts the whole open transaction, and later ones are
        // refused until a rollback; the savepoint confines that to the insert. With autocommit
        // there is no outer work to protect.
        if (C.autoCommit()) {
            insert();
        } else {
            // RunUnderSavepoint reports a failure through its result and this object; throwing it
            // again lets both branches share the one catch below.
            kel::db::DbError error{QString()};
            if (!kel::db::RunUnderSavepoint(C, insert, &error))
                throw error;
        }
    } catch (const kel::db::DbError& e) {
        // Both the state and the key name must match: a 23505 from another unique index, such as
        // one on the row's own ID, is not a repeated pair and goes on to the caller.
        if (e.sqlState() == QLatin1String("23505") && e.constraint().compare(QLatin1String(t.UniqueKey),
                                                                             Qt::CaseInsensitive) == 0)
            return false;
        throw;
    }
    return true;
}

void DeleteLink(kel::db::Connection& C, TLinkTable Table, int LinkId)
{
    // LinkId is the XID of a list row, not its ID, and Table must be the one that row came from,
    // since the same number may exist in another link table. A row already gone deletes nothing
    // and raises no error.
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE ID = $1").arg(name(LinkTableInfo(Table).Table));
    C.execWithParams(sql, {LinkId});
}

QString LinkedDocumentsSql(TLinkTable IssueTable, TLinkTable ReceiptTable, bool ByStoredNumber)
{
    // Both halves compare with the same :DOC, so the two tables must belong to one document kind.
    // WzFs with PzFz would mix the links of sales invoice 7 with those of purchase invoice 7.
    return numbered(rowsOf(IssueTable) + QStringLiteral(" UNION ALL ") + rowsOf(ReceiptTable), ByStoredNumber);
}

QString LinkedReceiptsSql(TLinkTable ReceiptTable, bool ByStoredNumber)
{
    return numbered(rowsOf(ReceiptTable), ByStoredNumber);
}

QString LinkHeaderSql(int Kind)
{
    // Kind 6 is served by the default branch, as is any value not listed. The customer is joined
    // with LEFT JOIN, so a document without one still yields its header, with NAZWA null.
    switch (Kind) {
    case 3:
        return QStringLiteral("SELECT CAST(KEL_FS_NR(F.ID) AS varchar) AS NUMER, K.NAZWA, F.DATA, F.X_FIRMA "
                              "FROM FS F LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :ID");
    case 4:
        return QStringLiteral("SELECT CAST(KEL_DOC_NR(4, 0, F.NR) AS varchar) AS NUMER, K.NAZWA, F.DATA, F.X_FIRMA "
                              "FROM FZ F LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :ID");
    case 5:
        return QStringLiteral("SELECT CAST(KEL_DOC_NR(5, 0, F.NR) AS varchar) AS NUMER, K.NAZWA, F.DATA, F.X_FIRMA "
                              "FROM KFS F LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :ID");
    default:
        return QStringLiteral("SELECT CAST(KEL_DOC_NR(6, 0, F.NR) AS varchar) AS NUMER, K.NAZWA, F.DATA, F.X_FIRMA "
                              "FROM KFZ F LEFT JOIN FIRMA K ON K.ID = F.X_FIRMA WHERE F.ID = :ID");
    }
}

QString UnlinkedIssuesAndReceiptsSql()
{
    // XID is 0 because no link row exists yet; the column is kept so that the rows have the shape
    // of the link lists. The second SELECT needs no aliases, as a union takes its column names
    // from the first.
    return numbered(
        QStringLiteral(
            "SELECT 0 AS XID, 11 AS TYPDOKUMENTU, W.ID AS X_DOC, CAST(KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS varchar) "
            "  AS NUMER, W.DATA, W.NR FROM WZ W "
            " WHERE W.X_FIRMA = :FIRMA_ID AND W.TYP_WYDANIA = :TYP_WYDANIA "
            "   AND NOT EXISTS (SELECT 1 FROM WZ_X_FS X WHERE X.X_WZ = W.ID) "
            "   AND NOT EXISTS (SELECT 1 FROM WZ_X_KFS X WHERE X.X_WZ = W.ID) "
            "   AND NOT EXISTS (SELECT 1 FROM WZ_X_KFZ X WHERE X.X_WZ = W.ID) "
            "   AND UPPER(COALESCE(W.NR, '')) LIKE UPPER('%' || :FILTER || '%') "
            "UNION ALL "
            "SELECT 0, 10, P.ID, CAST(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS varchar), P.DATA, P.NR FROM PZ P "
            " WHERE P.X_FIRMA = :FIRMA_ID AND P.TYP_PRZYJECIA = :TYP_PRZYJECIA "
            "   AND NOT EXISTS (SELECT 1 FROM PZ_X_FS X WHERE X.X_PZ = P.ID) "
            "   AND NOT EXISTS (SELECT 1 FROM PZ_X_KFS X WHERE X.X_PZ = P.ID) "
            "   AND NOT EXISTS (SELECT 1 FROM PZ_X_KFZ X WHERE X.X_PZ = P.ID) "
            "   AND UPPER(COALESCE(P.NR, '')) LIKE UPPER('%' || :FILTER || '%')"),
        false);
}

QString UnlinkedReceiptsSql()
{
    // There is no :TYP_PRZYJECIA here, so the caller binds only :FIRMA_ID and :FILTER.
    return numbered(
        QStringLiteral(
            "SELECT 0 AS XID, 10 AS TYPDOKUMENTU, P.ID AS X_DOC, CAST(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS varchar) "
            "  AS NUMER, P.DATA, P.NR FROM PZ P "
            " WHERE P.X_FIRMA = :FIRMA_ID "
            "   AND NOT EXISTS (SELECT 1 FROM PZ_X_FZ X WHERE X.X_PZ = P.ID) "
            "   AND NOT EXISTS (SELECT 1 FROM PZ_X_KFS X WHERE X.X_PZ = P.ID) "
            "   AND UPPER(COALESCE(P.NR, '')) LIKE UPPER('%' || :FILTER || '%')"),
        false);
}

QString LeaseHeaderSql()
{
    return QStringLiteral("SELECT D.NR, K.NAZWAZWYCZAJOWA, D.DATA FROM DZ D LEFT JOIN FIRMA K ON K.ID = D.X_FIRMA "
                          "WHERE D.ID = :ID");
}

QString LeaseSettlementsSql()
{
    // Settlements are reached through the goods item alone, so the result relies on each lease
    // having an item of its own. A line with two settled periods gives two rows, each with the
    // line's whole net price: WARTOSC is not a share and must not be summed over them.
    return QStringLiteral(
        "SELECT row_number() OVER (ORDER BY F.DATA, F.IDX, P.ID, R.ID) AS ID, F.ID AS FS_ID, "
        "CAST('FS ' || COALESCE(F.NR, '') AS varchar) AS NUMER, F.DATA, P.CENANETTO AS WARTOSC, R.DATAOD, R.DATADO "
        "FROM DZ D JOIN FS_X_POZYCJA P ON P.X_TOWAR = D.X_TOWAR "
        "JOIN DZ_ROZLICZENIE R ON R.X_FS_X_POZYCJA = P.ID JOIN FS F ON F.ID = P.X_FS "
        "WHERE D.ID = :ID ORDER BY F.DATA, F.IDX, P.ID, R.ID");
}

QString LeaseProofHeaderSql()
{
    return QStringLiteral("SELECT CAST(KEL_DOC_NR(17, 0, D.NR) AS varchar) AS NUMER, D.DATA, K.NAZWAZWYCZAJOWA "
                          "FROM DZ D LEFT JOIN FIRMA K ON K.ID = D.X_FIRMA WHERE D.ID = :ID");
}

QString LeaseProofsSql()
{
    // The issue is tested with IN rather than joined, so a proof is listed once however many link
    // rows match it.
    return QStringLiteral("SELECT P.ID, CAST(KEL_DOC_NR(18, 0, P.NR) AS varchar) AS NUMER, P.DATA FROM DD P "
                          "JOIN DZ D ON D.ID = :ID "
                          "WHERE P.X_FIRMA = D.X_FIRMA "
                          "AND P.X_WZ IN (SELECT X.X_WZ FROM WZ_X_DZ X WHERE X.X_DZ = D.ID) "
                          "ORDER BY P.DATA, P.ID");
}

QString LeaseProofGoodsSql()
{
    // A row that gives out one item and takes back another joins both, and the CASEs credit each
    // quantity to its own item. With 3 of item 5 issued and 2 of item 8 returned, item 5 gets 3
    // and 0, item 8 gets 0 and 2. When both sides name the same item the row joins once and fills
    // both sums.
    return QStringLiteral("SELECT T.ID, T.NAZWA AS TOWAR, T.SYMBOL, "
                          "SUM(CASE WHEN X.X_TOWARW = T.ID THEN COALESCE(X.ILOSCW, 0) ELSE 0 END) AS WYDANO, "
                          "SUM(CASE WHEN X.X_TOWARP = T.ID THEN COALESCE(X.ILOSCP, 0) ELSE 0 END) AS PRZYJETO "
                          "FROM DD_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWARW OR T.ID = X.X_TOWARP "
                          "WHERE X.X_DD = :DD GROUP BY T.ID, T.NAZWA, T.SYMBOL ORDER BY T.NAZWA, T.ID");
}

namespace {

QString bindingState(const char* InvoiceLine)
{
    return QStringLiteral("CASE WHEN WT.X_FS_X_POZYCJA IS NULL THEN 0 WHEN WT.X_FS_X_POZYCJA = %1 THEN 1 ELSE 2 END")
        .arg(QLatin1String(InvoiceLine));
}

} // namespace

QString InvoiceBindingSql()
{
    // The join to FP also demands the same invoice, so a line bound to another invoice shows PR 2
    // with an empty POZFAKTURY. The cast gives :TOWAR a definite type in the comparison with 0.
    return QStringLiteral(
               "SELECT WT.ID, %1 AS PR, CAST(KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS varchar) AS DOKUMENT, WT.LP, "
               "T.NAZWA AS TOWAR, T.SYMBOL, WT.ILOSC, FP.LP AS POZFAKTURY "
               "FROM WZ_X_FS X JOIN WZ W ON W.ID = X.X_WZ JOIN WZ_X_TOWAR WT ON WT.X_WZ = W.ID "
               "LEFT JOIN TOWAR T ON T.ID = WT.X_TOWAR "
               "LEFT JOIN FS_X_POZYCJA FP ON FP.ID = WT.X_FS_X_POZYCJA AND FP.X_FS = X.X_FS "
               "WHERE X.X_FS = :FS AND (CAST(:TOWAR AS integer) = 0 OR WT.X_TOWAR = :TOWAR) "
               "AND UPPER(COALESCE(T.NAZWA, '')) LIKE UPPER('%' || :FILTER || '%') "
               "ORDER BY W.IDX, W.ID, WT.LP, WT.ID")
        .arg(bindingState(":POZYCJA"));
}

QString IssueBindingSql()
{
    // WT is the single issue line :POZYCJA, repeated beside every invoice line. If it is unbound
    // or not found, all rows get 0; if it is bound to one of them, that row gets 1 and the others
    // 2. The filter repeats the expression of TOWAR so that it searches the text the user sees.
    return QStringLiteral(
               "SELECT P.ID, %1 AS PR, CAST(KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, false) THEN 2 "
               "WHEN COALESCE(F.B_FS, false) THEN 0 ELSE 1 END, F.NR) AS varchar) AS DOKUMENT, P.LP, "
               "CAST(CASE WHEN T.B_USLUGA = 2 THEN P.TRESC ELSE T.NAZWA END AS varchar) AS TOWAR, T.SYMBOL, P.ILOSC, "
               "T.B_USLUGA AS USLUGA "
               "FROM WZ_X_FS X JOIN FS F ON F.ID = X.X_FS JOIN FS_X_POZYCJA P ON P.X_FS = F.ID "
               "LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
               "LEFT JOIN WZ_X_TOWAR WT ON WT.ID = :POZYCJA "
               "WHERE X.X_WZ = :WZ "
               "AND UPPER(COALESCE(CASE WHEN T.B_USLUGA = 2 THEN P.TRESC ELSE T.NAZWA END, '')) "
               "LIKE UPPER('%' || :FILTER || '%') "
               "ORDER BY F.IDX, F.ID, P.LP, P.ID")
        .arg(bindingState("P.ID"));
}

bool ToggleBinding(kel::db::Connection& C, int IssueLineId, int InvoiceLineId)
{
    // One statement reads the state and acts on it: a line another window
    // bound to a third invoice line meanwhile stays bound to it.
    kel::db::Query q(C, QStringLiteral("SELECT USTAWKOSZTUSLUGI(W.ID, :FSP) FROM WZ_X_TOWAR W WHERE W.ID = :WZP "
                                       "AND (W.X_FS_X_POZYCJA IS NULL OR W.X_FS_X_POZYCJA = :FSP)"));
    q.setParam(QStringLiteral("WZP"), IssueLineId);
    q.setParam(QStringLiteral("FSP"), InvoiceLineId);
    // Opening the SELECT is what performs the change, since the function is called for the row
    // that passes the WHERE.
    q.open();
    // A row means the function was called. A line bound to 40 and toggled against 41 fails the
    // WHERE, as does a missing line, and the answer is false.
    return !q.isEmpty();
}

}  // namespace kel::links
