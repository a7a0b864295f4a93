/*
 * Builds the SQL texts and runs the small statements that order and offer windows and their goods
 * pickers work with. A shape supplies table and field names, which are set into the text with
 * arg(), while the values travel as bound parameters. The functions that return SQL leave binding
 * and opening to the caller, so renaming a parameter means changing the caller too. The others
 * take a connection and run at once, and those that write neither begin nor commit a transaction
 * here. Both picker queries share one goods filter and one stock join, so a condition added there
 * changes the plain list and the demand analysis alike.
 */
#include "documents/orders/OrderQueries.h"
#include "documents/orders/OrderShape.h"

#include "masterdata/goods/GoodsQueries.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;

namespace kel::orders {

namespace {

// The conditions every order picker puts on the goods T, with the stock
// ST.ILOSC and the producer PR.WARTOSC joined. ProducerOnAll: the supplier
// link and the producer bind services too (the analysis lists goods only).
QString orderGoodsFilterSql(const TOrderPickerShape& Picker, bool LinkOnAll)
{
    // A nonzero B_USLUGA normally passes the supplier and producer tests without any link. With
    // LinkOnAll the literal false takes that way out, so such an item needs the link and the
    // producer like the rest.
    const QString service = LinkOnAll ? QStringLiteral("false") : QStringLiteral("COALESCE(T.B_USLUGA, 0) <> 0");
    // A null :DOSTAWCA makes the comparison null, so no link is found. EXISTS also keeps an item
    // single when it has several link rows for the same supplier.
    const QString link = QStringLiteral("EXISTS (SELECT 1 FROM TOWAR_X_DOSTAWCA D WHERE D.X_TOWAR = T.ID "
                                        "AND D.X_FIRMA = CAST(:DOSTAWCA AS integer))");
    // Where the picker offers a supplier choice, 0 or null means every supplier. Without the
    // choice the supplier is binding: with none given, only items with a nonzero B_USLUGA can
    // pass.
    QString supplier;
    if (Picker.SupplierChoice)
        supplier = QStringLiteral("(COALESCE(CAST(:DOSTAWCA AS integer), 0) = 0 OR %1 OR %2)").arg(service, link);
    else
        supplier = QStringLiteral("(%1 OR %2)").arg(service, link);
    // An empty or null :PRODUCENT switches the test off. Once a producer is given, goods without
    // one have a null PR.WARTOSC and drop out, unless the service test lets them through.
    const QString producer = QStringLiteral("(%1 OR COALESCE(CAST(:PRODUCENT AS text), '') = '' "
                                            "OR PR.WARTOSC = CAST(:PRODUCENT AS text))")
                                 .arg(service);
    // Hides goods that already stand on the document. The exception for B_USLUGA = 2 lets such an
    // item be added again, since its lines carry their own text in TRESC. The document parameter
    // is in the SQL only when this condition is, so whoever binds by name must expect it to be
    // absent for Listed. The fragment brings its own leading AND because it is appended straight
    // after the producer test.
    QString existing;
    if (Picker.Existing != TExistingGoods::Listed) {
        existing = QStringLiteral(" AND (NOT EXISTS (SELECT 1 FROM %1 E WHERE E.%2 = CAST(:%3 AS integer) "
                                  "AND E.X_TOWAR = T.ID)%4)")
                       .arg(Picker.LinesTable, Picker.ParentField, Picker.DocumentParam,
                            Picker.Existing == TExistingGoods::ExcludedExceptTextItems
                                ? QStringLiteral(" OR COALESCE(T.B_USLUGA, 0) = 2")
                                : QString());
    }
    // The list shows one B_USLUGA kind at a time, a null parameter counting as 0. Goods with stock
    // 0 or less appear only when :ZEROWE is true, except kind 2, which is listed whatever its
    // stock. Null flags count as false, so an unset :POKAZUKRYTYCH keeps hidden goods out. All
    // inserts go through one arg() call, so a percent sign inside an inserted fragment is not
    // taken for a place marker.
    return QStringLiteral("T.ID > 0 AND %1 "
                          "AND KEL_CZYTOWARWGRUPIE(T.ID, CAST(:GRUPA_ID AS integer)) "
                          "AND %2 AND %3%4 "
                          "AND (COALESCE(CAST(:POKAZUKRYTYCH AS boolean), false) OR NOT COALESCE(T.UKRYTY, false)) "
                          "AND COALESCE(T.B_USLUGA, 0) = COALESCE(CAST(:B_USLUGA AS integer), 0) "
                          "AND (COALESCE(ST.ILOSC, 0) > 0 OR COALESCE(CAST(:ZEROWE AS boolean), false) "
                          "OR COALESCE(T.B_USLUGA, 0) = 2)")
        .arg(kel::goods::GoodsTextFilterSql(QStringLiteral("T")), supplier, producer, existing);
}

// The stock of T over every warehouse, or over those the user may see
// (and the chosen one) for the sales pickers.
QString orderStockJoinSql(const TOrderPickerShape& Picker)
{
    // The warehouse limit sits inside the stock subquery and not in the outer WHERE, so goods
    // without stock in the chosen warehouse stay in reach of the zero-stock switch instead of
    // vanishing. A :MAGAZYN of 0 or null adds up all warehouses GET_MAGAZYN returns for the user.
    // VisibleWarehouses makes the same call with 410; keep the two alike, or the choice and the
    // stock would cover different warehouses.
    const QString warehouses =
        Picker.WarehouseChoice
            ? QStringLiteral(" AND M.X_MAGAZYN IN (SELECT G.ID FROM GET_MAGAZYN(CAST(:UZYTKOWNIK AS integer), 410) G) "
                             "AND (COALESCE(CAST(:MAGAZYN AS integer), 0) = 0 OR M.X_MAGAZYN = CAST(:MAGAZYN AS integer))")
            : QString();
    // Each aggregate without GROUP BY returns exactly one row, so neither join can multiply or
    // drop goods; a missing stock or producer comes out as null. When an item has several producer
    // values, MIN keeps one, and both the display and the producer filter go by that one.
    return QStringLiteral("LEFT JOIN LATERAL (SELECT CAST(SUM(M.ILOSC) AS NUMERIC(15, 3)) AS ILOSC "
                          "FROM TOWAR_X_MAGAZYN M WHERE M.X_TOWAR = T.ID%1) ST ON true "
                          "LEFT JOIN LATERAL (SELECT MIN(C.WARTOSC) AS WARTOSC FROM CECHA C WHERE C.X_ELEMENT = T.ID "
                          "AND C.X_CECHA_DEFINICJA = -1 AND C.RODZAJ = 1 AND C.WARTOSC <> '') PR ON true ")
        .arg(warehouses);
}

} // namespace

// ------------------------------------------------------------------ the window

QString OrderHeaderSql(const TOrderShape& Shape)
{
    // The null STATUS column gives documents without statuses the same result columns, so a reader
    // can ask for STATUS whatever the shape.
    if (!Shape.Statuses)
        return QStringLiteral("SELECT H.*, CAST(NULL AS varchar) AS STATUS FROM %1 H WHERE H.ID = :ID").arg(Shape.Table);
    // The left join keeps a header readable when its status is empty or unknown.
    return QStringLiteral("SELECT H.*, S.NAZWA AS STATUS FROM %1 H LEFT JOIN ZM_STATUS S ON S.ID = H.X_ZM_STATUS "
                          "WHERE H.ID = :ID")
        .arg(Shape.Table);
}

// Returns the lines of document :DOC_ID with the names shown beside them. The query reads several
// tables, so its result is for display, and changes to a line have to go to the shape's lines
// table.
QString OrderLinesSql(const TOrderShape& Shape)
{
    // Lines without statuses (offers) all count as waiting ones.
    const QString status = Shape.Statuses ? QStringLiteral("S.NAZWA AS STATUS, ")
                                          : QStringLiteral("CAST(NULL AS varchar) AS STATUS, 1 AS X_ZM_STATUS, ");
    // This join must come and go with the S.NAZWA column above, since alias S exists only here.
    const QString statusJoin =
        Shape.Statuses ? QStringLiteral("  LEFT JOIN ZM_STATUS S ON S.ID = P.X_ZM_STATUS ") : QString();
    // For B_USLUGA = 2 the shown name is the line's own text, otherwise the name from TOWAR. The
    // currency is that of the goods, not of the document, and falls back to PLN when the goods
    // have none. TOWAR is joined strictly, so a line needs existing goods to appear, while unit,
    // currency, VAT and discount may be missing. ID settles the order of lines sharing an LP.
    return QStringLiteral(
               "SELECT P.*, CASE WHEN T.B_USLUGA = 2 THEN P.TRESC ELSE T.NAZWA END AS TOWAR, T.SYMBOL, "
               "       T.SYMBOL_PRODUCENTA, T.CENA_ZAKUPU, J.NAZWA AS JEDNOSTKAMIARY, "
               "       COALESCE(W.ID, (SELECT ID FROM WALUTA WHERE NAZWA = 'PLN' ORDER BY ID LIMIT 1)) AS WALUTA_ID, "
               "       COALESCE(W.NAZWA, 'PLN') AS WALUTA, "
               "       CAST(CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS VARCHAR(1)) AS NUMERY, T.B_NUMSER, "
               "       KEL_GET_GRUPATOWARU_NAZWA(T.ID) AS GRUPA, %3"
               "       V.NAZWA AS VATNAZWA, R.NAZWA AS RABATNAZWA, T.B_USLUGA "
               "  FROM %1 P "
               "  JOIN TOWAR T ON T.ID = P.X_TOWAR "
               "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = P.X_JEDNOSTKAMIARY "
               "  LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
               "%4"
               "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
               "  LEFT JOIN RABAT R ON R.ID = P.X_RABAT "
               " WHERE P.%2 = :DOC_ID ORDER BY P.LP, P.ID")
        .arg(Shape.LinesTable, Shape.ParentField, status, statusJoin);
}

// Joins the rates GET_VAT gives for the date with those already used on the document's lines, so a
// line keeps its rate in the list even when GET_VAT no longer returns it.
QString OrderVatRatesSql(const TOrderShape& Shape)
{
    // UNION drops a rate that both halves return identically, and it needs GET_VAT to return the
    // same columns as table VAT. VATC is the label: a VAT of 23 becomes "23%".
    return QStringLiteral("SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC "
                          "  FROM GET_VAT(CAST(:DATA AS timestamp), CAST(:ALL AS boolean)) V "
                          "UNION "
                          "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC FROM VAT V "
                          " WHERE V.ID IN (SELECT P.X_VAT FROM %1 P WHERE P.%2 = :RECORDID) "
                          " ORDER BY VAT DESC, NAZWA")
        .arg(Shape.LinesTable, Shape.ParentField);
}

// Both branches return the same three columns, with TYPDOKUMENTU telling the reader which kind of
// document X_DOC refers to: 4 for a row of FZ, 3 for a row of FS.
QString OrderRelatedDocumentsSql(const TOrderShape& Shape)
{
    // The branch goes by the table name, so any shape on another table is looked up in FS, through
    // a column named like its ParentField.
    if (Shape.Table == QLatin1String("ZMW"))
        return QStringLiteral("SELECT 4 AS TYPDOKUMENTU, F.ID AS X_DOC, CAST(KEL_DOC_NR(4, 0, F.NR) AS VARCHAR(50)) AS NR_DOC "
                              "  FROM FZ F WHERE F.X_ZMW = :DOC_ID ORDER BY F.NR");
    // The sales invoices, receipts, pro forma and advance invoices made
    // from a sales order or an offer.
    return QStringLiteral("SELECT 3 AS TYPDOKUMENTU, F.ID AS X_DOC, "
                          "CAST(KEL_DOC_NR(3, CASE WHEN COALESCE(F.B_PROFORMA, false) THEN 2 ELSE 0 END, F.NR) "
                          "AS VARCHAR(50)) AS NR_DOC FROM FS F WHERE F.%1 = :DOC_ID ORDER BY F.NR, F.ID")
        .arg(Shape.ParentField);
}

// A missing quantity counts as zero: lines of 5, 0 and null give 2.
int NonPositiveQuantityLines(Connection& C, const TOrderShape& Shape, int DocumentId)
{
    return db::queryValue(C,
                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :D AND COALESCE(ILOSC, 0) <= 0")
                              .arg(Shape.LinesTable, Shape.ParentField),
                          {DocumentId})
        .toInt();
}

int LineCount(Connection& C, const TOrderShape& Shape, int DocumentId)
{
    return db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :D").arg(Shape.LinesTable, Shape.ParentField),
                          {DocumentId})
        .toInt();
}

