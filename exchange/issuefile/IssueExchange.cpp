/*
 * Carries a goods issue from one company's database to another's. BuildDokumentWZ reads the issue
 * with two queries, header and lines, and fills an XML tree with them. ImportIssueFile takes the
 * parsed content of such a file and writes it into an existing receipt: the supplier first, which
 * also yields the receipt's subtype, then line by line. Both work on the caller's connection and
 * leave the end of its transaction to the caller.
 */
#include "exchange/issuefile/IssueExchange.h"

#include "documents/warehouse/ReceiptLines.h"
#include "exchange/xml/XmlFormat.h"
#include "core/KelException.h"
#include "core/MirtUtils.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDateTime>
#include <QLocale>

using kel::Decimal;
using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// The issue subtype whose lines carry sales prices.
constexpr int kIssueWithSalesPrices = 3;

// The date as the workstation shows it: the short date, and the time when
// the stored value has one.
QString issueFileDateText(const QDateTime& When)
{
    if (!When.isValid())
        return QString();
    const QLocale locale;
    QString text = locale.toString(When.date(), QLocale::ShortFormat);
    // Midnight counts as "no time stored", so a value at exactly 00:00 shows the date alone, while
    // one at 14:30 gets a blank and the time. The text follows the locale of the writing
    // workstation and is meant for people; ReadDokumentWZ does not read it back.
    if (When.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(When.time(), QLocale::LongFormat);
    return text;
}

QVariant issueFileNullableId(int Id)
{
    return Id > 0 ? QVariant(Id) : QVariant(QMetaType(QMetaType::Int));
}

} // namespace

