// The templates of the sales corrections, correction notes, the invoice
// goods schedule, orders and offers: what their routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {

// Each helper here fills in a TemplateContract, and the static row object at the end copies the
// finished contracts into the shared list before main runs. The correction templates draw on two
// common lists, one of memos and one of variables, while the order and offer templates get most of
// their names by joining a short kind code to fixed stems. The test later walks the shared list
// and looks up each name in the loaded template. The caption lists must be defined above the row
// object, because objects at namespace scope in one file are constructed in the order they are
// written.
QStringList correctionVariables()
{
    // Four party variables, two signature variables and fifteen of its own make 21 names. The test
    // asks for each one separately, so their order has no effect.
    return PartyBlockVariables() + SignatureVariables() +
           QStringList{QStringLiteral("PrintType"), QStringLiteral("TTYP"), QStringLiteral("DEC_ILOSC"),
                       QStringLiteral("Col1"), QStringLiteral("KURS_PL"), QStringLiteral("KWOTAPLNSLOWNIE"),
                       QStringLiteral("Historia"), QStringLiteral("LHistoria"), QStringLiteral("ZZ"),
                       QStringLiteral("KWOTASLOWNIE"), QStringLiteral("AD"), QStringLiteral("ND"), QStringLiteral("NZ"),
                       QStringLiteral("STANOWISKO"), QStringLiteral("MIASTO_DOK")};
}

QStringList correctionMemos()
{
    // None of these entries has a "Page/" prefix, so the test looks for them on page "Strona".
    return {QStringLiteral("DATA_1"), QStringLiteral("DATA_SP"), QStringLiteral("TERMINPLATNOSCI"),
            QStringLiteral("FS_3056"), QStringLiteral("FS_3176")};
}

TemplateContract correction(const QString& name)
{
    // Pages is left out, so it keeps its default of the single page "Strona". Designated
    // initialisers must follow the order in which the struct declares its members, so a new field
    // has to be slotted in at its declared place.
    return {.Template = name,
            .Bands = {QStringLiteral("masterData:PrzedKorekta"), QStringLiteral("masterData:PoKorekcie"),
                      QStringLiteral("masterData:Roznica"), QStringLiteral("masterData:StawkiVat")},
            .Memos = correctionMemos(),
            .Pictures = {QStringLiteral("BMP_LOGO")},
            .Datasets = {QStringLiteral("frKFS"), QStringLiteral("frPozycjeFSDoKFS"), QStringLiteral("frPozycjeKFS"),
                         QStringLiteral("frPozycjeKFSRoznice"), QStringLiteral("frKFSGrupowaneVAT"),
                         QStringLiteral("frKFSSumy"), QStringLiteral("frPozycjeDodatkoweKFS")},
            .Variables = correctionVariables()};
}

// The caption variables every order template declares with its Polish
// default, so that a language without translations prints Polish.
TemplateContract order(const QString& kind, const QString& name, const QString& vatDataset, QStringList captions)
{
    // Patterns for three bands of VAT groups and three more with "PL" in the name. %1 stands for
    // the document kind, so with "ZMO" the first becomes "header:GrupowaneVATZMOHeader".
    const QStringList bands{QStringLiteral("header:GrupowaneVAT%1Header"), QStringLiteral("masterData:GrupowaneVAT%1"),
                            QStringLiteral("footer:GrupowaneVAT%1Footer"), QStringLiteral("header:GrupowaneVATPL%1Header"),
                            QStringLiteral("masterData:GrupowaneVATPL%1"), QStringLiteral("footer:GrupowaneVATPL%1Footer")};
    // The kind is also built into memo and dataset names: "ZMO" gives ZMO_TYPE, ZMO_NR,
    // frDokumentZMO, frTowaryZMO and frSumaZMO. The VAT dataset is passed in whole because its
    // spelling varies, as in frGrupowaneVatZMO against frGrupowaneVATOS. KWOTA is listed twice on
    // purpose, since a memo and a variable of the same name are looked up separately.
    TemplateContract c{.Template = name,
                       .Memos = {QStringLiteral("DATA_1"), QStringLiteral("KWOTA"), QStringLiteral("WARTOSC_ZAMOWIENIA_PLN"),
                                 kind + QStringLiteral("_TYPE"), kind + QStringLiteral("_NR")},
                       .Pictures = {QStringLiteral("BMP_LOGO")},
                       .Datasets = {QStringLiteral("frDokument") + kind, QStringLiteral("frTowary") + kind, vatDataset,
                                    QStringLiteral("frSuma") + kind},
                       .Variables = PartyBlockVariables() +
                                    QStringList{QStringLiteral("ORYGINAL_KOPIA"), QStringLiteral("ORYGINAL"),
                                                QStringLiteral("KOPIA"), QStringLiteral("NAZWA_DOKUMENTU"),
                                                QStringLiteral("KWOTA"), QStringLiteral("KWOTA_SLOWNIE"),
                                                QStringLiteral("WARTOSC"), QStringLiteral("DATA_KURSU"),
                                                QStringLiteral("WARTOSC_WALUTY_PLN"), QStringLiteral("WALUTA_SYMBOL"),
                                                QStringLiteral("WALUTA_DOKUMENTU"), QStringLiteral("MIASTO_DOK")} +
                                    captions};
    // The initialiser above sets no bands, so the list starts empty and ends with the six filled
    // patterns.
    for (const QString& b : bands)
        c.Bands << b.arg(kind);
    // Both the net and the "_BRUTTO" template of a kind are built through this function with equal
    // arguments apart from the name, so a change here affects the two alike.
    return c;
}