// The function name is put together from the lines table, so each shape whose lines are closed
// needs its own ZAMKNIJ_ function in the database.
void CloseOrderLine(Connection& C, const TOrderShape& Shape, int LineId)
{
    execStatement(C, QStringLiteral("SELECT ZAMKNIJ_%1(:ID)").arg(Shape.LinesTable), {LineId});
}

// The document is matched as well as the line, so an id belonging to another document deletes
// nothing. That case is not reported to the caller.
void DeleteOrderLine(Connection& C, const TOrderShape& Shape, int DocumentId, int LineId)
{
    execStatement(C, QStringLiteral("DELETE FROM %1 WHERE ID = :ID AND %2 = :D").arg(Shape.LinesTable, Shape.ParentField),
                  {LineId, DocumentId});
}

// Counts other lines with the same goods and the same text, null and empty text being equal.
// LineId leaves out the line being edited; for a line not yet stored, pass an id that no row has.
int SameGoodsLines(Connection& C, const TOrderPickerShape& Picker, int DocumentId, int GoodsId, const QString& Text,
                   int LineId)
{
    return db::queryValue(C,
                          QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :D AND X_TOWAR = :T "
                                         "AND COALESCE(TRESC, '') = COALESCE(CAST(:X AS text), '') AND ID <> :L")
                              .arg(Picker.LinesTable, Picker.ParentField),
                          {DocumentId, GoodsId, Text, LineId})
        .toInt();
}

