/*
 * Lays out, checks, fills and reads one block of header edits that several report windows share.
 * The struct holds references to the window's own widget pointers, so each method works on
 * whatever those pointers hold when it is called. Layout names the members to be filled; once they
 * are set, FillCompany puts the company row into the edits, Require hands them to the
 * required-fields check in a fixed order, and ReadInto copies their texts into the header
 * structure for the file. Reading neither checks nor converts the texts; only the purpose is
 * translated, from a list position to a number.
 */
#include "exchange/jpk/JpkHeaderEdits.h"

#include "ui/BaseForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPair>

kel::layout::Form TJpkHeaderEdits::Layout(std::vector<kel::layout::Item> Extra) const
{
    using namespace kel::layout;
    // The rows line up because each adds up to eight cells: four pairs of label and edit, or, in
    // the first two rows, a label, an edit spanning three cells and two ordinary pairs (1 + 3 + 4
    // = 8).
    std::vector<Item> items{
        "Firma:", Span(3, Field(Nazwa, "edtNazwa")), "NIP:", Field(NIP, "edtNIP"), "Regon:", Field(Regon, "edtRegon"), br,
        "Ulica:", Span(3, Field(Ulica, "edtUlica")), "Nr domu:", Field(NrDomu, "edtNrDomu"), "Nr lokalu:",
        Field(NrLokalu, "edtNrLokalu"), br,
        "Kod pocztowy:", Field(KodPocztowy, "edtKodPocztowy"), "Miejscowość:", Field(Miejscowosc, "edtMiejscowosc"),
        "Poczta:", Field(Poczta, "edtPoczta"), "Kod kraju:", Field(KodKraju, "edtKodKraju"), br,
        "Gmina:", Field(Gmina, "edtGmina"), "Powiat:", Field(Powiat, "edtPowiat"), "Wojewodztwo:",
        Field(Wojewodztwo, "edtWojewodztwo"), "Kod urzędu:", Field(KodUrzedu, "edtKodUrzeduSkarbowego"), br,
        "Data od:", Field(DataOd, "edtDataOd"), "Data do:", Field(DataDo, "edtDataDo"), "Kod waluty:",
        Field(KodWaluty, KodWalutyName), "Cel złożenia:", Field(CelZlozenia, "cmbCelZlozenia").with([](QComboBox* C) {
            // ReadInto goes by the position and not the text: index 0 becomes 1, index 1 becomes
            // 2. Reordering these items would change the purpose written to the file.
            C->addItems({QStringLiteral("złożenie po raz pierwszy"), QStringLiteral("złożenie korekty")});
            C->setCurrentIndex(0);
        }),
    };
    // The break starts a new row for the window's items and is left out when there are none. Extra
    // is this method's own copy, so its items can be moved out of it.
    if (!Extra.empty()) {
        items.push_back(br);
        items.insert(items.end(), std::make_move_iterator(Extra.begin()), std::make_move_iterator(Extra.end()));
    }
    return Form(std::move(items));
}

