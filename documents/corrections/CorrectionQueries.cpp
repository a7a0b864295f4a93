/*
 * Builds the SQL texts for the sales correction window and runs the small look-ups and writes that
 * its save needs. The functions returning SQL touch no database; the caller binds their named
 * parameters and opens them. The others run on the connection passed in and turn the result into
 * plain values, so their answer is what the caller's transaction sees at that moment. Nothing is
 * cached between calls. The invoice hold lasts for the transaction, so it has to be taken inside
 * the one that does the writing.
 */
#include "documents/corrections/CorrectionQueries.h"

#include "core/KelException.h"
#include "core/MirtRights.h"
#include "documents/base/DocumentNumbering.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace kel::corrections {

using kel::db::Connection;
using kel::db::Query;
using kel::db::queryValue;

// The LEFT JOIN keeps the correction's row even when no FS row matches X_FS. COALESCE then
// matters: joining text to NULL gives NULL in SQL, so without it a missing invoice number would
// blank the whole NUMEROPIS and lose the correction's own number too.
QString CorrectionHeaderSql()
{
    // The second argument of the invoice number is chosen in order: 2 for B_PROFORMA, otherwise 0
    // for B_FS, otherwise 1. A row with both flags set therefore counts as B_PROFORMA. The month
    // test uses the database server's clock, not the workstation's.
    return QStringLiteral(
        "SELECT (date_trunc('month', K.DATA) = date_trunc('month', LOCALTIMESTAMP)) AS B_BIEZACY_MIESIAC, K.*, "
        "       KEL_DOC_NR(5, 0, K.NR) AS NUMER, "
        "       KEL_DOC_NR(3, CASE WHEN F.B_PROFORMA THEN 2 WHEN F.B_FS THEN 0 ELSE 1 END, F.NR) AS NUMERFS_DOK, "
        "       KEL_DOC_NR(5, 0, K.NR) || ' DO DOKUMENTU ' || "
        "         COALESCE(KEL_DOC_NR(3, CASE WHEN F.B_PROFORMA THEN 2 WHEN F.B_FS THEN 0 ELSE 1 END, F.NR), '') "
        "         AS NUMEROPIS, "
        "       CAST(F.DATA AS date) AS DATAFS_DOK, F.X_WALUTA AS X_WALUTA_DOC "
        "  FROM KFS K LEFT JOIN FS F ON F.ID = K.X_FS WHERE K.ID = :ID");
}

// ILOSC is a signed change and not a new quantity, so ILOSC_PO adds it to ILOSC_OLD: 10 before and
// a change of -3 give 7 after. Code that reads lines relies on this sign, with a negative ILOSC
// meaning that goods are given back.
QString CorrectionLinesSql()
{
    // A line shows its own TRESC in place of the goods name only when B_USLUGA is 2 and the text
    // is not empty. The LEFT JOINs keep a line visible when its goods, unit or rate has no
    // matching row, and ID settles the order of lines sharing an LP.
    return QStringLiteral(
        "SELECT P.*, CASE WHEN T.B_USLUGA = 2 AND COALESCE(P.TRESC, '') <> '' THEN P.TRESC ELSE T.NAZWA END AS NAZWA, "
        "       T.SYMBOL, T.B_USLUGA, J.NAZWA AS JM, V.NAZWA AS NAZWAVAT, CAST(VN.VAT || '%' AS VARCHAR(50)) AS VATC_NEW, "
        "       (P.X_FS_X_POZYCJA IS NOT NULL) AS B_Z_FS, KEL_GET_GRUPATOWARU_NAZWA(P.X_TOWAR) AS GRUPA, "
        "       CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY, "
        "       COALESCE(P.ILOSC_OLD, 0) + COALESCE(P.ILOSC, 0) AS ILOSC_PO "
        "  FROM KFS_X_POZYCJA P "
        "  LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
        "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = P.X_JEDNOSTKAMIARY "
        "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
        "  LEFT JOIN VAT VN ON VN.ID = P.X_VAT_NEW "
        " WHERE P.X_KFS = :KFS_ID ORDER BY P.LP, P.ID");
}

QString CorrectionExtraLinesSql()
{
    return QStringLiteral("SELECT * FROM KFS_X_POZYCJADODATKOWA WHERE X_KFS = :KFS_ID ORDER BY ID");
}