// Turns a percentage into a fraction with four decimals: a RABAT of 12.5 gives 0.1250. An unknown
// discount, or a value that does not parse, gives a default Decimal instead of an error.
kel::Decimal DiscountFraction(Connection& C, int DiscountId)
{
    const QVariant v = db::queryValue(
        C, QStringLiteral("SELECT CAST(COALESCE(RABAT, 0) / 100 AS numeric(14, 4)) FROM RABAT WHERE ID = :R"), {DiscountId});
    return v.isNull() ? kel::Decimal() : kel::Decimal::parse(v.toString()).value_or(kel::Decimal());
}

// Takes the time from the database, so the workstation's clock plays no part. LOCALTIMESTAMP
// stands still within a transaction, so repeated calls there return the same moment, in whole
// seconds.
QDateTime ServerNow(Connection& C)
{
    return db::queryValue(C, QStringLiteral("SELECT LOCALTIMESTAMP(0)")).toDateTime();
}

// Returns the id and the days of the first form by name, or {0, 0} when there is none, so check
// the id before storing it.
std::pair<int, int> FirstPaymentForm(Connection& C)
{
    Query q(C, QStringLiteral("SELECT ID, COALESCE(DNI, 0) FROM FORMAPLATNOSCI WHERE ID > -1000 ORDER BY NAZWA, ID LIMIT 1"));
    q.open();
    if (q.eof())
        return {0, 0};
    return {q.field(0).asInteger(), q.field(1).asInteger()};
}

