#include "exchange/jpk/JpkVat3Export.h"

#include "core/NipCheck.h"
#include "exchange/xml/XmlFormat.h"
#include "platform/base/Decimal.h"
#include "platform/db/Query.h"

#include <QMap>

#include <optional>
#include <span>

using kel::Decimal;
using kel::xml::FormatXmlAmount;
using kel::xml::FormatXmlDate;

namespace {

// The net and tax fields the published structure takes only together,
// net first.
struct TPair {
    int Net;
    int Tax;
};
const TPair salesPairs[] = {{15, 16}, {17, 18}, {19, 20}, {23, 24}, {25, 26}, {27, 28}, {29, 30}, {32, 33}, {34, 35}};
const TPair purchasePairs[] = {{43, 44}, {45, 46}};

// The fields a register's tax total adds and the ones it takes away, as
// the published structure defines PodatekNalezny and PodatekNaliczony.
const int salesTaxAdded[] = {16, 18, 20, 24, 26, 28, 30, 33, 35, 36, 37};
const int salesTaxTaken[] = {38, 39};
const int purchaseTaxAdded[] = {44, 46, 47, 48, 49, 50};

// How one register reads its rows.
struct TRegister {
    const TJpkRows& Rows;
    QString Name;  // "sprzedaży" / "zakupów", for the messages
    QString DocumentField;
    QString Party;      // "kontrahent" / "dostawca"
    QString PartyField; // the column suffix: "kontrahenta" / "dostawcy"

    QVariant value(int Row, const QString& Field) const { return Rows.Value(Row, Field); }

    // The row's document for a message: its number, or its position.
    QString document(int Row) const
    {
        const QString nr = value(Row, DocumentField).toString().trimmed();
        return nr.isEmpty() ? QStringLiteral("wiersz %1").arg(Row + 1) : nr;
    }

    [[noreturn]] void missing(int Row, const QString& Element) const
    {
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” nie ma wartości %3, którą plik JPK_VAT musi "
                                            "zawierać.\nPlik nie został zapisany.")
                                 .arg(Name, document(Row), Element));
    }
    [[noreturn]] void invalid(int Row, const QString& Element, const QString& Text) const
    {
        throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” ma w polu %3 wartość „%4”, która nie jest "
                                            "poprawna.\nPlik nie został zapisany.")
                                 .arg(Name, document(Row), Element, Text));
    }

    // A required text: blanks alone count as missing (the file's texts
    // are tokens of at least one character).
    QString text(int Row, const QString& Field, const QString& Element) const
    {
        const QString v = value(Row, Field).toString();
        if (v.trimmed().isEmpty())
            missing(Row, Element);
        return v;
    }

    // The party's tax number; a Polish party's (b_polska) must be a valid
    // NIP unless it has none ("brak"), since the tax office refuses a file
    // with a wrong one.
    QString partyNumber(int Row, const QString& Element) const
    {
        const QString nr = text(Row, QStringLiteral("nr") + PartyField, Element);
        if (value(Row, QStringLiteral("b_polska")).toBool() && nr.trimmed() != QLatin1String("brak")
            && !kel::IsValidPolishNip(nr.trimmed()))
            throw TJpkBuildError(QStringLiteral("W rejestrze %1 %2 „%3” dokumentu „%4” ma NIP „%5”, który nie jest "
                                                "poprawnym polskim numerem NIP (dziesięć cyfr z właściwą cyfrą "
                                                "kontrolną). Popraw NIP na karcie kontrahenta.\nPlik nie został "
                                                "zapisany.")
                                     .arg(Name, Party, partyName(Row), document(Row), nr.trimmed()));
        return nr;
    }
    QString partyName(int Row) const { return value(Row, QStringLiteral("nazwa") + PartyField).toString().trimmed(); }
    QString partyAddress(int Row) const
    {
        const QString v = value(Row, QStringLiteral("adres") + PartyField).toString();
        if (v.trimmed().isEmpty())
            throw TJpkBuildError(QStringLiteral("W rejestrze %1 %2 „%3” dokumentu „%4” nie ma adresu, który plik "
                                                "JPK_VAT musi zawierać. Uzupełnij adres na karcie kontrahenta.\nPlik "
                                                "nie został zapisany.")
                                     .arg(Name, Party, partyName(Row), document(Row)));
        return v;
    }

    // Writes the K fields First..Last of a row that are set, refusing a
    // row that holds one field of a pair without the other.
    void amounts(int Row, int First, int Last, std::span<const TPair> Pairs,
                 const std::function<void(const QString& Element, const Decimal& Value)>& Write) const
    {
        QMap<int, Decimal> set;
        for (int k = First; k <= Last; ++k)
            if (const auto a = amount(Row, QStringLiteral("k_%1").arg(k), QStringLiteral("K_%1").arg(k)))
                set.insert(k, *a);
        for (const TPair& p : Pairs)
            if (set.contains(p.Net) != set.contains(p.Tax)) {
                const int has = set.contains(p.Net) ? p.Net : p.Tax;
                const int lacks = has == p.Net ? p.Tax : p.Net;
                throw TJpkBuildError(QStringLiteral("W rejestrze %1 dokument „%2” ma wartość K_%3 bez K_%4; plik "
                                                    "JPK_VAT przyjmuje te pola tylko razem.\nPlik nie został zapisany.")
                                         .arg(Name, document(Row), QString::number(has), QString::number(lacks)));
            }
        for (auto it = set.cbegin(); it != set.cend(); ++it)
            Write(QStringLiteral("K_%1").arg(it.key()), it.value());
    }

    QString number(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        if (v.isNull() || v.toString().trimmed().isEmpty())
            missing(Row, Element);
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (!ok || n <= 0)
            invalid(Row, Element, v.toString());
        return QString::number(n);
    }

    // A date as yyyy-MM-dd; nothing for a null one.
    std::optional<QString> date(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        bool ok = true;
        const std::optional<QDate> d = JpkDate(v, ok);
        if (!ok)
            invalid(Row, Element, v.toString());
        if (!d)
            return std::nullopt;
        return FormatXmlDate(*d);
    }

    QString requiredDate(int Row, const QString& Field, const QString& Element) const
    {
        const std::optional<QString> d = date(Row, Field, Element);
        if (!d)
            missing(Row, Element);
        return *d;
    }

    // An exact amount; nothing for a null one.
    std::optional<Decimal> amount(int Row, const QString& Field, const QString& Element) const
    {
        const QVariant v = value(Row, Field);
        bool ok = true;
        const std::optional<Decimal> d = JpkDecimal(v, ok);
        if (!ok)
            invalid(Row, Element, v.toString().trimmed());
        return d;
    }
};