// The second half adds rates the correction already uses, so a saved line keeps its rate in the
// list even when GET_VAT does not return it for the date. UNION without ALL drops the identical
// row when a rate comes from both halves.
QString CorrectionVatRatesSql()
{
    return QStringLiteral(
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC "
        "  FROM GET_VAT(CAST(:DATA AS timestamp), CAST(:ALL AS boolean)) V "
        "UNION "
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC FROM VAT V "
        " WHERE V.ID IN (SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE P.X_KFS = :RECORDID) "
        " ORDER BY VAT DESC, NAZWA");
}

// The type code beside each id is 10 for a PZ and 11 for a WZ. A reader needs both, because ids of
// the two tables can coincide.
QString CorrectionRelatedDocumentsSql()
{
    return QStringLiteral(
        "SELECT * FROM ("
        "SELECT P.ID AS X_DOC, 10 AS TYPDOKUMENTU, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS NR_DOC "
        "  FROM PZ_X_KFS X JOIN PZ P ON P.ID = X.X_PZ WHERE X.X_KFS = :DOC_ID "
        "UNION ALL "
        "SELECT W.ID, 11, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) "
        "  FROM WZ_X_KFS X JOIN WZ W ON W.ID = X.X_WZ WHERE X.X_KFS = :DOC_ID) D ORDER BY NR_DOC");
}

bool CorrectsReceipt(Connection& C, int FsId)
{
    return queryValue(C, QStringLiteral("SELECT CASE WHEN B_PF AND NOT B_FS THEN 1 ELSE 0 END FROM FS WHERE ID = :ID"),
                      {FsId})
               .toInt() == 1;
}

bool LaterCorrectionExists(Connection& C, int FsId, int KfsId)
{
    // Without an invoice there is nothing to compare with. Later is judged by a higher correction
    // id, not by the document date.
    if (FsId <= 0)
        return false;
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM KFS WHERE X_FS = :F AND ID > :K"), {FsId, KfsId}).toInt() > 0;
}

TAdvanceOfInvoice AdvanceOfInvoice(Connection& C, int FsId)
{
    // A currency that is NULL, 0 or -1 counts as the base currency; otherwise the symbol is used,
    // or the name when the symbol is NULL.
    Query q(C, QStringLiteral("SELECT COALESCE(F.ZALICZKA, 0) AS ZALICZKA, "
                              "       CASE WHEN COALESCE(F.X_WALUTA, -1) IN (0, -1) THEN 'zł' "
                              "            ELSE COALESCE(W.SYMBOL, W.NAZWA) END AS SYMBOL "
                              "  FROM FS F LEFT JOIN WALUTA W ON W.ID = F.X_WALUTA WHERE F.ID = :F"));
    q.setParam(0, FsId);
    q.open();
    TAdvanceOfInvoice a;
    // An unknown invoice is not an error here: the result stays as it was constructed.
    if (!q.isEmpty()) {
        a.Amount = q.field(QStringLiteral("ZALICZKA")).asDecimal();
        a.Currency = q.field(QStringLiteral("SYMBOL")).asString();
    }
    return a;
}

int CorrectionLineCount(Connection& C, int KfsId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJA WHERE X_KFS = :K"), {KfsId}).toInt();
}