// An unknown form gives 0 days, the same as a form without days.
int PaymentFormDays(Connection& C, int FormId)
{
    return db::queryValue(C, QStringLiteral("SELECT COALESCE(DNI, 0) FROM FORMAPLATNOSCI WHERE ID = :F"), {FormId}).toInt();
}

// Stamps the header and all its lines. CURRENT_TIMESTAMP is fixed at the start of a transaction,
// so both statements write the same time only when the caller runs them inside one.
void StampModifyDates(Connection& C, const TOrderShape& Shape, int DocumentId)
{
    execStatement(C, QStringLiteral("UPDATE %1 SET MODIFY_DATE = CURRENT_TIMESTAMP WHERE ID = :ID").arg(Shape.Table),
                  {DocumentId});
    execStatement(
        C, QStringLiteral("UPDATE %1 SET MODIFY_DATE = CURRENT_TIMESTAMP WHERE %2 = :ID").arg(Shape.LinesTable, Shape.ParentField),
        {DocumentId});
}

// Changes the header alone; line prices are not recalculated here. The casts fix the types of the
// rate and its date, and a null RateDate clears DATAKURSU.
void SetOrderCurrency(Connection& C, const TOrderShape& Shape, int DocumentId, int CurrencyId, const kel::Decimal& Rate,
                      const QVariant& RateDate)
{
    execStatement(C,
                  QStringLiteral("UPDATE %1 SET X_WALUTA = :W, KURSWALUTY = CAST(:K AS numeric), "
                                 "DATAKURSU = CAST(:D AS date) WHERE ID = :ID")
                      .arg(Shape.Table),
                  {CurrencyId, QVariant::fromValue(Rate), RateDate, DocumentId});
}

