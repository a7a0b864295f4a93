/*
 * Builds the SQL of the order lists and runs the look-ups and writes behind them. A
 * TOrderListShape supplies the table, line and function names, which are set into the text with
 * arg() because names cannot be bound; ids, dates and filters stay parameters. The list statements
 * are returned as text and their caller sets the parameters, while look-ups and writes run at once
 * on the connection given. A merge relies on the orders sharing one customer and one currency,
 * which MergeCounts tells, and then writes the header, the lines and the links back in that order
 * without committing.
 */
#include "lists/orders/OrderListQueries.h"

#include "documents/base/BaseDokument.h"
#include "platform/db/DbError.h"
#include "platform/db/ListFilter.h"
#include "platform/db/Query.h"

namespace kel::orderlists {

using db::Connection;
using db::Query;
using db::queryValue;

TOrderListShape TOrderListShape::Sales()
{
    return {QStringLiteral("ZMO"), 23, QStringLiteral("ZMO_X_POZYCJA"), QStringLiteral("FS"),
            QStringLiteral("FS_X_POZYCJA"), QStringLiteral("ZAMKNIJ_ZMO")};
}

TOrderListShape TOrderListShape::Purchase()
{
    return {QStringLiteral("ZMW"), 22, QStringLiteral("ZMW_X_POZYCJA"), QStringLiteral("FZ"),
            QStringLiteral("FZ_X_POZYCJA"), QStringLiteral("ZAMKNIJ_ZMW")};
}

// The call of arg() belongs to the last literal alone, so the text from FilterTakesAll is joined
// unchanged. The '%' wildcards are no markers for arg(), as no digit follows them. The outer
// brackets keep the ORs together when a caller puts AND before or after the condition.
QString DocumentFilterSql(const QString& Alias)
{
    // The customer's columns are matched through the set of customers the
    // filter finds, read once for the whole list rather than per row; an
    // empty filter is dropped when the server plans the statement.
    return QStringLiteral("(") + kel::db::FilterTakesAll() +
           QStringLiteral("  OR %1.NR ILIKE '%' || :FILTER || '%' "
                          "  OR %1.X_FIRMA IN (SELECT A.ID FROM FIRMA A WHERE A.NAZWAZWYCZAJOWA ILIKE '%' || :FILTER || '%' "
                          "    OR A.FIRMA_ADRES ILIKE '%' || :FILTER || '%' OR SameCyfry(A.NIP) ILIKE '%' || :FILTER || '%')) ")
               .arg(Alias);
}

// LIMIT 1 yields at most one profile per document, so the join cannot multiply the list's rows,
// and LEFT with ON TRUE keeps documents that have no profile.
QString ProfileSymbolJoin(int Kind, const QString& Alias)
{
    // GET_PROFIL_SYMBOL(Kind, ID), joined once per row.
    return QStringLiteral("LEFT JOIN LATERAL (SELECT CAST(P.SYMBOL AS VARCHAR(3)) AS PROFIL_SYMBOL "
                          "  FROM PROFIL_X_DOKUMENT D JOIN PROFIL P ON P.ID = D.X_PROFIL "
                          "  WHERE D.TYP = %1 AND D.X_DOKUMENT = %2.ID ORDER BY D.ID DESC LIMIT 1) PR ON TRUE ")
        .arg(Kind)
        .arg(Alias);
}

QString OrderListSql(const TOrderListShape& Shape)
{
    const bool sales = Shape.Kind == 23;
    // Ends with a comma because it is set in before another column; for purchases it is empty and
    // the column list still holds. It reads alias M, so it must appear together with the join of M
    // passed beside it below.
    const QString merged =
        sales ? QStringLiteral("CAST(CASE WHEN COALESCE(Z.X_ZMO, 0) = 0 THEN '' "
                               "  ELSE 'Zamienione na zamówienie: ' || COALESCE(KEL_DOC_NR(23, 0, M.NR), '') END "
                               "  AS VARCHAR(255)) AS ZMO_ZMO, ")
              : QString();
    // Each arg() fills the lowest marker left: the table goes to %1, the kind to %2, then the
    // merge column and its join to %3 and %4. The profile join has to come before WHERE. An order
    // without a status appears only when :ZM_STATUS_WSZYSTKIE is true, as NULL equals no status.
    // To lift the customer restriction :USER_ID must be 0; a non-zero id with
    // :TYLKO_PRZYPISANI_KONTRAHENCI off passes no row.
    return QStringLiteral("SELECT Z.*, CAST(KEL_DOC_NR(%2, 0, Z.NR) AS VARCHAR(25)) AS NUMER, "
                          "K.NAZWAZWYCZAJOWA, K.NAZWA, K.NIP, S.NAZWA AS STATUS, W.SYMBOL AS WALUTA, %3"
                          "CAST(COALESCE(KEL_DOC_NR(24, 0, O.NR), '') AS VARCHAR(25)) AS OS_NUMER, PR.PROFIL_SYMBOL "
                          "FROM %1 Z "
                          "LEFT JOIN FIRMA K ON K.ID = Z.X_FIRMA "
                          "LEFT JOIN ZM_STATUS S ON S.ID = Z.X_ZM_STATUS "
                          "LEFT JOIN WALUTA W ON W.ID = Z.X_WALUTA "
                          "LEFT JOIN OS O ON O.ID = Z.X_OS %4")
               .arg(Shape.Table)
               .arg(Shape.Kind)
               .arg(merged, sales ? QStringLiteral("LEFT JOIN ZMO M ON M.ID = Z.X_ZMO ") : QString()) +
           ProfileSymbolJoin(Shape.Kind, QStringLiteral("Z")) +
           QStringLiteral("WHERE Z.DATA >= :OD AND Z.DATA < :DO AND ") + DocumentFilterSql(QStringLiteral("Z")) +
           QStringLiteral("AND (Z.X_ZM_STATUS = :ZM_STATUS OR :ZM_STATUS_WSZYSTKIE) "
                          "AND ((:TYLKO_PRZYPISANI_KONTRAHENCI AND CHECK_FIRMA_X_UZYTKOWNIK(Z.X_FIRMA, :USER_ID)) "
                          "  OR (:USER_ID = 0)) "
                          "ORDER BY EXTRACT(YEAR FROM Z.DATA) DESC, Z.IDX DESC, Z.ID DESC");
}

QString InternalOrderListSql()
{
    // The month test compares truncated dates, so the same month of another year does not count as
    // current. A NULL in B_ZREALIZOWANE is taken as not realised, which makes DOREALIZACJI true.
    return QStringLiteral("SELECT DATE_TRUNC('MONTH', Z.DATA) = DATE_TRUNC('MONTH', CURRENT_DATE) AS B_BIEZACY_MIESIAC, "
                          "CAST(KEL_DOC_NR(20, 0, Z.NR) AS VARCHAR(30)) AS NUMER, Z.*, CAST(Z.DATA AS date) AS DZIEN, "
                          "K.NAZWAZWYCZAJOWA, K.NAZWA, K.FIRMA_ADRES, K.NIP, K.SYMBOL, "
                          "NOT COALESCE(Z.B_ZREALIZOWANE, false) AS DOREALIZACJI "
                          "FROM ZO Z LEFT JOIN FIRMA K ON K.ID = Z.X_FIRMA "
                          "WHERE Z.DATA >= :OD AND Z.DATA < :DO AND ") +
           DocumentFilterSql(QStringLiteral("Z")) + QStringLiteral("ORDER BY Z.DATA DESC, Z.ID DESC");
}

QString SalesOrderPickerSql()
{
    // The filter looks at the number alone, since the customer is already fixed by :X_FIRMA; its
    // brackets keep the OR from bypassing the customer and the period.
    return QStringLiteral("SELECT Z.*, CAST(KEL_DOC_NR(23, 0, Z.NR) AS VARCHAR(25)) AS NUMER, "
                          "K.NAZWAZWYCZAJOWA, K.FIRMA_ADRES "
                          "FROM ZMO Z JOIN FIRMA K ON K.ID = Z.X_FIRMA "
                          "WHERE Z.X_FIRMA = :X_FIRMA AND Z.DATA >= :OD AND Z.DATA < :DO "
                          "AND (") +
           kel::db::FilterTakesAll() +
           QStringLiteral(" OR Z.NR ILIKE '%' || :FILTER || '%') "
                          "ORDER BY EXTRACT(YEAR FROM Z.DATA) DESC, Z.IDX DESC, Z.ID DESC");
}

db::IdNameList OrderStatuses(Connection& C)
{
    return db::queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM ZM_STATUS ORDER BY ID"));
}

// Invoices are found through their header's link to the order and compared by goods, not line by
// line. With goods A ordered 10 and invoiced 12, and goods B ordered 5 and invoiced 3, the sum is
// 0 + 2 and the answer is true; without GREATEST the surplus of A would hide what is left of B.
bool OrderLeftToInvoice(Connection& C, const TOrderListShape& Shape, int OrderId)
{
    // Per goods what was ordered less what the order's invoices hold, none
    // below 0; something must be left. An order without lines has nothing.
    return queryValue(C,
                      QStringLiteral("SELECT COALESCE(SUM(GREATEST(O.ILOSC - COALESCE(I.ILOSC, 0), 0)), 0) > 0 "
                                     "FROM (SELECT X_TOWAR, SUM(COALESCE(ILOSC, 0)) AS ILOSC FROM %1 "
                                     "      WHERE X_%2 = :ID GROUP BY X_TOWAR) O "
                                     "LEFT JOIN (SELECT L.X_TOWAR, SUM(COALESCE(L.ILOSC, 0)) AS ILOSC "
                                     "      FROM %3 L JOIN %4 F ON F.ID = L.X_%4 WHERE F.X_%2 = :ID "
                                     "      GROUP BY L.X_TOWAR) I ON I.X_TOWAR = O.X_TOWAR")
                          .arg(Shape.LinesTable, Shape.Table, Shape.InvoiceLines, Shape.InvoiceTable),
                      {OrderId})
        .toBool();
}

QString OrdersMadeFromOrder(Connection& C, const TOrderListShape& Shape, int OrderId)
{
    // The link column bears the name of the source table: for a sales order the ZMW rows are
    // searched by X_ZMO. With no rows string_agg gives NULL, which toString() turns into an empty
    // string.
    const QString other = Shape.Kind == 23 ? QStringLiteral("ZMW") : QStringLiteral("ZMO");
    return queryValue(C, QStringLiteral("SELECT string_agg(NR, ',' ORDER BY ID) FROM %1 WHERE X_%2 = :ID")
                             .arg(other, Shape.Table),
                      {OrderId})
        .toString();
}

QString DeleteOrderSql(const QString& Table)
{
    // The table name becomes part of the statement, so it is compared with the three known names
    // first, whatever its case; another name throws before any SQL is built.
    const QString table = Table.toUpper();
    if (table != QLatin1String("ZMO") && table != QLatin1String("ZMW") && table != QLatin1String("ZO"))
        throw db::DbError(QStringLiteral("Nieznana tabela zamówień \"%1\".").arg(Table));
    return QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table);
}

