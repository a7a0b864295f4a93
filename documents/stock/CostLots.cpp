// Cost batches without a window: the batch requests, the delete guards'
// refusals and the delivery-choice KOSZT rows. Everything here runs on the
// caller's connection and throws kel::db::DbError; what the windows show
// and ask is in CostLotWindows.cpp.

#include "documents/stock/CostLots.h"

#include "documents/stock/GoodsLocks.h"

#include "core/Login.h"
#include "core/MirtUtils.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QStringList>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// Turns a query value into a decimal: NULL or invalid gives the default value, a Decimal is taken
// as it is, and other types go through their text. Text that does not parse also gives the
// default, so callers cannot tell it from a missing value.
Decimal decimalOf(const QVariant& V)
{
    if (V.isNull() || !V.isValid())
        return Decimal();
    if (V.metaType() == QMetaType::fromType<Decimal>())
        return V.value<Decimal>();
    return Decimal::parse(V.toString()).value_or(Decimal());
}

// The first delivery's document, supplier, date and warehouse of a
// KOSZT_DETAILS row K, as a lateral subquery; a row of kind 0 has none.
const char* const kFirstDelivery = R"(
    LEFT JOIN LATERAL (
        SELECT KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) AS DOKUMENT, P.ID AS DOC_ID,
               F.NAZWAZWYCZAJOWA AS KONTRAHENT, P.DATA, P.X_MAGAZYN
          FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ LEFT JOIN FIRMA F ON F.ID = P.X_FIRMA
         WHERE K.TYPDOKUMENTUZRODLA = 10 AND X.ID = K.X_DOKUMENTZRODLO_X_TOWAR
        UNION ALL
        SELECT KEL_DOC_NR(14, 0, I.NR), I.ID, NULL, I.DATA, I.X_MAGAZYN
          FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW
         WHERE K.TYPDOKUMENTUZRODLA = 14 AND X.ID = K.X_DOKUMENTZRODLO_X_TOWAR
        UNION ALL
        SELECT KEL_DOC_NR(9, 0, M.NR), M.ID, NULL, M.DATA, M.X_MAGAZYN2
          FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM
         WHERE K.TYPDOKUMENTUZRODLA = 9 AND X.ID = K.X_DOKUMENTZRODLO_X_TOWAR
    ) S ON true
)";

// Builds the batch list shared by the window and FirstLot, so both see the same columns and
// filter. Each branch of the lateral subquery tests its own source kind, so a batch meets one
// branch at most, and the left join keeps batches that meet none. Tail follows the WHERE clause,
// so it can hold the order and a limit. The statement expects BRAK, EXETIME and ONLY_PZ to be
// bound.
QString lotSelect(const QString& Tail)
{
    return QStringLiteral(
               "SELECT K.ID, K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR, K.TYPDOKUMENTUZRODLA, K.X_DOKUMENTZRODLO_X_TOWAR, "
               "K.ILOSC AS KILOSC, K.CENAZAKUPU, K.KOSZT, K.UWAGI, K.X_TOWAR, T.NAZWA AS TOWAR, T.SYMBOL, "
               "COALESCE(T.B_NUMSER, false) AS B_NUMSER, "
               "CASE WHEN K.TYPDOKUMENTUZRODLA = 0 THEN :BRAK ELSE S.DOKUMENT END AS DOKUMENT, "
               "COALESCE(S.DOC_ID, 0) AS DOC_ID, COALESCE(S.KONTRAHENT, '') AS KONTRAHENT, "
               "CAST(COALESCE(S.DATA, CURRENT_DATE) AS date) AS DATA, COALESCE(S.X_MAGAZYN, 0) AS X_MAGAZYN, "
               "M.NAZWA AS MAGAZYN, Z.NRORG, Z.NR_FZ, COALESCE(Z.FZ_ID, 0) AS FZ_ID "
               "FROM KOSZT_DETAILS K JOIN TOWAR T ON T.ID = K.X_TOWAR ")
        + QString::fromLatin1(kFirstDelivery)
        + QStringLiteral(
              "LEFT JOIN LATERAL (SELECT FZ.NRORG, KEL_DOC_NR(4, 0, FZ.NR) AS NR_FZ, FZ.ID AS FZ_ID "
              "  FROM PZ_X_FZ L JOIN FZ ON FZ.ID = L.X_FZ "
              " WHERE K.TYPDOKUMENTUZRODLA = 10 AND L.X_PZ = S.DOC_ID ORDER BY L.ID LIMIT 1) Z ON true "
              "LEFT JOIN MAGAZYN M ON M.ID = S.X_MAGAZYN "
              "WHERE K.EXETIME = :EXETIME AND (NOT CAST(:ONLY_PZ AS boolean) OR K.TYPDOKUMENTUZRODLA = 10) ")
        + Tail;
}

