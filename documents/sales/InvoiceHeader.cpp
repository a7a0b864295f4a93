/*
 * Works out header values and lease lines for a sales invoice by SQL on the caller's connection,
 * so it sees that transaction's uncommitted rows. The customer functions fill plain structs and
 * leave applying them to the caller; the lease, price and discount functions write rows
 * themselves. NewInvoiceRow builds the first FS row without inserting it, and CustomerDefaults
 * later supplies what a chosen customer changes in it. Ids of 0 mean "none" in the structs and
 * become SQL nulls or absent values before they are stored, while currency uses -1 for the home
 * currency. Nothing here commits or rolls back, so a function that writes twice relies on the
 * caller's savepoint to keep both writes or neither.
 */
#include "documents/sales/InvoiceHeader.h"

#include "core/MirtUtils.h"
#include "documents/base/DocumentUtils.h"
#include "documents/sales/SalesQueries.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

namespace kel::sales {

using db::Connection;
using db::Query;

QString LastInvoiceGrossNote(bool Gross)
{
    return QStringLiteral("Podatek VAT liczony od cen ") + (Gross ? QStringLiteral("brutto") : QStringLiteral("netto")) +
           QStringLiteral(" jak dla ostatniej faktury dla klienta. (Ustawienie administracyjne)");
}

QDateTime DueDateAfter(const QDateTime& IssueDate, int Days)
{
    return IssueDate.addDays(Days);
}

int DaysBetween(const QDateTime& IssueDate, const QDateTime& DueDate)
{
    // An invalid date on either side gives 0, the same result as a due date on the issue day.
    if (!IssueDate.isValid() || !DueDate.isValid())
        return 0;
    // The time of day is dropped first: 23:00 on the 1st to 01:00 on the 2nd counts as 1 day. A
    // due date before the issue date gives a negative number.
    return int(IssueDate.date().daysTo(DueDate.date()));
}

TCustomerDefaults CustomerDefaults(Connection& C, const TCustomerDefaultsInput& In)
{
    TCustomerDefaults out;
    Query firma(C, QStringLiteral("SELECT FORMA_PLATNOSCI, X_KONTOBANKOWE, X_RABAT, X_WALUTA, UWAGI_EKSPORT "
                                  "  FROM FIRMA WHERE ID = :ID"));
    firma.setParams({In.CustomerId});
    firma.open();
    // False for customer 0 or an id with no row. The reads of firma below depend on it, so a
    // missing customer falls back to the company's payment form and to empty terms.
    const bool found = !firma.isEmpty();

    // a. the gross mode of the customer's newest VAT invoice
    if (In.LastInvoiceGrossMode && In.CustomerChanged && !In.IsReceipt && In.CustomerId != 0) {
        // Receipts, pro formas and advances are left out, and so is the document being written,
        // which this transaction can already see. Of several invoices with the same DATA the
        // highest ID counts.
        const QVariant gross = db::queryValue(C,
                                       QStringLiteral("SELECT B_BRUTTO FROM FS WHERE COALESCE(B_FS, FALSE) = TRUE "
                                                      "   AND COALESCE(B_PROFORMA, FALSE) = FALSE "
                                                      "   AND COALESCE(B_ZALICZKA, FALSE) = FALSE "
                                                      "   AND X_FIRMA = :F AND ID <> :ID "
                                                      " ORDER BY DATA DESC, ID DESC LIMIT 1"),
                                       {In.CustomerId, In.DocumentId});
        // Null when the customer has no such invoice: Gross then stays empty and the header keeps
        // the mode it has.
        if (!gross.isNull())
            out.Gross = gross.toBool();
    }

    // b. the payment form: the customer's, else the company's; "the last
    // invoice's" takes that invoice's form and its days.
    int form = In.CompanyPaymentForm;
    // Only a null falls back to the company's form. A stored 0 replaces it and leads to no payment
    // form at all.
    if (found && !firma.field(QStringLiteral("FORMA_PLATNOSCI")).isNull())
        form = firma.field(QStringLiteral("FORMA_PLATNOSCI")).asInteger();
    if (form == LastInvoicePaymentForm) {
        // The invoice being written is in this transaction: it never
        // counts as the customer's last.
        Query last(C, QStringLiteral("SELECT X_FORMAPLATNOSCI, CAST(TERMINPLATNOSCI AS date) - CAST(DATA AS date) "
                                     "  FROM FS WHERE X_FIRMA = :F AND ID <> :ID ORDER BY DATA DESC, ID DESC LIMIT 1"));
        last.setParams({In.CustomerId, In.DocumentId});
        last.open();
        const int lastForm = last.isEmpty() ? 0 : last.field(0).asInteger();
        // With no earlier invoice, or one without a form, both the form and the due date stay
        // empty and the header keeps its own. Otherwise the days are carried over: a last invoice
        // of 1 March due 15 March gives 14, so one issued 10 April is due 24 April. An advance
        // takes the form but no date.
        if (lastForm != 0) {
            out.PaymentForm = lastForm;
            if (!In.IsAdvance)
                out.DueDate = DueDateAfter(In.Date, last.field(1).asInteger());
        }
    } else if (form != 0) {
        // DueDate is left empty here, which tells the caller to count the days of this form
        // itself.
        out.PaymentForm = form;
    }

    // c. the customer's bank account
    if (found && firma.field(QStringLiteral("X_KONTOBANKOWE")).asInteger() != 0)
        out.Account = firma.field(QStringLiteral("X_KONTOBANKOWE")).asInteger();

    // d. discount and currency, only when the user picks the customer: a
    // document prepared by a generator keeps its own.
    if (!In.Loading) {
        // From here on, empty is a value too: without a discount, currency or customer row the
        // result is a null discount, currency -1 and, except for exports, empty remarks, and these
        // replace what the header held.
        out.TakesDiscountAndCurrency = true;
        const int discount = found ? firma.field(QStringLiteral("X_RABAT")).asInteger() : 0;
        out.Discount = discount != 0 ? QVariant(discount) : QVariant();
        const int currency = found ? firma.field(QStringLiteral("X_WALUTA")).asInteger() : 0;
        out.Currency = currency != 0 ? currency : -1;
        // f. the customer's standing remarks for its VAT invoices
        if (!In.IsExport)
            out.Remarks = found ? firma.field(QStringLiteral("UWAGI_EKSPORT")).asString() : QString();
    }
    return out;
}

QVector<TActiveLease> ActiveLeases(Connection& C, int CustomerId, int DocumentId)
{
    QVector<TActiveLease> out;
    // A lease is skipped once any line of the invoice carries its goods, so two leases of the same
    // goods both disappear after one is billed. A lease without goods stays listed, because a null
    // matches no line and the join to TOWAR is an outer one. X_WZ is the linked issue with the
    // lowest link ID.
    Query q(C, QStringLiteral(
                   "SELECT D.ID, D.X_TOWAR, T.X_VAT, T.X_JEDNOSTKAMIARY, "
                   "       (SELECT X.X_WZ FROM WZ_X_DZ X WHERE X.X_DZ = D.ID ORDER BY X.ID LIMIT 1) AS X_WZ "
                   "  FROM DZ D LEFT JOIN TOWAR T ON T.ID = D.X_TOWAR "
                   " WHERE D.X_FIRMA = :F AND COALESCE(D.B_AKTYWNA, false) "
                   "   AND NOT EXISTS (SELECT 1 FROM FS_X_POZYCJA P WHERE P.X_FS = :FS AND P.X_TOWAR = D.X_TOWAR) "
                   " ORDER BY D.DATA, D.ID"));
    q.setParams({CustomerId, DocumentId});
    q.open();
    // The values fill TActiveLease by position, so the order of the selected columns must match
    // the order of the struct's fields.
    for (bool ok = q.first(); ok; ok = q.next())
        out.append({q.field(0).asInteger(), q.field(1).asInteger(), q.field(2).asInteger(), q.field(3).asInteger(),
                    q.field(4).asInteger()});
    return out;
}

bool LeaseDueForBilling(Connection& C, int LeaseId)
{
    // MAX over no rows is null, which COALESCE turns into true. A lease billed to 31 March gives
    // false on 31 March and true from 1 April.
    return db::queryValue(C,
                   QStringLiteral("SELECT COALESCE(CURRENT_DATE > MAX(DATADO), true) FROM DZ_ROZLICZENIE WHERE X_DZ = :DZ"),
                   {LeaseId})
        .toBool();
}

int AddLeaseBillingLine(Connection& C, int DocumentId, const TActiveLease& Lease, const QDate& From, const QDate& To,
                        const Decimal& Amount)
{
    // MAX without GROUP BY returns one row even for an invoice with no lines, so the insert works
    // there too and gives LP 1; after a highest LP of 4 the new line gets 5. Goods, VAT and unit
    // ids of 0 are stored as null.
    const int line =
        db::queryValue(C,
                QStringLiteral("INSERT INTO FS_X_POZYCJA (LP, X_FS, X_TOWAR, X_VAT, ILOSC, CENANETTO, X_JEDNOSTKAMIARY) "
                               "SELECT COALESCE(MAX(P.LP), 0) + 1, CAST(:FS AS integer), CAST(:T AS integer), "
                               "       CAST(:V AS integer), 1, CAST(:A AS numeric), CAST(:J AS integer) "
                               "  FROM FS_X_POZYCJA P WHERE P.X_FS = :FS RETURNING ID"),
                {DocumentId, Lease.GoodsId == 0 ? QVariant() : QVariant(Lease.GoodsId),
                 Lease.VatId == 0 ? QVariant() : QVariant(Lease.VatId), QVariant::fromValue(Amount),
                 Lease.UnitId == 0 ? QVariant() : QVariant(Lease.UnitId)})
            .toInt();
    // Must follow the line's insert: the billing row refers to the line's new id and takes its
    // text from that line. DATADO written here is what LeaseDueForBilling reads next time.
    db::queryValue(C,
            QStringLiteral("INSERT INTO DZ_ROZLICZENIE (X_DZ, X_FS_X_POZYCJA, DATAOD, DATADO, WARTOSC, TRESC) "
                           "VALUES (:DZ, :P, :OD, :DO, CAST(:A AS numeric), GET_TOWAR_FS_X_POZYCJA(:P)) RETURNING ID"),
            {Lease.Id, line, From, To, QVariant::fromValue(Amount)});
    return line;
}

void ConvertLinePrices(Connection& C, int DocumentId, bool Gross, const Decimal& Factor)
{
    ConvertLinePrices(C, QStringLiteral("FS_X_POZYCJA"), QStringLiteral("X_FS"), DocumentId, Gross, Factor);
}

void ConvertLinePrices(Connection& C, const QString& LinesTable, const QString& ParentField, int DocumentId, bool Gross,
                       const Decimal& Factor)
{
    // Just the price column of the chosen mode is multiplied; the other one is not touched here.
    // The column name is one of two literals, while the table and parent names are quoted, which
    // makes PostgreSQL match their case, hence the lower case.
    const QString price = Gross ? QStringLiteral("CENABRUTTO") : QStringLiteral("CENANETTO");
    // The exact product of the price and the factor, cut to grosze by the
    // server's rounding (halves away from zero).
    Query q(C, QStringLiteral("UPDATE %1 SET %2 = CAST(%2 * CAST(:F AS numeric) AS DECIMAL(16,2)) WHERE %3 = :D")
                   .arg(Connection::quoteIdentifier(LinesTable.toLower()), price,
                        Connection::quoteIdentifier(ParentField.toLower())));
    // With a price of 10.05 and a factor of 1.5 the product 15.075 is stored as 15.08. Each call
    // rounds, so going back may not restore the price: 10.01 times 0.25 gives 2.50, and 2.50 times
    // 4 gives 10.00.
    q.setParams({QVariant::fromValue(Factor), DocumentId});
    q.exec();
}

std::optional<Decimal> ParseDiscountText(const QString& Text)
{
    // Trimmed before and after the percent sign is cut, so "7.5 %" is read like "7.5%". One sign
    // is removed; "7%%" then fails the pattern.
    QString t = Text.trimmed();
    if (t.endsWith(QLatin1Char('%')))
        t.chop(1);
    t = t.trimmed();
    // Digits are required on both sides of the separator and no sign is allowed: "7,5" passes,
    // while "-5", ".5" and "7." give no value, as does empty text.
    if (t.isEmpty() || !QRegularExpression(QStringLiteral("^[0-9]+([.,][0-9]+)?$")).match(t).hasMatch())
        return std::nullopt;
    return Decimal::parseUserText(t);
}

int DiscountRowFor(Connection& C, const Decimal& Percent)
{
    // The comparison is numeric, so 7.5 finds a row stored as 7.50. Among duplicates the lowest ID
    // wins, which keeps the answer stable.
    const QVariant found =
        db::queryValue(C, QStringLiteral("SELECT ID FROM RABAT WHERE RABAT = CAST(:R AS numeric) ORDER BY ID LIMIT 1"),
                {QVariant::fromValue(Percent)});
    if (!found.isNull())
        return found.toInt();
    return db::queryValue(C, QStringLiteral("INSERT INTO RABAT (NAZWA, RABAT) VALUES (:N, CAST(:R AS numeric)) RETURNING ID"),
                   {FloatToSQLStr(Percent) + QLatin1Char('%'), QVariant::fromValue(Percent)})
        .toInt();
}

int PaymentFormDays(Connection& C, int FormId)
{
    // A form that does not exist gives a null value, which converts to 0 days like a null DNI.
    return db::queryValue(C, QStringLiteral("SELECT COALESCE(DNI, 0) FROM FORMAPLATNOSCI WHERE ID = :ID"), {FormId}).toInt();
}

bool PaymentFormSettlesAtOnce(Connection& C, int FormId)
{
    return db::queryValue(C, QStringLiteral("SELECT COALESCE(ROZLICZ, false) FROM FORMAPLATNOSCI WHERE ID = :ID"), {FormId})
        .toBool();
}

TNewInvoiceRow NewInvoiceRow(Connection& C, TInvoiceVariant Variant, const TNewInvoiceSettings& S)
{
    const bool receipt = Variant == TInvoiceVariant::Receipt;
    const bool proForma = Variant == TInvoiceVariant::ProForma;
    const bool advance = Variant == TInvoiceVariant::Advance;
    // One reading of the server's clock serves the issue date, sale date, due date and pro forma
    // number, so they cannot fall on different days around midnight.
    const QDateTime now = ServerNow(C);
    TNewInvoiceRow out;
    QVariantMap& v = out.Values;
    out.Number = S.Number;
    if (receipt || proForma) {
        // Receipts and pro formas take no number from the invoice numbering: their IDX is 0. A
        // receipt keeps NR "0", while a pro forma replaces it below with its own number.
        v[QStringLiteral("IDX")] = 0;
        v[QStringLiteral("NR")] = QStringLiteral("0");
        if (receipt && S.ReceiptCustomer > 0)
            v[QStringLiteral("X_FIRMA")] = S.ReceiptCustomer;
        if (proForma) {
            const TProFormaNumber n = NextProFormaNumber(C, now.date());
            v[QStringLiteral("IDXPROFORMA")] = n.Idx;
            v[QStringLiteral("NRPROFORMA")] = n.Number;
            v[QStringLiteral("NR")] = n.Number;
            out.Number = n.Number;
        }
    } else {
        v[QStringLiteral("IDX")] = S.Idx;
        v[QStringLiteral("NR")] = S.Number;
    }
    v[QStringLiteral("DATA")] = now;
    v[QStringLiteral("DATASPRZEDAZY")] = now;
    v[QStringLiteral("X_UZYTKOWNIK")] = S.UserId;
    v[QStringLiteral("IMIENAZWISKO")] = S.UserName;
    // Both 0 and -1 in the settings mean the home currency; the row stores -1, to go with the rate
    // of 1 below.
    v[QStringLiteral("X_WALUTA")] = S.Currency == 0 ? -1 : S.Currency;
    v[QStringLiteral("KURSWALUTY")] = 1;
    v[QStringLiteral("B_BRUTTO")] = receipt || S.GrossPrices;
    // "The last invoice's form" has no meaning before there is a customer.
    int form = 0;
    // When the form is skipped, X_FORMAPLATNOSCI stays out of the row and the due date is counted
    // for form 0.
    if (S.PaymentForm != 0 && S.PaymentForm != LastInvoicePaymentForm) {
        form = S.PaymentForm;
        v[QStringLiteral("X_FORMAPLATNOSCI")] = form;
    }
    // An advance invoice is due the day it is paid.
    const int days = advance ? 0 : DefaultPaymentFormDays(C, form);
    v[QStringLiteral("TERMINPLATNOSCI")] = now.addDays(days);
    const int account = S.Account != 0 ? S.Account : FirstActiveBankAccount(C);
    if (account != 0)
        v[QStringLiteral("X_KONTOBANKOWE")] = account;
    // True for pro formas and advances as well, which is why the search for a customer's last VAT
    // invoice in CustomerDefaults has to exclude those two by their own flags.
    v[QStringLiteral("B_FS")] = !receipt;
    v[QStringLiteral("B_PF")] = receipt;
    v[QStringLiteral("ZAREJ")] = false;
    v[QStringLiteral("B_PROFORMA")] = proForma;
    v[QStringLiteral("B_ZALICZKA")] = advance;
    v[QStringLiteral("SESSION_ID")] = GetSessionId(C);
    const QVariant marking = DefaultInvoiceMarking(C);
    if (!marking.isNull())
        v[QStringLiteral("X_FS_OZNACZENIE")] = marking;
    if (!advance) {
        const QVariant kind = FirstInvoiceDateKind(C, now);
        if (!kind.isNull())
            v[QStringLiteral("X_FS_DATA")] = kind;
    }
    return out;
}

std::optional<TInvoiceCustomer> InvoiceCustomer(Connection& C, int CustomerId)
{
    // Inside the lateral query N is the receivables table, outside it is the sum. The sum yields
    // one row even with no receivables, so the customer is not lost. An invoice due today is not
    // overdue yet.
    Query q(C, QStringLiteral(
                   "SELECT F.NAZWA, F.NAZWAZWYCZAJOWA, "
                   "       CAST('Domyślny rabat: ' || to_char(COALESCE(R.RABAT, 0), 'FM9999999990.0000') || '%' || E'\\r\\n' "
                   "            || 'Ostatni rabat: ' || OSTATNIRABAT(F.ID) || E'\\r\\n' "
                   "            || 'Ostatni termin płatności: ' || OSTATNITERMIN(F.ID) AS varchar(300)) AS RABATOPIS, "
                   "       CAST('Zaległe należności:  ' || to_char(COALESCE(N.SUMA, 0), 'FM999999999990.00') || ' ' "
                   "            || COALESCE(W.SYMBOL, 'zł') AS varchar(100)) AS NALEZNOSC, "
                   "       COALESCE(N.SUMA, 0) AS NALEZNOSC_SUMA "
                   "  FROM V_FIRMA F "
                   "  LEFT JOIN RABAT R ON R.ID = F.X_RABAT "
                   "  LEFT JOIN WALUTA W ON W.ID = -1 "
                   "  LEFT JOIN LATERAL (SELECT SUM(N.KWOTA) AS SUMA FROM NALEZNOSC N JOIN FS S ON S.ID = N.X_DOKUMENT "
                   "                      WHERE N.TYPDOKUMENTU = 3 AND S.X_FIRMA = F.ID AND N.KWOTA > 0 "
                   "                        AND CAST(S.TERMINPLATNOSCI AS date) < CURRENT_DATE) N ON true "
                   " WHERE F.ID = :ID"));
    q.setParams({CustomerId});
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    TInvoiceCustomer out;
    out.Name = q.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString().trimmed();
    if (out.Name.isEmpty())
        out.Name = q.field(QStringLiteral("NAZWA")).asString();
    out.DiscountText = q.field(QStringLiteral("RABATOPIS")).asString();
    out.Overdue = q.field(QStringLiteral("NALEZNOSC_SUMA")).asDecimal();
    // Overdue is filled in either case, 0 included; the text is set for a positive sum alone, so
    // an empty text means there is nothing to show.
    if (out.Overdue > Decimal())
        out.OverdueText = q.field(QStringLiteral("NALEZNOSC")).asString();
    return out;
}

}  // namespace kel::sales
