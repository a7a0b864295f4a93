/*
 * Supplies the facts the purchase invoice's save decides on, and the few column writes it makes
 * itself. Nearly all reads pass through one savepoint helper, with counts layered on top of it;
 * the duplicate number check alone goes straight to the main connection. The reads look at the
 * tables, not at the window's editors, so pending edits have to be posted before them. Missing
 * rows come back as defaults or 0, not as errors.
 */
#include "documents/purchases/PurchaseSaveQueries.h"

#include "documents/base/DocumentKinds.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::execStatement;
using kel::db::Query;

namespace kel::purchases {

namespace {

// A read under a savepoint: a failing statement cannot abort the window's
// transaction and take the user's work with it.
template <class Step>
void read(Connection& C, Step&& step)
{
    // RunUnderSavepoint reports a failure by its result and fills in the error. It is thrown again
    // here so that callers get an exception, as from a plain query.
    kel::db::DbError error{QString()};
    if (!kel::db::RunUnderSavepoint(C, step, &error))
        throw error;
}

int count(Connection& C, const QString& Sql, const QVariantList& Params)
{
    // The result is carried out of the step by reference; a NULL or missing value becomes 0.
    int n = 0;
    read(C, [&] { n = kel::db::queryValue(C, Sql, Params).toInt(); });
    return n;
}

} // namespace

TPurchaseInvoiceHeader ReadPurchaseInvoiceHeader(Connection& C, int FzId)
{
    TPurchaseInvoiceHeader h;
    read(C, [&] {
        // The fields are read below by position, so the column order and the indexes must change
        // together. The left join keeps an invoice without a payment form. An invoice issued on 1
        // March at 10:00 and entered on 31 March at 10:00 is not late, a minute later it is; a
        // missing date counts as not late. IS DISTINCT FROM treats two missing dates as equal and
        // one missing date as a difference.
        Query q(C, QStringLiteral(
                       "SELECT F.DATA, COALESCE(F.X_FIRMA, 0), COALESCE(F.X_FORMAPLATNOSCI, 0), "
                       "       COALESCE(P.ROZLICZ, false), COALESCE(F.NRORG, ''), "
                       "       CAST(COALESCE(F.KURSWALUTY, 0) AS numeric(14,4)), COALESCE(F.X_WALUTA, -1), "
                       "       F.DATAKURSU IS NOT NULL, CAST(COALESCE(F.CLO, 0) AS numeric(16,2)), "
                       "       CAST(COALESCE(F.WARTOSCBRUTTO, 0) AS numeric(16,2)), "
                       "       COALESCE(F.DATA > F.DATAWYSTAWIENIA + INTERVAL '30 days', false), "
                       "       F.DATA_ZOBOWIAZANIA IS DISTINCT FROM F.DATAWYSTAWIENIA "
                       "  FROM FZ F LEFT JOIN FORMAPLATNOSCI P ON P.ID = F.X_FORMAPLATNOSCI WHERE F.ID = :FZ"));
        q.setParam(0, FzId);
        q.open();
        // This leaves only the step, not the function: the header is returned with Found false and
        // its defaults.
        if (q.isEmpty())
            return;
        h.Found = true;
        h.EntryDate = q.field(0).asDateTime();
        h.SupplierId = q.field(1).asInteger();
        h.PaymentFormId = q.field(2).asInteger();
        h.PaymentFormSettles = q.field(3).asBoolean();
        h.OriginalNumber = q.field(4).asString();
        h.Rate = q.field(5).asDecimal();
        h.CurrencyId = q.field(6).asInteger();
        h.HasRateDate = q.field(7).asBoolean();
        h.Customs = q.field(8).asDecimal();
        h.Gross = q.field(9).asDecimal();
        h.EnteredLate = q.field(10).asBoolean();
        h.PayableDateDiffers = q.field(11).asBoolean();
    });
    return h;
}

int CountLinesNotAboveZero(Connection& C, int FzId)
{
    // Missing values count as 0, and a line failing on both quantity and price is counted once.
    return count(C,
                 QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA WHERE X_FZ = :FZ "
                                "AND (COALESCE(ILOSC, 0) <= 0 OR COALESCE(CENANETTO, 0) <= 0)"),
                 {FzId});
}

int CountGoodsWithoutCustomsRate(Connection& C, int FzId)
{
    // A rate of 0 counts as given; only NULL is missing.
    return count(C,
                 QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA P JOIN TOWAR T ON T.ID = P.X_TOWAR "
                                "WHERE P.X_FZ = :FZ AND T.B_USLUGA = 0 AND P.CLO_STAWKA IS NULL"),
                 {FzId});
}

bool CustomsRatesSumToZero(Connection& C, int FzId)
{
    // An invoice without lines, or with no rate on any line, also gives true, since the empty sum
    // is taken as 0.
    return count(C,
                 QStringLiteral("SELECT CASE WHEN COALESCE(SUM(CLO_STAWKA), 0) = 0 THEN 1 ELSE 0 END "
                                "FROM FZ_X_POZYCJA WHERE X_FZ = :FZ"),
                 {FzId}) == 1;
}

