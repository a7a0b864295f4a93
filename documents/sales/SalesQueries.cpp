/*
 * Supplies the SQL and small database calls behind the sales invoice window. One group of
 * functions only returns query text with named parameters, which the caller opens and binds; the
 * others run at once on the connection they are given and return plain values, lists or records. A
 * list of bound values goes to the distinct parameter names in the order they first appear in the
 * SQL, a repeated name taking one value, so reordering a query's text means reordering its values.
 * The writes at the end neither start nor commit a transaction, so they stand or fall with the one
 * the caller has open.
 */
#include "documents/sales/SalesQueries.h"

#include "platform/db/Query.h"

using kel::Decimal;
using kel::db::Connection;
using kel::db::Query;
using kel::db::IdNameList;
using kel::db::queryIdNames;

namespace kel::sales {

namespace {

// Sql must have a single parameter, which takes Id, and the wanted id in its first column. The
// list keeps the query's order and any duplicates, and is empty when nothing matches.
QList<int> idsOf(Connection& C, const QString& Sql, int Id)
{
    QList<int> result;
    Query q(C, Sql);
    q.setParam(0, Id);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        result << q.field(0).asInteger();
    return result;
}

} // namespace

// ---- the window queries

QString InvoiceHeaderSql()
{
    // The nested CASE picks the number format: 2 for a pro forma, 0 for another invoice, and 1
    // when B_FS is false or null. B_BIEZACY_MIESIAC compares truncated months, so the same month
    // of another year gives false. DOROZLICZENIA equals the gross value unless the row points at
    // an advance invoice, when the database function computes it.
    return QStringLiteral(
        "SELECT F.*, "
        "       (date_trunc('month', F.DATA) = date_trunc('month', LOCALTIMESTAMP)) AS B_BIEZACY_MIESIAC, "
        "       CAST(KEL_DOC_NR(3, CASE WHEN F.B_FS THEN CASE WHEN F.B_PROFORMA THEN 2 ELSE 0 END ELSE 1 END, F.NR) "
        "            AS VARCHAR(20)) AS NUMER, "
        "       F.WARTOSCBRUTTO AS DOZAPLATY, SPRAWDZ_WYDANIE_DO_FS(F.ID) AS WYDANIE, "
        "       (SELECT COUNT(*) FROM WZ_X_FS X WHERE X.X_FS = F.ID) AS X_WZ, "
        // A final invoice settles an advance invoice of any id, 1 too.
        "       CASE WHEN COALESCE(F.X_FS_ZALICZKA, 0) >= 1 THEN WARTOSC_ROZLICZENIOWA_ZALICZKI(F.ID) "
        "            ELSE F.WARTOSCBRUTTO END AS DOROZLICZENIA "
        "  FROM FS F WHERE F.ID = :ID");
}

// Needs FS_ID and FIRMA_ID. Discounts are fractions and are added, not compounded: a gross price
// of 100 with 0.10 on the line and 0.05 on the header gives 85, and at a rate of 4.30 the unit
// price is 365.50. FS_BRUTTO only converts the line value and applies no discount here. WYDANIE is
// judged per goods: lines of 3 and 2 with 4 issued are both false, because 5 exceeds 4. The LIMIT
// 1 and the aggregate in the lateral joins keep one row per line; without them a line would repeat
// for each match.
QString InvoiceLinesSql()
{
    // The header's values and the quantities per goods are read once for
    // all lines: each line change rewrites the FS row inside the window's
    // transaction, so a lookup of that row per line gets slower with every
    // line the invoice has.
    return QStringLiteral(
        "WITH F AS MATERIALIZED (SELECT B_PROFORMA, RABAT, X_WALUTA, KURSWALUTY FROM FS WHERE ID = :FS_ID), "
        "QF AS MATERIALIZED (SELECT X_TOWAR, SUM(ILOSC) AS ILOSC FROM FS_X_POZYCJA WHERE X_FS = :FS_ID GROUP BY X_TOWAR), "
        "QW AS MATERIALIZED (SELECT L.X_TOWAR, SUM(L.ILOSC) AS ILOSC FROM WZ_X_FS X JOIN WZ_X_TOWAR L ON L.X_WZ = X.X_WZ "
        "                     WHERE X.X_FS = :FS_ID GROUP BY L.X_TOWAR) "
        "SELECT P.*, "
        "       CASE WHEN DR.TRESC IS NOT NULL THEN DR.TRESC WHEN T.B_USLUGA = 2 THEN P.TRESC ELSE T.NAZWA END AS TOWAR, "
        "       T.NAZWA AS NAZWATOWARU, COALESCE(ST.SYMBOL, T.SYMBOL) AS SYMBOL, T.PKWIU, T.B_USLUGA, "
        "       J.NAZWA AS JEDNOSTKAMIARY, GT.NAZWA AS GRUPA, "
        // SPRAWDZ_WYDANIE_DO_FS_X_POZYCJA for every line at once: goods are
        // issued when the issues of the invoice cover what all its lines of
        // those goods sell (services always are).
        "       (F.B_PROFORMA OR COALESCE(T.B_USLUGA, 0) > 0 "
        "        OR COALESCE(QF.ILOSC, 0) <= COALESCE(QW.ILOSC, 0)) AS WYDANIE, "
        "       CASE WHEN T.B_NUMSER THEN 1 ELSE 0 END AS CZY_NUMERY, "
        "       CASE WHEN T.B_NUMSER THEN 'N' ELSE '-' END AS NUMERY, "
        "       ROUND(COALESCE(P.CENABRUTTO, 0) * (1 - COALESCE(P.RABAT, 0) - COALESCE(F.RABAT, 0)) "
        "             * CASE WHEN COALESCE(F.X_WALUTA, -1) = -1 THEN 1 ELSE COALESCE(F.KURSWALUTY, 1) END, 2) "
        "             AS FS_BRUTTO_JEDNOSTKOWA, "
        "       ROUND(COALESCE(P.WARTOSCBRUTTO, 0) "
        "             * CASE WHEN COALESCE(F.X_WALUTA, -1) = -1 THEN 1 ELSE COALESCE(F.KURSWALUTY, 1) END, 2) AS FS_BRUTTO, "
        "       COALESCE(PW.TEKST, '') AS POZYCJA_WZ, "
        "       R.NAZWA AS RABATNAZWA, V.NAZWA AS VATNAZWA "
        "  FROM FS_X_POZYCJA P CROSS JOIN F "
        "  LEFT JOIN TOWAR T ON T.ID = P.X_TOWAR "
        "  LEFT JOIN SYMBOLTOWARU ST ON ST.X_TOWAR = P.X_TOWAR AND ST.X_FIRMA = :FIRMA_ID "
        "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = P.X_JEDNOSTKAMIARY "
        "  LEFT JOIN RABAT R ON R.ID = P.X_RABAT "
        "  LEFT JOIN VAT V ON V.ID = P.X_VAT "
        "  LEFT JOIN LATERAL (SELECT D.TRESC FROM DZ_ROZLICZENIE D WHERE D.X_FS_X_POZYCJA = P.ID ORDER BY D.ID LIMIT 1) DR "
        "         ON true "
        // KEL_GET_GRUPATOWARU_NAZWA and GET_POZYCJA_WZ as joins, read once
        // for all lines.
        "  LEFT JOIN LATERAL (SELECT G.X_GRUPATOWAROW FROM TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = P.X_TOWAR "
        "                     ORDER BY COALESCE(G.B_GLOWNA, false) DESC, G.ID LIMIT 1) TG ON true "
        "  LEFT JOIN GRUPATOWAROW GT ON GT.ID = COALESCE(TG.X_GRUPATOWAROW, -1) "
        "  LEFT JOIN LATERAL (SELECT string_agg(KEL_DOC_NR(11, Z.TYP_WYDANIA, Z.NR) || ' poz. ' || COALESCE(W.LP::text, '?'), "
        "                                       ', ' ORDER BY Z.DATA, Z.ID, W.LP, W.ID) AS TEKST "
        "                       FROM WZ_X_TOWAR W JOIN WZ Z ON Z.ID = W.X_WZ WHERE W.X_FS_X_POZYCJA = P.ID) PW ON true "
        "  LEFT JOIN QF ON QF.X_TOWAR = P.X_TOWAR "
        "  LEFT JOIN QW ON QW.X_TOWAR = P.X_TOWAR "
        " WHERE P.X_FS = :FS_ID ORDER BY P.LP, P.ID");
}

QString InvoiceExtraLinesSql()
{
    // WARTOSCRABAT is the amount the header discount takes off the extra line: 200 at a discount
    // of 0.05 gives 10, and a header without a discount gives 0.
    return QStringLiteral(
        "SELECT D.*, D.WARTOSC * COALESCE(F.RABAT, 0) AS WARTOSCRABAT "
        "  FROM FS_X_POZYCJADODATKOWA D JOIN FS F ON F.ID = D.X_FS WHERE D.X_FS = :FS_ID ORDER BY D.ID");
}

QString InvoicePackagingSql()
{
    // The left join keeps a packaging row whose kind is not found; its NAZWA is then null and
    // PostgreSQL sorts it last.
    return QStringLiteral(
        "SELECT D.*, O.NAZWA FROM DOKUMENT_X_OPAKOWANIE D LEFT JOIN OPAKOWANIE O ON O.ID = D.X_OPAKOWANIE "
        " WHERE D.X_FS = :FS_ID ORDER BY O.NAZWA, D.ID");
}

QString PackagingKindsSql()
{
    return QStringLiteral("SELECT ID, NAZWA FROM OPAKOWANIE ORDER BY NAZWA, ID");
}

QString InvoiceVatRatesSql()
{
    // The second half adds the rates already used on the document's lines, so an old line still
    // finds its rate when GET_VAT does not return it for the date. UNION, unlike UNION ALL, drops
    // the repeat when a rate comes from both halves, which requires GET_VAT to give the same
    // columns as the VAT table. The final ORDER BY sorts the combined result.
    return QStringLiteral(
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC "
        "  FROM GET_VAT(CAST(:DATA AS timestamp), CAST(:ALL AS boolean)) V "
        "UNION "
        "SELECT V.*, CAST(V.VAT || '%' AS VARCHAR(50)) AS VATC FROM VAT V "
        " WHERE V.ID IN (SELECT P.X_VAT FROM FS_X_POZYCJA P WHERE P.X_FS = :RECORDID) "
        " ORDER BY VAT DESC, NAZWA");
}

QString InvoiceDateKindsSql()
{
    // Works like the VAT rate list: the kinds GET_FS_DATA gives for the date, plus the one stored
    // on the record. A record without a stored kind adds nothing, because a comparison with null
    // matches no row.
    return QStringLiteral(
        "SELECT D.* FROM GET_FS_DATA(CAST(:DATA AS timestamp)) D "
        "UNION "
        "SELECT D.* FROM FS_DATA D WHERE D.ID = (SELECT F.X_FS_DATA FROM FS F WHERE F.ID = :RECORDID) "
        " ORDER BY NAZWA");
}

QString InvoiceRelatedDocumentsSql()
{
    // The column names come from the first half, and the sort is by position because the second
    // half leaves its expressions unnamed. The constants 11 and 10 tell the reader of the list
    // which table x_doc belongs to, as ids of WZ and PZ may coincide.
    return QStringLiteral(
        "SELECT W.ID AS x_doc, 11 AS typdokumentu, KEL_DOC_NR(11, W.TYP_WYDANIA, W.NR) AS nr_doc "
        "  FROM WZ_X_FS X JOIN WZ W ON W.ID = X.X_WZ WHERE X.X_FS = :DOC_ID "
        "UNION ALL "
        "SELECT P.ID, 10, KEL_DOC_NR(10, P.TYP_PRZYJECIA, P.NR) "
        "  FROM PZ_X_FS X JOIN PZ P ON P.ID = X.X_PZ WHERE X.X_FS = :DOC_ID "
        " ORDER BY 3");
}

// ---- lists

IdNameList UnitChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM JEDNOSTKAMIARY ORDER BY NAZWA, ID"));
}

