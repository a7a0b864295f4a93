// The templates of the sales invoices: what their routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {

// One base contract describes an ordinary sales invoice, and the other builders copy it and change
// what differs: the gross variant adds a memo, while the advance and final invoices replace whole
// lists. The static row object at the end calls the builders and registers the results in the
// shared list before main runs. A name added to the base therefore reaches each derived contract,
// except in the lists that a builder assigns anew.
TemplateContract invoice(const QString& name)
{
    // Pages is not set, so the default "Strona" applies, and the memos and the logo are looked up
    // there. KWOTA is required both as a memo and as a variable.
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

// Gross prices: the note that VAT is counted from gross.
TemplateContract grossInvoice(const QString& name)
{
    TemplateContract c = invoice(name);
    // The base already demands FS_BRUTTO as a variable; this also demands a memo of that name, the
    // ninth on the list.
    c.Memos += QStringLiteral("FS_BRUTTO");
    return c;
}

// An advance invoice: its item list's total instead of the rate
// summary, the advance per rate and the earlier advances.
TemplateContract advanceInvoice()
{
    TemplateContract c = invoice(QStringLiteral("FS_ZALICZKA.fr3"));
    // Assigned, not appended, so the base's bands are dropped. "masterData:StawkiVat" is thereby
    // no longer required, while the first three bands have to be repeated to stay checked.
    c.Bands = QStringList{QStringLiteral("title:Naglowek"), QStringLiteral("header:NaglowekTowarow"),
                          QStringLiteral("masterData:Towary"), QStringLiteral("footer:SumaTowarow"),
                          QStringLiteral("masterData:Zaliczka"), QStringLiteral("masterData:StawkiZaliczki"),
                          QStringLiteral("footer:SumaStawkiZaliczki")};
    // Removal compares the exact text, including case. If the name were respelled in the base
    // alone, nothing would be removed here and the test would demand that dataset from this
    // template too. Five datasets less one plus two leaves six.
    c.Datasets.removeAll(QStringLiteral("frGrupowaneVatFS"));
    c.Datasets += {QStringLiteral("frZaliczka"), QStringLiteral("frZaliczkaSuma")};
    c.Variables += QStringLiteral("ZALICZKI");
    return c;
}

// A final invoice: its lines and rates with the advances, the advances
// collected and the VAT after them.
TemplateContract finalInvoice()
{
    TemplateContract c = invoice(QStringLiteral("FS_ZALICZKAPO.fr3"));
    // Again a full replacement: the four base bands are written out once more and two are added
    // for the advances.
    c.Bands = QStringList{QStringLiteral("title:Naglowek"), QStringLiteral("header:NaglowekTowarow"),
                          QStringLiteral("masterData:Towary"), QStringLiteral("masterData:StawkiVat"),
                          QStringLiteral("masterData:Zaliczki"), QStringLiteral("masterData:StawkiPoZaliczkach")};
    // Only frDokumentFS and frPozycjeDodatkoweFS survive from the base. The item, rate and total
    // datasets give way to their "ZaliczkaPo" counterparts, so a dataset newly added to the base
    // must be added here by hand if this template uses it.
    c.Datasets = QStringList{QStringLiteral("frDokumentFS"), QStringLiteral("frPozycjeFSZaliczkaPo"),
                             QStringLiteral("frPozycjeFSZaliczkaPoGrupowanieVat"),
                             QStringLiteral("frPozycjeFSZaliczkaPoSumaVat"), QStringLiteral("frPozycjeDodatkoweFS"),
                             QStringLiteral("frFakturyZaliczkoweKorekty"), QStringLiteral("frZaliczkaPo"),
                             QStringLiteral("frZaliczkaPoSuma")};
    // Variables are appended, so everything the base requires is still checked.
    c.Variables += {QStringLiteral("FS_ZALICZKA"), QStringLiteral("ZALICZKA")};
    return c;
}

// Seven rows, one for each template name; the first two have identical contracts apart from the
// name, as do the three gross ones.
const ContractRows salesRows{
    invoice(QStringLiteral("FS.fr3")),
    invoice(QStringLiteral("FS_BEZ_RABATU.fr3")),
    grossInvoice(QStringLiteral("FS_BRUTTO.fr3")),
    grossInvoice(QStringLiteral("FS_BEZ_RABATU_BRUTTO.fr3")),
    grossInvoice(QStringLiteral("FS_BRUTTO_NETTO.fr3")),
    advanceInvoice(),
    finalInvoice(),
};

} // namespace
} // namespace kel::test
