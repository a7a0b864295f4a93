/*
 * Reads, checks and writes the rows of the sales and purchase VAT registers. A TJpkVatRegister
 * joins the rows with the column names and Polish words of one register, so the same readers and
 * error messages serve both. WriteJpkVatSale and WriteJpkVatPurchase pass each field through those
 * readers, which throw TJpkBuildError at the first bad value, and the tax totals read the K
 * columns through the same amount(). ReadJpkVatRegisters supplies the rows: it binds the dates and
 * flags, then loads each query into memory.
 */
#include "exchange/jpk/JpkVatRegister.h"

#include "core/NipCheck.h"
#include "exchange/xml/XmlFormat.h"
#include "platform/db/Query.h"

#include <QMap>

#include <functional>
#include <span>

using kel::Decimal;
using kel::xml::FormatXmlAmount;
using kel::xml::FormatXmlDate;

namespace {

// The net and tax fields the published structures take only together,
// net first.
struct TPair {
    int Net;
    int Tax;
};
// K fields of the sales range that are not listed here, such as K_10 to K_14, K_21, K_22, K_31 and
// K_36 to K_39, may stand alone.
const TPair salesPairs[] = {{15, 16}, {17, 18}, {19, 20}, {23, 24}, {25, 26}, {27, 28}, {29, 30}, {32, 33}, {34, 35}};
const TPair purchasePairs[] = {{43, 44}, {45, 46}};

// The fields a register's tax total adds and the ones it takes away, as
// the published structures define PodatekNalezny and PodatekNaliczony.
const int salesTaxAdded[] = {16, 18, 20, 24, 26, 28, 30, 33, 35, 36, 37};
// These fields lower the output tax. They are still written to the row with the sign they were
// read with; only the total subtracts them.
const int salesTaxTaken[] = {38, 39};
const int purchaseTaxAdded[] = {44, 46, 47, 48, 49, 50};

// Writes the K fields First..Last of a row that are set, refusing a row
// that holds one field of a pair without the other.
void writeAmounts(const TJpkVatRegister& R, int Row, int First, int Last, std::span<const TPair> Pairs,
                  kel::xml::XmlNode& Element)
{
    // All amounts are gathered before any is written, so the pairs can be compared first. The map
    // is sorted by field number, so the elements come out in ascending K order. A zero counts as
    // set; only a null or empty value is left out.
    QMap<int, Decimal> set;
    for (int k = First; k <= Last; ++k)
        if (const auto a = R.amount(Row, QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k)))
            set.insert(k, *a);
    for (const TPair& p : Pairs)
        if (set.contains(p.Net) != set.contains(p.Tax)) {
            // With K_19 set and K_20 null, has is 19 and lacks is 20; with only K_20 set the two
            // change places. The message thus names the field to fill in.
            const int has = set.contains(p.Net) ? p.Net : p.Tax;
            const int lacks = has == p.Net ? p.Tax : p.Net;
            throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” ma wartość K_%3 bez K_%4; plik "
                                                "JPK_VAT przyjmuje te pola tylko razem.\nPlik nie został zapisany.")
                                     .arg(R.Name, R.document(Row), QString::number(has), QString::number(lacks)));
        }
    for (auto it = set.cbegin(); it != set.cend(); ++it)
        Element.SetText(QStringLiteral("K_%1").arg(it.key()), FormatXmlAmount(it.value()));
}

// A register's tax total over its rows: the added fields less the taken
// ones, nulls counting as nothing.
Decimal taxTotal(const TJpkVatRegister& R, std::span<const int> Added, std::span<const int> Taken = {})
{
    // With k_16 = 23.00 and k_38 = 3.00 in one row and k_18 = 8.00 in the next, the sales total is
    // 23.00 - 3.00 + 8.00 = 28.00. Because the fields are read as writeAmounts reads them, the
    // total matches the amounts in the rows.
    Decimal total;
    for (int i = 0; i < R.Rows.Count; ++i) {
        for (const int k : Added)
            if (const auto a = R.amount(i, QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k)))
                total += *a;
        for (const int k : Taken)
            if (const auto a = R.amount(i, QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k)))
                total -= *a;
    }
    return total;
}

} // namespace

TJpkVatRegister TJpkVatRegister::Sales(const TJpkRows& Rows)
{
    // The last text is the ending shared by the party's columns: with "nr", "nazwa" and "adres" in
    // front it gives nrkontrahenta, nazwakontrahenta and adreskontrahenta. The one before it is
    // the word for the party in the messages.
    return {Rows, QStringLiteral("sprzedaży"), QStringLiteral("dowodsprzedazy"), QStringLiteral("kontrahent"),
            QStringLiteral("kontrahenta")};
}

TJpkVatRegister TJpkVatRegister::Purchases(const TJpkRows& Rows)
{
    return {Rows, QStringLiteral("zakupów"), QStringLiteral("dowodzakupu"), QStringLiteral("dostawca"),
            QStringLiteral("dostawcy")};
}