// A register's tax total over its rows: the added fields less the taken
// ones, nulls counting as nothing.
Decimal taxTotal(const TRegister& R, std::span<const int> Added, std::span<const int> Taken = {})
{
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

QString JpkVatSprzedazSql()
{
    // The digits are read as numeric, so a document number with a long run
    // of digits still sorts; lpsprzedazy keeps the function's order among
    // equal numbers.
    return QStringLiteral(
        "SELECT v.* FROM ("
        "SELECT CAST(row_number() OVER (ORDER BY CAST(substring(s.dowodsprzedazy FROM '[0-9]+') AS numeric) "
        "NULLS LAST, s.lpsprzedazy) AS integer) AS lp, s.* "
        "FROM jpk_vat_sprzedaz(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :PARAGON, :KOREKTA, "
        ":ZAKUP_FAKTURA, :ZAKUP_KOREKTA) s) v ORDER BY v.lp");
}

QString JpkVatZakupSql()
{
    return QStringLiteral(
        "SELECT * FROM jpk_vat_zakup(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :KOREKTA) ORDER BY lpzakupu");
}

kel::xml::XmlDocument BuildJpkVat3(const TJpkVat3Header& Header, const TJpkRows& Sales, const TJpkRows& Purchases)
{
    CheckJpkCompany(Header.NIP, Header.PelnaNazwa, QStringLiteral("JPK_VAT"));
    kel::xml::XmlDocument document;
    TXMLJPK jpk = NewJpkVat3(document);

    TXMLTNaglowek naglowek = jpk.Naglowek();
    TXMLKodFormularza kod = naglowek.KodFormularza();
    kod.SetOwnText(QStringLiteral("JPK_VAT"));
    kod.set_KodSystemowy(QStringLiteral("JPK_VAT (3)"));
    kod.set_WersjaSchemy(QStringLiteral("1-1"));
    naglowek.set_WariantFormularza(3);
    naglowek.set_CelZlozenia(QString::number(Header.CelZlozenia));
    naglowek.set_DataWytworzeniaJPK(kel::xml::FormatXmlDateTime(Header.Created));
    naglowek.set_DataOd(Header.DataOd);
    naglowek.set_DataDo(Header.DataDo);
    naglowek.set_NazwaSystemu(JpkSystemName);

    TXMLPodmiot1 podmiot = jpk.Podmiot1();
    podmiot.set_NIP(Header.NIP.trimmed());
    podmiot.set_PelnaNazwa(Header.PelnaNazwa);

    // Sales: the rows, then their control element, or neither. The tax
    // total is the published sum of the rows' fields, so the file agrees
    // with itself whatever the rows' own total column holds.
    {
        const TRegister r{Sales, QStringLiteral("sprzedaży"), QStringLiteral("dowodsprzedazy"),
                          QStringLiteral("kontrahent"), QStringLiteral("kontrahenta")};
        TXMLSprzedazWierszList rows = jpk.SprzedazWiersz();
        for (int i = 0; i < Sales.Count; ++i) {
            TXMLSprzedazWiersz w = rows.Add();
            w.set_LpSprzedazy(r.number(i, QStringLiteral("lp"), QStringLiteral("LpSprzedazy")));
            w.set_NrKontrahenta(r.partyNumber(i, QStringLiteral("NrKontrahenta")));
            w.set_NazwaKontrahenta(r.text(i, QStringLiteral("nazwakontrahenta"), QStringLiteral("NazwaKontrahenta")));
            w.set_AdresKontrahenta(r.partyAddress(i));
            w.set_DowodSprzedazy(r.text(i, QStringLiteral("dowodsprzedazy"), QStringLiteral("DowodSprzedazy")));
            w.set_DataWystawienia(r.requiredDate(i, QStringLiteral("datawystawienia"), QStringLiteral("DataWystawienia")));
            if (const auto d = r.date(i, QStringLiteral("datasprzedazy"), QStringLiteral("DataSprzedazy")))
                w.set_DataSprzedazy(*d);
            r.amounts(i, 10, 39, salesPairs,
                      [&w](const QString& Element, const Decimal& Value) { w.SetText(Element, FormatXmlAmount(Value)); });
        }
        if (Sales.Count > 0) {
            TXMLSprzedazCtrl ctrl = jpk.SprzedazCtrl();
            ctrl.set_LiczbaWierszySprzedazy(QString::number(Sales.Count));
            ctrl.set_PodatekNalezny(FormatXmlAmount(taxTotal(r, salesTaxAdded, salesTaxTaken)));
        }
    }

    // Purchases in the same way.
    {
        const TRegister r{Purchases, QStringLiteral("zakupów"), QStringLiteral("dowodzakupu"),
                          QStringLiteral("dostawca"), QStringLiteral("dostawcy")};
        TXMLZakupWierszList rows = jpk.ZakupWiersz();
        for (int i = 0; i < Purchases.Count; ++i) {
            TXMLZakupWiersz w = rows.Add();
            w.set_LpZakupu(r.number(i, QStringLiteral("lpzakupu"), QStringLiteral("LpZakupu")));
            w.set_NrDostawcy(r.partyNumber(i, QStringLiteral("NrDostawcy")));
            w.set_NazwaDostawcy(r.text(i, QStringLiteral("nazwadostawcy"), QStringLiteral("NazwaDostawcy")));
            w.set_AdresDostawcy(r.partyAddress(i));
            w.set_DowodZakupu(r.text(i, QStringLiteral("dowodzakupu"), QStringLiteral("DowodZakupu")));
            w.set_DataZakupu(r.requiredDate(i, QStringLiteral("datazakupu"), QStringLiteral("DataZakupu")));
            if (const auto d = r.date(i, QStringLiteral("datawplywu"), QStringLiteral("DataWplywu")))
                w.set_DataWplywu(*d);
            r.amounts(i, 43, 50, purchasePairs,
                      [&w](const QString& Element, const Decimal& Value) { w.SetText(Element, FormatXmlAmount(Value)); });
        }
        if (Purchases.Count > 0) {
            TXMLZakupCtrl ctrl = jpk.ZakupCtrl();
            ctrl.set_LiczbaWierszyZakupow(QString::number(Purchases.Count));
            ctrl.set_PodatekNaliczony(FormatXmlAmount(taxTotal(r, purchaseTaxAdded)));
        }
    }
    return document;
}

TJpkRows TJpkVat3Registers::Rows(const QList<QVariantMap>& Rows)
{
    return JpkRowsOf(Rows);
}

TJpkVat3Registers ReadJpkVat3Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                       const TJpkVatFlags& Flags)
{
    TJpkVat3Registers r;
    kel::db::Query sales(Connection, JpkVatSprzedazSql());
    sales.setParam(QStringLiteral("OD"), From);
    sales.setParam(QStringLiteral("DO"), To);
    sales.setParam(QStringLiteral("FAKTURA"), Flags.SprzedazFaktura);
    sales.setParam(QStringLiteral("PARAGON"), Flags.SprzedazParagon);
    sales.setParam(QStringLiteral("KOREKTA"), Flags.SprzedazKorekta);
    sales.setParam(QStringLiteral("ZAKUP_FAKTURA"), Flags.SprzedazZakupFaktura);
    sales.setParam(QStringLiteral("ZAKUP_KOREKTA"), Flags.SprzedazZakupKorekta);
    r.Sales = ReadJpkRows(sales);
    kel::db::Query purchases(Connection, JpkVatZakupSql());
    purchases.setParam(QStringLiteral("OD"), From);
    purchases.setParam(QStringLiteral("DO"), To);
    purchases.setParam(QStringLiteral("FAKTURA"), Flags.ZakupFaktura);
    purchases.setParam(QStringLiteral("KOREKTA"), Flags.ZakupKorekta);
    r.Purchases = ReadJpkRows(purchases);
    return r;
}