int CountLines(Connection& C, int FzId)
{
    return count(C, QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA WHERE X_FZ = :FZ"), {FzId});
}

int CountGoodsLines(Connection& C, int FzId)
{
    return count(C,
                 QStringLiteral("SELECT COUNT(*) FROM FZ_X_POZYCJA X JOIN TOWAR T ON T.ID = X.X_TOWAR "
                                "WHERE X.X_FZ = :FZ AND T.B_USLUGA = 0"),
                 {FzId});
}

// " fv 1 " and "FV 1" count as the same number. Stored blank numbers are left out, so a blank
// OriginalNumber finds nothing, and the last condition keeps the invoice from matching itself.
int CountOtherInvoicesWithNumber(Connection& Main, int SupplierId, const QString& OriginalNumber, int FzId)
{
    // The same form as the unique index, so that the index serves the check.
    // The main connection holds no transaction that a failure could abort.
    return kel::db::queryValue(Main,
                 QStringLiteral("SELECT COUNT(*) FROM FZ WHERE X_FIRMA = :F AND TRIM(NRORG) <> '' "
                                "AND UPPER(TRIM(NRORG)) = UPPER(TRIM(CAST(:N AS varchar))) AND ID <> :ID"),
                 {SupplierId, OriginalNumber, FzId})
        .toInt();
}

bool IsOriginalNumberTaken(const kel::db::DbError& Error)
{
    // 23505 is the SQLSTATE of any unique violation, so the index name is looked for as well. This
    // catches what the count before it cannot: two workstations may both find the number free
    // before either commits.
    return Error.sqlState() == QLatin1String("23505") &&
           Error.message().contains(QLatin1String("fz_nrorg_uk"), Qt::CaseInsensitive);
}

int CountLinkedReceipts(Connection& C, int FzId)
{
    return count(C, QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ WHERE X_FZ = :FZ"), {FzId});
}

int CountHandMadeLinkedReceipts(Connection& C, int FzId)
{
    // A receipt with no B_AUTO value counts as made by hand.
    return count(C,
                 QStringLiteral("SELECT COUNT(*) FROM PZ_X_FZ X JOIN PZ ON PZ.ID = X.X_PZ "
                                "WHERE X.X_FZ = :FZ AND NOT COALESCE(PZ.B_AUTO, false)"),
                 {FzId});
}

int CountIssuedFromReceipts(Connection& C, int FzId)
{
    // The kind is tested because X_DOKUMENT_X_TOWAR alone does not say which kind of document the
    // line belongs to. Nested IN conditions count each KOSZT row once, where joins could repeat
    // it.
    return count(C,
                 QStringLiteral("SELECT COUNT(*) FROM KOSZT WHERE TYPDOKUMENTU = :K AND X_DOKUMENT_X_TOWAR IN "
                                "(SELECT ID FROM PZ_X_TOWAR WHERE X_PZ IN (SELECT X_PZ FROM PZ_X_FZ WHERE X_FZ = :FZ))"),
                 {int(dkPZ), FzId});
}

TPayable ReadPayable(Connection& C, int FzId)
{
    TPayable p;
    read(C, [&] {
        // With several payables the one with the lowest ID is read; with none the result keeps Id
        // 0.
        Query q(C, QStringLiteral("SELECT ID, CAST(COALESCE(KWOTA, 0) AS numeric(16,2)), "
                                  "       CAST(COALESCE(ZOBOWIAZANIE, 0) AS numeric(16,2)) "
                                  "  FROM ZOBOWIAZANIE WHERE X_DOKUMENT = :FZ AND TYPDOKUMENTU = :K ORDER BY ID LIMIT 1"));
        q.setParams({FzId, int(dkFZ)});
        q.open();
        if (q.isEmpty())
            return;
        p.Id = q.field(0).asInteger();
        p.Remainder = q.field(1).asDecimal();
        p.Amount = q.field(2).asDecimal();
    });
    return p;
}

int ServerYear(Connection& C)
{
    // The count helper serves here as a plain integer read under a savepoint.
    return count(C, QStringLiteral("SELECT CAST(EXTRACT(YEAR FROM LOCALTIMESTAMP) AS integer)"), {});
}

void SetPayableDateToIssueDate(Connection& C, int FzId)
{
    // The writes do not go through read(), so no savepoint is set here to shield the transaction
    // from a failure.
    execStatement(C, QStringLiteral("UPDATE FZ SET DATA_ZOBOWIAZANIA = DATAWYSTAWIENIA WHERE ID = :FZ"), {FzId});
}

void RestoreEntryDate(Connection& C, int FzId, const QDateTime& EntryDate)
{
    // The row is written only when the date differs, so an unchanged date causes no update; a DATA
    // of NULL counts as different from a given date.
    execStatement(C, QStringLiteral("UPDATE FZ SET DATA = :D WHERE ID = :FZ AND DATA IS DISTINCT FROM :D2"),
                  {EntryDate, FzId, EntryDate});
}

QString OriginalNumberTakenText()
{
    return QStringLiteral("Numer oryginalnej faktury zakupu\r\npowinien być unikalny dla wybranego kontrahenta");
}

} // namespace kel::purchases