IdNameList DiscountChoices(Connection& C)
{
    // The first row, a null id with an empty name, lets the user choose no discount. The
    // parentheses tie ORDER BY to the second SELECT; without them it would apply to the whole
    // union, which has no RABAT column to sort by. The value is shown unscaled, so a RABAT of 5
    // reads "5.00%" after the name.
    return queryIdNames(C, QStringLiteral("SELECT NULL::integer, '' UNION ALL (SELECT ID, NAZWA || ' ' || "
                                          "CAST(CAST(RABAT AS NUMERIC(16, 2)) AS varchar) || '%' FROM RABAT ORDER BY RABAT)"));
}

IdNameList CurrencyChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
}

IdNameList PaymentFormChoices(Connection& C)
{
    // DefaultPaymentFormDays has the same ID > -1000 condition. Keep the two alike, or the default
    // days could come from a form this list does not offer.
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM FORMAPLATNOSCI WHERE ID > -1000 ORDER BY NAZWA, ID"));
}

IdNameList InvoiceMarkingChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM FS_OZNACZENIE ORDER BY NAZWA, ID"));
}

IdNameList BankAccountChoices(Connection& C, int AccountId)
{
    // The account passed in is listed even when it is no longer active, so a document that already
    // uses it can still show it.
    return queryIdNames(
        C, QStringLiteral("SELECT ID, OPIS FROM V_KONTO WHERE B_AKTYWNE = 1 OR ID = :K ORDER BY OPIS, ID"), {AccountId});
}