QString TJpkVatRegister::document(int Row) const
{
    const QString nr = value(Row, DocumentField).toString().trimmed();
    // A row without a document number is named by its position counted from one, so Row 0 becomes
    // "wiersz 1".
    return nr.isEmpty() ? QStringLiteral("wiersz %1").arg(Row + 1) : nr;
}

void TJpkVatRegister::missing(int Row, const QString& Element) const
{
    // This always throws, and callers such as text() and requiredDate() go on as if the value were
    // present. Letting it return would send empty values into the file.
    throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” nie ma wartości %3, którą plik JPK_VAT musi "
                                        "zawierać.\nPlik nie został zapisany.")
                             .arg(Name, document(Row), Element));
}

void TJpkVatRegister::invalid(int Row, const QString& Element, const QString& Text) const
{
    throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” ma w polu %3 wartość „%4”, która nie jest "
                                        "poprawna.\nPlik nie został zapisany.")
                             .arg(Name, document(Row), Element, Text));
}

QString TJpkVatRegister::text(int Row, const QString& Field, const QString& Element) const
{
    const QString v = value(Row, Field).toString();
    if (v.trimmed().isEmpty())
        missing(Row, Element);
    // Trimming serves only the test for emptiness; the text is returned with its outer blanks.
    return v;
}

QString TJpkVatRegister::partyNumber(int Row, const QString& Element) const
{
    // The tax office refuses a file with a wrong Polish NIP.
    const QString nr = text(Row, QStringLiteral("nr") + PartyField, Element);
    // The check digit is tested only when b_polska is true, and a null there reads as false, so
    // foreign numbers pass unchecked. The word "brak" has to match in lower case.
    if (value(Row, QStringLiteral("b_polska")).toBool() && nr.trimmed() != QLatin1String("brak")
        && !kel::IsValidPolishNip(nr.trimmed()))
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 %2 „%3” dokumentu „%4” ma NIP „%5”, który nie jest "
                                            "poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                                            "kontrolną). Popraw NIP na karcie kontrahenta.\nPlik nie został "
                                            "zapisany.")
                                 .arg(Name, Party, partyName(Row), document(Row), nr.trimmed()));
    return nr;
}

QString TJpkVatRegister::partyName(int Row) const
{
    // An empty name raises no error here because this method feeds the error messages; the writers
    // demand the name separately through text().
    return value(Row, QStringLiteral("nazwa") + PartyField).toString().trimmed();
}

QString TJpkVatRegister::partyAddress(int Row) const
{
    const QString v = value(Row, QStringLiteral("adres") + PartyField).toString();
    if (v.trimmed().isEmpty())
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 %2 „%3” dokumentu „%4” nie ma adresu, który plik "
                                            "JPK_VAT musi zawierać. Uzupełnij adres na karcie kontrahenta.\nPlik "
                                            "nie został zapisany.")
                                 .arg(Name, Party, partyName(Row), document(Row)));
    return v;
}

QString TJpkVatRegister::number(int Row, const QString& Field, const QString& Element) const
{
    const QVariant v = value(Row, Field);
    // A null or blank value is reported as missing; text that is no number, zero and negative
    // values are reported as invalid.
    if (v.isNull() || v.toString().trimmed().isEmpty())
        missing(Row, Element);
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n <= 0)
        invalid(Row, Element, v.toString());
    // The number is written afresh from its value, so the text "007" comes out as "7".
    return QString::number(n);
}

std::optional<QString> TJpkVatRegister::date(int Row, const QString& Field, const QString& Element) const
{
    const QVariant v = value(Row, Field);
    bool ok = true;
    const std::optional<QDate> d = JpkDate(v, ok);
    // This test has to come before the one for an empty result: for unreadable text JpkDate
    // returns a filled optional holding an invalid date.
    if (!ok)
        invalid(Row, Element, v.toString());
    if (!d)
        return std::nullopt;
    return FormatXmlDate(*d);
}

QString TJpkVatRegister::requiredDate(int Row, const QString& Field, const QString& Element) const
{
    const std::optional<QString> d = date(Row, Field, Element);
    // missing() throws, so the dereference below is reached only with a value present.
    if (!d)
        missing(Row, Element);
    return *d;
}

std::optional<Decimal> TJpkVatRegister::amount(int Row, const QString& Field, const QString& Element) const
{
    const QVariant v = value(Row, Field);
    bool ok = true;
    const std::optional<Decimal> d = JpkDecimal(v, ok);
    // A null amount is no error and comes back empty; only text that cannot be read as a number
    // stops the file.
    if (!ok)
        invalid(Row, Element, v.toString().trimmed());
    return d;
}

