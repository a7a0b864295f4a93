/*
 * Holds the SQL behind the purchase invoice window: part of the functions only return query text
 * for the caller to bind and open, the rest run a statement at once on the connection passed in.
 * Nothing here begins or commits a transaction, so a group of calls stands or falls with the
 * caller's. Writes to invoice lines are tied to the invoice id, and line ids travel to the server
 * as one array parameter. Adding a scanned item is the one write that renumbers the lines itself;
 * after deleting lines the caller has to ask for it.
 */
#include "documents/purchases/PurchaseQueries.h"

#include "core/MirtRights.h"
#include "core/Rights.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;

namespace kel::purchases {

QString PurchaseAuditGroup()
{
    return QStringLiteral("Dokumenty zakupu");
}

// An invoice may have several payables or none; with none the list comes back empty.
QList<int> InvoicePayables(Connection& C, int InvoiceId)
{
    // X_DOKUMENT holds ids of more than one kind of document, so the kind has to be tested along
    // with the id.
    Query q(C, QStringLiteral("SELECT ID FROM ZOBOWIAZANIE WHERE TYPDOKUMENTU = 4 AND X_DOKUMENT = :D ORDER BY ID"));
    q.setParams({InvoiceId});
    q.open();
    QList<int> ids;
    for (q.first(); !q.eof(); q.next())
        ids.append(q.field(0).asInteger());
    return ids;
}

int InternalInvoiceOf(Connection& C, int InvoiceId)
{
    // Should several internal invoices point at this one, the lowest ID is taken. No row gives a
    // null value, which toInt turns into 0.
    return kel::db::queryValue(C, QStringLiteral("SELECT ID FROM FZW WHERE X_FZ = :FZ ORDER BY ID LIMIT 1"), {InvoiceId})
        .toInt();
}

bool DeleteInternalInvoice(Connection& C, int InternalInvoiceId)
{
    // RETURNING makes the DELETE hand back the removed row, so the record count tells whether this
    // call was the one that deleted it.
    Query header(C, QStringLiteral("DELETE FROM FZW WHERE ID = :ID RETURNING ID"));
    header.setParams({InternalInvoiceId});
    header.open();
    const bool deleted = header.recordCount() > 0;
    // Lines left by a header deleted before are removed too.
    execStatement(C, QStringLiteral("DELETE FROM FZW_X_POZYCJA WHERE X_FZW = :ID"), {InternalInvoiceId});
    return deleted;
}

QString InvoicePackagingSql()
{
    // The outer join keeps a row whose packaging kind cannot be found, with an empty name. DOKO.ID
    // settles the order of rows with the same name.
    return QStringLiteral("SELECT DOKO.*, O.NAZWA AS OPAKOWANIE FROM DOKUMENT_X_OPAKOWANIE DOKO "
                          "LEFT OUTER JOIN OPAKOWANIE O ON O.ID = DOKO.X_OPAKOWANIE "
                          "WHERE DOKO.X_FZ = :X_FZ ORDER BY O.NAZWA, DOKO.ID");
}

void AddInvoicePackaging(Connection& C, int InvoiceId, const QList<int>& PackagingIds)
{
    if (PackagingIds.isEmpty())
        return;
    // The rows are selected from OPAKOWANIE rather than built from the list, so an id given twice
    // still adds one row: for 3, 3 and 9, where 9 does not exist, only one row for 3 is inserted.
    execStatement(C,
                  QStringLiteral("INSERT INTO DOKUMENT_X_OPAKOWANIE (X_FZ, X_OPAKOWANIE, ILOSC, WAGA) "
                                 "SELECT :FZ, ID, 1, 0 FROM OPAKOWANIE WHERE ID = ANY(CAST(:IDS AS integer[])) ORDER BY ID"),
                  {InvoiceId, QVariant::fromValue(PackagingIds)});
}

bool DeleteInvoicePackaging(Connection& C, int InvoiceId, int RowId)
{
    // Both ids must match, so a row id belonging to another invoice deletes nothing and gives
    // false.
    Query q(C, QStringLiteral("DELETE FROM DOKUMENT_X_OPAKOWANIE WHERE ID = :ID AND X_FZ = :FZ RETURNING ID"));
    q.setParams({RowId, InvoiceId});
    q.open();
    return q.recordCount() > 0;
}

void WriteInvoiceNumber(Connection& C, Query& Header, const QString& Before, const QString& Number, int Idx,
                        int UserId)
{
    {
        // The inner block limits the guard to the two values and the post; it has ended by the
        // time the audit entry is written. If the post throws, no audit entry is made.
        Query::SilentChanges silent(Header);
        Header.setValue(QStringLiteral("IDX"), Idx);
        Header.setValue(QStringLiteral("NR"), Number);
        Header.post();
    }
    // Both texts go into one arg call, which fills the places in a single pass. With chained calls
    // a "%2" inside the old number would be replaced as well.
    LogUserAction(Right::ModifyPurchaseDocuments, PurchaseAuditGroup(), UserId,
                  QStringLiteral("Zmiana numeru dokumentu „%1” na „%2”").arg(Before, Number), C);
}

} // namespace kel::purchases
#include "platform/db/Query.h"