// These lists end up in Variables, not in Memos, so the test only checks that the template
// declares them. They are read while the row object below is being constructed and must already
// exist by then.
const QStringList salesOrderCaptions{QStringLiteral("POTWIERDZENIE_DOKUMENTU"), QStringLiteral("ZMO_3106"),
                                     QStringLiteral("ZMO_3121"), QStringLiteral("ZMO_3131")};
const QStringList purchaseOrderCaptions{QStringLiteral("ZMW_3138"), QStringLiteral("ZMW_3153"), QStringLiteral("ZMW_3163")};
const QStringList offerCaptions{QStringLiteral("NAZWA_TOWARU"), QStringLiteral("DO_ZAPLATY"), QStringLiteral("WARTOSC_PLN"),
                                QStringLiteral("OFERTA_WAZNA_DO")};

TemplateContract advanceCorrection()
{
    // Starts from the common correction lists and adds to them: one memo makes six, and three
    // variables make 24. The bands and datasets are its own, and of the datasets only frKFS is
    // shared with the ordinary corrections.
    return {.Template = QStringLiteral("KFS_ZALICZKA.fr3"),
            .Bands = {QStringLiteral("masterData:Zaliczka"), QStringLiteral("masterData:KorektaZaliczki"),
                      QStringLiteral("masterData:ZaliczkaPoKorekcie")},
            .Memos = correctionMemos() + QStringList{QStringLiteral("KWOTA")},
            .Pictures = {QStringLiteral("BMP_LOGO")},
            .Datasets = {QStringLiteral("frKFS"), QStringLiteral("frZaliczka"), QStringLiteral("frKFSZaliczka"),
                         QStringLiteral("frKFSZaliczkaFSZaliczka")},
            .Variables = correctionVariables() + QStringList{QStringLiteral("KWOTA"), QStringLiteral("KWOTA_KOREKTY"),
                                                             QStringLiteral("KWOTA_ZALICZKA_KOREKTA")}};
}

// The object keeps no data itself; constructing it is what registers the eleven rows. A field left
// out of a row stays empty and is then not checked, as with the bands of NK.fr3, whereas omitted
// Pages still mean "Strona".
const ContractRows correctionOrderRows{
    correction(QStringLiteral("KFS.fr3")),
    correction(QStringLiteral("KFS_BRUTTO.fr3")),
    advanceCorrection(),
    {.Template = QStringLiteral("NK.fr3"),
     .Memos = {QStringLiteral("DATA_1")},
     .Pictures = {QStringLiteral("BMP_LOGO")},
     .Datasets = {QStringLiteral("frDokumentNK")},
     .Variables = PartyBlockVariables() + SignatureVariables() +
                  QStringList{QStringLiteral("PrintType"), QStringLiteral("STANOWISKO"), QStringLiteral("MIASTO_DOK")}},
    {.Template = QStringLiteral("FS_SEPCYFIKACJA.fr3"),
     .Bands = {QStringLiteral("masterData:Towary")},
     .Memos = {QStringLiteral("DATA_1"), QStringLiteral("DATA_2"), QStringLiteral("FS_3060"), QStringLiteral("FS_3061")},
     .Pictures = {QStringLiteral("BMP_LOGO")},
     .Datasets = {QStringLiteral("frDokumentFS"), QStringLiteral("frPozycjeFS")},
     .Variables = PartyBlockVariables() + SignatureVariables() +
                  QStringList{QStringLiteral("TTYP"), QStringLiteral("SPECYFIKACJA"), QStringLiteral("KONTRAKT"),
                              QStringLiteral("KWOTA_SLOWNIE"), QStringLiteral("MIEJSCE_DATA_WYSTAWIENIA"),
                              QStringLiteral("DATA_SPRZEDAZY"), QStringLiteral("STANOWISKO"), QStringLiteral("MIASTO_DOK")}},
    order(QStringLiteral("ZMO"), QStringLiteral("ZMO.fr3"), QStringLiteral("frGrupowaneVatZMO"), salesOrderCaptions),
    order(QStringLiteral("ZMO"), QStringLiteral("ZMO_BRUTTO.fr3"), QStringLiteral("frGrupowaneVatZMO"), salesOrderCaptions),
    order(QStringLiteral("ZMW"), QStringLiteral("ZMW.fr3"), QStringLiteral("frGrupowaneVatZMW"), purchaseOrderCaptions),
    order(QStringLiteral("ZMW"), QStringLiteral("ZMW_BRUTTO.fr3"), QStringLiteral("frGrupowaneVatZMW"), purchaseOrderCaptions),
    order(QStringLiteral("OS"), QStringLiteral("OS.fr3"), QStringLiteral("frGrupowaneVATOS"), offerCaptions),
    order(QStringLiteral("OS"), QStringLiteral("OS_BRUTTO.fr3"), QStringLiteral("frGrupowaneVATOS"), offerCaptions),
};

} // namespace
} // namespace kel::test
