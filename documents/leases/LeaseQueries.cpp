/*
 * Supplies the SQL for leases, their proofs, the billing period dialog and the lease report, and
 * performs the small line changes. Functions ending in Sql return text whose named parameters the
 * caller binds; the others run at once on the connection passed in. Nothing here commits: each
 * write sits under a savepoint inside the caller's transaction, which decides whether it lasts.
 */
#include "documents/leases/LeaseQueries.h"

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::leases {

QString LeaseHeaderSql()
{
    // B_BIEZACY_MIESIAC compares whole months by the database's date: a lease of 31 March is true
    // on that day and false on 1 April.
    return QStringLiteral("SELECT D.*, DATE_TRUNC('MONTH', D.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
                          "KEL_DOC_NR(17, 0, D.NR) AS NUMER FROM DZ D WHERE D.ID = :ID");
}

QString LeaseLinesSql()
{
    // Units and currencies are left-joined, so a line without them is still listed. Goods with no
    // currency count as PLN, with the lowest id of that name. P.ID ends the ordering so that lines
    // with equal symbol and name keep their places.
    return QStringLiteral("SELECT P.ID, P.X_DZ, P.X_TOWAR, P.ILOSC, P.X_JEDNOSTKAMIARY, P.CENANETTO, T.NAZWA, T.SYMBOL, "
                          "J.NAZWA AS JM, COALESCE(T.X_WALUTA, (SELECT MIN(V.ID) FROM WALUTA V WHERE V.NAZWA = 'PLN')) "
                          "AS WALUTA_ID, COALESCE(W.NAZWA, 'PLN') AS WALUTA "
                          "FROM DZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                          "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = P.X_JEDNOSTKAMIARY "
                          "LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
                          "WHERE P.X_DZ = :DZ_ID ORDER BY T.SYMBOL, T.NAZWA, P.ID");
}

// Except leaves out the lease being edited, whose row is already in the transaction: a customer
// with one earlier lease gives 1, not 2. Inactive leases are counted too.
int CustomerLeaseCount(Connection& C, int CustomerId, int Except)
{
    Query q(C, QStringLiteral("SELECT COUNT(*) FROM DZ WHERE X_FIRMA = :F AND ID <> :D"));
    q.setParams({CustomerId, Except});
    q.open();
    return q.field(0).asInteger();
}

namespace {

// PostgreSQL refuses further statements in a transaction after an error, so the savepoint confines
// a failure to this one statement. When exec throws, release is skipped and the caller's earlier
// work, such as a new lease's row, can be kept.
void runUnderSavepoint(Connection& C, const QString& Sql, const QVariantList& Params)
{
    kel::db::Savepoint sp(C);
    Query q(C, Sql);
    q.setParams(Params);
    q.exec();
    sp.release();
}

} // namespace

void SetLeaseLineValue(Connection& C, int LineId, const QString& Field, const QVariant& Value)
{
    // The column name comes from two constants, so Field never enters the SQL text. "ilosc" in any
    // case selects ILOSC; whatever else is passed writes CENANETTO, so another editable column
    // needs its own branch.
    const QString column = Field.toUpper() == QLatin1String("ILOSC") ? QStringLiteral("ILOSC") : QStringLiteral("CENANETTO");
    runUnderSavepoint(C, QStringLiteral("UPDATE DZ_X_POZYCJA SET %1 = CAST(:V AS numeric) WHERE ID = :I").arg(column),
                      {Value, LineId});
}

void DeleteLeaseLine(Connection& C, int LineId)
{
    runUnderSavepoint(C, QStringLiteral("DELETE FROM DZ_X_POZYCJA WHERE ID = :I"), {LineId});
}

QString ProofHeaderSql()
{
    return QStringLiteral("SELECT D.*, DATE_TRUNC('MONTH', D.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
                          "KEL_DOC_NR(18, 0, D.NR) AS NUMER FROM DD D WHERE D.ID = :ID");
}

QString ProofLinesSql(bool Issued)
{
    // The letter completes the column names: Issued reads X_TOWARW and ILOSCW, otherwise X_TOWARP
    // and ILOSCP. Both come back as X_TOWAR and ILOSC, so one grid can show either side, and the
    // join drops lines whose goods on that side are null.
    const QString side = Issued ? QStringLiteral("W") : QStringLiteral("P");
    return QStringLiteral("SELECT X.ID, X.X_DD, X.X_TOWAR%1 AS X_TOWAR, X.ILOSC%1 AS ILOSC, X.ILOSCPRZEDW, T.NAZWA, T.SYMBOL "
                          "FROM DD_X_TOWAR X JOIN TOWAR T ON T.ID = X.X_TOWAR%1 "
                          "WHERE X.X_DD = :DD_ID ORDER BY X.ID")
        .arg(side);
}

int InsertProofLine(Connection& C, int ProofId, int GoodsId, bool Issued)
{
    kel::db::Savepoint sp(C);
    Query q(C, Issued ? QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARW, ILOSCW) VALUES (:D, :T, 0) RETURNING ID")
                      : QStringLiteral("INSERT INTO DD_X_TOWAR (X_DD, X_TOWARP, ILOSCP) VALUES (:D, :T, 0) RETURNING ID"));
    q.setParams({ProofId, GoodsId});
    // The insert is opened like a SELECT because RETURNING yields a row with the new id. The
    // quantity starts at 0 and is set later by SetProofLineQuantity.
    q.open();
    const int id = q.field(0).asInteger();
    sp.release();
    return id;
}