TCounterparty Counterparty(Connection& C, int FirmaId)
{
    // An unknown counterparty returns this untouched struct, so its defaults are what the caller
    // then sees.
    TCounterparty out;
    Query q(C, QStringLiteral("SELECT FORMA_PLATNOSCI, COALESCE(X_WALUTA, 0), COALESCE(B_POLSKA, true) FROM FIRMA WHERE ID = :F"));
    q.setParams({FirmaId});
    q.open();
    if (q.eof())
        return out;
    // The payment form stays a variant so that null, meaning none set, remains distinct from an
    // id. A missing currency becomes 0, and a missing B_POLSKA counts as Polish.
    out.PaymentForm = q.field(0).value();
    out.Currency = q.field(1).asInteger();
    out.Polish = q.field(2).asBoolean();
    return out;
}

// Prefers NAZWAZWYCZAJOWA and falls back to NAZWA when that is null or only spaces. Ids of 0 or
// less return an empty text without a query, and so does an id that is not found.
QString CounterpartyName(Connection& C, int FirmaId)
{
    if (FirmaId <= 0)
        return QString();
    return db::queryValue(C, QStringLiteral("SELECT COALESCE(NULLIF(TRIM(NAZWAZWYCZAJOWA), ''), NAZWA) FROM FIRMA WHERE ID = :F"),
                          {FirmaId})
        .toString();
}

int LanguageCount(Connection& C)
{
    return db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM JEZYK")).toInt();
}

// ------------------------------------------------------------------ the pickers

QString OrderPickerPlainSql(const TOrderPickerShape& p)
{
    // The constant zeros carry the names and types of the analysis amounts, so one grid can show
    // either query. A column added to the analysis for display needs its zero here too. Goods
    // without a currency get WALUTA_ID -1.
    return QStringLiteral("SELECT T.*, COALESCE(T.X_WALUTA, -1) AS WALUTA_ID, COALESCE(ST.ILOSC, 0) AS ILOSC, "
                          "PR.WARTOSC AS PRODUCENT, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_SPRZEDAZ, CAST(0 AS NUMERIC(15, 3)) AS ILOSC_SPRZEDAZ_DZIENNA, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_PROJEKCJA_SPRZEDAZY, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_NA_MAGAZYNIE, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_NA_ZAMOWIENIACH_WLASNYCH, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_NA_ZAMOWIENIACH_OBCYCH, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_DOSTEPNA, CAST(0 AS NUMERIC(15, 3)) AS ILOSC_PROGNOZA_ZAMOWIENIA, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_DO_ZAMOWIENIA_WYLICZONA, "
                          "CAST(0 AS NUMERIC(15, 3)) AS ILOSC_DO_ZAMOWIENIA "
                          "FROM TOWAR T %1 WHERE %2 ORDER BY T.NAZWA, T.ID")
        .arg(orderStockJoinSql(p), orderGoodsFilterSql(p, false));
}