TXMLDokumentWZType BuildDokumentWZ(Connection& C, int WzId)
{
    // The left joins keep the issue's row when it has no customer or warehouse, so an empty result
    // means only that the issue is missing. Both PODMIOT subqueries use the same order and limit,
    // so that name and NIP come from the same row. NRDOSTAWCY is read from the customer's row, not
    // from PODMIOT.
    Query h(C, QStringLiteral(
                   "SELECT W.NR, W.DATA, COALESCE(W.TYP_WYDANIA, 0) AS TYP, F.NAZWAZWYCZAJOWA, F.SYMBOL, F.NIP, "
                   "       M.NAZWA AS MAGAZYN, W.NRZAMOWIENIA, "
                   "       (SELECT P.NAZWA FROM PODMIOT P ORDER BY P.ID LIMIT 1) AS SPRZEDAWCA, "
                   "       F.NRDOSTAWCY, (SELECT P.NIP FROM PODMIOT P ORDER BY P.ID LIMIT 1) AS SPRZEDAWCA_NIP, "
                   "       W.UWAGI "
                   "  FROM WZ W LEFT JOIN FIRMA F ON F.ID = W.X_FIRMA LEFT JOIN MAGAZYN M ON M.ID = W.X_MAGAZYN "
                   " WHERE W.ID = :ID"));
    h.setParam(0, WzId);
    h.open();
    if (h.isEmpty())
        throw kel::KelException(QStringLiteral("Dokument wydania (id %1) nie istnieje.").arg(WzId));
    TXMLDokumentWZType root = NewDokumentWZ();
    root.set_nr(h.field(QStringLiteral("NR")).asString());
    root.set_data(issueFileDateText(h.field(QStringLiteral("DATA")).asDateTime()));
    root.set_kontrahent_nazwa(h.field(QStringLiteral("NAZWAZWYCZAJOWA")).asString());
    root.set_kontrahent_kod(h.field(QStringLiteral("SYMBOL")).asString());
    root.set_kontrahent_nip(h.field(QStringLiteral("NIP")).asString());
    root.set_magazyn(h.field(QStringLiteral("MAGAZYN")).asString());
    root.set_zamowienie(h.field(QStringLiteral("NRZAMOWIENIA")).asString());
    root.set_sprzedawca_nazwa(h.field(QStringLiteral("SPRZEDAWCA")).asString());
    root.set_sprzedawca_kod(h.field(QStringLiteral("NRDOSTAWCY")).asString());
    root.set_sprzedawca_nip(h.field(QStringLiteral("SPRZEDAWCA_NIP")).asString());
    root.set_uwagi(h.field(QStringLiteral("UWAGI")).asString());
    // Decided once from the header, so one file never mixes the two kinds of price. With TYP 3, a
    // line with CENANETTO 15 and CENAZAKUPU 10 is written as 15; with TYP 2 it is written as 10.
    const bool salesPrices = h.field(QStringLiteral("TYP")).asInteger() == kIssueWithSalesPrices;

    // Sorting uses the stored L.LP, not the COALESCE value: lines with LP 2, NULL and 1 come out
    // as 1, 2 and then 0. L.ID settles the order of equal numbers.
    Query l(C, QStringLiteral("SELECT COALESCE(L.LP, 0) AS LP, T.NAZWA, T.SYMBOL, L.ILOSC, J.NAZWA AS JM, "
                              "       L.CENANETTO, L.CENAZAKUPU "
                              "  FROM WZ_X_TOWAR L LEFT JOIN TOWAR T ON T.ID = L.X_TOWAR "
                              "  LEFT JOIN JEDNOSTKAMIARY J ON J.ID = L.X_JEDNOSTKAMIARY "
                              " WHERE L.X_WZ = :ID ORDER BY L.LP NULLS LAST, L.ID"));
    l.setParam(0, WzId);
    l.open();
    // The list works on the root itself: elements made by Add belong to the tree that is returned,
    // and need no further step to attach them.
    TXMLPozycjaWZTypeList lines = root.PozycjaWZ();
    for (bool ok = l.first(); ok; ok = l.next()) {
        TXMLPozycjaWZType p = lines.Add();
        p.set_lp(l.field(QStringLiteral("LP")).asInteger());
        p.set_towar_nazwa(l.field(QStringLiteral("NAZWA")).asString());
        p.set_towar_symbol(l.field(QStringLiteral("SYMBOL")).asString());
        p.set_ilosc(kel::xml::FormatXmlNumber(l.field(QStringLiteral("ILOSC")).asDecimal()));
        p.set_jm(l.field(QStringLiteral("JM")).asString());
        p.set_cenanetto(kel::xml::FormatXmlNumber(
            l.field(salesPrices ? QStringLiteral("CENANETTO") : QStringLiteral("CENAZAKUPU")).asDecimal()));
    }
    return root;
}

QString IssueFileProposedName(const QString& Number)
{
    return MakeFileName(Number) + QStringLiteral(".xml");
}

// The symbol in this text is the sender's own: the export writes TOWAR.SYMBOL, and the import
// looks it up in the receiver's SYMBOL_PRODUCENTA.
QString IssueFileUnknownGoodsText(const QString& Symbol)
{
    return QStringLiteral("Towar o symbolu producenta %1 nie figuruje w bazie danych.").arg(Symbol);
}

QString IssueFileUnknownUnitText(const QString& Unit)
{
    return QStringLiteral("Jednostka miary %1 nie figuruje w bazie danych.").arg(Unit);
}