void WriteJpkVatSale(const TJpkVatRegister& R, int i, const QString& LpField, TXMLSprzedazWiersz& w)
{
    // LpField lets one writer serve two sales queries, one numbering its rows in lpsprzedazy and
    // the other in lp. Fields are checked in the order of these calls, so a row with several
    // faults is reported by the first one.
    w.set_LpSprzedazy(R.number(i, LpField, QStringLiteral("LpSprzedazy")));
    w.set_NrKontrahenta(R.partyNumber(i, QStringLiteral("NrKontrahenta")));
    w.set_NazwaKontrahenta(R.text(i, QStringLiteral("nazwakontrahenta"), QStringLiteral("NazwaKontrahenta")));
    w.set_AdresKontrahenta(R.partyAddress(i));
    w.set_DowodSprzedazy(R.text(i, QStringLiteral("dowodsprzedazy"), QStringLiteral("DowodSprzedazy")));
    w.set_DataWystawienia(R.requiredDate(i, QStringLiteral("datawystawienia"), QStringLiteral("DataWystawienia")));
    if (const auto d = R.date(i, QStringLiteral("datasprzedazy"), QStringLiteral("DataSprzedazy")))
        w.set_DataSprzedazy(*d);
    writeAmounts(R, i, 10, 39, salesPairs, w);
}

void WriteJpkVatPurchase(const TJpkVatRegister& R, int i, TXMLZakupWiersz& w)
{
    w.set_LpZakupu(R.number(i, QStringLiteral("lpzakupu"), QStringLiteral("LpZakupu")));
    w.set_NrDostawcy(R.partyNumber(i, QStringLiteral("NrDostawcy")));
    w.set_NazwaDostawcy(R.text(i, QStringLiteral("nazwadostawcy"), QStringLiteral("NazwaDostawcy")));
    w.set_AdresDostawcy(R.partyAddress(i));
    w.set_DowodZakupu(R.text(i, QStringLiteral("dowodzakupu"), QStringLiteral("DowodZakupu")));
    w.set_DataZakupu(R.requiredDate(i, QStringLiteral("datazakupu"), QStringLiteral("DataZakupu")));
    if (const auto d = R.date(i, QStringLiteral("datawplywu"), QStringLiteral("DataWplywu")))
        w.set_DataWplywu(*d);
    // The range starts at K_43, so columns k_40 to k_42 are never read, even if the query returns
    // them.
    writeAmounts(R, i, 43, 50, purchasePairs, w);
}

Decimal JpkVatSalesTax(const TJpkVatRegister& Sales)
{
    return taxTotal(Sales, salesTaxAdded, salesTaxTaken);
}

Decimal JpkVatPurchaseTax(const TJpkVatRegister& Purchases)
{
    return taxTotal(Purchases, purchaseTaxAdded);
}

QString JpkVatZakupSql()
{
    return QStringLiteral(
        "SELECT * FROM jpk_vat_zakup(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :KOREKTA) ORDER BY lpzakupu");
}

void BindJpkVatSales(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkVatFlags& Flags)
{
    // The names must match the placeholders of the sales SQL, without the colon. FAKTURA and
    // KOREKTA also occur in the purchase query, but there they take the Zakup flags, so the two
    // binders cannot be exchanged.
    Set(QStringLiteral("OD"), From);
    Set(QStringLiteral("DO"), To);
    Set(QStringLiteral("FAKTURA"), Flags.SprzedazFaktura);
    Set(QStringLiteral("PARAGON"), Flags.SprzedazParagon);
    Set(QStringLiteral("KOREKTA"), Flags.SprzedazKorekta);
    Set(QStringLiteral("ZAKUP_FAKTURA"), Flags.SprzedazZakupFaktura);
    Set(QStringLiteral("ZAKUP_KOREKTA"), Flags.SprzedazZakupKorekta);
}

void BindJpkVatPurchases(const TJpkParamSetter& Set, const QDate& From, const QDate& To, const TJpkVatFlags& Flags)
{
    Set(QStringLiteral("OD"), From);
    Set(QStringLiteral("DO"), To);
    Set(QStringLiteral("FAKTURA"), Flags.ZakupFaktura);
    Set(QStringLiteral("KOREKTA"), Flags.ZakupKorekta);
}

TJpkRows TJpkVatRegisters::Rows(const QList<QVariantMap>& Rows)
{
    // The result refers to the given list and does not copy it, so the TJpkVatRegisters that owns
    // the list must live as long as the rows are in use.
    return JpkRowsOf(Rows);
}

TJpkVatRegisters ReadJpkVatRegisters(kel::db::Connection& Connection, const QString& SalesSql, const QDate& From,
                                     const QDate& To, const TJpkVatFlags& Flags)
{
    TJpkVatRegisters r;
    kel::db::Query sales(Connection, SalesSql);
    // The parameters are set before ReadJpkRows opens the query. The lambda refers to the local
    // query and is needed only during this call.
    BindJpkVatSales([&sales](const QString& Name, const QVariant& Value) { sales.setParam(Name, Value); }, From, To,
                    Flags);
    r.Sales = ReadJpkRows(sales);
    kel::db::Query purchases(Connection, JpkVatZakupSql());
    BindJpkVatPurchases([&purchases](const QString& Name, const QVariant& Value) { purchases.setParam(Name, Value); },
                        From, To, Flags);
    r.Purchases = ReadJpkRows(purchases);
    return r;
}
