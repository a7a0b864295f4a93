/*
 * Builds the JPK_VAT variant 2 document from a checked header and two registers, and reads those
 * registers with its own sales query.
 */
#include "exchange/jpk/JpkVat2Export.h"

namespace vat2 = SchematJPKVat2;

QString JpkVat2SprzedazSql()
{
    return QStringLiteral(
        "SELECT * FROM jpk_vat_sprzedaz(CAST(:OD AS date), CAST(:DO AS date), :FAKTURA, :PARAGON, :KOREKTA, "
        ":ZAKUP_FAKTURA, :ZAKUP_KOREKTA) ORDER BY lpsprzedazy");
}

kel::xml::XmlDocument BuildJpkVat2(const TJpkCompanyHeader& Header, const TJpkRows& Sales, const TJpkRows& Purchases)
{
    // The header check comes before the document exists, and the writers below take only its
    // result h.
    const TJpkCheckedHeader h = CheckJpkCompanyHeader(Header, JpkVat2Form);
    kel::xml::XmlDocument document;
    vat2::TXMLJPK jpk = vat2::NewJpkVat2(document);
    WriteJpkNaglowek(jpk.Naglowek(), h, JpkVat2Form);
    WriteJpkPodmiot1(jpk.Podmiot1(), h);
    // The row number comes from lpsprzedazy, the column the sales query sorts by.
    WriteJpkVatRegisters(jpk, Sales, Purchases, {QStringLiteral("lpsprzedazy"), QStringLiteral("G")});
    return document;
}

TJpkVatRegisters ReadJpkVat2Registers(kel::db::Connection& Connection, const QDate& From, const QDate& To,
                                      const TJpkVatFlags& Flags)
{
    return ReadJpkVatRegisters(Connection, JpkVat2SprzedazSql(), From, To, Flags);
}
