/*
 * Builds the SQL and bound values of the VAT register lists and supplies their captions, rates and
 * column names. For the newer register, ReadRegisterRates runs first, since its suffixes become
 * the rate columns of RegisterQuery; OldRegisterQuery needs no such step, as its columns come from
 * the constant table in FixedRates. Both go through listSql, which chains the documents (D), their
 * values per rate (W), the rounded amounts with suffix (L) and the sums per document (S), then
 * joins the descriptive fields. Parts of the statement refer to each other by these aliases and by
 * parameter names, so renaming one means following it through every helper.
 */
#include "reports/vatregister/VatRegisterQueries.h"

#include "core/KelException.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QRegularExpression>
#include <QSet>

namespace kel::vatregister {

// Check a number from outside here before using it as a kind. The switches below do not refuse a
// foreign number: they answer it through their default arm. Valid are 0 to 3; -1 and 4 are
// refused.
bool IsRegisterKind(int Kind) { return Kind >= 0 && Kind < RegisterKindCount; }

// The position of a caption is its kind, so the order must stay that of TRegisterKind: index 2 is
// rkReceipts.
QStringList RegisterKindCaptions()
{
    return {QStringLiteral("Faktury VAT i paragonów"), QStringLiteral("Faktur VAT"), QStringLiteral("Paragonów"),
            QStringLiteral("Faktur zakupów")};
}

// Invoices and receipts share one code, because both are rows of FS; their corrections share the
// one for KFS. The code goes both into the profile filter and into the profile name column, which
// must agree for a row to show the profile it was selected by.
int ProfileDocumentKind(int Kind, bool Corrections)
{
    if (Kind == rkPurchases)
        return Corrections ? 6 : 4;
    return Corrections ? 5 : 3;
}

// Period is inserted as given; the default arm serves rkPurchases.
QString DocumentsTabCaption(int Kind, const QString& Period)
{
    switch (Kind) {
    case rkSalesAndReceipts: return QStringLiteral("Rejestr faktur VAT i paragonów %1").arg(Period);
    case rkInvoices: return QStringLiteral("Rejestr faktur VAT %1").arg(Period);
    case rkReceipts: return QStringLiteral("Rejestr paragonów %1").arg(Period);
    default: return QStringLiteral("Rejestr faktur zakupów %1").arg(Period);
    }
}

// The default arm covers both rkSalesAndReceipts and rkInvoices, whose corrections carry the same
// caption.
QString CorrectionsTabCaption(int Kind, const QString& Period)
{
    switch (Kind) {
    case rkReceipts: return QStringLiteral("Rejestr korekt paragonów %1").arg(Period);
    case rkPurchases: return QStringLiteral("Rejestr korekt faktur zakupów %1").arg(Period);
    default: return QStringLiteral("Rejestr korekt VAT %1").arg(Period);
    }
}

QString RegisterTitle(int Kind)
{
    switch (Kind) {
    case rkSalesAndReceipts: return QStringLiteral("REJESTR - FAKTURY VAT i PARAGONY FISKALNE");
    case rkInvoices: return QStringLiteral("REJESTR - FAKTURY VAT");
    case rkReceipts: return QStringLiteral("REJESTR - PARAGONY FISKALNE");
    default: return QStringLiteral("REJESTR - FAKTURY ZAKUPU");
    }
}

// Sales invoices and purchase invoices share the default caption; RegisterTitle is what tells them
// apart on paper.
QString RegisterSumCaption(int Kind)
{
    switch (Kind) {
    case rkSalesAndReceipts: return QStringLiteral("RAZEM FAKTURY I PARAGONY FISKALNE:");
    case rkReceipts: return QStringLiteral("RAZEM PARAGONY:");
    default: return QStringLiteral("RAZEM FAKTURY:");
    }
}

QString CorrectionsSumCaption() { return QStringLiteral("RAZEM KOREKTY:"); }

// ---- rates

namespace {

// A rate as a caption shows it: "23", "8,5".
QString rateText(const kel::Decimal& Rate)
{
    // The decimal point becomes the Polish comma, so a rate of 8.5 reads "8,5"; the percent sign
    // is added by the caller.
    return Rate.normalized().toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TRegisterRates ReadRegisterRates(kel::db::Connection& C, int Kind, bool Corrections, const TReportPeriod& Period)
{
    // The function counts whole days: it gets the first and the last day.
    kel::db::Query q(C, QStringLiteral(
        "SELECT GET_VAT_NAZWA_REJESTR(V.NAZWA, CAST(V.VAT AS integer)) AS U_NAME, V.NAZWA, V.VAT "
        "FROM GET_VAT_REJESTR(CAST(:TYP AS integer), CAST(:REJESTR_KOREKT AS boolean), "
        "CAST(:START_DATE AS timestamp), CAST(:END_DATE AS timestamp)) V "
        "ORDER BY V.VAT DESC, V.ID"));
    q.setParam(QStringLiteral("TYP"), Kind);
    q.setParam(QStringLiteral("REJESTR_KOREKT"), Corrections);
    q.setParam(QStringLiteral("START_DATE"), Period.From);
    // Until is the first day after the period, so one day is taken off: for January it is 1
    // February and the function gets 31 January. The list queries bind Until unchanged.
    q.setParam(QStringLiteral("END_DATE"), Period.Until.addDays(-1));
    q.open();
    TRegisterRates out;
    // Suffixes already taken, in lower case, because NetField and VatField lower the suffix as
    // well and a column name must not be made twice.
    QSet<QString> seen;
    // Rows come highest rate first, with the id deciding between equal rates, so the first one met
    // with a suffix is the one kept and the order is the same in each run.
    for (bool more = q.first(); more; more = q.next()) {
        TRegisterRate r;
        r.Name = q.field(QStringLiteral("U_NAME")).asString();
        r.Rate = q.field(QStringLiteral("VAT")).asDecimal();
        // Several rates can have the number zero, such as 0% and "zw", so a zero rate is captioned
        // by its name; the others show their number, as "23%".
        r.Caption = r.IsZero() ? q.field(QStringLiteral("NAZWA")).asString() : rateText(r.Rate) + QLatin1Char('%');
        // Two rates of one suffix share its columns (the rows are summed
        // by suffix): the higher one names them.
        if (seen.contains(r.Name.toLower()))
            continue;
        seen.insert(r.Name.toLower());
        out.append(r);
    }
    return out;
}

bool ValidRateSuffix(const QString& Suffix)
{
    // The plus sign demands at least one character, so an empty suffix fails, as do "8,5" and
    // letters with Polish diacritics.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]+$"));
    return allowed.match(Suffix).hasMatch();
}

void CheckRateSuffixes(const TRegisterRates& Rates)
{
    // Stops at the first rate that fails and names that one; an empty list passes.
    for (const TRegisterRate& r : Rates)
        if (!ValidRateSuffix(r.Name))
            throw kel::KelException(
                QStringLiteral("Stawka VAT „%1” ma w rejestrze nazwę kolumny „%2”, której nie można użyć "
                               "(dozwolone są tylko litery, cyfry i „_”). Zmień nazwę stawki w słowniku stawek VAT.")
                    .arg(r.Caption, r.Name));
}

// Lower case keeps the quoted name equal to what PostgreSQL makes of an unquoted one: "ZW" gives
// nettozw, which NETTOZW without quotes also finds.
QString NetField(const QString& Suffix) { return QStringLiteral("netto") + Suffix.toLower(); }
QString VatField(const QString& Suffix) { return QStringLiteral("vat") + Suffix.toLower(); }

// ---- the lists

namespace {

// One rate column pair: its two names and what the row's rate is compared
// with (program text: a bound parameter or a predefined rate id).
struct TColumn {
    // Net and Vat are held without quotes; listSql quotes them where they enter the statement.
    QString Net;
    QString Vat;
    // A condition on a row of L, such as "L.X_VAT = -1" for the older register or "L.SFX =
    // CAST(:SFX0 AS varchar)" for the newer one. It is pasted into the statement as it stands, so
    // no text from the data may go into it.
    QString Match;
};

// The documents of the list in the period: one row each with the fields
// the outer select shows, its kind of values (0 plain, 1 advance invoice,
// 2 final invoice) and its rate to the home currency.
QString documentsSql(int Kind, bool Corrections)
{
    // Every branch below names its main table D and ends inside its WHERE clause. This lets
    // listSql append further " AND ..." conditions on D, and lets one period condition serve all
    // four tables. The values OD and DO are bound by the two public query functions.
    const QString period = PeriodCondition(QStringLiteral("D.DATA"));
    if (Kind == rkPurchases) {
        if (Corrections)
            return QStringLiteral(
                       "SELECT D.ID, D.IDX, D.DATA AS DATA_T, CAST(COALESCE(NULLIF(D.NRORG, ''), D.NR) AS varchar(100)) AS NR, "
                       "CAST(NULL AS varchar(50)) AS NRPAR, CAST(NULL AS varchar(50)) AS NRDF, "
                       "CAST(D.DATA_ZAKUPU AS date) AS DATASPRZEDAZY, CAST(D.TERMINPLATNOSCI AS date) AS TERMINPLATNOSCI, "
                       "D.X_FIRMA, D.X_FORMAPLATNOSCI, D.X_WALUTA, COALESCE(D.KURSWALUTY, 1) AS KURS, 0 AS ZAL "
                       "FROM KFZ D WHERE ") +
                   period;
        // Purchases have no receipt or DF number and no advance handling here, so typed NULLs and
        // a ZAL of 0 fill those columns; the outer select can then read the same names for every
        // kind. DATASPRZEDAZY carries the issue date for an invoice and the purchase date for a
        // correction.
        return QStringLiteral(
                   "SELECT D.ID, D.IDX, D.DATA AS DATA_T, CAST(D.NRORG AS varchar(100)) AS NR, "
                   "CAST(NULL AS varchar(50)) AS NRPAR, CAST(NULL AS varchar(50)) AS NRDF, "
                   "CAST(D.DATAWYSTAWIENIA AS date) AS DATASPRZEDAZY, CAST(D.TERMINPLATNOSCI AS date) AS TERMINPLATNOSCI, "
                   "D.X_FIRMA, D.X_FORMAPLATNOSCI, D.X_WALUTA, COALESCE(D.KURSWALUTY, 1) AS KURS, 0 AS ZAL "
                   "FROM FZ D WHERE ") +
               period;
    }
    if (Corrections) {
        // The corrected document decides which register a correction belongs to. It is joined with
        // LEFT JOIN, so a correction without one has F.ID NULL; such a correction is listed with
        // the invoices and in the joint register, but not with the receipts.
        QString which;
        switch (Kind) {
        case rkInvoices:
            which = QStringLiteral("(F.ID IS NULL OR (COALESCE(F.B_FS, false) AND NOT COALESCE(F.B_PROFORMA, false)))");
            break;
        case rkReceipts:
            which = QStringLiteral("(COALESCE(F.B_PF, false) AND NOT COALESCE(F.B_FS, false) "
                                   "AND NOT COALESCE(F.B_PROFORMA, false))");
            break;
        default:
            which = QStringLiteral("(F.ID IS NULL OR NOT COALESCE(F.B_PROFORMA, false))");
        }
        // X_FS is selected in this branch alone, because valuesSql needs it to find the advance
        // rows of the corrected invoice. A missing exchange rate counts as 1, which leaves the
        // amounts as they are.
        return QStringLiteral(
                   "SELECT D.ID, D.IDX, D.DATA AS DATA_T, CAST(D.NR AS varchar(100)) AS NR, "
                   "CAST(NULL AS varchar(50)) AS NRPAR, CAST(NULL AS varchar(50)) AS NRDF, "
                   "CAST(D.DATASPRZEDAZY AS date) AS DATASPRZEDAZY, CAST(D.TERMINPLATNOSCI AS date) AS TERMINPLATNOSCI, "
                   "D.X_FIRMA, D.X_FORMAPLATNOSCI, D.X_WALUTA, COALESCE(D.KURSWALUTY, 1) AS KURS, "
                   "CASE WHEN COALESCE(D.B_ZALICZKA, false) THEN 1 ELSE 0 END AS ZAL, D.X_FS "
                   "FROM KFS D LEFT JOIN FS F ON F.ID = D.X_FS WHERE ") +
               period + QStringLiteral(" AND ") + which;
    }
    QString which;
    // A document flagged both as invoice and as receipt counts as an invoice, so the two single
    // registers do not overlap and together hold what the joint one holds. The joint condition
    // needs its outer brackets: without them the AND before it would bind to B_FS alone, and
    // receipts would escape the period.
    switch (Kind) {
    case rkInvoices: which = QStringLiteral("COALESCE(D.B_FS, false)"); break;
    case rkReceipts: which = QStringLiteral("COALESCE(D.B_PF, false) AND NOT COALESCE(D.B_FS, false)"); break;
    default: which = QStringLiteral("(COALESCE(D.B_FS, false) OR COALESCE(D.B_PF, false))");
    }
    // An advance invoice enters what it collects, a final invoice what is
    // left after the advances of its chain.
    return QStringLiteral(
               "SELECT D.ID, D.IDX, D.DATA AS DATA_T, "
               "CAST(CASE WHEN COALESCE(D.B_FS, false) THEN D.NR ELSE D.NRPAR END AS varchar(100)) AS NR, "
               "CAST(D.NRPAR AS varchar(50)) AS NRPAR, CAST(D.NRDF AS varchar(50)) AS NRDF, "
               "CAST(D.DATASPRZEDAZY AS date) AS DATASPRZEDAZY, CAST(D.TERMINPLATNOSCI AS date) AS TERMINPLATNOSCI, "
               "D.X_FIRMA, D.X_FORMAPLATNOSCI, D.X_WALUTA, COALESCE(D.KURSWALUTY, 1) AS KURS, "
               "CASE WHEN COALESCE(D.B_ZALICZKA, false) THEN 1 "
               "     WHEN EXISTS (SELECT 1 FROM FS_X_POZYCJA P WHERE P.X_FS = D.ID "
               "                   AND P.X_FS_X_POZYCJA_ZALICZKA IS NOT NULL) THEN 2 ELSE 0 END AS ZAL "
               "FROM FS D WHERE ") +
           period + QStringLiteral(" AND NOT COALESCE(D.B_PROFORMA, false) AND ") + which;
}

// The net and VAT of every rate of every listed document (N, V in the
// document's currency), through the database's value functions.
QString valuesSql(int Kind, bool Corrections)
{
    // Makes one SELECT: for each document of D, the rates its lines use (R) and, for each rate,
    // the net and VAT from a value function (W). A document without any rate yields no row here;
    // listSql brings it back with zeros. An empty Where leaves the condition out.
    auto part = [](const QString& Rates, const QString& Values, const QString& Where) {
        return QStringLiteral("SELECT D.ID, R.X_VAT, W.N, W.V FROM D CROSS JOIN LATERAL (") + Rates +
               QStringLiteral(") R CROSS JOIN LATERAL ") + Values + QStringLiteral(" W") +
               (Where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + Where);
    };
    if (Kind == rkPurchases) {
        if (Corrections)
            return part(QStringLiteral("SELECT DISTINCT P.X_VAT FROM KFZ_X_POZYCJA P WHERE P.X_KFZ = D.ID AND P.X_VAT IS NOT NULL"),
                        QStringLiteral("(SELECT X.NETTO AS N, X.VAT AS V FROM KEL_WARTOSC_KFZ(D.ID, R.X_VAT, false) X)"),
                        {});
        return part(QStringLiteral("SELECT DISTINCT P.X_VAT FROM FZ_X_POZYCJA P WHERE P.X_FZ = D.ID AND P.X_VAT IS NOT NULL"),
                    QStringLiteral("(SELECT X.NETTO AS N, X.VAT AS V FROM KEL_WARTOSC_FZ(D.ID, R.X_VAT, false) X)"), {});
    }
    // UNION also removes duplicates, so each rate comes once per document. A line moved from rate
    // A to rate B gives a row for each, and a line that keeps its rate gives one.
    if (Corrections)
        // A correction's lines move values from their old rate to their
        // new one; a correction of an advance corrects the advance rows.
        return part(QStringLiteral(
                        "SELECT P.X_VAT FROM KFS_X_POZYCJA P WHERE P.X_KFS = D.ID AND P.X_VAT IS NOT NULL "
                        "UNION SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE P.X_KFS = D.ID AND P.X_VAT_NEW IS NOT NULL "
                        "UNION SELECT Z.X_VAT FROM KFS_ZALICZKA Z JOIN FS_ZALICZKA FZ ON FZ.ID = Z.X_FS_ZALICZKA "
                        "  JOIN FS_X_POZYCJA P ON P.ID = FZ.X_FS_X_POZYCJA "
                        " WHERE D.ZAL = 1 AND P.X_FS = D.X_FS AND Z.X_VAT IS NOT NULL"),
                    QStringLiteral("(SELECT X.NETTO AS N, X.VAT AS V FROM KEL_KFS_WARTOSCI(D.ID, R.X_VAT, false, 0) X)"),
                    {});
    // DISTINCT matters for the amounts: the function is asked per document and rate, not per line.
    // Three lines of one rate without it would call it three times and triple the sum.
    const QString rates =
        QStringLiteral("SELECT DISTINCT P.X_VAT FROM FS_X_POZYCJA P WHERE P.X_FS = D.ID AND P.X_VAT IS NOT NULL");
    // Each document takes one value function only: the condition on D is
    // applied before the lateral call.
    return part(rates, QStringLiteral("(SELECT X.NETTO AS N, X.VAT AS V FROM KEL_FS_WARTOSCI(D.ID, R.X_VAT, false, 0) X)"),
                QStringLiteral("D.ZAL = 0")) +
           QStringLiteral(" UNION ALL ") +
           part(rates,
                QStringLiteral("(SELECT X.ZAL_NETTO AS N, X.ZAL_VAT AS V FROM KEL_FS_ZALICZKA_GRUPA(D.ID, R.X_VAT, false) X)"),
                QStringLiteral("D.ZAL = 1")) +
           QStringLiteral(" UNION ALL ") +
           part(rates,
                QStringLiteral("(SELECT X.PO_NETTO AS N, X.PO_VAT AS V FROM KEL_FS_ZALICZKA_GRUPA(D.ID, R.X_VAT, false) X)"),
                QStringLiteral("D.ZAL = 2"));
}

QString quoted(const QString& Name) { return kel::db::Connection::quoteIdentifier(Name); }

// The whole statement: documents, values per rate, sums per document and
// the listed row with its counterparty, form, profile and currency.
// Columns: the rate pairs; Totals: the NETTO and VAT of the row.
QString listSql(int Kind, bool Corrections, const QVector<TColumn>& Columns, const QString& NetTotal,
                const QString& VatTotal, const QString& Filter)
{
    // Both strings hold whole items that end in a comma and a space, because fixed columns follow
    // them in the statement. With no rate columns they stay empty and the statement is still
    // valid.
    QString sums;
    QString shown;
    for (const TColumn& c : Columns) {
        // A row of L falls into the column whose condition it meets and adds 0 to the others. Rows
        // of different rates with one suffix therefore add up in one pair.
        sums += QStringLiteral("SUM(CASE WHEN %1 THEN L.N ELSE 0 END) AS %2, SUM(CASE WHEN %1 THEN L.V ELSE 0 END) AS %3, ")
                    .arg(c.Match, quoted(c.Net), quoted(c.Vat));
        // COALESCE covers documents without values, which have no row in S.
        shown += QStringLiteral("COALESCE(S.%1, 0) AS %1, COALESCE(S.%2, 0) AS %2, ").arg(quoted(c.Net), quoted(c.Vat));
    }
    // Written into the statement as a number, since it comes from program code and not from data.
    const int profileKind = ProfileDocumentKind(Kind, Corrections);
    // The filter sits inside D, so LP is numbered after filtering and has no gaps; D.ID last in
    // its order settles ties. Amounts are converted and rounded per document and rate before any
    // summing, so totals equal the sum of the shown columns: 10.55 at a rate of 4.3217 is
    // 45.593935 and enters as 45.59. WARTOSC sums every rate, whatever the two totals passed in
    // count. In FIRMA2 the line break is joined to the address before COALESCE, so an empty
    // address drops the break too.
    return QStringLiteral("WITH D AS (") + documentsSql(Kind, Corrections) + Filter +
           QStringLiteral("), "
                          "W AS (") +
           valuesSql(Kind, Corrections) +
           QStringLiteral("), "
                          "L AS (SELECT W.ID, W.X_VAT, GET_VAT_NAZWA_REJESTR(V.NAZWA, CAST(V.VAT AS integer)) AS SFX, "
                          "             round(D.KURS * COALESCE(W.N, 0), 2) AS N, round(D.KURS * COALESCE(W.V, 0), 2) AS V "
                          "        FROM W JOIN D ON D.ID = W.ID LEFT JOIN VAT V ON V.ID = W.X_VAT), "
                          "S AS (SELECT L.ID, ") +
           sums + NetTotal + QStringLiteral(" AS NETTO, ") + VatTotal +
           QStringLiteral(" AS VAT, SUM(L.N + L.V) AS WARTOSC FROM L GROUP BY L.ID) "
                          "SELECT CAST(row_number() OVER (ORDER BY CAST(D.DATA_T AS date), D.IDX, D.DATA_T, D.ID) AS integer) AS LP, "
                          "D.ID, D.NR, D.NRPAR, D.NRDF, CAST(D.DATA_T AS date) AS DATA, D.DATASPRZEDAZY, D.TERMINPLATNOSCI, "
                          "CAST(COALESCE(S.WARTOSC, 0) AS numeric(16,2)) AS WARTOSC, "
                          "CAST(COALESCE(NULLIF(K.NAZWAZWYCZAJOWA, ''), K.NAZWA, '') AS varchar(256)) AS FIRMA, "
                          "CAST(COALESCE(K.NAZWA, '') AS varchar(256)) AS FIRMA_PELNA_NAZWA, "
                          "CAST(COALESCE(K.NIP, '') AS varchar(30)) AS NIP, "
                          "CAST(COALESCE(K.NAZWA, '') || COALESCE(chr(13) || chr(10) || NULLIF(A.ADRES, ''), '') AS varchar(512)) AS FIRMA2, "
                          "CAST(A.ADRES AS varchar(256)) AS ADRES, K.MIASTO, K.FIRMA_ADRES, K.KOD, "
                          "FP.NAZWA AS FORMAPLATNOSCI_NAZWA, GET_PROFIL_NAZWA(") +
           QString::number(profileKind) +
           QStringLiteral(", D.ID) AS PROFIL_NAZWA, "
                          "CASE WHEN D.X_FIRMA IS NULL THEN NULL ELSE GET_FIRMA_ID(D.X_FIRMA) END AS FIRMA_ID, "
                          "WL.NAZWA AS WALUTA_NAZWA, ") +
           shown +
           QStringLiteral("CAST(COALESCE(S.NETTO, 0) AS numeric(16,2)) AS NETTO, CAST(COALESCE(S.VAT, 0) AS numeric(16,2)) AS VAT "
                          "FROM D LEFT JOIN S ON S.ID = D.ID "
                          "LEFT JOIN FIRMA K ON K.ID = D.X_FIRMA "
                          "LEFT JOIN LATERAL (SELECT trim(concat_ws(', ', NULLIF(trim(K.FIRMA_ADRES), ''), "
                          "                    NULLIF(trim(concat_ws(' ', NULLIF(trim(K.KOD), ''), NULLIF(trim(K.MIASTO), ''))), ''))) AS ADRES) A ON true "
                          "LEFT JOIN FORMAPLATNOSCI FP ON FP.ID = D.X_FORMAPLATNOSCI "
                          "LEFT JOIN WALUTA WL ON WL.ID = D.X_WALUTA "
                          "ORDER BY LP");
}

} // namespace

TRegisterQuery RegisterQuery(int Kind, bool Corrections, const TRegisterRates& Rates, const TReportPeriod& Period,
                             const TRegisterFilter& Filter)
{
    // Has to stay ahead of everything else here: the names become column identifiers below, where
    // they can no longer be bound.
    CheckRateSuffixes(Rates);
    TRegisterQuery q;
    QVector<TColumn> columns;
    for (int i = 0; i < Rates.size(); ++i) {
        // Each rate has its own parameter, numbered by its position. If the first rate is "23",
        // the columns are netto23 and vat23 and the condition compares L.SFX with :SFX0, bound to
        // "23".
        const QString param = QStringLiteral("SFX%1").arg(i);
        columns.append({NetField(Rates[i].Name), VatField(Rates[i].Name),
                        QStringLiteral("L.SFX = CAST(:%1 AS varchar)").arg(param)});
        q.Params.insert(param, Rates[i].Name);
    }
    // "-brak-" (0) stands for the documents without a payment form.
    QList<int> forms;
    // The zero is taken out of the list because a document without a form holds NULL, which no
    // comparison with an array finds; it needs the IS NULL test of its own. With nothing checked,
    // both conditions fail and the list is empty.
    bool none = false;
    for (int id : Filter.PaymentForms) {
        if (id == 0)
            none = true;
        else
            forms.append(id);
    }
    // PROFIL 0 switches the profile test off. The kind code is compared too, since X_DOKUMENT
    // holds ids from several document tables and the same number may occur in more than one.
    const QString filter = QStringLiteral(
        " AND ((CAST(:BRAK AS boolean) AND D.X_FORMAPLATNOSCI IS NULL) "
        "      OR D.X_FORMAPLATNOSCI = ANY(CAST(:FORMY AS integer[]))) "
        " AND (CAST(:PROFIL AS integer) = 0 OR EXISTS (SELECT 1 FROM PROFIL_X_DOKUMENT PX "
        "      WHERE PX.TYP = CAST(:PROFIL_TYP AS integer) AND PX.X_DOKUMENT = D.ID AND PX.X_PROFIL = CAST(:PROFIL AS integer)))");
    q.Params.insert(QStringLiteral("BRAK"), none);
    q.Params.insert(QStringLiteral("FORMY"), QVariant::fromValue(forms));
    q.Params.insert(QStringLiteral("PROFIL"), Filter.ProfileId);
    q.Params.insert(QStringLiteral("PROFIL_TYP"), ProfileDocumentKind(Kind, Corrections));
    q.Params.insert(QStringLiteral("OD"), Period.From);
    q.Params.insert(QStringLiteral("DO"), Period.Until);
    // The totals take every row of L, also one whose suffix has no column in Rates, so NETTO plus
    // VAT equals WARTOSC.
    q.Sql = listSql(Kind, Corrections, columns, QStringLiteral("SUM(L.N)"), QStringLiteral("SUM(L.V)"), filter);
    return q;
}

const QVector<TFixedRate>& FixedRates()
{
    // The ids are compared with X_VAT, and the order of the rows is the order of the columns.
    // OldRegisterQuery also relies on the numbering: ids from -1 to -4 carry VAT, -5 and -6 do
    // not.
    static const QVector<TFixedRate> rates = {{-1, "22", "22%"}, {-2, "7", "7%"}, {-3, "5", "5%"},
                                              {-4, "3", "3%"},   {-5, "0", "0%"}, {-6, "ZW", "zw"}};
    return rates;
}

// Uses the same statement as the newer register, but matches rates by id instead of suffix and
// passes no filter, so documents of every payment form and profile are listed. The suffixes are
// program constants and need no check.
TRegisterQuery OldRegisterQuery(int Kind, bool Corrections, const TReportPeriod& Period)
{
    QVector<TColumn> columns;
    QStringList nets;
    QStringList vats;
    for (const TFixedRate& r : FixedRates()) {
        const QString match = QStringLiteral("L.X_VAT = %1").arg(r.Id);
        columns.append({NetField(QString::fromLatin1(r.Suffix)), VatField(QString::fromLatin1(r.Suffix)), match});
        // A row of L has one rate, so at most one of the joined CASE terms is not zero, and their
        // sum within a single SUM counts each row once.
        nets << QStringLiteral("CASE WHEN %1 THEN L.N ELSE 0 END").arg(match);
        // The 0% and "zw" rates still get their own VAT columns above; they are just left out of
        // the VAT total.
        if (r.Id >= -4)
            vats << QStringLiteral("CASE WHEN %1 THEN L.V ELSE 0 END").arg(match);
    }
    TRegisterQuery q;
    q.Params.insert(QStringLiteral("OD"), Period.From);
    q.Params.insert(QStringLiteral("DO"), Period.Until);
    q.Sql = listSql(Kind, Corrections, columns, QStringLiteral("SUM(") + nets.join(QStringLiteral(" + ")) + u')',
                    QStringLiteral("SUM(") + vats.join(QStringLiteral(" + ")) + u')', QString());
    return q;
}

QStringList RegisterFields()
{
    // These names must match the column aliases of the final SELECT in listSql; an alias renamed
    // there has to be renamed here. The rate columns are left out because they differ from one
    // register to the next.
    return {QStringLiteral("LP"),          QStringLiteral("ID"),
            QStringLiteral("NR"),          QStringLiteral("NRPAR"),
            QStringLiteral("NRDF"),        QStringLiteral("DATA"),
            QStringLiteral("DATASPRZEDAZY"), QStringLiteral("TERMINPLATNOSCI"),
            QStringLiteral("WARTOSC"),     QStringLiteral("FIRMA"),
            QStringLiteral("FIRMA_PELNA_NAZWA"), QStringLiteral("NIP"),
            QStringLiteral("FIRMA2"),      QStringLiteral("ADRES"),
            QStringLiteral("MIASTO"),      QStringLiteral("FIRMA_ADRES"),
            QStringLiteral("KOD"),         QStringLiteral("FORMAPLATNOSCI_NAZWA"),
            QStringLiteral("PROFIL_NAZWA"), QStringLiteral("FIRMA_ID"),
            QStringLiteral("WALUTA_NAZWA"), QStringLiteral("NETTO"),
            QStringLiteral("VAT")};
}

} // namespace kel::vatregister