QList<QString> CustomerPeopleNames(Connection& C, int CustomerId)
{
    // The space is joined to IMIE inside COALESCE, so a null first name takes its space away with
    // it instead of making the whole text null. A person with neither name still gives an empty
    // entry.
    Query q(C, QStringLiteral("SELECT TRIM(COALESCE(IMIE || ' ', '') || COALESCE(NAZWISKO, '')) FROM OSOBA "
                              " WHERE X_FIRMA = :F ORDER BY IMIE, NAZWISKO, ID"));
    q.setParams({CustomerId});
    q.open();
    QList<QString> out;
    for (bool ok = q.first(); ok; ok = q.next())
        out.append(q.field(0).asString());
    return out;
}

// ---- look-ups

QDateTime ServerNow(Connection& C)
{
    // PostgreSQL fixes LOCALTIMESTAMP at the start of the transaction, so repeated calls inside
    // one transaction return the same moment. The (0) rounds to whole seconds: 12:00:00.7 becomes
    // 12:00:01.
    return kel::db::queryValue(C, QStringLiteral("SELECT LOCALTIMESTAMP(0)")).toDateTime();
}

QDate ServerDate(Connection& C)
{
    // Like ServerNow, this is the day on which the current transaction began, so it does not
    // change at midnight while that transaction stays open.
    return kel::db::queryValue(C, QStringLiteral("SELECT CURRENT_DATE")).toDate();
}