// Reads the row the query stands on, so the caller checks for an empty result first. Source kind
// and line come from the direct source, but document and supplier from the first delivery. For
// goods received by a PZ and then moved, TYPDOKUMENTU is 9 and TYPDOKUMENTUZRODLA is 10:
// SourceKind becomes 9 while DocumentText shows the PZ number.
TCostLot lotOf(const Query& Q)
{
    TCostLot lot;
    lot.SourceLineId = Q.field(QStringLiteral("X_DOKUMENT_X_TOWAR")).asInteger();
    lot.SourceKind = Q.field(QStringLiteral("TYPDOKUMENTU")).asInteger();
    lot.Price = Q.field(QStringLiteral("CENAZAKUPU")).asDecimal();
    lot.Available = Q.field(QStringLiteral("KILOSC")).asDecimal();
    lot.DocumentText = Q.field(QStringLiteral("DOKUMENT")).asString();
    lot.Supplier = Q.field(QStringLiteral("KONTRAHENT")).asString();
    return lot;
}

} // namespace

TCostLotMethod CurrentCostLotMethod()
{
    // The values fill the fields in declaration order: delivery choice first, negative stock
    // second.
    return {MirtValues.ZKART, MirtValues.B_BRAKIMAGAZYNOWE};
}

QString NoStockAtIssueDateText(const QDate& IssueDate)
{
    return QStringLiteral("Nie ma wystarczającej ilości towaru na dzień wydania: ") + ShortDateText(IssueDate);
}

// Also bound as BRAK in the batch list, where it stands in for the document number of a row of
// source kind 0.
QString NoSourceLotText()
{
    return QStringLiteral("Brak/nadwyżka mag.");
}

// Keeps only a reference, so the connection must outlive this object.
TCostLotLogic::TCostLotLogic(Connection& Connection)
    : m_c(Connection)
{
}

int TCostLotLogic::CountLots(int GoodsId, int WarehouseId, const QDateTime& IssueDate)
{
    // The inner function takes the warehouse before the goods and the outer one the goods before
    // the warehouse. The values are bound in order of appearance, so the list must keep this
    // crossed order; both ids are integers and a swap would raise no error.
    return kel::db::queryValue(m_c,
                  QStringLiteral("SELECT COUNT_PRZYJECIA(KEL_STAN_TOWARU_PRZED(:MAG_ID, :TOW_ID, CAST(:DATA AS timestamp)), "
                                 ":TOW_ID1, :MAG_ID1, CAST(:DATA1 AS timestamp))"),
                  {WarehouseId, GoodsId, IssueDate, GoodsId, WarehouseId, IssueDate})
        .toInt();
}

// Must come before the calls that add or read batches, since it prepares the table they use. The
// stamp comes from clock_timestamp, which moves on within a transaction; now() would give two runs
// of one transaction the same stamp.
QDateTime TCostLotLogic::NewRun()
{
    // Milliseconds: the stamp goes back to the server as a bound value.
    const QDateTime run =
        kel::db::queryValue(m_c, QStringLiteral("SELECT CAST(date_trunc('milliseconds', clock_timestamp()) AS timestamp)")).toDateTime();
    Query(m_c, QStringLiteral("SELECT KEL_CREATE_TEMP_KOSZT_DETAILS()")).open();
    return run;
}

