/*
 * Turns a sales correction into lines of dot-matrix text and hands them to the printer. Data moves
 * one way: ReadKFSText runs its queries on the given connection and fills a TCorrectionText,
 * ComposeKFSText lays that out without touching the database, and PrintKFSText joins the two and
 * passes the lines to PrintLines. The stored rows hold old values and differences, so the state
 * after the correction is calculated while reading. Printer modes such as bold stay on from line
 * to line, so the order of the composed lines matters as much as their text.
 */
#include "reports/rawtext/RawCorrectionPrintouts.h"

#include "core/MirtDM.h"
#include "core/MirtDMRoutines.h"
#include "platform/db/Query.h"
#include "reports/rawtext/RawDocumentPrintouts.h"
#include "reports/rawtext/RawTextLayout.h"
#include "reports/sales/CorrectionPrintouts.h"

#include <memory>

using kel::db::Connection;
using kel::db::Query;

namespace kel::rawtext {

namespace {

QString dashLine(int n) { return QString(n, QLatin1Char('-')); }

// Sets one line of a correction in the 140-column grid. Each cell begins one column past the end
// of the one before: goods take columns 5 to 51, so the next cell starts at 53. A changed cell
// width therefore has to be carried into the later start columns, the two header lines in table()
// and the totals row.
QString tableRow(const TCorrectionLine& L)
{
    const TCorrectionValues& v = L.Values;
    return PlaceItems(Master5, 140,
                      {{1, RightCell(QString::number(L.Lp), 3)},
                       {5, Cell(L.Goods, 47)},
                       {53, Cell(L.Pkwiu, 15)},
                       {69, Cell(L.Symbol, 10)},
                       {80, RightCell(PlainNumber(v.Quantity), 9)},
                       {90, Cell(L.Unit, 4)},
                       {95, RightCell(PlainNumber(v.NetPrice), 8)},
                       {104, RightCell(PlainNumber(v.Net), 9)},
                       {114, RightCell(L.Rate, 3)},
                       {118, RightCell(PlainNumber(v.Vat), 10)},
                       {129, RightCell(PlainNumber(v.Gross), 10)},
                       {140, QStringLiteral("|")}});
}

// Draws 37 dashes from column 104 to column 140, under the amount columns only. It also begins
// with BoldOff, which ends the bold that the totals row in table() turned on; without it the text
// after a table would stay bold.
QString correctionRule() { return PlaceItems(BoldOff + Master5, 140, {{104, dashLine(37)}}); }

// Builds one titled block: header, a row for each line, and a totals row in bold. The totals are
// printed as passed in and not added up from Lines, because the difference block takes its sums
// from another query than its rows.
QStringList table(const QString& Title, const QList<TCorrectionLine>& Lines, const QString& TotalLabel,
                  const TCorrectionSums& Sums)
{
    const QString rule = Master5 + dashLine(140);
    QStringList out;
    out << Title << rule;
    out << Master5 + QStringLiteral("|LP |NAZWA TOWARU                                   |PKWIU          |SYMBOL    |ILOSC    "
                                    "|JM  |CENA    |WARTOŚĆ  |VAT|WARTOŚĆ   |WARTOŚĆ   |");
    out << Master5 + QStringLiteral("|   |                                               |               |          |         "
                                    "|    |NETTO   |NETTO    |   |VAT       |BRUTTO    |");
    out << rule;
    for (const TCorrectionLine& l : Lines)
        out << tableRow(l);
    out << rule;
    const QString label = TotalLabel.trimmed();
    // The label is placed by its length so that it ends at column 103, right before the net total
    // at 104: "RAZEM:" has 6 characters and starts at 98. Trimming it first keeps stray blanks
    // from shifting it. The rate cell stays blank, as a total can span several rates.
    out << PlaceItems(BoldOn + Master5, 140,
                      {{104 - int(label.size()), label},
                       {104, RightCell(Grouped2(Sums.Net), 9)},
                       {114, RightCell(QString(), 3)},
                       {118, RightCell(Grouped2(Sums.Vat), 10)},
                       {129, RightCell(Grouped2(Sums.Gross), 10)},
                       {140, QStringLiteral("|")}});
    out << correctionRule();
    return out;
}

} // namespace

// Lays out the whole printout from data already read. It neither queries nor prints, and what it
// needs beyond the document itself (currency, amount in words, signed gross) comes in through the
// options.
QStringList ComposeKFSText(const TCorrectionText& K, const TCorrectionTextOptions& O)
{
    QStringList out;
    QString number = K.Number;
    // Both line endings are brought to one form before the split, so a number stored with either
    // gives the same lines and no stray carriage return is counted in the underline's length.
    number.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList numberLines = number.split(QLatin1Char('\n'));
    // The corrected document stands under the correction's number.
    out << BoldOn + Master8 + QString(9, QLatin1Char(' ')) +
               AsciiUpper(numberLines.join(QStringLiteral("\r\n") + QString(11, QLatin1Char(' '))));
    // The underline is measured on the first number line alone. It starts one column before the
    // number and ends two after it: a 5-character number stands in columns 10 to 14 and its
    // underline in 9 to 16. The line sets no mode, so it relies on directly following the number
    // line, whose bold and Master8 still hold; the next line ends the bold.
    out << QString(8, QLatin1Char(' ')) + QString(numberLines.value(0).size() + 3, QLatin1Char('='));
    out << BoldOff + Master4 + QString(19, QLatin1Char(' ')) + QStringLiteral("Z dnia: ") + ShortDate(K.InvoiceDate);
    out << BoldOff + Master4 + QString(11, QLatin1Char(' ')) + QStringLiteral("Data sprzedaży: ") + ShortDate(K.SaleDate);
    out << QString();
    out << Master4 + QStringLiteral("DATA WYSTAWIENIA: ") + IsoDate(K.Date);
    out << QString();
    out << PlaceItems(Master4, 120, {{1, QStringLiteral("SPRZEDAWCA:")}, {61, QStringLiteral("NABYWCA:")}});
    out << SideBySide(Master4, 120, WrapLines(K.Seller), WrapLines(K.Buyer));

    out << table(QStringLiteral("PRZED KOREKTĄ"), K.Before, QStringLiteral("Razem pozycje przed korektą:"), K.BeforeSums);
    out << QString();
    out << table(QStringLiteral("PO KOREKCIE"), K.After, QStringLiteral("Razem pozycje po korekcie:"), K.AfterSums);
    out << QString();
    out << table(QStringLiteral("RÓŻNICA"), K.Difference, QStringLiteral("RAZEM:"), K.DifferenceSums);

    // The split by rate continues the difference table above: its amounts use the same columns,
    // 104 to 138, so they stand under that table's totals. With no rates only the heading and the
    // two rules are printed.
    out << PlaceItems(Master5, 140, {{105, QStringLiteral("w tym:")}});
    out << correctionRule();
    for (const TCorrectionRate& r : K.Rates)
        out << PlaceItems(Master5, 140,
                          {{104, RightCell(PlainNumber(r.Net), 9)},
                           {114, RightCell(r.Rate, 3)},
                           {118, RightCell(PlainNumber(r.Vat), 10)},
                           {129, RightCell(PlainNumber(r.Gross), 10)},
                           {140, QStringLiteral("|")}});
    out << correctionRule();
    out << QString();

    // Only a value above zero is an increase: a correction of 0 reads as
    // a decrease, as the document's own template says.
    out << Master4 + (O.Gross > Decimal() ? QStringLiteral("Zwiększenie wartości:  ") : QStringLiteral("Zmniejszenie wartości: ")) +
               Master8 + Grouped2(O.Gross) + O.Currency;
    out << Master4 + QStringLiteral("SŁOWNIE:") + QString(15, QLatin1Char(' ')) + O.AmountInWords;
    out << QString();
    out << Master4 + QStringLiteral("TERMIN PŁATNOŚCI: ") + ShortDate(K.DueDate);
    out << QString();
    out << Master4 + QStringLiteral("UWAGI: ") + K.Remarks;
    out << QString() << QString() << QString();
    out << SignatureLine(QStringLiteral("WYSTAWIŁ: ") + K.IssuedBy, QStringLiteral("ODEBRAŁ: ") + K.ReceivedBy);
    return out;
}

// ---- reading

namespace {

// Opens a query with its parameters bound by name, which has to happen before open(). The caller
// owns the result and must keep it as long as it reads fields or steps through rows.
std::unique_ptr<Query> openQuery(Connection& C, const QString& Sql, const std::vector<std::pair<QString, QVariant>>& Params)
{
    auto q = std::make_unique<Query>(C, Sql);
    for (const auto& [name, value] : Params)
        q->setParam(name, value);
    q->open();
    return q;
}

QString fieldText(const Query& q, const char* f) { return q.field(QString::fromLatin1(f)).asString(); }
Decimal fieldAmount(const Query& q, const char* f) { return q.field(QString::fromLatin1(f)).asDecimal(); }

// The lines the correction changes (every line with ALL), each with its
// values before, after and the difference.
const char* const LinesSql =
    "SELECT P.LP, COALESCE(G.NAZWA, P.TRESC) AS TOWAR, COALESCE(G.PKWIU, '') AS PKWIU, COALESCE(G.SYMBOL, '') AS SYMBOL, "
    "J.NAZWA AS JM, COALESCE(V0.NAZWA, '') AS STAWKA_PRZED, COALESCE(V1.NAZWA, '') AS STAWKA_PO, "
    "COALESCE(P.ILOSC_OLD, 0) AS I0, COALESCE(P.CENANETTO_OLD, 0) AS C0, COALESCE(P.WARTOSCNETTO_OLD, 0) AS N0, "
    "COALESCE(P.WARTOSCVAT_OLD, 0) AS V0, COALESCE(P.WARTOSCBRUTTO_OLD, 0) AS B0, "
    "COALESCE(P.ILOSC, 0) AS I, COALESCE(P.CENANETTO, 0) AS C, COALESCE(P.WARTOSCNETTO, 0) AS N, "
    "COALESCE(P.WARTOSCVAT, 0) AS V, COALESCE(P.WARTOSCBRUTTO, 0) AS B "
    "FROM KFS_X_POZYCJA P LEFT JOIN TOWAR G ON G.ID = P.X_TOWAR "
    "LEFT JOIN JEDNOSTKAMIARY J ON J.ID = COALESCE(P.X_JEDNOSTKAMIARY, G.X_JEDNOSTKAMIARY) "
    "LEFT JOIN VAT V0 ON V0.ID = P.X_VAT LEFT JOIN VAT V1 ON V1.ID = COALESCE(P.X_VAT_NEW, P.X_VAT) "
    "WHERE P.X_KFS = :KFS_ID AND (CAST(:ALL AS boolean) OR COALESCE(P.ILOSC, 0) <> 0 "
    "  OR COALESCE(P.CENANETTO, 0) <> 0 OR COALESCE(P.CENABRUTTO, 0) <> 0 OR COALESCE(P.WARTOSCBRUTTO, 0) <> 0 "
    "  OR P.X_VAT_NEW IS DISTINCT FROM P.X_VAT) "
    "ORDER BY P.LP, P.ID";

} // namespace

// Reads the correction in four steps: the head with its parties, the lines, the overall
// difference, and the difference by rate. AllLines widens both the lines and the rates, which are
// otherwise limited to those that pass the filters in the SQL. An id without a row returns the
// default-made text before the other queries run.
TCorrectionText ReadKFSText(int KfsId, bool AllLines, Connection& C)
{
    TCorrectionText k;
    // NUMER gets its second line only if the corrected document has a number: NULLIF turns a blank
    // one into NULL, NULL makes the whole concatenation NULL, and the outer COALESCE drops it
    // together with the line break. A linked document that is no invoice (B_FS false) shows its
    // trimmed NRPAR, or NR when that is blank; otherwise the linked NR is used, then the
    // correction's own NUMERFS. An advance invoice is tested first, so its wording wins over the
    // receipt's.
    auto hq = openQuery(C,
                   QStringLiteral(
                       "SELECT K.DATA, K.DATASPRZEDAZY, K.TERMINPLATNOSCI, K.X_FIRMA, K.ODEBRAL, K.IMIENAZWISKO, "
                       "K.UWAGI, K.SPRZEDAWCA_OPIS, K.NABYWCA_OPIS, COALESCE(F.DATA, K.DATAFS) AS DATAFS, "
                       "'Faktura korygująca VAT nr ' || COALESCE(K.NR, '') || "
                       "COALESCE(chr(13) || chr(10) || CASE WHEN COALESCE(F.B_ZALICZKA, false) THEN 'do faktury zaliczkowej ' "
                       "  WHEN F.ID IS NOT NULL AND NOT COALESCE(F.B_FS, true) THEN 'do paragonu ' ELSE 'do faktury ' END "
                       "  || NULLIF(TRIM(CASE WHEN F.ID IS NOT NULL AND NOT COALESCE(F.B_FS, true) "
                       "    THEN COALESCE(NULLIF(TRIM(F.NRPAR), ''), F.NR) ELSE COALESCE(F.NR, K.NUMERFS) END), ''), '') "
                       "  AS NUMER "
                       "FROM KFS K LEFT JOIN FS F ON F.ID = K.X_FS WHERE K.ID = :KFS_ID"),
                   {{QStringLiteral("KFS_ID"), KfsId}});
    const Query& h = *hq;
    if (h.isEmpty())
        return k;
    k.Number = fieldText(h, "NUMER");
    k.InvoiceDate = h.field(QStringLiteral("DATAFS")).value();
    k.SaleDate = h.field(QStringLiteral("DATASPRZEDAZY")).value();
    k.Date = h.field(QStringLiteral("DATA")).value();
    k.DueDate = h.field(QStringLiteral("TERMINPLATNOSCI")).value();
    const int customer = h.field(QStringLiteral("X_FIRMA")).asInteger();
    k.Seller = fieldText(h, "SPRZEDAWCA_OPIS");
    // Party texts stored with the correction win, and current data only fills a blank one. With DM
    // null, or for the buyer a customer id of 0 or less, the stored text is kept as it is.
    if (k.Seller.trimmed().isEmpty() && DM)
        GetCompanyData(*DM, C, k.Seller);
    k.Buyer = fieldText(h, "NABYWCA_OPIS");
    if (k.Buyer.trimmed().isEmpty() && customer > 0 && DM)
        GetCounterpartyData(*DM, customer, C, k.Buyer);
    k.Remarks = fieldText(h, "UWAGI");
    k.IssuedBy = fieldText(h, "IMIENAZWISKO");
    k.ReceivedBy = fieldText(h, "ODEBRAL");

    auto lq = openQuery(C, QString::fromUtf8(LinesSql), {{QStringLiteral("KFS_ID"), KfsId}, {QStringLiteral("ALL"), AllLines}});
    for (bool more = lq->first(); more; more = lq->next()) {
        const Query& q = *lq;
        TCorrectionLine base;
        base.Lp = q.field(QStringLiteral("LP")).asInteger();
        base.Goods = fieldText(q, "TOWAR");
        base.Pkwiu = fieldText(q, "PKWIU");
        base.Symbol = fieldText(q, "SYMBOL");
        base.Unit = fieldText(q, "JM");
        // The three copies share number, goods and unit, and differ in rate and values. The
        // difference row carries the new rate, the one the line has after the correction.
        TCorrectionLine before = base, after = base, diff = base;
        before.Rate = fieldText(q, "STAWKA_PRZED");
        after.Rate = diff.Rate = fieldText(q, "STAWKA_PO");
        // The braces fill TCorrectionValues by position: quantity, net price, net, VAT, gross. All
        // are Decimal, so a swapped pair would still compile and print in the wrong column.
        before.Values = {fieldAmount(q, "I0"), fieldAmount(q, "C0"), fieldAmount(q, "N0"), fieldAmount(q, "V0"), fieldAmount(q, "B0")};
        diff.Values = {fieldAmount(q, "I"), fieldAmount(q, "C"), fieldAmount(q, "N"), fieldAmount(q, "V"), fieldAmount(q, "B")};
        // The plain columns hold the change and the _OLD columns the earlier value, so the new
        // state is their sum: an old quantity of 10 with a change of -2 gives 8 after the
        // correction. The net price is treated the same way.
        after.Values = {before.Values.Quantity + diff.Values.Quantity, before.Values.NetPrice + diff.Values.NetPrice,
                        before.Values.Net + diff.Values.Net, before.Values.Vat + diff.Values.Vat,
                        before.Values.Gross + diff.Values.Gross};
        k.Before << before;
        k.After << after;
        k.Difference << diff;
        // These two sums cover just the rows read here, so they match the rows printed above them;
        // without AllLines the rows filtered out are missing from both.
        k.BeforeSums = {k.BeforeSums.Net + before.Values.Net, k.BeforeSums.Vat + before.Values.Vat,
                        k.BeforeSums.Gross + before.Values.Gross};
        k.AfterSums = {k.AfterSums.Net + after.Values.Net, k.AfterSums.Vat + after.Values.Vat,
                       k.AfterSums.Gross + after.Values.Gross};
    }
    // The difference as the correction's own totals count it (which also
    // takes the advances into account), and the same by rate.
    auto tq = openQuery(C, QStringLiteral("SELECT NETTO, VAT, BRUTTO FROM KEL_KFS_WARTOSCI(:KFS_ID, NULL, false, 0)"),
                   {{QStringLiteral("KFS_ID"), KfsId}});
    if (!tq->isEmpty())
        k.DifferenceSums = {fieldAmount(*tq, "NETTO"), fieldAmount(*tq, "VAT"), fieldAmount(*tq, "BRUTTO")};
    // Collects the old and new rates of the lines, so a line moved from one rate to another brings
    // in both. The totals function runs once for each rate found, and rates whose three amounts
    // are all 0 are dropped unless AllLines is set. Higher rates come first, those without a
    // percentage last.
    auto rq = openQuery(C,
                   QStringLiteral("SELECT COALESCE(V.NAZWA, V.VAT || '%') AS STAWKA, W.NETTO, W.VAT, W.BRUTTO FROM VAT V "
                                  "CROSS JOIN LATERAL KEL_KFS_WARTOSCI(:KFS_ID, V.ID, false, 0) W "
                                  "WHERE V.ID IN (SELECT P.X_VAT FROM KFS_X_POZYCJA P WHERE P.X_KFS = :KFS_ID "
                                  "  UNION SELECT P.X_VAT_NEW FROM KFS_X_POZYCJA P WHERE P.X_KFS = :KFS_ID) "
                                  "  AND (CAST(:ALL AS boolean) OR W.NETTO <> 0 OR W.VAT <> 0 OR W.BRUTTO <> 0) "
                                  "ORDER BY V.VAT DESC NULLS LAST, 1"),
                   {{QStringLiteral("KFS_ID"), KfsId}, {QStringLiteral("ALL"), AllLines}});
    for (bool more = rq->first(); more; more = rq->next())
        k.Rates << TCorrectionRate{fieldAmount(*rq, "NETTO"), fieldText(*rq, "STAWKA"), fieldAmount(*rq, "VAT"), fieldAmount(*rq, "BRUTTO")};
    return k;
}

// Reading and composing are finished before PrintLines creates the print job, so an exception
// thrown while reading leaves no job begun. The options are filled by position, and the first two
// are both strings.
bool PrintKFSText(const kel::reports::TKFSTextArguments& A, Connection& C, QWidget* Parent)
{
    TCorrectionTextOptions o{A.Currency, A.AmountInWords, A.Gross};
    return PrintLines(QStringLiteral("Faktura VAT"), ComposeKFSText(ReadKFSText(A.KfsId, A.AllLines, C), o), Parent);
}

} // namespace kel::rawtext