namespace kel::purchases {

using kel::db::Connection;
using kel::db::Query;

QString PurchaseInvoiceHeaderSql()
{
    // Truncating both dates to the month compares year and month together, so May of last year is
    // not the current month. The cast cuts NUMER to 20 characters, of which "FZ " takes three,
    // leaving 17 for NR.
    return QStringLiteral(
        "SELECT (date_trunc('month', F.DATA) = date_trunc('month', LOCALTIMESTAMP)) AS B_BIEZACY_MIESIAC, F.*, "
        "       CAST('FZ ' || F.NR AS VARCHAR(20)) AS NUMER, WARTOSC_FZ_BRUTTO_WALUTA(F.ID) AS DOZAPLATY "
        "  FROM FZ F WHERE F.ID = :ID");
}

// RABAT is a fraction: a net price of 10.00 with 0.125 gives 10.00 * 0.8750 = 8.75 as CENA, and a
// missing discount counts as 0. H has one row for an existing invoice, so the cross join does not
// multiply lines. The lateral LIMIT 1 does the same for goods in several groups, preferring the
// one marked B_GLOWNA, then the lowest ID; goods in no group look up group -1. Lines need an
// existing TOWAR row to appear, while unit, discount and VAT may be missing.
QString PurchaseInvoiceLinesSql()
{
    // The header's discount is read once for all lines: every line change
    // rewrites the FZ row inside the window's transaction.
    return QStringLiteral(
        "WITH H AS MATERIALIZED (SELECT RABAT FROM FZ WHERE ID = :FZ_ID) "
        "SELECT F.*, CASE WHEN T.B_USLUGA = 2 THEN F.TRESC ELSE T.NAZWA END AS TOWAR, T.SYMBOL, "
        "       T.SYMBOL_PRODUCENTA, T.PKWIU, T.X_WALUTA, J.NAZWA AS JEDNOSTKAMIARY, H.RABAT AS FRABAT, "
        "       CAST(F.CENANETTO * CAST(1 - COALESCE(H.RABAT, 0) AS NUMERIC(14, 4)) AS NUMERIC(16, 2)) AS CENA, "
        "       GT.NAZWA AS GRUPA, "
        "       CAST(CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS VARCHAR(50)) AS NUMERY, "
        "       R.NAZWA AS RABATNAZWA, V.NAZWA AS VATNAZWA, "
        "       CAST(F.CLO_STAWKA * 100 AS NUMERIC(16, 2)) AS CLO_STAWKA_PROC "
        "  FROM FZ_X_POZYCJA F "
        "  JOIN TOWAR T ON T.ID = F.X_TOWAR "
        "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = F.X_JEDNOSTKAMIARY "
        "  CROSS JOIN H "
        "  LEFT JOIN RABAT R ON R.ID = F.X_RABAT "
        "  LEFT JOIN VAT V ON V.ID = F.X_VAT "
        // The goods group as KEL_GET_GRUPATOWARU_NAZWA finds it, as a join
        // read once for all lines.
        "  LEFT JOIN LATERAL (SELECT G.X_GRUPATOWAROW FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = F.X_TOWAR "
        "                     ORDER BY COALESCE(G.B_GLOWNA, false) DESC, G.ID LIMIT 1) TG ON true "
        "  LEFT JOIN GRUPATOWAROW GT ON GT.ID = COALESCE(TG.X_GRUPATOWAROW, -1) "
        " WHERE F.X_FZ = :FZ_ID "
        " ORDER BY F.LP, F.ID");
}

QString PurchaseInvoiceVatRatesSql()
{
    // The second half brings in rates no longer valid on :DATA that a line still uses. UNION drops
    // rows equal in all columns, so a rate found by both halves is listed once; for this GET_VAT
    // has to return the same columns as the VAT table.
    return QStringLiteral(
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC "
        "  FROM GET_VAT(CAST(:DATA AS timestamp), CAST(:ALL AS boolean)) V "
        "UNION "
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC FROM VAT V "
        " WHERE V.ID IN (SELECT P.X_VAT FROM FZ_X_POZYCJA P WHERE P.X_FZ = :RECORDID) "
        " ORDER BY VAT DESC, NAZWA");
}

QString PurchaseInvoiceRelatedDocumentsSql()
{
    // The 10 is both the kind reported in the row and the kind the number is formatted for, so the
    // two must stay equal.
    return QStringLiteral(
        "SELECT 10 AS TYPDOKUMENTU, P.ID AS X_DOC, CAST(KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS VARCHAR(50)) AS NR_DOC "
        "  FROM PZ_X_FZ X, PZ P WHERE P.ID = X.X_PZ AND X.X_FZ = :DOC_ID ORDER BY P.NR");
}

// For a new line, a card price of 100 in the home currency (NULL or -1) on an invoice with rate
// 4.00 becomes 25.00 net. If the invoice is gross-priced and KEL_VAT_ULAMEK gives 0.23, CENABRUTTO
// is 25.00 * 1.23 = 30.75; otherwise it stays NULL. Equal currencies take the price unchanged. A
// unit or VAT id of 0 is stored as NULL. When the invoice or the goods do not exist, nothing is
// inserted and the result is 0.
int AddScannedPurchaseGoods(Connection& C, int InvoiceId, int GoodsId, int UnitId, int VatId,
                            const kel::Decimal& CardPrice, const kel::Decimal& Quantity)
{
    // The update is tried first and its RETURNING value shows whether the goods were there. The
    // subselect picks a single line, so goods standing on two lines are increased only on the
    // first.
    const QVariant increased = kel::db::queryValue(
        C,
        QStringLiteral("UPDATE FZ_X_POZYCJA SET ILOSC = ILOSC + CAST(:Q AS numeric) "
                       " WHERE ID = (SELECT ID FROM FZ_X_POZYCJA WHERE X_FZ = :F AND X_TOWAR = :T ORDER BY LP, ID LIMIT 1) "
                       "RETURNING ID"),
        {Quantity.toString(), InvoiceId, GoodsId});
    // An increased line keeps its own price, unit and VAT; the arguments for them serve only a new
    // line. No LP changed, so there is nothing to renumber.
    if (!increased.isNull())
        return increased.toInt();
    // On a gross-priced invoice the gross price leads, as a typed one does:
    // the database derives the net price from it in the invoice's way.
    const int id = kel::db::queryValue(
                       C,
                       QStringLiteral(
                           "WITH P AS (SELECT COALESCE(F.B_BRUTTO, false) AS GROSS, "
                           "    CASE WHEN COALESCE(T.X_WALUTA, -1) = COALESCE(F.X_WALUTA, -1) THEN CAST(:P AS numeric) "
                           "         WHEN COALESCE(T.X_WALUTA, -1) = -1 AND COALESCE(F.KURSWALUTY, 0) > 0 "
                           "              THEN round(CAST(:P AS numeric) / F.KURSWALUTY, 2) "
                           "         ELSE 0 END AS NET "
                           "  FROM FZ F, TOWAR T WHERE F.ID = CAST(:F AS integer) AND T.ID = CAST(:T AS integer)) "
                           "INSERT INTO FZ_X_POZYCJA (X_FZ, LP, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, ILOSC, CENANETTO, CENABRUTTO) "
                           "SELECT CAST(:F AS integer), "
                           "       (SELECT COALESCE(MAX(LP), 0) + 1 FROM FZ_X_POZYCJA WHERE X_FZ = CAST(:F AS integer)), "
                           "       CAST(:T AS integer), NULLIF(CAST(:U AS integer), 0), NULLIF(CAST(:V AS integer), 0), "
                           "       CAST(:Q AS numeric), P.NET, "
                           "       CASE WHEN P.GROSS "
                           "            THEN round(P.NET * (1 + COALESCE(KEL_VAT_ULAMEK(CAST(:V AS integer)), 0)), 2) END "
                           "  FROM P RETURNING ID"),
                       {CardPrice.toString(), InvoiceId, GoodsId, UnitId, VatId, Quantity.toString()})
                       .toInt();
    // The new line got the highest LP plus 1, which leaves earlier gaps in place; this closes
    // them.
    RenumberPurchaseLines(C, InvoiceId);
    return id;
}

bool PurchaseInvoiceHasReceipt(Connection& C, int InvoiceId)
{
    // Only the presence of a row matters, so one is enough; no row comes back as null.
    return !kel::db::queryValue(C, QStringLiteral("SELECT X_PZ FROM PZ_X_FZ WHERE X_FZ = :F LIMIT 1"), {InvoiceId})
                .isNull();
}

QString SupplierName(Connection& C, int SupplierId)
{
    if (SupplierId <= 0)
        return QString();
    // A usual name of blanks is trimmed to an empty text and then made NULL, so it falls through
    // to NAZWA too.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT COALESCE(NULLIF(TRIM(NAZWAZWYCZAJOWA), ''), NAZWA) FROM FIRMA "
                                              " WHERE ID = :F"),
                               {SupplierId})
        .toString();
}