int InvoiceIssueCount(Connection& C, int InvoiceId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM WZ_X_FS WHERE X_FS = :ID"), {InvoiceId}).toInt();
}

bool InvoiceHasCorrection(Connection& C, int InvoiceId)
{
    // An absent row comes back as null, which is the whole test; LIMIT 1 ends the search at the
    // first correction found.
    return !kel::db::queryValue(C, QStringLiteral("SELECT ID FROM KFS WHERE X_FS = :ID LIMIT 1"), {InvoiceId}).isNull();
}

int DefaultPaymentFormDays(Connection& C, int FormId)
{
    // The comparison sorts true before false, so the form asked for comes first when it exists;
    // otherwise the first form by name supplies the days. An unknown FormId therefore gives
    // another form's days rather than an error, and a form with null days gives 0.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT COALESCE(DNI, 0) FROM FORMAPLATNOSCI WHERE ID > -1000 "
                                              "ORDER BY (ID = :F) DESC, NAZWA LIMIT 1"),
                               {FormId})
        .toInt();
}

int FirstActiveBankAccount(Connection& C)
{
    // With no active account the null result turns into 0, so callers must not take 0 for an
    // account id.
    return kel::db::queryValue(C, QStringLiteral("SELECT ID FROM V_KONTO WHERE B_AKTYWNE = 1 ORDER BY OPIS LIMIT 1")).toInt();
}

QVariant DefaultInvoiceMarking(Connection& C)
{
    // Returned as a QVariant so that having no default marking stays null and is not confused with
    // an id of 0.
    return kel::db::queryValue(C, QStringLiteral("SELECT ID FROM FS_OZNACZENIE WHERE B_DOMYSLNY = TRUE ORDER BY ID LIMIT 1"));
}