void TCostLotLogic::AddLots(const QDateTime& Run, const Decimal& Quantity, int GoodsId, int WarehouseId,
                            const QDateTime& Date, int SalesInvoiceId)
{
    Query q(m_c, QStringLiteral("SELECT KEL_KOSZT_ZAKUPU_DETAILS(CAST(:ILOSC AS numeric), :TOWAR, :MAGAZYN_ID, "
                                "CAST(:DATA AS timestamp), CAST(:EXETIME AS timestamp), :FSID)"));
    // Run is bound as EXETIME, the value by which the list and the sums later find these rows.
    q.setParams({QVariant::fromValue(Quantity), GoodsId, WarehouseId, Date, Run, SalesInvoiceId});
    q.open();
}

// The server function is called once for each warehouse the subquery returns. With stocks of 5, 0
// and 3 in warehouses 1, 2 and 3 it runs twice, with quantities 5 and 3, because HAVING drops the
// empty one.
void TCostLotLogic::AddLotsOfWarehouses(const QDateTime& Run, int GoodsId, const QDateTime& Date,
                                        const std::optional<QList<int>>& Warehouses)
{
    Query q(m_c, QStringLiteral("SELECT KEL_KOSZT_ZAKUPU_DETAILS(S.ILOSC, :TOWAR, S.X_MAGAZYN, CAST(:DATA AS timestamp), "
                                "CAST(:EXETIME AS timestamp), -1) "
                                "FROM (SELECT X_MAGAZYN, SUM(ILOSC) AS ILOSC FROM TOWAR_X_MAGAZYN "
                                "       WHERE X_TOWAR = :TOWAR1 AND (NOT CAST(:LISTA AS boolean) "
                                "             OR X_MAGAZYN = ANY(CAST(:MAGAZYNY AS integer[]))) "
                                "       GROUP BY X_MAGAZYN HAVING SUM(ILOSC) > 0) S ORDER BY S.X_MAGAZYN"));
    // The flag tells "no list given" from "an empty list": std::nullopt binds false and all
    // warehouses pass, while an empty list binds true and matches none. The goods id is bound
    // twice, for its two parameter names.
    q.setParams({GoodsId, Date, Run, GoodsId, Warehouses.has_value(),
                 QVariant::fromValue(Warehouses.value_or(QList<int>{}))});
    q.open();
}

// The order must stay the same as in FirstLot, so that the batch taken silently is the one at the
// top of the window's list.
QString TCostLotLogic::LotListSql()
{
    return lotSelect(QStringLiteral("ORDER BY T.NAZWA, T.SYMBOL, K.ID"));
}

std::optional<TCostLot> TCostLotLogic::FirstLot(const QDateTime& Run)
{
    Query q(m_c, lotSelect(QStringLiteral("ORDER BY T.NAZWA, T.SYMBOL, K.ID LIMIT 1")));
    q.setParam(QStringLiteral("BRAK"), NoSourceLotText());
    q.setParam(QStringLiteral("EXETIME"), Run);
    // All source kinds are allowed here, including the part that no delivery covers.
    q.setParam(QStringLiteral("ONLY_PZ"), false);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return lotOf(q);
}

// Repeats the run and PZ filter of the batch list, so the totals agree with the rows shown; a
// change to one filter belongs in the other too. A run without rows gives 0 and 0.
std::pair<Decimal, Decimal> TCostLotLogic::Sums(const QDateTime& Run, bool OnlyReceipts)
{
    Query q(m_c, QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0)::text AS I, COALESCE(SUM(KOSZT), 0)::text AS K "
                                "FROM KOSZT_DETAILS WHERE EXETIME = CAST(:E AS timestamp) "
                                "AND (NOT CAST(:P AS boolean) OR TYPDOKUMENTUZRODLA = 10)"));
    q.setParams({Run, OnlyReceipts});
    q.open();
    return {decimalOf(q.field(0).value()), decimalOf(q.field(1).value())};
}

