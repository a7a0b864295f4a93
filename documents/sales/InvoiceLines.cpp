/*
 * Changes the lines, packaging and extra items of one invoice directly in the database, and checks
 * a typed quantity before it is stored. The check stands apart from the class: it reads goods,
 * stock and issue rows, writes nothing and leaves its caller to act on the result. The class
 * methods share one connection and one invoice id, and each works on the rows as they are stored
 * at that moment. No transaction is opened here, so a caller that wants several statements to
 * stand or fall together has to provide one.
 */
#include "documents/sales/InvoiceLines.h"

#include "documents/lines/LineChecks.h"
#include "platform/db/Query.h"

#include <QVariant>

using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;

namespace kel::sales {

namespace {

// NULL and text that doesn't parse both become zero, so a SUM over no rows counts as nothing in
// the arithmetic below.
Decimal decimalOf(const QVariant& V)
{
    if (V.isNull())
        return Decimal();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

// The whole list travels as one parameter, which the statements cast to integer[]; their text
// stays the same however many ids there are.
QVariant ids(const QVector<int>& Ids)
{
    return QVariant::fromValue(QList<int>(Ids.begin(), Ids.end()));
}

// The price column of the invoice's mode; only these two names reach SQL.
QString priceColumn(bool Gross)
{
    return Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
}

}  // namespace

QString StockShortageMessage(const Decimal& Available)
{
    return QStringLiteral("Uwaga: Dostępna ilość towaru: %1\r\nNie będzie można utworzyć pełnego wydania towaru do faktury.")
        .arg(kel::lines::FormatQuantity(Available, 8));
}

// Error refuses the quantity, while Shortage carries the limit it exceeded, for a warning. A line
// tied to a source document is measured against that document, other goods against warehouse
// stock; services, pro forma, advance and final invoices skip both limits.
TQuantityCheck CheckLineQuantity(Connection& C, const TQuantityContext& X, const Decimal& Value)
{
    TQuantityCheck out;
    const int service = kel::db::queryValue(C, QStringLiteral("SELECT B_USLUGA FROM TOWAR WHERE ID = :ID"), {X.GoodsId}).toInt();
    const bool goodsOfRegularInvoice = service == 0 && !X.ProForma && !X.Advance && !X.Final;
    // The quantity already issued for this very line is added back to the limits below, so that a
    // saved line does not compete with itself. A line not yet stored has none and counts as zero.
    const QVariant issued =
        X.LineId > 0 ? kel::db::queryValue(C, QStringLiteral("SELECT ILOSC FROM WZ_X_TOWAR WHERE X_FS_X_POZYCJA = :ID ORDER BY ID LIMIT 1"),
                             {X.LineId})
                     : QVariant();
    // With delivery choice on but no cost line picked, neither branch runs and only the check for
    // a negative quantity remains.
    if (X.DeliveryChoice && goodsOfRegularInvoice && X.CostLine > 0) {
        QString table;
        // The table name goes into the SQL text, so it comes from this fixed set; another kind is
        // refused before a statement is built.
        switch (X.CostKind) {
        case 9: table = QStringLiteral("MM_X_TOWAR"); break;
        case 10: table = QStringLiteral("PZ_X_TOWAR"); break;
        case 14: table = QStringLiteral("IW_X_TOWAR"); break;
        default:
            out.Error = QStringLiteral("Towar nie jest dostępny na tym magazynie");
            return out;
        }
        const Decimal source = decimalOf(kel::db::queryValue(
            C, QStringLiteral("SELECT ILOSC FROM %1 WHERE ID = :ID").arg(Connection::quoteIdentifier(table.toLower())),
            {X.CostLine}));
        const Decimal used = decimalOf(kel::db::queryValue(
            C, QStringLiteral("SELECT SUM(ILOSC) FROM KOSZT WHERE TYPDOKUMENTU = :K AND X_DOKUMENT_X_TOWAR = :L"),
            {X.CostKind, X.CostLine}));
        // With 10 on the source line, 7 used in all and 3 issued for this line, 10 - 7 + 3 = 6 is
        // available: 6 passes and 7 is refused.
        const Decimal available = source - used + decimalOf(issued);
        // A source quantity of zero, which is also what a NULL reads as, sets no limit.
        if (source > Decimal() && Value > available) {
            out.Error = QStringLiteral("Dostępna ilość z dokumentu źródłowego: %1")
                            .arg(kel::lines::FormatQuantity(available, 8));
            return out;
        }
    } else if (!X.DeliveryChoice && !X.NegativeStock && goodsOfRegularInvoice && Value != X.CurrentQuantity) {
        const Decimal stock = decimalOf(
            kel::db::queryValue(C, QStringLiteral("SELECT ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                  {X.WarehouseId, X.GoodsId}));
        // With 5 in stock and 3 issued for this line, a saved document may go up to 8, a new one
        // only up to 5.
        const Decimal limit = X.NewDocument ? stock : stock + decimalOf(issued);
        if (Value > limit)
            out.Shortage = limit;
    }
    // A negative value can exceed a limit that is itself negative: with stock at -5, -2 sets
    // Shortage above. Clearing it leaves the refusal as the only result.
    if (Value < Decimal()) {
        out.Shortage.reset();
        out.Error = QStringLiteral("Wprowadzana ilość nie może być mniejsza od 0.");
    }
    return out;
}

TInvoiceLines::TInvoiceLines(Connection& Connection, int InvoiceId)
    : m_c(Connection)
    , m_invoice(InvoiceId)
{
}

int TInvoiceLines::LineCount()
{
    return kel::db::queryValue(m_c, QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA WHERE X_FS = :FS"), {m_invoice}).toInt();
}

// The numbering is done by database functions; the SELECT is run for their effect and its value is
// dropped.
void TInvoiceLines::Renumber(bool BySymbol)
{
    kel::db::queryValue(m_c, BySymbol ? QStringLiteral("SELECT POZYCJE_FS_SORT(:FS)") : QStringLiteral("SELECT POZYCJE_FS(:FS)"),
          {m_invoice});
}

// The lowest LP wins and the ID settles ties, the same choice MergeSalesOrder makes when several
// lines match.
int TInvoiceLines::FirstLineOfGoods(int GoodsId)
{
    return kel::db::queryValue(m_c,
                 QStringLiteral("SELECT ID FROM FS_X_POZYCJA WHERE X_FS = :FS AND X_TOWAR = :T ORDER BY LP, ID LIMIT 1"),
                 {m_invoice, GoodsId})
        .toInt();
}

// The sum is formed inside the UPDATE, so no quantity read earlier can overwrite a newer one; a
// NULL quantity counts as 0.
void TInvoiceLines::IncreaseQuantity(int LineId, const Decimal& By)
{
    execStatement(m_c, QStringLiteral("UPDATE FS_X_POZYCJA SET ILOSC = COALESCE(ILOSC, 0) + CAST(:Q AS numeric) WHERE ID = :ID"),
         {QVariant::fromValue(By), LineId});
}

// Ids of zero or less are stored as NULL, meaning no reference. The caller supplies LP; nothing is
// renumbered here.
int TInvoiceLines::InsertLine(const TNewInvoiceLine& L)
{
    auto nullable = [](int Id) { return Id > 0 ? QVariant(Id) : QVariant(); };
    Query q(m_c, QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, X_MAGAZYN, ILOSC, LP, "
                                "%1, CENAZAKUPU, KOSZT_TYPDOKUMENTU, KOSZT_IDDOKUMENTU, KODKRESKOWY) "
                                "VALUES (:FS, :T, :J, :V, :M, CAST(:Q AS numeric), :LP, CAST(:C AS numeric), "
                                "CAST(:CZ AS numeric), :KT, :KI, :KOD) RETURNING ID")
                         .arg(priceColumn(L.Gross)));
    // The values follow the order of the placeholders in the statement, so a new column needs its
    // value at the same place in this list.
    q.setParams({m_invoice, L.GoodsId, nullable(L.UnitId), nullable(L.VatId), nullable(L.WarehouseId),
                 QVariant::fromValue(L.Quantity), L.Lp, QVariant::fromValue(L.Price),
                 QVariant::fromValue(L.PurchasePrice), nullable(L.CostKind), nullable(L.CostLine),
                 L.Barcode.isEmpty() ? QVariant() : QVariant(L.Barcode)});
    q.open();
    return q.field(0).asInteger();
}

// MIN over no matching rows gives NULL, which becomes 0; a result above 0 is therefore the lowest
// id of a line tied to an advance.
int TInvoiceLines::LineWithAdvance(const QVector<int>& LineIds)
{
    return kel::db::queryValue(m_c, QStringLiteral("SELECT MIN(ID) FROM FS_X_POZYCJA WHERE ID = ANY(CAST(:IDS AS integer[])) "
                                     "AND COALESCE(X_FS_X_POZYCJA_ZALICZKA, 0) > 0"),
                 {ids(LineIds)})
        .toInt();
}

// One line tied to an advance blocks the whole selection, and false means nothing was deleted. The
// invoice condition leaves ids of other invoices alone.
bool TInvoiceLines::DeleteLines(const QVector<int>& LineIds)
{
    if (LineIds.isEmpty() || LineWithAdvance(LineIds) > 0)
        return false;
    execStatement(m_c, QStringLiteral("DELETE FROM FS_X_POZYCJA WHERE X_FS = :FS AND ID = ANY(CAST(:IDS AS integer[]))"),
         {m_invoice, ids(LineIds)});
    return true;
}

// The quantities must be added before the missing lines are inserted: in the other order the new
// lines would match too and receive their quantity twice. For example, order lines of 2 and 3 at
// the same price and discount raise a matching line of 4 to 9, and the insert then skips both.
void TInvoiceLines::MergeSalesOrder(int OrderId, bool Gross)
{
    const QString price = priceColumn(Gross);
    // One order line of goods, price and discount adds to the first such
    // invoice line only; several order lines alike add up.
    execStatement(m_c,
         QStringLiteral("WITH S AS (SELECT Z.X_TOWAR, COALESCE(Z.%1, 0) AS CENA, COALESCE(Z.RABAT, 0) AS R, "
                        "                  SUM(COALESCE(Z.ILOSC, 0)) AS Q "
                        "             FROM ZMO_X_POZYCJA Z WHERE Z.X_ZMO = :ZMO GROUP BY 1, 2, 3), "
                        "T AS (SELECT DISTINCT ON (S.X_TOWAR, S.CENA, S.R) P.ID, S.Q "
                        "        FROM S JOIN FS_X_POZYCJA P ON P.X_FS = :FS AND P.X_TOWAR = S.X_TOWAR "
                        "         AND COALESCE(P.%1, 0) = S.CENA AND COALESCE(P.RABAT, 0) = S.R "
                        "       ORDER BY S.X_TOWAR, S.CENA, S.R, P.LP, P.ID) "
                        "UPDATE FS_X_POZYCJA P SET ILOSC = COALESCE(P.ILOSC, 0) + T.Q FROM T WHERE P.ID = T.ID")
             .arg(price),
         {OrderId, m_invoice});
    // NOT EXISTS and MAX(LP) see the invoice as it was before this statement, so two order lines
    // alike with no match go in as two lines. If the highest LP is 4, three new lines get 5, 6 and
    // 7. Only inserted lines record their order line; :FS now comes first, hence the swapped
    // parameters.
    execStatement(m_c,
         QStringLiteral("INSERT INTO FS_X_POZYCJA (X_FS, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, ILOSC, %1, X_RABAT, TRESC, "
                        "                          X_ZMO_X_POZYCJA, LP) "
                        "SELECT :FS, Z.X_TOWAR, Z.X_JEDNOSTKAMIARY, Z.X_VAT, Z.ILOSC, COALESCE(Z.%1, 0), Z.X_RABAT, Z.TRESC, "
                        "       Z.ID, (SELECT COALESCE(MAX(LP), 0) FROM FS_X_POZYCJA WHERE X_FS = :FS) "
                        "             + ROW_NUMBER() OVER (ORDER BY Z.LP, Z.ID) "
                        "  FROM ZMO_X_POZYCJA Z "
                        " WHERE Z.X_ZMO = :ZMO AND NOT EXISTS ( "
                        "       SELECT 1 FROM FS_X_POZYCJA P WHERE P.X_FS = :FS AND P.X_TOWAR = Z.X_TOWAR "
                        "          AND COALESCE(P.%1, 0) = COALESCE(Z.%1, 0) AND COALESCE(P.RABAT, 0) = COALESCE(Z.RABAT, 0)) "
                        " ORDER BY Z.LP, Z.ID")
             .arg(price),
         {m_invoice, OrderId});
}

// Rows come from OPAKOWANIE itself, so an unknown id adds nothing and an id listed twice adds one
// row. Each starts with quantity 1 and weight 0.
void TInvoiceLines::AddPackaging(const QVector<int>& PackagingIds)
{
    if (PackagingIds.isEmpty())
        return;
    execStatement(m_c,
         QStringLiteral("INSERT INTO DOKUMENT_X_OPAKOWANIE (X_FS, X_OPAKOWANIE, ILOSC, WAGA) "
                        "SELECT :FS, ID, 1, 0 FROM OPAKOWANIE WHERE ID = ANY(CAST(:IDS AS integer[])) ORDER BY ID"),
         {m_invoice, ids(PackagingIds)});
}

void TInvoiceLines::DeletePackaging(int RowId)
{
    execStatement(m_c, QStringLiteral("DELETE FROM DOKUMENT_X_OPAKOWANIE WHERE ID = :ID AND X_FS = :FS"), {RowId, m_invoice});
}

void TInvoiceLines::DeleteExtraItem(int ItemId)
{
    execStatement(m_c, QStringLiteral("DELETE FROM FS_X_POZYCJADODATKOWA WHERE ID = :ID AND X_FS = :FS"), {ItemId, m_invoice});
}

// Price and VAT rate change independently: a price of zero or less, or a VAT id of 0, leaves that
// column as it is. Prices therefore can't be reset to zero through this method.
void TInvoiceLines::BulkUpdate(const QVector<int>& LineIds, const Decimal& NetPrice, int VatId)
{
    if (LineIds.isEmpty())
        return;
    if (NetPrice > Decimal())
        execStatement(m_c, QStringLiteral("UPDATE FS_X_POZYCJA SET CENANETTO = CAST(:C AS numeric) "
                                 "WHERE X_FS = :FS AND ID = ANY(CAST(:IDS AS integer[]))"),
             {QVariant::fromValue(NetPrice), m_invoice, ids(LineIds)});
    if (VatId != 0)
        execStatement(m_c, QStringLiteral("UPDATE FS_X_POZYCJA SET X_VAT = :V WHERE X_FS = :FS AND ID = ANY(CAST(:IDS AS integer[]))"),
             {VatId, m_invoice, ids(LineIds)});
}

// Only lines whose net price is zero or NULL are touched. The customer's special price is tried
// first; a line without one is set to 0.00, which is what lets the second statement pick it up.
void TInvoiceLines::CompletePrices(int CustomerId)
{
    // A line without a special-price row keeps its discount: the row is
    // where the default discount comes from.
    execStatement(m_c,
         QStringLiteral("UPDATE FS_X_POZYCJA P "
                        "   SET CENANETTO = COALESCE((SELECT C.CENASPECJALNA FROM FIRMA_X_CENA C "
                        "                              WHERE C.X_FIRMA = :F AND C.X_TOWAR = P.X_TOWAR "
                        "                              ORDER BY C.ID LIMIT 1), 0.00), "
                        "       X_RABAT = COALESCE((SELECT C.X_RABAT FROM FIRMA_X_CENA C "
                        "                            WHERE C.X_FIRMA = :F AND C.X_TOWAR = P.X_TOWAR "
                        "                            ORDER BY C.ID LIMIT 1), P.X_RABAT) "
                        " WHERE P.X_FS = :FS AND COALESCE(P.CENANETTO, 0) = 0"),
         {CustomerId, m_invoice});
    // A promotional price goes before the customer's price level, and a missing level counts as 0,
    // the basic CENA. A level outside 0 to 2, or an empty price, leaves 0.00.
    execStatement(m_c,
         QStringLiteral("UPDATE FS_X_POZYCJA P "
                        "   SET CENANETTO = COALESCE(CASE WHEN T.B_CENA_PROMOCYJNA THEN T.CENA_PROMOCYJNA "
                        "                                 WHEN L.D = 0 THEN T.CENA "
                        "                                 WHEN L.D = 1 THEN T.CENA_1 "
                        "                                 WHEN L.D = 2 THEN T.CENA_2 END, 0.00) "
                        "  FROM TOWAR T, (SELECT COALESCE((SELECT D_CENA FROM FIRMA WHERE ID = :F), 0) AS D) L "
                        " WHERE P.X_FS = :FS AND COALESCE(P.CENANETTO, 0) = 0 AND T.ID = P.X_TOWAR"),
         {CustomerId, m_invoice});
}

// Notes follow the line order, each ending in a line break, the last included. Goods on two lines
// contribute their note twice; with no notes at all the result is an empty string.
QString TInvoiceLines::NotesFromGoods()
{
    return kel::db::queryValue(m_c,
                 QStringLiteral("SELECT string_agg(T.UWAGI || CHR(13) || CHR(10), '' ORDER BY P.LP, P.ID) "
                                "  FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                " WHERE P.X_FS = :FS AND COALESCE(T.UWAGI, '') <> ''"),
                 {m_invoice})
        .toString();
}

}  // namespace kel::sales
