// The templates of the sales invoices: what their routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {

TemplateContract invoice(const QString& name)
{
    return {.Template = name,
            .Bands = {QStringLiteral("title:Naglowek"), QStringLiteral("header:NaglowekTowarow"),
                      QStringLiteral("masterData:Towary"), QStringLiteral("masterData:StawkiVat")},
            .Memos = {QStringLiteral("DATA_1"), QStringLiteral("DATA_2"), QStringLiteral("DATA_3"),
                      QStringLiteral("KWOTA"), QStringLiteral("FS_3056"), QStringLiteral("FS_3176"),
                      QStringLiteral("FS_3037"), QStringLiteral("FS_3030")},
            .Pictures = {QStringLiteral("BMP_LOGO")},
            .Datasets = {QStringLiteral("frDokumentFS"), QStringLiteral("frPozycjeFS"), QStringLiteral("frGrupowaneVatFS"),
                         QStringLiteral("frSumaFS"), QStringLiteral("frPozycjeDodatkoweFS")},
            .Variables = PartyBlockVariables() + SignatureVariables() +
                         QStringList{QStringLiteral("PrintType"), QStringLiteral("TTYP"), QStringLiteral("ZAMOWIENIE"),
                                     QStringLiteral("FS_BRUTTO"), QStringLiteral("KURS_PL"),
                                     QStringLiteral("WALUTA_DOKUMENTU"), QStringLiteral("WALUTA_SYMBOL"),
                                     QStringLiteral("FS_PODSUMOWANIE"), QStringLiteral("DATA_SPRZEDAZY"),
                                     QStringLiteral("FAKTURA_OZNACZENIE"), QStringLiteral("MIEJSCE_DATA_WYSTAWIENIA"),
                                     QStringLiteral("KWOTA"), QStringLiteral("KWOTA_SLOWNIE"), QStringLiteral("WALUTA"),
                                     QStringLiteral("DEC_ILOSC"), QStringLiteral("DEKLARACJA"),
                                     QStringLiteral("KOMENTARZ_GRUPA"), QStringLiteral("ND"), QStringLiteral("AD"),
                                     QStringLiteral("NZ"), QStringLiteral("ILOSC_OPAKOWAN"), QStringLiteral("UWAGI"),
                                     QStringLiteral("STANOWISKO"), QStringLiteral("MIASTO_DOK")}};
}

const ContractRows rows{
    invoice(QStringLiteral("FS.fr3")),
    [] {
        TemplateContract c = invoice(QStringLiteral("FS_BRUTTO.fr3"));
        c.Memos += QStringLiteral("FS_BRUTTO");
        return c;
    }(),
};

} // namespace
} // namespace kel::test