void CloseOrder(Connection& C, const TOrderListShape& Shape, int OrderId)
{
    // The closing is done by the database function; its result is not used, and an error reaches
    // the caller as an exception.
    queryValue(C, QStringLiteral("SELECT %1(:ID)").arg(Shape.CloseFunction), {OrderId});
}

TOrderMerge MergeCounts(Connection& C, const QList<int>& Orders)
{
    // COUNT(DISTINCT) skips NULL, so COALESCE turns a missing customer or currency into 0 and
    // makes it count. Orders with customers 5, 5 and none give 2, and so do not pass as having one
    // common customer.
    Query q(C, QStringLiteral("SELECT COUNT(DISTINCT COALESCE(X_FIRMA, 0)), COUNT(DISTINCT COALESCE(X_WALUTA, 0)) "
                              "FROM ZMO WHERE ID = ANY(CAST(:IDS AS integer[]))"));
    q.setParams({QVariant::fromValue(Orders)});
    q.open();
    return {q.field(0).asInteger(), q.field(1).asInteger()};
}

// Must run inside a transaction: a throw after the header is written leaves the new order behind
// until the caller rolls back.
int MergeSalesOrders(Connection& C, const QList<int>& Orders, bool OnlyOpen, int UserId, int CompanyPaymentForm,
                     int CompanyAccount, bool CompanyGross)
{
    const QVariant ids = QVariant::fromValue(Orders);
    // The customer and the currency are common to the orders (checked by
    // the caller); an order without a customer gives a header without one.
    Query common(C, QStringLiteral("SELECT COALESCE(MIN(X_FIRMA), 0), COALESCE(MIN(X_WALUTA), 0) FROM ZMO "
                                   "WHERE ID = ANY(CAST(:IDS AS integer[]))"));
    common.setParams({ids});
    common.open();
    const int customer = common.field(0).asInteger();
    const int currency = common.field(1).asInteger();

    // The one-row subquery B makes sure a header is inserted even when customer 0 matches no FIRMA
    // row. The customer's own account, payment form and gross flag win over the company's values,
    // and NULLIF turns a 0 into NULL instead of a link to row 0. A payment form with 14 in DNI
    // sets the due date 14 days from today.
    Query header(C, QStringLiteral(
                        "INSERT INTO ZMO (X_FIRMA, NR, DATA, DATADOSTAWY, X_FORMAPLATNOSCI, TERMINPLATNOSCI, "
                        "  X_KONTOBANKOWE, X_UZYTKOWNIK, X_RABAT, RABAT, X_WALUTA, KURSWALUTY, B_BRUTTO, X_ZM_STATUS) "
                        "SELECT K.ID, :NR, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, FP.ID, CURRENT_DATE + COALESCE(FP.DNI, 0), "
                        "  COALESCE(K.X_KONTOBANKOWE, CAST(NULLIF(:KONTO, 0) AS integer)), :U, K.X_RABAT, "
                        "  CAST(COALESCE(R.RABAT, 0) / 100 AS numeric(14, 4)), CAST(NULLIF(:WALUTA, 0) AS integer), 1.00, "
                        "  COALESCE(K.B_BRUTTO, CAST(:BRUTTO AS boolean)), 1 "
                        "FROM (SELECT 1) B LEFT JOIN FIRMA K ON K.ID = :FIRMA "
                        "LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = COALESCE(K.FORMA_PLATNOSCI, CAST(NULLIF(:FORMA, 0) AS integer)) "
                        "LEFT JOIN RABAT R ON R.ID = K.X_RABAT "
                        "RETURNING ID, B_BRUTTO"));
    // The values follow the order in which the names first appear in the statement, not the order
    // of this method's arguments; moving a name in the text means moving its value here.
    header.setParams({TBaseDokumentForm::NewDocumentText(), CompanyAccount, UserId, currency, CompanyGross, customer,
                      CompanyPaymentForm});
    header.open();
    const int order = header.field(0).asInteger();
    // Checked before the lines are written, as they need a valid id for their X_ZMO.
    if (order <= 0)
        throw db::DbError(QStringLiteral("Nie utworzono zamówienia."));
    // The price column the new order keeps: one of two fixed names.
    const QString price = header.field(1).asBoolean() ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");

    // The price column is also a grouping key, so equal goods at different prices stay separate
    // lines. Two matching lines of 10 and 5 with 4 of the first invoiced give 11 with OnlyOpen and
    // 15 without. Invoiced quantities are summed per order line before the join, otherwise a line
    // with two invoice lines would be counted twice. Groups are sorted by their lowest LP, then by
    // their lowest line id when two orders share an LP.
    Query lines(C, QStringLiteral(
                       "INSERT INTO ZMO_X_POZYCJA (X_ZMO, X_TOWAR, X_JEDNOSTKAMIARY, X_VAT, ILOSC, %1, X_RABAT, TRESC) "
                       "SELECT :ZMO, G.X_TOWAR, G.X_JEDNOSTKAMIARY, G.X_VAT, G.ILOSC, G.CENA, G.X_RABAT, G.TRESC FROM ("
                       "  SELECT P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.X_VAT, P.%1 AS CENA, P.X_RABAT, P.TRESC, "
                       "    SUM(COALESCE(P.ILOSC, 0) - CASE WHEN CAST(:OPEN AS boolean) THEN COALESCE(I.ILOSC, 0) ELSE 0 END) AS ILOSC, "
                       "    MIN(P.LP) AS LP, MIN(P.ID) AS PID "
                       "  FROM ZMO_X_POZYCJA P "
                       "  LEFT JOIN (SELECT L.X_ZMO_X_POZYCJA, SUM(COALESCE(L.ILOSC, 0)) AS ILOSC FROM FS_X_POZYCJA L "
                       "    WHERE L.X_ZMO_X_POZYCJA IN (SELECT ID FROM ZMO_X_POZYCJA WHERE X_ZMO = ANY(CAST(:IDS AS integer[]))) "
                       "    GROUP BY L.X_ZMO_X_POZYCJA) I ON I.X_ZMO_X_POZYCJA = P.ID "
                       "  WHERE P.X_ZMO = ANY(CAST(:IDS AS integer[])) AND (NOT CAST(:OPEN AS boolean) OR P.X_ZM_STATUS IN (1, 2)) "
                       "  GROUP BY P.X_TOWAR, P.X_JEDNOSTKAMIARY, P.X_VAT, P.%1, P.X_RABAT, P.TRESC) G "
                       // A group with nothing left would only be refused by the order's save.
                       "WHERE NOT CAST(:OPEN AS boolean) OR G.ILOSC > 0 "
                       "ORDER BY G.LP, G.PID")
                       .arg(price));
    lines.setParams({order, OnlyOpen, ids});
    lines.exec();

    // This X_ZMO is the order's link to the one it was merged into, which OrderListSql shows as
    // ZMO_ZMO; in ZMO_X_POZYCJA the same name is the order a line belongs to. The source orders
    // keep their lines.
    Query sources(C, QStringLiteral("UPDATE ZMO SET X_ZMO = :ZMO WHERE ID = ANY(CAST(:IDS AS integer[]))"));
    sources.setParams({order, ids});
    sources.exec();
    return order;
}

} // namespace kel::orderlists