kel::Decimal GoodsStockEverywhere(Connection& C, int GoodsId)
{
    const QVariant v = kel::db::queryValue(
        C, QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0) FROM TOWAR_X_MAGAZYN WHERE X_TOWAR = :T"), {GoodsId});
    // The sum is parsed from its text; a text that does not parse counts as zero stock.
    return kel::Decimal::parse(v.toString()).value_or(kel::Decimal());
}

QString CurrencyName(Connection& C, int CurrencyId)
{
    // Both -1 and 0 stand for no foreign currency here and are answered without a query.
    if (CurrencyId == -1 || CurrencyId == 0)
        return QString();
    return kel::db::queryValue(C, QStringLiteral("SELECT NAZWA FROM WALUTA WHERE ID = :W"), {CurrencyId}).toString();
}

void RenumberPurchaseLines(Connection& C, int InvoiceId)
{
    // POZYCJE_FZ is called for its effect on the lines, so opening the query is what does the work
    // and its result is not read.
    Query q(C, QStringLiteral("SELECT POZYCJE_FZ(:F)"));
    q.setParams({InvoiceId});
    q.open();
    q.close();
}

namespace {

// Writes ids as a PostgreSQL array literal: 4 and 7 give "{4,7}". Integers need no quoting inside
// it. The text is bound as a parameter and cast to integer[] in the statement.
QString idArray(const QVector<int>& Ids)
{
    QStringList parts;
    parts.reserve(Ids.size());
    for (int id : Ids)
        parts << QString::number(id);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

int DeletePurchaseLines(Connection& C, int InvoiceId, const QVector<int>& Ids)
{
    if (Ids.isEmpty())
        return 0;
    Query q(C, QStringLiteral("DELETE FROM FZ_X_POZYCJA WHERE X_FZ = :F AND ID = ANY(CAST(:IDS AS integer[]))"));
    q.setParams({InvoiceId, idArray(Ids)});
    return q.exec();
}

void UpdatePurchaseLinePrices(Connection& C, int InvoiceId, const QVector<int>& Ids, const kel::Decimal& NetPrice,
                              int VatId)
{
    if (Ids.isEmpty())
        return;
    // Price and VAT are separate updates, so either can be changed alone. A zero or negative price
    // means the prices stay as they are.
    if (NetPrice > kel::Decimal()) {
        Query q(C, QStringLiteral("UPDATE FZ_X_POZYCJA SET CENANETTO = CAST(:C AS numeric) "
                                  " WHERE X_FZ = :F AND ID = ANY(CAST(:IDS AS integer[]))"));
        q.setParams({NetPrice.toString(), InvoiceId, idArray(Ids)});
        q.exec();
    }
    // Unlike the price, the id is tested only against 0, so a negative id would be written.
    if (VatId != 0) {
        Query q(C, QStringLiteral("UPDATE FZ_X_POZYCJA SET X_VAT = :V WHERE X_FZ = :F AND ID = ANY(CAST(:IDS AS integer[]))"));
        q.setParams({VatId, InvoiceId, idArray(Ids)});
        q.exec();
    }
}

int FillMissingCustomsRates(Connection& C, int InvoiceId)
{
    // Only NULL counts as missing: a rate of 0 entered on a line is kept.
    Query q(C, QStringLiteral("UPDATE FZ_X_POZYCJA SET CLO_STAWKA = (SELECT CLO_STAWKA FROM TOWAR "
                              "                                     WHERE TOWAR.ID = FZ_X_POZYCJA.X_TOWAR) "
                              " WHERE FZ_X_POZYCJA.CLO_STAWKA IS NULL AND FZ_X_POZYCJA.X_FZ = :F"));
    q.setParams({InvoiceId});
    return q.exec();
}

TReceiptLineOfInvoiceLine ReceiptLineOfInvoiceLine(Connection& C, int InvoiceId, int LineId)
{
    TReceiptLineOfInvoiceLine out;
    // The window count is worked out before LIMIT cuts the result, so the single row returned
    // still carries the number of all matching receipt lines.
    Query q(C, QStringLiteral("SELECT L.ID, L.X_PZ, COUNT(*) OVER () FROM PZ_X_TOWAR L "
                              " WHERE L.X_PZ IN (SELECT X_PZ FROM PZ_X_FZ WHERE X_FZ = :F) AND L.X_FZ_X_POZYCJA = :L "
                              " ORDER BY L.ID LIMIT 1"));
    q.setParams({InvoiceId, LineId});
    q.open();
    if (q.isEmpty())
        return out;
    out.Count = q.field(2).asInteger();
    // With several matches no one line is the right answer: for three, Count is 3 and both ids
    // stay 0.
    if (out.Count == 1) {
        out.ReceiptLineId = q.field(0).asInteger();
        out.ReceiptId = q.field(1).asInteger();
    }
    return out;
}

}  // namespace kel::purchases