// Works in stages, each CTE using the amounts of the one before. G fixes the goods; WYD and ZWR
// give issues and returns, where a return counts only if its issue also lies in the period. ZMWQ
// and ZMOQ give what orders in status 1 or 2 still hold after invoicing, cut at zero per goods and
// not per line: lines of 10 and 5 with 12 invoiced on the first leave 3. A2 to A4 derive the
// forecast, A5 applies minimum and maximum, A6 rounds, and only amounts above zero are listed.
QString OrderPickerAnalysisSql()
{
    // Sales of 60 in 30 days make 2 a day, and 21 days ahead need 42. With 10 in stock, 5 on sales
    // orders and 8 on purchase orders, 13 are available and the forecast is 42 - 10 + 5 - 8 = 29.
    // A minimum of 50, tested first, proposes 50 - 13 = 37; a maximum of 20 alone proposes 20. A
    // minimum the available stock already covers gives zero or less and leaves the list. Rounding
    // goes to the nearest whole, so 0.4 becomes 0 and drops out too.
    const TOrderPickerShape& p = PurchaseOrderShape().Picker;
    // The periods: the sales period back from today, the days it spans, and
    // the days from today to the end of the lead time plus the supply
    // period (each interval added to a date, the date taken after each).
    // Available stock counts what is on purchase orders as coming in and
    // what sales orders hold as going out, so that goods already ordered
    // are not ordered again under the minimum rule.
    return QStringLiteral(
               "WITH PRM AS MATERIALIZED ("
               "  SELECT CAST(CURRENT_DATE - CAST(:OKRES_SPRZEDAZY AS interval) AS date) AS OD, "
               "         CAST(CAST(CAST(CURRENT_DATE + CAST(:OKRES_REALIZACJI AS interval) AS date) "
               "              + CAST(:OKRES_ZAOPATRZENIA AS interval) AS date) - CURRENT_DATE AS numeric) AS DNI_PROJEKCJI), "
               "PRD AS MATERIALIZED (SELECT OD, CAST(CURRENT_DATE - OD AS numeric) AS DNI, DNI_PROJEKCJI FROM PRM), "
               "G AS MATERIALIZED (SELECT T.*, COALESCE(T.X_WALUTA, -1) AS WALUTA_ID, COALESCE(ST.ILOSC, 0) AS ILOSC, "
               "       PR.WARTOSC AS PRODUCENT FROM TOWAR T %1 WHERE %2), "
               "WYD AS (SELECT WX.X_TOWAR, SUM(WX.ILOSC) AS Q FROM WZ_X_TOWAR WX JOIN WZ W ON W.ID = WX.X_WZ "
               "         CROSS JOIN PRD WHERE W.DATA >= PRD.OD AND WX.X_TOWAR IN (SELECT ID FROM G) GROUP BY WX.X_TOWAR), "
               "ZWR AS (SELECT PX.X_TOWAR, SUM(PX.ILOSC) AS Q FROM PZ_X_TOWAR PX JOIN PZ ON PZ.ID = PX.X_PZ "
               "         JOIN WZ_X_TOWAR WX ON WX.ID = PX.X_WZ_X_TOWAR JOIN WZ W ON W.ID = WX.X_WZ CROSS JOIN PRD "
               "        WHERE PZ.TYP_PRZYJECIA = 2 AND PZ.DATA >= PRD.OD AND W.DATA >= PRD.OD "
               "          AND PX.X_TOWAR IN (SELECT ID FROM G) GROUP BY PX.X_TOWAR), "
               "ZMWQ AS (SELECT Z.X_TOWAR, GREATEST(SUM(Z.ILOSC) - COALESCE(SUM(FZQ.Q), 0), 0) AS Q "
               "           FROM ZMW_X_POZYCJA Z "
               "           LEFT JOIN LATERAL (SELECT SUM(F.ILOSC) AS Q FROM FZ_X_POZYCJA F WHERE F.X_ZMW_X_POZYCJA = Z.ID) FZQ ON true "
               "          WHERE Z.X_ZM_STATUS IN (1, 2) AND Z.X_TOWAR IN (SELECT ID FROM G) GROUP BY Z.X_TOWAR), "
               "ZMOQ AS (SELECT Z.X_TOWAR, GREATEST(SUM(Z.ILOSC) - COALESCE(SUM(FSQ.Q), 0), 0) AS Q "
               "           FROM ZMO_X_POZYCJA Z "
               "           LEFT JOIN LATERAL (SELECT SUM(F.ILOSC) AS Q FROM FS_X_POZYCJA F WHERE F.X_ZMO_X_POZYCJA = Z.ID) FSQ ON true "
               "          WHERE Z.X_ZM_STATUS IN (1, 2) AND Z.X_TOWAR IN (SELECT ID FROM G) GROUP BY Z.X_TOWAR), "
               "A1 AS (SELECT G.*, "
               "       CAST(CAST(COALESCE(WYD.Q, 0) AS NUMERIC(15, 3)) - CAST(COALESCE(ZWR.Q, 0) AS NUMERIC(15, 3)) "
               "            AS NUMERIC(15, 3)) AS ILOSC_SPRZEDAZ, "
               "       CAST(COALESCE(G.ILOSC, 0) AS NUMERIC(15, 3)) AS ILOSC_NA_MAGAZYNIE, "
               "       CAST(COALESCE(ZMWQ.Q, 0) AS NUMERIC(15, 3)) AS ILOSC_NA_ZAMOWIENIACH_WLASNYCH, "
               "       CAST(COALESCE(ZMOQ.Q, 0) AS NUMERIC(15, 3)) AS ILOSC_NA_ZAMOWIENIACH_OBCYCH, "
               "       PRD.DNI, PRD.DNI_PROJEKCJI "
               "  FROM G CROSS JOIN PRD "
               "  LEFT JOIN WYD ON WYD.X_TOWAR = G.ID LEFT JOIN ZWR ON ZWR.X_TOWAR = G.ID "
               "  LEFT JOIN ZMWQ ON ZMWQ.X_TOWAR = G.ID LEFT JOIN ZMOQ ON ZMOQ.X_TOWAR = G.ID), "
               "A2 AS (SELECT A1.*, "
               "       CAST(COALESCE(A1.ILOSC_SPRZEDAZ / NULLIF(A1.DNI, 0), 0) AS NUMERIC(15, 3)) AS ILOSC_SPRZEDAZ_DZIENNA, "
               "       CAST(A1.ILOSC_NA_MAGAZYNIE - A1.ILOSC_NA_ZAMOWIENIACH_OBCYCH + A1.ILOSC_NA_ZAMOWIENIACH_WLASNYCH "
               "            AS NUMERIC(15, 3)) AS ILOSC_DOSTEPNA FROM A1), "
               "A3 AS (SELECT A2.*, CAST(A2.ILOSC_SPRZEDAZ_DZIENNA * A2.DNI_PROJEKCJI AS NUMERIC(15, 3)) "
               "              AS ILOSC_PROJEKCJA_SPRZEDAZY FROM A2), "
               "A4 AS (SELECT A3.*, CAST(GREATEST(A3.ILOSC_PROJEKCJA_SPRZEDAZY - A3.ILOSC_NA_MAGAZYNIE "
               "              + A3.ILOSC_NA_ZAMOWIENIACH_OBCYCH - A3.ILOSC_NA_ZAMOWIENIACH_WLASNYCH, 0) AS NUMERIC(15, 3)) "
               "              AS ILOSC_PROGNOZA_ZAMOWIENIA FROM A3), "
               "A5 AS (SELECT A4.*, CAST(CASE "
               "         WHEN NOT COALESCE(CAST(:MIN AS boolean), false) AND NOT COALESCE(CAST(:MAX AS boolean), false) "
               "           THEN A4.ILOSC_PROGNOZA_ZAMOWIENIA "
               "         WHEN COALESCE(CAST(:MIN AS boolean), false) AND COALESCE(A4.B_MINIMALNY, false) "
               "              AND A4.STAN_MINIMALNY IS NOT NULL AND A4.ILOSC_PROGNOZA_ZAMOWIENIA < A4.STAN_MINIMALNY "
               "           THEN A4.STAN_MINIMALNY - A4.ILOSC_DOSTEPNA "
               "         WHEN COALESCE(CAST(:MAX AS boolean), false) AND COALESCE(A4.B_MAKSYMALNY, false) "
               "              AND A4.STAN_MAKSYMALNY = 0 THEN 0 "
               "         WHEN COALESCE(CAST(:MAX AS boolean), false) AND COALESCE(A4.B_MAKSYMALNY, false) "
               "              AND A4.STAN_MAKSYMALNY IS NOT NULL AND A4.ILOSC_PROGNOZA_ZAMOWIENIA > A4.STAN_MAKSYMALNY "
               "           THEN A4.STAN_MAKSYMALNY "
               "         ELSE A4.ILOSC_PROGNOZA_ZAMOWIENIA END AS NUMERIC(15, 3)) AS ILOSC_DO_ZAMOWIENIA_WYLICZONA FROM A4), "
               "A6 AS (SELECT A5.*, CASE WHEN COALESCE(CAST(:CALKOWITA_ILOSC_ZAMOWIENIA AS boolean), false) "
               "              THEN CAST(CAST(A5.ILOSC_DO_ZAMOWIENIA_WYLICZONA AS NUMERIC(15)) AS NUMERIC(15, 3)) "
               "              ELSE A5.ILOSC_DO_ZAMOWIENIA_WYLICZONA END AS ILOSC_DO_ZAMOWIENIA FROM A5) "
               "SELECT * FROM A6 WHERE ILOSC_DO_ZAMOWIENIA > 0 ORDER BY NAZWA, ID")
        .arg(orderStockJoinSql(p), orderGoodsFilterSql(p, true));
}