// Lines have three outcomes: inserted, skipped with a text while the loop goes on, or a database
// error that ends the import and is put into Refusal.
TIssueFileImportResult ImportIssueFile(Connection& Tx, int PzId, const TIssueFileContent& Content)
{
    TIssueFileImportResult result;
    DbError error{QString()};
    int subtype = 0;
    const bool header = kel::db::RunUnderSavepoint(
        Tx,
        [&] {
            result.SupplierId = kel::db::queryValue(Tx,
                                                    QStringLiteral("SELECT ID FROM FIRMA WHERE NIP = :NIP "
                                                                   "ORDER BY ID LIMIT 1"),
                                                    {Content.SupplierTaxId})
                                    .toInt();
            // One statement sets or clears the supplier, shows that the receipt exists and fetches
            // the subtype that the value checks below need. No returned row is no SQL error, hence
            // the DbError thrown by hand.
            Query q(Tx, QStringLiteral("UPDATE PZ SET X_FIRMA = :F WHERE ID = :ID RETURNING COALESCE(TYP_PRZYJECIA, 0)"));
            q.setParams({issueFileNullableId(result.SupplierId), PzId});
            q.open();
            if (q.isEmpty())
                throw DbError(QStringLiteral("Dokument przyjęcia (id %1) nie istnieje.").arg(PzId), QString(),
                              QString());
            subtype = q.field(0).asInteger();
        },
        &error);
    if (!header) {
        result.Refusal = error.message();
        return result;
    }

    for (const TIssueFileLine& line : Content.Lines) {
        // Set inside the lambda when the line is not taken. The lambda then returns normally, so
        // ok stays true and this text alone tells a skipped line from an inserted one.
        QString skipped;
        const bool ok = kel::db::RunUnderSavepoint(
            Tx,
            [&] {
                // An empty symbol names no goods: goods without a supplier's
                // symbol are not what the file lists.
                const int goods =
                    line.Symbol.isEmpty()
                        ? 0
                        : kel::db::queryValue(Tx,
                                              QStringLiteral("SELECT ID FROM TOWAR WHERE SYMBOL_PRODUCENTA = :S "
                                                             "ORDER BY ID LIMIT 1"),
                                              {line.Symbol})
                              .toInt();
                if (goods == 0) {
                    skipped = IssueFileUnknownGoodsText(line.Symbol);
                    return;
                }
                // A line without a unit the receipt knows would be stored
                // but never listed: it is not taken.
                const int unit = kel::db::queryValue(Tx,
                                                     QStringLiteral("SELECT ID FROM JEDNOSTKAMIARY WHERE NAZWA = :N "
                                                                    "ORDER BY ID LIMIT 1"),
                                                     {line.Unit})
                                     .toInt();
                if (unit == 0) {
                    skipped = IssueFileUnknownUnitText(line.Unit);
                    return;
                }
                // Quantity and price go through the same check one after the other, with the
                // line's quantity given both times. For quantity 5 and price 20 the passes use
                // Value 5, then Value 20, each with Quantity 5. The first refusal skips the line
                // before anything is inserted, so a line gives at most one text.
                for (const Decimal& value : {line.Quantity, line.NetPrice}) {
                    kel::warehouse::TReceiptValueInput in;
                    in.Subtype = subtype;
                    in.Quantity = line.Quantity;
                    in.Value = value;
                    const QString refusal = kel::warehouse::ReceiptValueRefusal(Tx, in);
                    if (!refusal.isEmpty()) {
                        skipped = refusal;
                        return;
                    }
                }
                Query ins(Tx, QStringLiteral("INSERT INTO PZ_X_TOWAR (X_PZ, LP, X_TOWAR, ILOSC, X_JEDNOSTKAMIARY, CENANETTO) "
                                             "VALUES (:PZ, :LP, :T, CAST(:Q AS numeric), :J, CAST(:C AS numeric))"));
                // Both decimals are bound as text and cast to numeric in SQL. goods and unit are
                // known to be non-zero here, so they need no NULL conversion.
                ins.setParams({PzId, line.Lp, goods, line.Quantity.toString(), unit, line.NetPrice.toString()});
                ins.exec();
            },
            &error);
        if (!ok) {
            result.Refusal = error.message();
            return result;
        }
        // When the loop runs to its end, LinesAdded and the number of Skipped texts add up to the
        // number of lines in the file.
        if (skipped.isEmpty())
            ++result.LinesAdded;
        else
            result.Skipped << skipped;
    }
    return result;
}
