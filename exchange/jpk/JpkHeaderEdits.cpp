#include "exchange/jpk/JpkHeaderEdits.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QPair>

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
    if (WithCurrency)
        company.append({KodWaluty, "kod_waluty"});
    const bool row = Podmiot.isOpen() && Podmiot.first();
    for (const auto& [edit, field] : company)
        edit->setText(row ? Podmiot.field(QString::fromLatin1(field)).asString() : QString());
}

void TJpkHeaderEdits::ReadInto(TJpkCompanyHeader& H) const
{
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
