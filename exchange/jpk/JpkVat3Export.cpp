#include "exchange/jpk/JpkVat3Export.h"

#include "exchange/xml/XmlFormat.h"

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

    // The tax totals are the published sums of the rows' fields, so the
    // file agrees with itself whatever the rows' own total column holds.
    WriteJpkVatRegisters(jpk, Sales, Purchases, {QStringLiteral("lp")});
    return document;
}

TJpkVat3Registers ReadJpkVat3Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                       const TJpkVatFlags& Flags)
{
    return ReadJpkVatRegisters(Connection, JpkVatSprzedazSql(), From, To, Flags);
}