// ILOSC is the change, so above zero means the quantity grows. Goods with a NULL B_USLUGA are
// treated like those with 0.
bool RaisesGoodsQuantity(Connection& C, int KfsId)
{
    return queryValue(C,
                      QStringLiteral("SELECT COUNT(*) FROM KFS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                     " WHERE P.X_KFS = :K AND P.ILOSC > 0 AND COALESCE(T.B_USLUGA, 0) = 0"),
                      {KfsId})
               .toInt() > 0;
}

bool ReceiptNeeded(Connection& C, int KfsId)
{
    // All four conditions must hold. The last one goes through the corrected invoice, since goods
    // that were never issued by a WZ cannot come back.
    return queryValue(C,
                      QStringLiteral(
                          "SELECT EXISTS (SELECT 1 FROM KFS_X_POZYCJA WHERE X_KFS = :K AND ILOSC < 0) "
                          "   AND NOT EXISTS (SELECT 1 FROM WZ_X_KFS WHERE X_KFS = :K) "
                          "   AND NOT EXISTS (SELECT 1 FROM PZ_X_KFS WHERE X_KFS = :K) "
                          "   AND EXISTS (SELECT 1 FROM WZ_X_FS X JOIN KFS K ON K.X_FS = X.X_FS WHERE K.ID = :K)"),
                      {KfsId})
        .toBool();
}

// The stored change is negated, so -3 is reported as 3. The inner join on LP leaves out a line
// whose LP has no counterpart on the invoice.
QVector<TLoweredLine> LoweredGoodsLines(Connection& C, int KfsId)
{
    Query q(C, QStringLiteral("SELECT KX.ID, T.NAZWA, -KX.ILOSC FROM KFS_X_POZYCJA KX "
                              "  JOIN KFS K ON K.ID = KX.X_KFS "
                              "  JOIN FS_X_POZYCJA FX ON FX.X_FS = K.X_FS AND FX.LP = KX.LP "
                              "  JOIN TOWAR T ON T.ID = KX.X_TOWAR "
                              " WHERE KX.X_KFS = :K AND KX.ILOSC < 0 AND COALESCE(T.B_USLUGA, 0) = 0 "
                              " ORDER BY KX.ID"));
    q.setParam(0, KfsId);
    q.open();
    QVector<TLoweredLine> lines;
    for (bool ok = q.first(); ok; ok = q.next())
        lines.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asDecimal()});
    return lines;
}

QList<int> ReceiptGoods(Connection& C, int PzId)
{
    Query q(C, QStringLiteral("SELECT DISTINCT X_TOWAR FROM PZ_X_TOWAR WHERE X_PZ = :P AND X_TOWAR IS NOT NULL"));
    q.setParam(0, PzId);
    q.open();
    QList<int> goods;
    for (bool ok = q.first(); ok; ok = q.next())
        goods << q.field(0).asInteger();
    return goods;
}