Decimal TCostLotLogic::WholeStock(int GoodsId, int WarehouseId)
{
    // The sum is over the stock rows of one goods item in one warehouse. It reads the current
    // stock and takes no date, unlike CountLots.
    return decimalOf(kel::db::queryValue(m_c,
                            QStringLiteral("SELECT COALESCE(SUM(ILOSC), 0)::text FROM TOWAR_X_MAGAZYN "
                                           "WHERE X_TOWAR = :T AND X_MAGAZYN = :M"),
                            {GoodsId, WarehouseId}));
}

QString TCostLotLogic::SerialHint(int SourceKind, int SourceLineId, int WarehouseId)
{
    // One more than is shown tells whether the list goes on.
    Query q(m_c, QStringLiteral("SELECT N.NUMER FROM NUMERSERYJNY N "
                                "WHERE N.X_MAGAZYN = :M AND EXISTS (SELECT 1 FROM NUMERSERYJNYHIST H "
                                "  WHERE H.X_NUMERSERYJNY = N.ID AND H.TYPDOKUMENTU = :K AND H.X_POZYCJA = :L) "
                                "ORDER BY N.NUMER, N.ID LIMIT 22"));
    q.setParams({WarehouseId, SourceKind, SourceLineId});
    q.open();
    if (q.isEmpty())
        return QStringLiteral("Brak numerów seryjnych");
    QStringList lines{QStringLiteral("Numery seryjne:")};
    int n = 0;
    // At most 21 numbers are listed. With 25 in the table the query brings 22, the loop stops
    // after 21 and the count of 22 adds the dots; with exactly 21 no dots follow.
    for (bool ok = q.first(); ok && n < 21; ok = q.next(), ++n)
        lines << q.field(0).asString();
    if (q.recordCount() > 21)
        lines << QStringLiteral("...");
    return lines.join(QStringLiteral("\r\n"));
}

QString TCostLotLogic::DescribeSource(int SourceKind, int SourceLineId)
{
    QString sql;
    // Each case selects the same four columns, so the code below can build the text without
    // knowing the kind. Moves and stocktakings have no supplier and return an empty one.
    switch (SourceKind) {
    case clkReceipt:
        sql = QStringLiteral("SELECT KEL_DOC_NR(10, 0, P.NR) AS NR, P.DATA, F.NAZWAZWYCZAJOWA AS DOSTAWCA, "
                             "X.CENANETTO::text AS CENA FROM PZ_X_TOWAR X JOIN PZ P ON P.ID = X.X_PZ "
                             "LEFT JOIN FIRMA F ON F.ID = P.X_FIRMA WHERE X.ID = :ID");
        break;
    case clkMove:
        sql = QStringLiteral("SELECT KEL_DOC_NR(9, 0, M.NR) AS NR, M.DATA, '' AS DOSTAWCA, X.CENANETTO::text AS CENA "
                             "FROM MM_X_TOWAR X JOIN MM M ON M.ID = X.X_MM WHERE X.ID = :ID");
        break;
    case clkStocktaking:
        sql = QStringLiteral("SELECT KEL_DOC_NR(14, 0, I.NR) AS NR, I.DATA, '' AS DOSTAWCA, X.CENANETTO::text AS CENA "
                             "FROM IW_X_TOWAR X JOIN IW I ON I.ID = X.X_IW WHERE X.ID = :ID");
        break;
    // Kind 0 and issuing lines (clkIssue) end here too, without a query.
    default:
        return QStringLiteral("Brak/nadwyżka");
    }
    Query q(m_c, sql);
    q.setParam(QStringLiteral("ID"), SourceLineId);
    q.open();
    // A source line that is no longer in its table gets the same text as an unknown kind.
    if (q.isEmpty())
        return QStringLiteral("Brak/nadwyżka");
    // A missing price leaves its place in the text empty instead of showing 0. The decimal point
    // is changed to a comma, so 12.5 reads "12,5".
    const std::optional<Decimal> price = Decimal::parse(q.field(QStringLiteral("CENA")).asString());
    const QString priceText = price ? price->normalized().toString().replace(u'.', u',') : QString();
    return q.field(QStringLiteral("NR")).asString() + QStringLiteral("\r\n") + QStringLiteral("z dnia ")
        + ShortDateText(q.field(QStringLiteral("DATA")).asDateTime().date()) + QStringLiteral("\r\n")
        + q.field(QStringLiteral("DOSTAWCA")).asString() + QStringLiteral("\r\n") + QStringLiteral("Cena zakupu: ")
        + priceText + QStringLiteral(" zł");
}