QVariant FirstInvoiceDateKind(Connection& C, const QDateTime& Moment)
{
    // Uses the same function and name order as InvoiceDateKindsSql, so for the same moment the
    // default is one of the kinds offered there.
    return kel::db::queryValue(C, QStringLiteral("SELECT ID FROM GET_FS_DATA(CAST(:D AS timestamp)) ORDER BY NAZWA LIMIT 1"),
                               {Moment});
}

int ProFormaIndex(Connection& C, int InvoiceId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(IDXPROFORMA, 0) FROM FS WHERE ID = :ID"), {InvoiceId}).toInt();
}

QVariant GeneratedFromMoveNumber(Connection& C, int InvoiceId)
{
    // When several moves are linked to the invoice, the link with the lowest id decides. Without a
    // link the inner query is null, no move matches and the result is null.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT KEL_DOC_NR(9, 0, NR) FROM MM WHERE ID = "
                                              "(SELECT X_MM FROM MM_X_FS WHERE X_FS = :ID ORDER BY ID LIMIT 1)"),
                               {InvoiceId});
}

// Returns the number with the highest IDX in the series, leaving out the invoice itself: with 41,
// 42 and 43 stored and 43 passed in, that is 42. The year is the server's current one, not that of
// the invoice. An invoice dated on the change date itself is left out, since the comparison is <=,
// and rows without a positive IDX are not yet part of the series.
QString PreviousInvoiceNumber(Connection& C, int InvoiceId)
{
    // The invoice series as the numbering counts it: only invoices after
    // the numbering-change date, every invoice of the year without one.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT D.NR FROM FS D WHERE D.B_FS "
                                              "   AND EXTRACT(YEAR FROM D.DATA) = EXTRACT(YEAR FROM CURRENT_DATE) "
                                              "   AND NOT EXISTS (SELECT 1 FROM MIRT M WHERE M.ZMIANANR_DATA IS NOT NULL "
                                              "                     AND CAST(D.DATA AS date) <= M.ZMIANANR_DATA) "
                                              "   AND D.ID <> :ID AND COALESCE(D.IDX, 0) > 0 "
                                              " ORDER BY D.IDX DESC LIMIT 1"),
                               {InvoiceId})
        .toString();
}

bool LaterAdvanceInChain(Connection& C, int ChainId, int InvoiceId)
{
    // The comparison is strict, so another advance with exactly the same DATA does not count as
    // later. An InvoiceId that is not stored gives a null date, hence no matches and false.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT COUNT(*) FROM FS WHERE X_FS_ZALICZKA_DODATKOWA = :C AND ID <> :ID "
                                              "AND DATA > (SELECT DATA FROM FS WHERE ID = :ID)"),
                               {ChainId, InvoiceId})
               .toInt() > 0;
}

QString InvoiceNumber(Connection& C, int InvoiceId)
{
    return kel::db::queryValue(C, QStringLiteral("SELECT NR FROM FS WHERE ID = :ID"), {InvoiceId}).toString();
}

QString FinalInvoiceAdvancesText(Connection& C, int InvoiceId)
{
    // Joining with || gives null if either sum is null, so the caller then gets an empty text
    // rather than half a sentence.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT 'wartość pobranych zaliczek: ' || "
                                              "CAST(GET_SUMA_ZALICZEK_TEXT(:ID) AS VARCHAR) || "
                                              "' wartość korekt: ' || "
                                              "CAST(GET_SUMA_KOREKT_DLA_ZALICZEK_TEXT(:ID) AS VARCHAR)"),
                               {InvoiceId})
        .toString();
}

QString FinalInvoiceSettlementText(Connection& C, int InvoiceId)
{
    // The same database function fills DOROZLICZENIA in InvoiceHeaderSql for a final invoice, so
    // the text and the header column rest on one calculation.
    return kel::db::queryValue(C, QStringLiteral("SELECT CAST(WARTOSC_ROZLICZENIOWA_ZALICZKI(:ID) AS text)"), {InvoiceId})
        .toString();
}

QString DiscountName(Connection& C, const QVariant& DiscountId)
{
    // A null DiscountId matches no row, so a line without a discount gets an empty name.
    return kel::db::queryValue(C, QStringLiteral("SELECT NAZWA FROM RABAT WHERE ID = :ID"), {DiscountId}).toString();
}