// Counts receipts made by hand as well as automatic ones. PlanCorrectionReturn compares this with
// AutomaticReceipt to recognise a correction that has only a hand-made receipt.
bool HasLinkedReceipt(Connection& C, int KfsId)
{
    return queryValue(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_KFS WHERE X_KFS = :K"), {KfsId}).toInt() > 0;
}

int AutomaticReceipt(Connection& C, int KfsId)
{
    return queryValue(C,
                      QStringLiteral("SELECT X.X_PZ FROM PZ_X_KFS X JOIN PZ ON PZ.ID = X.X_PZ "
                                     " WHERE PZ.B_AUTO AND X.X_KFS = :K ORDER BY X.X_PZ LIMIT 1"),
                      {KfsId})
        .toInt();
}

int BaseCurrency(Connection& C)
{
    // NULL and 0 both become -1, in line with AdvanceOfInvoice, which reads 0 and -1 as the base
    // currency.
    const QVariant v = queryValue(C, QStringLiteral("SELECT X_WALUTA FROM MIRT LIMIT 1"));
    return v.isNull() || v.toInt() == 0 ? -1 : v.toInt();
}

int FirstPaymentForm(Connection& C)
{
    return queryValue(C, QStringLiteral("SELECT ID FROM FORMAPLATNOSCI ORDER BY NAZWA, ID LIMIT 1")).toInt();
}

namespace {

// Sql must have a single parameter and an integer first column. The ids keep the order given by
// the statement.
QList<int> correctionIds(Connection& C, const QString& Sql, int Id)
{
    Query q(C, Sql);
    q.setParam(0, Id);
    q.open();
    QList<int> ids;
    for (bool ok = q.first(); ok; ok = q.next())
        ids << q.field(0).asInteger();
    return ids;
}

}  // namespace

QList<int> LinkedReceiptIds(Connection& C, int KfsId)
{
    return correctionIds(C, QStringLiteral("SELECT X.X_PZ FROM PZ_X_KFS X WHERE X.X_KFS = :K ORDER BY X.X_PZ"), KfsId);
}

QList<int> CorrectionCashReceiptIds(Connection& C, int KfsId)
{
    // The correction's own receivable: a KP settles what the correction
    // leaves the customer to pay, not the corrected invoice.
    return correctionIds(C,
                         QStringLiteral("SELECT R.X_DOKUMENT FROM ROZLICZENIENALEZNOSCI R "
                                        "  JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
                                        " WHERE N.TYPDOKUMENTU = 5 AND N.X_DOKUMENT = :K AND R.TYPDOKUMENTU = 7 "
                                        " ORDER BY R.ID"),
                         KfsId);
}

QString CustomerName(Connection& C, int CustomerId)
{
    // NULLIF turns an empty short name into NULL, so that COALESCE moves on to the full name.
    return queryValue(C, QStringLiteral("SELECT COALESCE(NULLIF(NAZWAZWYCZAJOWA, ''), NAZWA) FROM FIRMA WHERE ID = :ID"),
                      {CustomerId})
        .toString();
}

int DeleteAddedLine(Connection& C, int KfsId, int LineId)
{
    // The condition on X_FS_X_POZYCJA protects invoice lines: asking to delete one removes nothing
    // and returns 0.
    Query q(C, QStringLiteral("DELETE FROM KFS_X_POZYCJA WHERE X_KFS = :K AND ID = :ID AND X_FS_X_POZYCJA IS NULL"));
    q.setParams({KfsId, LineId});
    return q.exec();
}

void NoteDuplicateOnItems(Connection& C, int KfsId, const QString& Note)
{
    // A table name cannot be a bound parameter, so it comes from this fixed list; the note and the
    // id are bound. A note N put before remarks R gives N, a carriage return and R, while empty
    // remarks give N alone.
    for (const char* table : {"NALEZNOSC", "ZOBOWIAZANIE"}) {
        Query q(C, QStringLiteral("UPDATE %1 SET UWAGI = :P || CASE WHEN COALESCE(UWAGI, '') = '' THEN '' "
                                  "  ELSE CHR(13) || UWAGI END WHERE TYPDOKUMENTU = 5 AND X_DOKUMENT = :ID")
                       .arg(QLatin1String(table)));
        q.setParams({Note, KfsId});
        q.exec();
    }
}

QString InvoiceReturnHeldText()
{
    return QStringLiteral("Inna korekta tej faktury zapisuje w tej chwili zwrot towaru na innym stanowisku. "
                          "Spróbuj ponownie, gdy tamta korekta zostanie zapisana lub zamknięta.");
}

// Key: two-integer advisory lock, first key 1262834688 ("KEL\0" + 2048)
// plus 3072 plus the invoice's kind (3), apart from the orders' holds for
// invoicing and the interest notes' keys; second key the invoice's id. The
// save takes it after its numbering locks and before any goods-item lock.
void HoldInvoiceForReturn(Connection& C, int FsId)
{
    if (FsId <= 0)
        return;
    // Remembered so that statements after the hold wait for locks as long as they did before it.
    const QString before = queryValue(C, QStringLiteral("SELECT current_setting('lock_timeout')")).toString();
    // The third argument true limits the setting to the current transaction. The error path does
    // not put the old value back itself; rolling the transaction back does.
    queryValue(C, QStringLiteral("SELECT set_config('lock_timeout', :V, true)"),
               {QStringLiteral("%1s").arg(NumberingLockTimeoutSeconds())});
    try {
        // The first key adds up to 1262837763, which fits the 32-bit integer this two-key form
        // takes. The lock ends with the transaction, on commit or rollback, so there is no unlock
        // call.
        queryValue(C, QStringLiteral("SELECT pg_advisory_xact_lock(1262834688 + 3072 + 3, :ID)"), {FsId});
    } catch (const kel::db::DbError& e) {
        // 55P03: lock_not_available, the wait ran out.
        if (e.sqlState() == QLatin1String("55P03"))
            throw kel::KelException(InvoiceReturnHeldText());
        throw;
    }
    queryValue(C, QStringLiteral("SELECT set_config('lock_timeout', :V, true)"), {before});
}

QString SalesAuditGroup()
{
    return QStringLiteral("Dokumenty sprzedaży");
}

void LogNumberChange(Connection& C, const QString& Before, const QString& Number, int UserId)
{
    // Both texts go into one arg call, which fills the places in a single pass, so a percent sign
    // with a digit inside a document number is left as it is.
    LogUserAction(Right::ModifySalesDocuments, SalesAuditGroup(), UserId,
                  QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”").arg(Before, Number), C);
}

}  // namespace kel::corrections