std::optional<std::pair<int, int>> TCostLotLogic::SourceOf(int IssueLineId, int IssueKind)
{
    // FIFO can split one issuing line over several KOSZT rows; the lowest ID decides which one is
    // reported.
    Query q(m_c, QStringLiteral("SELECT TYPDOKUMENTU, X_DOKUMENT_X_TOWAR FROM KOSZT "
                                "WHERE X_WYD_X_TOWAR = :L AND WYD_TYP = :K ORDER BY ID LIMIT 1"));
    q.setParams({IssueLineId, IssueKind});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    // Kind first, line second: GetCostLotSource relies on this order.
    return std::make_pair(q.field(0).asInteger(), q.field(1).asInteger());
}

QString TCostLotLogic::DocumentPrefix(int Kind, int Subtype)
{
    return kel::db::queryValue(m_c, QStringLiteral("SELECT KEL_DOC_NR(:K, :S, CAST('' AS varchar))"), {Kind, Subtype}).toString();
}

// ---- delete guards

namespace {

// Says where the lines of a source kind are stored and which column leads from a line to its
// document.
struct TGuardTable {
    int Kind;
    const char* LineTable;
    const char* DocumentColumn;
};
// Fixed names only: the guards never put a caller's text into SQL.
const TGuardTable kGuardTables[] = {
    {clkReceipt, "PZ_X_TOWAR", "X_PZ"},
    {clkMove, "MM_X_TOWAR", "X_MM"},
    {clkStocktaking, "IW_X_TOWAR", "X_IW"},
    {clkIssue, "WZ_X_TOWAR", "X_WZ"},
};

} // namespace

QString CostLotDeleteRefusal(Connection& C, int Kind, bool Document, int Id, const QString& NumberText,
                             bool NegativeStock)
{
    // When negative stock is allowed the answer is given before any query runs.
    if (NegativeStock)
        return QString();
    const TGuardTable* table = nullptr;
    for (const TGuardTable& t : kGuardTables)
        if (t.Kind == Kind)
            table = &t;
    // A kind outside the table is not refused, whereas WriteChosenCostLots throws for one it does
    // not know.
    if (!table)
        return QString();
    // KOSZT stores line ids only, so a whole document has to be reached through its line table.
    // The names are lowered before quoting because PostgreSQL folds unquoted names to lower case
    // but takes quoted ones literally.
    const QString sql = Document
        ? QStringLiteral("SELECT COUNT(*) FROM KOSZT K JOIN %1 X ON X.ID = K.X_DOKUMENT_X_TOWAR "
                         "WHERE K.TYPDOKUMENTU = :K AND X.%2 = :ID")
              .arg(C.quoteIdentifier(QString::fromLatin1(table->LineTable).toLower()),
                   C.quoteIdentifier(QString::fromLatin1(table->DocumentColumn).toLower()))
        : QStringLiteral("SELECT COUNT(*) FROM KOSZT K WHERE K.TYPDOKUMENTU = :K AND K.X_DOKUMENT_X_TOWAR = :ID");
    if (kel::db::queryValue(C, sql, {Kind, Id}).toInt() == 0)
        return QString();
    // A KOSZT row whose source is an issuing line stands for goods that came back, so the refusal
    // speaks of a return and not of an issue.
    const bool returned = Kind == clkIssue;
    if (Document)
        return QStringLiteral("Nie można usunąć dokumentu %1.\r\n").arg(NumberText)
            + (returned ? QStringLiteral("Towary wydane tym dokumentem zostały zwrócone.")
                        : QStringLiteral("Towary wprowadzone tym dokumentem zostały wydane lub przesunięte."));
    return QStringLiteral("Nie można usunąć pozycji.\r\n")
        + (returned ? QStringLiteral("Towar wydany tą pozycją został zwrócony.")
                    : QStringLiteral("Towar wprowadzony tą pozycją został wydany lub przesunięty."));
}