void TJpkHeaderEdits::Require(TRequiredFields& Fields, const std::vector<std::pair<QString, QLineEdit*>>& Extra,
                              bool WithStreetAndFlat) const
{
    // The company's values are only shown here: a refusal names where the
    // user fills them. The period is the report's own.
    struct Required {
        QString Caption;
        QLineEdit* Edit;
        // A reference, so an entry must name a string that outlives the loops below; the local
        // none serves the entries that have no place to point to.
        const QString& Place;
    };
    const QString none;
    const Required before[] = {
        {QStringLiteral("Nazwa pełna podmiotu"), Nazwa, JpkCompanyPrintedDataPlace},
        {QStringLiteral("Data od"), DataOd, none},
        {QStringLiteral("Data do"), DataDo, none},
        {QStringLiteral("Kod waluty"), KodWaluty, JpkCompanyDataPlace},
        {QStringLiteral("Kod urzędu skarbowego"), KodUrzedu, JpkCompanyDataPlace},
        {QStringLiteral("NIP"), NIP, JpkCompanyPrintedDataPlace},
        {QStringLiteral("Kod kraju"), KodKraju, JpkCompanyDataPlace},
    };
    // These entries share one place, which the loop passes, so they carry only a caption and an
    // edit.
    const std::pair<QString, QLineEdit*> after[] = {
        {QStringLiteral("Nr domu"), NrDomu},         {QStringLiteral("Kod pocztowy"), KodPocztowy},
        {QStringLiteral("Miejscowość"), Miejscowosc}, {QStringLiteral("Województwo"), Wojewodztwo},
        {QStringLiteral("Gmina"), Gmina},             {QStringLiteral("Powiat"), Powiat},
        {QStringLiteral("Poczta"), Poczta},
    };
    for (const Required& r : before)
        Fields.Add(QString(), r.Caption, r.Edit, r.Place);
    for (const auto& [caption, edit] : Extra)
        Fields.Add(QString(), caption, edit);
    for (const auto& [caption, edit] : after) {
        // The comparison is by widget pointer, which ties the street and the flat number to the
        // house number wherever it stands in the list. With the flag the order runs Ulica, Nr
        // domu, Nr lokalu, Kod pocztowy.
        if (WithStreetAndFlat && edit == NrDomu)
            Fields.Add(QString(), QStringLiteral("Ulica"), Ulica, JpkCompanyDataPlace);
        Fields.Add(QString(), caption, edit, JpkCompanyDataPlace);
        if (WithStreetAndFlat && edit == NrDomu)
            Fields.Add(QString(), QStringLiteral("Nr lokalu"), NrLokalu, JpkCompanyDataPlace);
    }
}

QList<QLineEdit*> TJpkHeaderEdits::LineEdits() const
{
    // The pointers are copied as they stand now, so a list taken before the window's members are
    // set does not follow them later.
    return {Nazwa,  NIP,   Regon,  Ulica,     NrDomu, NrLokalu, KodPocztowy, Miejscowosc, Poczta,
            Gmina,  Powiat, Wojewodztwo, KodKraju, KodUrzedu, DataOd, DataDo, KodWaluty};
}

void TJpkHeaderEdits::FillCompany(kel::db::Query& Podmiot, bool WithCurrency) const
{
    QList<QPair<QLineEdit*, const char*>> company = {
        {Nazwa, "nazwa"},
        {NIP, "nipcyfry"},
        {Regon, "regon"},
        {Ulica, "ulica"},
        {NrDomu, "nr_domu"},
        {NrLokalu, "nr_lokalu"},
        {KodPocztowy, "kod_pocztowy"},
        {Miejscowosc, "miejscowosc"},
        {Poczta, "poczta"},
        {Gmina, "gmina"},
        {Powiat, "powiat"},
        {Wojewodztwo, "wojewodztwo"},
        {KodKraju, "kod_kraju"},
        {KodUrzedu, "kod_urzedu_skarbowego"},
    };
    // Without the flag the currency edit keeps its text, even when there is no row and the other
    // edits are emptied.
    if (WithCurrency)
        company.append({KodWaluty, "kod_waluty"});
    // A closed query counts as no row and is not moved. On an open one first() moves the cursor,
    // so the caller's position in Podmiot is lost.
    const bool row = Podmiot.isOpen() && Podmiot.first();
    for (const auto& [edit, field] : company)
        edit->setText(row ? Podmiot.field(QString::fromLatin1(field)).asString() : QString());
}

void TJpkHeaderEdits::ReadInto(TJpkCompanyHeader& H) const
{
    // A combo box without a selection has index -1 and therefore gives 2.
    H.CelZlozenia = CelZlozenia->currentIndex() == 0 ? 1 : 2;
    H.DataOd = DataOd->text();
    H.DataDo = DataDo->text();
    H.KodWaluty = KodWaluty->text();
    H.KodUrzedu = KodUrzedu->text();
    H.NIP = NIP->text();
    H.PelnaNazwa = Nazwa->text();
    H.REGON = Regon->text();
    H.KodKraju = KodKraju->text();
    H.Wojewodztwo = Wojewodztwo->text();
    H.Powiat = Powiat->text();
    H.Gmina = Gmina->text();
    H.Ulica = Ulica->text();
    H.NrDomu = NrDomu->text();
    H.NrLokalu = NrLokalu->text();
    H.Miejscowosc = Miejscowosc->text();
    H.KodPocztowy = KodPocztowy->text();
    H.Poczta = Poczta->text();
}
