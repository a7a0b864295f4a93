/*
 * Reads and writes the database side of an internal invoice: its source invoice, its grouped
 * lines, its totals and a few lookups. Each function that runs a statement binds its ids, executes
 * once and turns an empty result into a default value, so a caller tells a missing row by Found,
 * Present, zero or an empty name. The grouped insert and the summary both read v_fzw_pozycja by
 * the internal invoice's id, and the summary also joins the fzw row for its kurs, so that row has
 * to exist first. The two functions ending in Sql return text for the caller to run with :ID.
 */
#include "documents/purchases/DokumentFZWQueries.h"

#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;

namespace kel::purchases {

namespace {

// The source lines of the internal invoice grouped as its lines are: one
// row per goods group, unit, price and rate. An invoice line names what was
// bought: goods in no group stand under their own name, one line per goods
// item (a line without any name is no invoice line).
const char* const FZWGroupedLinesSql =
    "SELECT s.nazwa, SUM(s.ilosc) AS ilosc, s.jm, s.cenanetto, SUM(s.wartosce) AS wartosce, "
    "SUM(s.wartoscz) AS wartoscz, s.vat, SUM(s.wartoscbruttoz) AS wartoscbruttoz "
    "FROM (SELECT v.nr, CASE WHEN g.id IS NULL THEN v.nazwa ELSE g.nazwa END AS nazwa, "
    "             CASE WHEN g.id IS NULL THEN v.tid END AS ungrouped, v.ilosc, v.jm, v.cenanetto, v.wartosce, "
    "             v.wartoscz, v.vat, v.rabat, v.wartoscbruttoz "
    "        FROM v_fzw_pozycja v LEFT OUTER JOIN towar_x_grupatowarow tg ON tg.x_towar = v.tid "
    "        LEFT OUTER JOIN grupatowarow g ON tg.x_grupatowarow = g.id WHERE v.id = :ID) s "
    "GROUP BY s.nr, s.nazwa, s.ungrouped, s.jm, s.cenanetto, s.vat, s.rabat";

} // namespace

TFZWSourceInvoice ReadFZWSourceInvoice(Connection& C, int InvoiceId)
{
    // The left join keeps an invoice whose supplier row is missing, with an empty name. The
    // columns are read by position below, so a change to this list has to be made there too.
    Query q(C, QStringLiteral("SELECT FZ.DATA, FZ.X_WALUTA, FZ.KURSWALUTY, CAST('FZ ' || COALESCE(FZ.NR, '') AS "
                              "VARCHAR(40)) AS NUMER, COALESCE(F.NAZWAZWYCZAJOWA, '') AS NAZWA, FZ.X_FIRMA "
                              "FROM FZ FZ LEFT JOIN FIRMA F ON F.ID = FZ.X_FIRMA WHERE FZ.ID = :ID"));
    q.setParams({InvoiceId});
    q.open();
    TFZWSourceInvoice r;
    if (q.isEmpty())
        return r;
    r.Found = true;
    r.Date = q.field(0).asDateTime();
    r.CurrencyId = q.field(1).asInteger();
    // An invoice without a rate counts at 1, which leaves its amounts unchanged when they are
    // converted.
    r.Rate = q.field(2).isNull() ? Decimal(1) : q.field(2).asDecimal();
    r.Number = q.field(3).asString();
    r.SupplierName = q.field(4).asString();
    r.SupplierId = q.field(5).asInteger();
    return r;
}

QString FZWHeaderSql()
{
    // The month is compared with the database's clock, so the answer does not depend on the
    // workstation's date.
    return QStringLiteral("SELECT (date_trunc('month', W.DATA) = date_trunc('month', now())) AS B_BIEZACY_MIESIAC, W.*, "
                          "CAST(KEL_DOC_NR(13, 0, W.NR) AS VARCHAR(20)) AS NUMER FROM FZW W WHERE W.ID = :ID");
}

QString FZWLinesSql()
{
    return QStringLiteral("SELECT ID, TOWAR, JM, VAT, CENANETTO, ILOSC, WARTOSCNETTOZL, WARTOSCNETTOEU, WARTOSCBRUTTOZL "
                          "FROM FZW_X_POZYCJA WHERE X_FZW = :ID ORDER BY ID");
}

int InsertFZWGroupedLines(Connection& C, int InternalInvoiceId)
{
    // The rate is kept as the text of its percentage without trailing
    // zeros ("23", "5.5"). The lines keep the order of the groups.
    Query q(C, QStringLiteral("INSERT INTO FZW_X_POZYCJA (X_FZW, TOWAR, JM, VAT, CENANETTO, ILOSC, WARTOSCNETTOZL, "
                              "WARTOSCNETTOEU, WARTOSCBRUTTOZL) "
                              "SELECT :ID, COALESCE(s.nazwa, ''), s.jm, COALESCE(CAST(trim_scale(s.vat) AS varchar), ''), "
                              "s.cenanetto, s.ilosc, s.wartoscz, s.wartosce, s.wartoscbruttoz FROM (") +
                   QLatin1String(FZWGroupedLinesSql) +
                   QStringLiteral(") s ORDER BY s.nazwa NULLS FIRST, s.jm, s.cenanetto"));
    // One value is bound although :ID stands twice in the statement, as the new lines' X_FZW and
    // inside the grouped select.
    q.setParams({InternalInvoiceId});
    return q.exec();
}

// The VAT is worked out in rounded steps: values summing to 100.00 at kurs 4.25 give 425.00, and
// 23 percent of that is 97.75. For the discounted figures each line's value is reduced and rounded
// before the sum: with 10 percent off, a single line gives 90.00, then 382.50, then 87.975 stored
// as 87.98.
TFZWSummary ReadFZWSummary(Connection& C, int InternalInvoiceId)
{
    // Exact decimals throughout: the rate divided as numeric, each value
    // rounded to the column's two places once.
    Query q(C, QStringLiteral(
                   "SELECT CAST(COALESCE(v.rabat, 0) AS NUMERIC(14,4)) AS rabatf, SUM(v.ilosckg) AS ilosckg, "
                   "CAST(SUM(CAST(v.wartoscE AS numeric(16,2))) AS numeric(16,2)) AS suma_wartoscE, "
                   "CAST(SUM(CAST(v.wartoscZ AS numeric(16,2))) AS numeric(16,2)) AS suma_wartoscZ, "
                   "CAST(CAST(SUM(CAST(v.wartoscE AS numeric(16,2))) * f.kurs AS numeric(16,2)) * "
                   "(v.vat / CAST(100 AS numeric)) AS numeric(16,2)) AS wartosc_vat, "
                   "CAST(SUM(CAST(v.wartoscbruttoZ AS numeric(16,2))) AS numeric(16,2)) AS suma_brutto, "
                   "CAST(SUM(CAST(v.wartoscE * (1 - COALESCE(v.rabat, 0) / 100) AS numeric(16,2))) AS numeric(16,2)) "
                   "AS suma_wartoscE_R, "
                   "CAST(SUM(CAST(v.wartoscZ * (1 - COALESCE(v.rabat, 0) / 100) AS numeric(16,2))) AS numeric(16,2)) "
                   "AS suma_wartoscZ_R, "
                   "CAST(CAST(SUM(CAST(v.wartoscE * (1 - COALESCE(v.rabat, 0) / 100) AS numeric(16,2))) * f.kurs AS "
                   "numeric(16,2)) * (v.vat / CAST(100 AS numeric)) AS numeric(16,2)) AS wartosc_vat_R, "
                   "CAST(SUM(CAST(v.wartoscbruttoZ * (1 - COALESCE(v.rabat, 0) / 100) AS numeric(16,2))) AS "
                   "numeric(16,2)) AS suma_brutto_R "
                   "FROM v_fzw_pozycja v, fzw f WHERE v.id = f.id AND v.id = :ID "
                   "GROUP BY f.id, f.kurs, v.vat, v.rabat"));
    q.setParams({InternalInvoiceId});
    q.open();
    TFZWSummary s;
    // Present stays false here, and FillFromSummary then leaves the header's totals as they are.
    if (q.isEmpty())
        return s;
    s.Present = true;
    s.Rabat = q.field(QStringLiteral("rabatf")).asDecimal();
    // Travels with the summary for the caller; FillFromSummary does not assign it to a total.
    s.Waga = q.field(QStringLiteral("ilosckg")).asDecimal();
    s.ObrotNetto = q.field(QStringLiteral("suma_wartoscE")).asDecimal();
    s.ObrotNettoR = q.field(QStringLiteral("suma_wartoscE_R")).asDecimal();
    s.WartoscNetto = q.field(QStringLiteral("suma_wartoscZ")).asDecimal();
    s.WartoscNettoR = q.field(QStringLiteral("suma_wartoscZ_R")).asDecimal();
    s.KwotaVat = q.field(QStringLiteral("wartosc_vat")).asDecimal();
    s.KwotaVatR = q.field(QStringLiteral("wartosc_vat_R")).asDecimal();
    s.WartoscBrutto = q.field(QStringLiteral("suma_brutto")).asDecimal();
    s.WartoscBruttoR = q.field(QStringLiteral("suma_brutto_R")).asDecimal();
    return s;
}

Decimal FZWVatRate(Connection& C, int VatId)
{
    Query q(C, QStringLiteral("SELECT VAT FROM VAT WHERE ID = :ID"));
    q.setParams({VatId});
    q.open();
    // A missing row and a rate of 0 percent look the same to the caller.
    return q.isEmpty() ? Decimal() : q.field(0).asDecimal();
}

QString FZWCurrencyName(Connection& C, int CurrencyId)
{
    Query q(C, QStringLiteral("SELECT NAZWA FROM WALUTA WHERE ID = :ID"));
    q.setParams({CurrencyId});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

int OtherFZWOfInvoice(Connection& C, int InvoiceId, int InternalInvoiceId)
{
    // The invoice's own row is left out by id, since it can already stand in this transaction. The
    // order makes the lowest id the answer when there are several, so repeated calls name the same
    // one.
    Query q(C, QStringLiteral("SELECT ID FROM FZW WHERE X_FZ = :FZ AND ID <> :ID ORDER BY ID LIMIT 1"));
    q.setParams({InvoiceId, InternalInvoiceId});
    q.open();
    // Zero tells the caller that no other row was found.
    return q.isEmpty() ? 0 : q.field(0).asInteger();
}

} // namespace kel::purchases