// ---- the delivery-choice row

namespace {

// Names the line table, its header table and the column that joins them, so one INSERT text serves
// all the kinds.
struct TIssueTable {
    int Kind;
    const char* LineTable;
    const char* HeaderTable;
    const char* HeaderColumn;
    // The quantity a line takes from its batch: a stocktaking line's
    // difference is negative when it takes, and the batch row holds what
    // was taken, as the database's own allocation writes it.
    const char* TakenQuantity = "X.ILOSC";
};
// Only stocktaking overrides the quantity: a difference of -3 is written as 3 taken. The other
// kinds use the default from the struct.
const TIssueTable kIssueTables[] = {
    {clkIssue, "WZ_X_TOWAR", "WZ", "X_WZ"},
    {clkMove, "MM_X_TOWAR", "MM", "X_MM"},
    {clkStocktaking, "IW_X_TOWAR", "IW", "X_IW", "(-X.ILOSC)"},
    {clkReceipt, "PZ_X_TOWAR", "PZ", "X_PZ"},
};

} // namespace

void WriteChosenCostLot(Connection& C, bool DeliveryChoice, int IssueKind, int IssueLineId, int SourceKind,
                        int SourceLineId, const Decimal& Price)
{
    // Must be tested before the call below: in FIFO mode that call returns 0, which the next check
    // would take for a missing line.
    if (!DeliveryChoice)
        return;
    // The insert joins the line and its document, so a result other than 1 means that one of them
    // was not found. The throw makes the caller's savepoint undo the delete as well.
    if (WriteChosenCostLots(C, DeliveryChoice, IssueKind, {{IssueLineId, SourceKind, SourceLineId, Price}}) != 1)
        throw DbError(QStringLiteral("Pozycja wydania %1 nie istnieje.").arg(IssueLineId));
}