// Builds the interval text for the analysis periods: 3 with unit 2 gives "3 month".
QString PeriodIntervalText(int Number, int Unit)
{
    static const char* const units[] = {"day", "week", "month"};
    // A period is at least one unit long, so a sales period built here never starts today and the
    // daily average has days to divide by.
    const int n = std::max(1, Number);
    // A unit outside 0 to 2 falls back to week, which also keeps the array index in range: 0 with
    // unit 7 gives "1 week".
    const int u = Unit >= 0 && Unit <= 2 ? Unit : 1;
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(units[u]));
}

// Unknown goods give 0, just like goods whose B_USLUGA is 0 or null.
int GoodsServiceKind(Connection& C, int GoodsId)
{
    return db::queryValue(C, QStringLiteral("SELECT COALESCE(B_USLUGA, 0) FROM TOWAR WHERE ID = :T"), {GoodsId}).toInt();
}

// Uses the same conditions on CECHA as the producer join of the pickers; change them together, or
// the list would offer values the filter cannot match.
QStringList ProducerValues(Connection& C)
{
    Query q(C, QStringLiteral("SELECT DISTINCT WARTOSC FROM CECHA WHERE X_CECHA_DEFINICJA = -1 AND RODZAJ = 1 "
                              "AND WARTOSC <> '' ORDER BY WARTOSC"));
    q.open();
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.field(0).asString();
    return out;
}