// Issued must match the side the line was inserted with; otherwise the quantity lands in the other
// side's column and the list doesn't show it.
void SetProofLineQuantity(Connection& C, int LineId, bool Issued, const QVariant& Quantity)
{
    runUnderSavepoint(C,
                      Issued ? QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCW = CAST(:V AS numeric) WHERE ID = :I")
                             : QStringLiteral("UPDATE DD_X_TOWAR SET ILOSCP = CAST(:V AS numeric) WHERE ID = :I"),
                      {Quantity, LineId});
}

void DeleteProofLine(Connection& C, int LineId)
{
    runUnderSavepoint(C, QStringLiteral("DELETE FROM DD_X_TOWAR WHERE ID = :I"), {LineId});
}

QString PeriodLeaseSql()
{
    // The customer is joined strictly, so a lease without one yields no row.
    return QStringLiteral("SELECT D.*, KEL_DOC_NR(17, 0, D.NR) AS NUMER, K.NAZWAZWYCZAJOWA, "
                          "CASE WHEN D.B_AKTYWNA THEN '' ELSE 'x' END AS AKTYWNA FROM DZ D, FIRMA K "
                          "WHERE D.X_FIRMA = K.ID AND D.ID = :DZ_ID ORDER BY K.NAZWAZWYCZAJOWA, D.DATA");
}

QString EarlierBillingsSql()
{
    // Lists just the invoice lines that have a row in DZ_ROZLICZENIE, which holds the billed
    // period; other sales of the same goods are left out.
    return QStringLiteral("SELECT FS.ID, FS.DATA, CAST('FS ' || FS.NR AS VARCHAR(20)) AS NR, X.CENANETTO, R.DATAOD, R.DATADO "
                          "FROM FS, FS_X_POZYCJA X, DZ_ROZLICZENIE R WHERE FS.ID = X.X_FS AND X.X_TOWAR = :TOWAR_ID "
                          "AND R.X_FS_X_POZYCJA = X.ID ORDER BY FS.DATA, FS.IDX");
}

QString LeaseReportSql()
{
    // Lines of 3 and 2 of the same goods in one lease become one row of 5. WSZYSTKIE true switches
    // the group test off, though GRUPA_ID must still be bound. Using IN rather than a join keeps a
    // customer's quantities from being multiplied by repeated group rows.
    return QStringLiteral("SELECT D.DATA, F.NAZWAZWYCZAJOWA, T.ID, T.NAZWA, T.SYMBOL, SUM(X.ILOSC) AS ILOSC, F.ID AS FID "
                          "FROM DZ_X_POZYCJA X, DZ D, TOWAR T, FIRMA F WHERE D.ID = X.X_DZ AND D.X_FIRMA = F.ID "
                          "AND X.X_TOWAR = T.ID AND D.B_AKTYWNA = CAST(:AKTYWNA AS boolean) "
                          "AND (F.ID IN (SELECT X_FIRMA FROM FIRMA_X_GRUPAFIRM WHERE X_GRUPAFIRM = CAST(:GRUPA_ID AS integer)) "
                          "OR CAST(:WSZYSTKIE AS boolean)) "
                          "GROUP BY F.NAZWAZWYCZAJOWA, T.ID, T.NAZWA, T.SYMBOL, D.DATA, F.ID "
                          "ORDER BY F.NAZWAZWYCZAJOWA, F.ID, T.NAZWA, D.DATA");
}

} // namespace kel::leases