bool CustomerIsPolish(Connection& C, int CustomerId)
{
    // A customer with a null flag counts as Polish, but an id that finds no customer gives false,
    // because the missing value converts to false.
    return kel::db::queryValue(C, QStringLiteral("SELECT COALESCE(B_POLSKA, true) FROM FIRMA WHERE ID = :F"), {CustomerId})
        .toBool();
}

bool FiscalPrintingInUse(Connection& C)
{
    // Either sign is enough: a registered document or a row in DF. The second count runs only when
    // the first finds nothing.
    return kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM FS WHERE ZAREJ")).toInt() > 0 ||
           kel::db::queryValue(C, QStringLiteral("SELECT COUNT(*) FROM DF")).toInt() > 0;
}

bool InvoiceHasGoodsLines(Connection& C, int InvoiceId)
{
    // A null B_USLUGA counts as goods. Lines with no matching goods record drop out of the inner
    // join, so an invoice made only of those gives false.
    return kel::db::queryValue(C,
                               QStringLiteral("SELECT COUNT(*) FROM FS_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                              "WHERE P.X_FS = :FS AND COALESCE(T.B_USLUGA, 0) = 0"),
                               {InvoiceId})
               .toInt() > 0;
}

QList<int> InvoiceIssueIds(Connection& C, int InvoiceId)
{
    return idsOf(C, QStringLiteral("SELECT X_WZ FROM WZ_X_FS WHERE X_FS = :ID ORDER BY X_WZ"), InvoiceId);
}

QList<int> InvoiceCashReceiptIds(Connection& C, int InvoiceId)
{
    // The path runs from the invoice (kind 3) to its receivable and on to the settlements made by
    // documents of kind 7. A document that settles the receivable in two rows appears twice, in
    // settlement order.
    return idsOf(C,
                 QStringLiteral("SELECT R.X_DOKUMENT FROM ROZLICZENIENALEZNOSCI R "
                                "  JOIN NALEZNOSC N ON N.ID = R.X_NALEZNOSC "
                                " WHERE N.TYPDOKUMENTU = 3 AND N.X_DOKUMENT = :ID AND R.TYPDOKUMENTU = 7 "
                                " ORDER BY R.ID"),
                 InvoiceId);
}

// ---- the line editor's reference texts

QVariantMap GoodsReferencePrices(Connection& C, int CustomerId, int GoodsId)
{
    // The lateral join takes at most one special price, so the query yields one row per goods.
    // Without a special price cenaspecjalna is null while waluta_specjalna still reads PLN, so
    // test the price before showing its currency.
    Query ref(C, QStringLiteral(
                     "SELECT CENA_TOWAR_FIRMA(T.ID, :F) AS CENASUGEROWANA, T.CENA_MIN, T.CENA_MAX, "
                     "       COALESCE(W.SYMBOL, 'PLN') AS WALUTA, C.CENASPECJALNA, "
                     "       COALESCE(WC.SYMBOL, 'PLN') AS WALUTA_SPECJALNA "
                     "  FROM TOWAR T LEFT JOIN WALUTA W ON W.ID = T.X_WALUTA "
                     "  LEFT JOIN LATERAL (SELECT X.CENASPECJALNA, X.X_WALUTA FROM FIRMA_X_CENA X "
                     "                      WHERE X.X_FIRMA = :F AND X.X_TOWAR = T.ID ORDER BY X.ID LIMIT 1) C ON true "
                     "  LEFT JOIN WALUTA WC ON WC.ID = C.X_WALUTA "
                     " WHERE T.ID = :T"));
    ref.setParams({CustomerId, GoodsId});
    ref.open();
    QVariantMap r;
    // Unknown goods leave the map empty. Keys are lower-cased field names, so callers must look up
    // "cena_min", not "CENA_MIN".
    if (!ref.isEmpty())
        for (int i = 0; i < ref.fieldCount(); ++i)
            r.insert(ref.fieldName(i).toLower(), ref.field(i).value());
    return r;
}

std::optional<std::pair<Decimal, QString>> LastSalePrice(Connection& C, int CustomerId, int GoodsId, int LineId)
{
    // Line and header discounts are added before they are applied: 100 net with 0.10 and 0.05
    // gives 85.00. The price stays in the currency of its invoice, whose symbol is returned beside
    // it, so the two must be shown together. LineId is excluded to keep the line being edited from
    // reporting its own price as the last one.
    Query last(C, QStringLiteral("SELECT ROUND(L.CENANETTO * (1 - COALESCE(L.RABAT, 0) - COALESCE(F.RABAT, 0)), 2), "
                                 "       COALESCE(W.SYMBOL, 'PLN') "
                                 "  FROM FS_X_POZYCJA L JOIN FS F ON F.ID = L.X_FS "
                                 "  LEFT JOIN WALUTA W ON W.ID = COALESCE(F.X_WALUTA, -1) "
                                 " WHERE F.X_FIRMA = :F AND L.X_TOWAR = :T AND L.ID <> :ID "
                                 " ORDER BY F.DATA DESC, L.ID DESC LIMIT 1"));
    last.setParams({CustomerId, GoodsId, LineId});
    last.open();
    if (last.isEmpty())
        return std::nullopt;
    return std::make_pair(last.field(0).asDecimal(), last.field(1).asString());
}

QVariant WarehouseStock(Connection& C, int WarehouseId, int GoodsId)
{
    // Null means there is no stock record for these goods in the warehouse, which differs from a
    // recorded quantity of 0.
    return kel::db::queryValue(C, QStringLiteral("SELECT ILOSC FROM TOWAR_X_MAGAZYN WHERE X_MAGAZYN = :M AND X_TOWAR = :T"),
                               {WarehouseId, GoodsId});
}

TLineIssue FirstLineIssue(Connection& C, int InvoiceId, int LineId)
{
    // COUNT(*) OVER () is worked out before LIMIT cuts the result, so N is the full number of
    // issue lines: with three of them, Count is 3 while the other fields describe the one with the
    // lowest id. The TYP and ZRODLO subqueries must keep identical conditions and order, otherwise
    // the kind and the source line could come from different KOSZT rows.
    Query q(C, QStringLiteral("SELECT T.ID, T.X_WZ, W.X_MAGAZYN, T.ILOSC, T.X_TOWAR, "
                              "       (SELECT K.TYPDOKUMENTU FROM KOSZT K WHERE K.X_WYD_X_TOWAR = T.ID AND K.WYD_TYP = 11 "
                              "         ORDER BY K.ID LIMIT 1) AS TYP, "
                              "       (SELECT K.X_DOKUMENT_X_TOWAR FROM KOSZT K WHERE K.X_WYD_X_TOWAR = T.ID "
                              "         AND K.WYD_TYP = 11 ORDER BY K.ID LIMIT 1) AS ZRODLO, "
                              "       COUNT(*) OVER () AS N "
                              "  FROM WZ_X_TOWAR T JOIN WZ W ON W.ID = T.X_WZ "
                              "  JOIN WZ_X_FS X ON X.X_WZ = W.ID AND X.X_FS = :FS "
                              " WHERE T.X_FS_X_POZYCJA = :L ORDER BY T.ID LIMIT 1"));
    q.setParams({InvoiceId, LineId});
    q.open();
    TLineIssue out;
    if (q.isEmpty())
        return out;
    out.Count = q.field(QStringLiteral("N")).asInteger();
    out.Id = q.field(0).asInteger();
    out.IssueId = q.field(1).asInteger();
    out.WarehouseId = q.field(2).asInteger();
    out.Quantity = q.field(3).asDecimal();
    out.GoodsId = q.field(4).asInteger();
    out.SourceKind = q.field(5).asInteger();
    out.SourceLine = q.field(6).asInteger();
    return out;
}

TLineCostSource LineCostSource(Connection& C, int LineId)
{
    // The left join keeps the invoice line even when the function finds no cost row, so a source
    // stored on the line itself can still be read.
    Query q(C, QStringLiteral("SELECT P.KOSZT_TYPDOKUMENTU, P.KOSZT_IDDOKUMENTU, K.TYPDOKUMENTU, K.X_DOKUMENT_X_TOWAR "
                              "  FROM FS_X_POZYCJA P LEFT JOIN KOSZT K ON K.ID = KOSZT_WYDANIA_FS_POZYCJA(P.ID) "
                              " WHERE P.ID = :L"));
    q.setParam(QStringLiteral("L"), LineId);
    q.open();
    TLineCostSource out;
    if (q.isEmpty())
        return out;
    // The source stored on the line wins only when both its kind and its id are positive. A kind
    // of 10 with an id of 0, for example, is ignored as incomplete, and both values are taken from
    // the KOSZT row, so the pair is never mixed from two sources.
    if (q.field(0).asInteger() > 0 && q.field(1).asInteger() > 0) {
        out.Kind = q.field(0).asInteger();
        out.Line = q.field(1).asInteger();
    } else {
        out.Kind = q.field(2).asInteger();
        out.Line = q.field(3).asInteger();
    }
    return out;
}

// ---- writes

TProFormaNumber NextProFormaNumber(Connection& C, const QDate& Date)
{
    // Numbered at once from the pro forma sequence: no lock is held while
    // the window is open, and a pro forma closed unsaved leaves a gap.
    Query n(C, QStringLiteral("SELECT IDX, NR FROM KEL_NUMER_PROFORMA(CAST(:D AS date))"));
    n.setParam(0, Date);
    // Opening the query takes the number, so call this once per document: a second call yields a
    // different number.
    n.open();
    return {n.field(0).asInteger(), n.field(1).asString()};
}

QString NumberProForma(Connection& C, int InvoiceId)
{
    // The number follows the date stored on the document, so the row and its DATA must be written
    // before this is called.
    Query n(C, QStringLiteral("SELECT N.IDX, N.NR FROM FS F "
                              "CROSS JOIN LATERAL KEL_NUMER_PROFORMA(CAST(F.DATA AS date)) N WHERE F.ID = :ID"));
    n.setParam(0, InvoiceId);
    n.open();
    // NR and NRPROFORMA get the same text, and IDXPROFORMA the index that belongs to it, in one
    // statement, so they cannot drift apart.
    Query u(C, QStringLiteral("UPDATE FS SET IDXPROFORMA = :I, NRPROFORMA = :N, NR = :N WHERE ID = :ID"));
    u.setParams({n.field(0).asInteger(), n.field(1).asString(), InvoiceId});
    u.exec();
    return n.field(1).asString();
}

void SetExtraLineField(Connection& C, int LineId, const QString& Field, const QVariant& Value)
{
    // A column name cannot be bound as a parameter, so it is put into the text through
    // quoteIdentifier. It is lower-cased first because PostgreSQL stores unquoted names in lower
    // case and matches quoted ones exactly: "WARTOSC" in quotes would not find the column wartosc.
    Query q(C, QStringLiteral("UPDATE FS_X_POZYCJADODATKOWA SET %1 = :V WHERE ID = :ID")
                   .arg(Connection::quoteIdentifier(Field.toLower())));
    q.setParams({Value, LineId});
    q.exec();
}

void SetPackagingAmount(Connection& C, int LineId, bool Weight, const QVariant& Value)
{
    // Weight chooses between two fixed column names, so no text from the caller reaches the
    // statement; the value itself is bound and cast to numeric.
    Query q(C, QStringLiteral("UPDATE DOKUMENT_X_OPAKOWANIE SET %1 = CAST(:V AS numeric) WHERE ID = :ID")
                   .arg(Weight ? QStringLiteral("waga") : QStringLiteral("ilosc")));
    q.setParams({Value, LineId});
    q.exec();
}

void NoteDuplicateOnReceivable(Connection& C, int InvoiceId, const QString& Note)
{
    // The note goes in front of the existing remarks, separated by a carriage return: adding B to
    // A gives B, the return, then A. Empty or null remarks leave just the note, with no trailing
    // return. Each call adds the note again, and an invoice without a receivable changes nothing.
    Query q(C, QStringLiteral("UPDATE NALEZNOSC SET UWAGI = :P || CASE WHEN COALESCE(UWAGI, '') = '' THEN '' "
                              "  ELSE CHR(13) || UWAGI END WHERE TYPDOKUMENTU = 3 AND X_DOKUMENT = :ID"));
    q.setParams({Note, InvoiceId});
    q.exec();
}

} // namespace kel::sales