namespace {
// Expects the id in the first column and the name in the second, and keeps the order of the SQL.
// Params are bound in the order their names appear.
QVector<QPair<int, QString>> orderIdNameRows(Connection& C, const QString& Sql, const QVariantList& Params)
{
    Query q(C, Sql);
    q.setParams(Params);
    q.open();
    QVector<QPair<int, QString>> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.field(0).asInteger(), q.field(1).asString()});
    return out;
}
} // namespace

// Offers only counterparties with at least one goods link, since choosing any other would match no
// linked goods. EXISTS lists each once however many goods it supplies.
QVector<QPair<int, QString>> LinkedSuppliers(Connection& C)
{
    return orderIdNameRows(C,
                           QStringLiteral("SELECT F.ID, COALESCE(NULLIF(TRIM(F.NAZWAZWYCZAJOWA), ''), F.NAZWA) AS N FROM FIRMA F "
                                          "WHERE EXISTS (SELECT 1 FROM TOWAR_X_DOSTAWCA D WHERE D.X_FIRMA = F.ID) "
                                          "ORDER BY N, F.ID"),
                           {});
}

QVector<QPair<int, QString>> VisibleWarehouses(Connection& C, int UserId)
{
    return orderIdNameRows(C, QStringLiteral("SELECT M.ID, M.NAZWA FROM GET_MAGAZYN(CAST(:U AS integer), 410) M ORDER BY M.NAZWA, M.ID"),
                           {UserId});
}

} // namespace kel::orders
