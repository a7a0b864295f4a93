// The templates of the warehouse documents and reports: what their
// routines touch.
#include "tests/reports/templates/TemplateContract.h"

namespace kel::test {
namespace {

// Delivery notes share one base contract, which the translated kinds copy and adapt, while the
// other warehouse documents start from a smaller one that takes its datasets as arguments. Extra
// variables are added by a wrapper that returns the changed contract, so calls can be nested
// directly in the row list. Constructing that list registers the rows before main runs, and the
// test then checks each against its template. Lists used by the rows must be defined above them.
QStringList wzVariables()
{
    // Six names from the shared fragments and nine of its own make fifteen.
    return PartyBlockVariables() + SignatureVariables() +
           QStringList{QStringLiteral("KODKRESKOWY"), QStringLiteral("AD"), QStringLiteral("ND"), QStringLiteral("NZ"),
                       QStringLiteral("OBJETOSC"), QStringLiteral("DATA_DOSTAWY"), QStringLiteral("WAGA_BRUTTO_SUMA"),
                       QStringLiteral("WZ_NR_FAKTURY"), QStringLiteral("STANOWISKO")};
}

TemplateContract wz(const QString& name)
{
    // WZ_NR_FAKTURY and DATA_DOSTAWY are required twice, as memos here and as variables through
    // wzVariables(), and the test looks for each form separately.
    return {.Template = name,
            .Bands = {QStringLiteral("title:Naglowek"), QStringLiteral("header:NaglowekTowarow"),
                      QStringLiteral("masterData:Towary")},
            .Memos = {QStringLiteral("DATA_1"), QStringLiteral("WZ_NR_FAKTURY"), QStringLiteral("DATA_DOSTAWY")},
            .Pictures = {QStringLiteral("BMP_LOGO")},
            .Datasets = {QStringLiteral("frDokumentWZ"), QStringLiteral("frTowaryWZ")},
            .Variables = wzVariables()};
}

// Kinds printed in the customer's language: their captions are memos or
// variables named by their translated field.
TemplateContract wzTranslated(const QString& name, const QString& kindTitle, bool grouped)
{
    TemplateContract c = wz(name);
    // Replaces the base memos, so DATA_1 is no longer required. The caption passed as kindTitle is
    // what tells the kinds apart: WZ_3078 for the carton templates and WZ_3095 for the transport
    // ones. It joins eleven fixed names to make twelve.
    c.Memos = QStringList{QStringLiteral("WZ_MIEJSCEDATA"), QStringLiteral("WZ_NR_FAKTURY"), QStringLiteral("DATA_DOSTAWY"),
                          kindTitle, QStringLiteral("WZ_3081"), QStringLiteral("WZ_3085"), QStringLiteral("WZ_3087"),
                          QStringLiteral("WZ_3088"), QStringLiteral("WZ_3089"), QStringLiteral("WZ_3090"),
                          QStringLiteral("WZ_3091"), QStringLiteral("WZ_3093")};
    // Added to the fifteen base variables, giving twenty. WZ_MIEJSCEDATA, WZ_3081 and WZ_3093 must
    // exist as memos too.
    c.Variables += {QStringLiteral("WZ_MIEJSCEDATA"), QStringLiteral("WZ_3081"), QStringLiteral("WZ_3092"),
                    QStringLiteral("WZ_3093"), QStringLiteral("WZ_3094")};
    // The "_G" templates print in groups and need a group header and footer on top of the three
    // base bands, five in all.
    if (grouped)
        c.Bands += {QStringLiteral("groupHeader:Karton"), QStringLiteral("groupFooter:SumaKartonu")};
    return c;
}

TemplateContract document(const QString& name, const QString& head, const QString& lines, bool logo = true)
{
    // Compared with wz() there is no goods header band, and only the signature variables are
    // included. A template that uses the party blocks must get their variables from the caller.
    TemplateContract c{.Template = name,
                       .Bands = {QStringLiteral("title:Naglowek"), QStringLiteral("masterData:Towary")},
                       .Memos = {QStringLiteral("DATA_1")},
                       .Datasets = {head, lines},
                       .Variables = SignatureVariables()};
    // Without a logo the picture list stays empty and nothing is looked up; ZO.fr3 is the row that
    // asks for this.
    if (logo)
        c.Pictures = {QStringLiteral("BMP_LOGO")};
    return c;
}

TemplateContract withVariables(TemplateContract c, const QStringList& variables)
{
    // The contract arrives by value, so the additions go to this function's own copy and the
    // caller's object is left as it was.
    c.Variables += variables;
    return c;
}

// Used in place of PartyBlockVariables() by the MM and IW rows, whose contracts require the
// seller's label and text but not the buyer's.
const QStringList sellerOnly{QStringLiteral("ETYKIETA_SPRZEDAWCA"), QStringLiteral("SPRZEDAWCA"), QStringLiteral("STANOWISKO")};

// The last two rows are written out in full because they have neither signature variables nor a
// logo. RaportKoszty.fr3 names no memos either, so its page, bands, dataset and one variable are
// what gets checked.
const ContractRows warehouseRows{
    wz(QStringLiteral("WZ.fr3")),
    wz(QStringLiteral("WZ_BCEN.fr3")),
    wz(QStringLiteral("WZ_TOWARY.fr3")),
    wz(QStringLiteral("WZ_WEWN.fr3")),
    wz(QStringLiteral("WZ_WEWN_BCEN.fr3")),
    wzTranslated(QStringLiteral("WZ_KARTONY.fr3"), QStringLiteral("WZ_3078"), false),
    wzTranslated(QStringLiteral("WZ_KARTONY_G.fr3"), QStringLiteral("WZ_3078"), true),
    wzTranslated(QStringLiteral("WZ_TRANSPORT.fr3"), QStringLiteral("WZ_3095"), false),
    wzTranslated(QStringLiteral("WZ_TRANSPORT_G.fr3"), QStringLiteral("WZ_3095"), true),
    withVariables(document(QStringLiteral("PZ.fr3"), QStringLiteral("frDokumentPZ"), QStringLiteral("frTowaryPZ")),
                  PartyBlockVariables() + QStringList{QStringLiteral("PZ_NR_FAKTURY"), QStringLiteral("STANOWISKO")}),
    withVariables(document(QStringLiteral("PZ_WEWN.fr3"), QStringLiteral("frDokumentPZ"), QStringLiteral("frTowaryPZ")),
                  PartyBlockVariables() + QStringList{QStringLiteral("PZ_NR_FAKTURY"), QStringLiteral("STANOWISKO")}),
    withVariables(document(QStringLiteral("MM.fr3"), QStringLiteral("frDokumentMM"), QStringLiteral("frTowaryMM")), sellerOnly),
    withVariables(document(QStringLiteral("MM_ZAMIENNIK.fr3"), QStringLiteral("frDokumentMM"), QStringLiteral("frTowaryMM")),
                  sellerOnly),
    withVariables(document(QStringLiteral("IW.fr3"), QStringLiteral("frIW"), QStringLiteral("frIWTowar")), sellerOnly),
    withVariables(document(QStringLiteral("ZO.fr3"), QStringLiteral("frZO"), QStringLiteral("frTowaryZO"), false),
                  PartyBlockVariables()),
    [] {
        // A lambda called on the spot lets this row be adjusted in several steps inside the
        // initialiser list, as withVariables() can extend only the variables.
        TemplateContract c = withVariables(
            document(QStringLiteral("FZW.fr3"), QStringLiteral("frFZW"), QStringLiteral("frFZWPozycje")),
            PartyBlockVariables() + QStringList{QStringLiteral("RABAT"), QStringLiteral("DATA_KURS"), QStringLiteral("WALUTA"),
                                                QStringLiteral("KWOTASLOWNIE"), QStringLiteral("STANOWISKO")});
        // Memos become DATA_1 and DATA_FAKTURY, and the next line brings the datasets to three:
        // head, items and totals.
        c.Memos += QStringLiteral("DATA_FAKTURY");
        c.Datasets += QStringLiteral("frFZWSuma");
        return c;
    }(),
    withVariables(document(QStringLiteral("DD.fr3"), QStringLiteral("frDD"), QStringLiteral("frTowaryP")),
                  PartyBlockVariables()),
    {.Template = QStringLiteral("RaportStrat.fr3"),
     .Bands = {QStringLiteral("title:Naglowek"), QStringLiteral("masterData:Pozycje")},
     .Memos = {QStringLiteral("DATA_1"), QStringLiteral("PODMIOT"), QStringLiteral("FIRMA"), QStringLiteral("TYP_ROZCHODU")},
     .Datasets = {QStringLiteral("frRaportStrat")},
     .Variables = {QStringLiteral("PODMIOT"), QStringLiteral("DATA_WYSTAWIENIA"), QStringLiteral("FIRMA"),
                   QStringLiteral("TYP_ROZCHODU")}},
    {.Template = QStringLiteral("RaportKoszty.fr3"),
     .Bands = {QStringLiteral("title:Naglowek"), QStringLiteral("masterData:Pozycje")},
     .Datasets = {QStringLiteral("frRaportKoszty")},
     .Variables = {QStringLiteral("Title")}},
};

} // namespace
} // namespace kel::test