// Works in a fixed order: find the goods of the lines, lock them, delete the old KOSZT rows,
// insert the new ones. Deleting first makes a repeated call replace the rows instead of adding to
// them. Each line should appear once in Lots, since the delete runs only once and a repeated line
// would get two rows.
int WriteChosenCostLots(Connection& C, bool DeliveryChoice, int IssueKind, const QList<TChosenCostLot>& Lots)
{
    if (!DeliveryChoice || Lots.isEmpty())
        return 0;
    const TIssueTable* table = nullptr;
    for (const TIssueTable& t : kIssueTables)
        if (t.Kind == IssueKind)
            table = &t;
    if (!table)
        throw DbError(QStringLiteral("Nieznany rodzaj pozycji wydania: %1").arg(IssueKind));
    // Four parallel lists with one entry per batch. The server pairs them again by position, so
    // each must get its entry in the same pass of the loop.
    QStringList lines, kinds, sources, prices;
    for (const TChosenCostLot& l : Lots) {
        lines << QString::number(l.IssueLineId);
        kinds << QString::number(l.SourceKind);
        sources << QString::number(l.SourceLineId);
        prices << l.Price.toString();
    }
    // Writes a PostgreSQL array literal, for example {12,13}. The items are numbers only, so they
    // need no quoting or escaping.
    auto array = [](const QStringList& items) { return QString(u'{' + items.join(u',') + u'}'); };
    // The rows of an item are written under its lock, all the items of the
    // lines taken at once before the first row.
    Query goods(C, QStringLiteral("SELECT DISTINCT X.X_TOWAR FROM %1 X WHERE X.ID = ANY(CAST(:L AS integer[]))")
                       .arg(C.quoteIdentifier(QString::fromLatin1(table->LineTable).toLower())));
    // The goods come from the stored lines, so the lines must already be inserted when this runs.
    // DISTINCT leaves one entry for an item that stands on several lines.
    goods.setParam(0, array(lines));
    goods.open();
    QList<int> items;
    for (bool more = goods.first(); more; more = goods.next())
        items << goods.field(0).asInteger();
    // Taken before the delete, so that the old rows are removed under the same locks as the new
    // ones are written.
    kel::stock::LockGoodsItems(C, items);
    Query del(C, QStringLiteral("DELETE FROM KOSZT WHERE WYD_TYP = :T AND X_WYD_X_TOWAR = ANY(CAST(:L AS integer[]))"));
    // The kind is part of the condition because lines of different kinds live in different tables
    // and may share an id.
    del.setParams({IssueKind, array(lines)});
    del.exec();
    // The quantity, goods and date come from the line and its document as
    // they stand in this transaction, so the row cannot disagree with them.
    Query ins(C, QStringLiteral("INSERT INTO KOSZT (WYD_TYP, X_WYD_X_TOWAR, TYPDOKUMENTU, X_DOKUMENT_X_TOWAR, ILOSC, "
                                "CENAZAKUPU, KOSZT, X_TOWAR, DATA) "
                                "SELECT :T, X.ID, G.ZT, G.ZL, %4, G.C, round(%4 * G.C, 2), X.X_TOWAR, H.DATA "
                                "FROM unnest(CAST(:L AS integer[]), CAST(:ZT AS integer[]), CAST(:ZL AS integer[]), "
                                "            CAST(:C AS numeric[])) WITH ORDINALITY AS G(L, ZT, ZL, C, NR) "
                                "JOIN %1 X ON X.ID = G.L JOIN %2 H ON H.ID = X.%3 ORDER BY G.NR")
                     .arg(C.quoteIdentifier(QString::fromLatin1(table->LineTable).toLower()),
                          C.quoteIdentifier(QString::fromLatin1(table->HeaderTable).toLower()),
                          C.quoteIdentifier(QString::fromLatin1(table->HeaderColumn).toLower()),
                          QString::fromLatin1(table->TakenQuantity)));
    // The arrays follow the order of the unnest arguments: line, source kind, source line, price.
    // For a stocktaking line with ILOSC -3 and a price of 2.50 the row gets quantity 3 and cost
    // round(3 * 2.50, 2) = 7.50.
    ins.setParams({IssueKind, array(lines), array(kinds), array(sources), array(prices)});
    // A line that is missing, or whose document is, drops out of the join, so the count can be
    // lower than the size of Lots. This function does not check that; WriteChosenCostLot does for
    // its single line.
    return ins.exec();
}

int WriteIssueLineWithCostLot(Connection& C, bool DeliveryChoice, int IssueKind,
                              const std::function<int(Connection&)>& InsertLine, const TCostLot& Lot)
{
    int id = 0;
    // Set before InsertLine, so that the line itself is covered and not just its batch row.
    kel::db::Savepoint step(C);
    id = InsertLine(C);
    // Needs the id just returned, because the quantity, goods and date are read back from the
    // stored line. In FIFO mode this does nothing and only the line is written.
    WriteChosenCostLot(C, DeliveryChoice, IssueKind, id, Lot.SourceKind, Lot.SourceLineId, Lot.Price);
    // Reached only when both writes succeeded; an exception from either one skips it, and the
    // savepoint ends without being released.
    step.release();
    return id;
}
