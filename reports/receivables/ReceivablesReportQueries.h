#pragma once

// The statements of the receivables and payables reports on a day and of
// the ageing of receivables, their parameters and the texts their windows
// build from them. Every value goes in as a bound parameter; the statements
// never change with the user's choices.
//
// The open amount of an item on a day is its full amount less its
// settlements dated up to that day. An item counts as issued on the day
// when it was entered at any moment of it: its time stamp is before
// midnight after the day (the half-open bound :DO).

#include "lists/receivables/OpenItems.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

namespace kel::db {
class Connection;
}

namespace kel::receivablesreport {

using kel::openitems::TSide;

// The report kinds, shared by both reports and their dialog.
enum TReportKind {
    rkNaleznosci = 0,          // receivables on the day
    rkPrognozaNaleznosci = 1,  // receivables falling due by the day
    rkZobowiazania = 2,        // payables on the day
    rkPrognozaZobowiazan = 3,  // payables falling due by the day
};
// The side a kind belongs to, and whether it is a forecast.
TSide SideOfKind(int Kind);
bool IsForecast(int Kind);
// "Należności", "Prognoza rozliczeń" or "Zobowiązania".
QString KindName(int Kind);

// What a run of a report on a day reads.
struct TOnDayParams {
    QDate Day;
    int Kind = rkNaleznosci;
    int MinDelay = 0;  // days past due at least; 0: no bound
    int MaxDelay = 0;  // days past due at most; 0: no bound
    bool SupplierDate = false;  // payables: an FZ dated by its supplier's date
    QString Filter;             // typed as in a list's filter box
};

// One row per open item of the side (its own items and, negated, those of
// the other table that offset them), by customer name: id, nalzobtyp (0 the
// side's own table, 1 the other), nr, dokument, nazwazwyczajowa, kwota (the
// open amount on the day), x_dokument, typdokumentu, x_firma,
// terminplatnosci, spoznieniei (days past due), spoznienie ("N dni", empty
// before the due date), firma_adres, uwagi, symbol, data, waluta (the
// currency's name), x_waluta, telefon, fax, kontakt.
QString ItemsSql(TSide Side);
// The same rows summed per customer and currency, with the same columns:
// id 0, the texts of an item blank, the server's date as terminplatnosci
// and data.
QString SummarySql(TSide Side);
// The parameters of both statements: DATA (the day), DO (midnight after
// it), RODZAJ (0 on the day, 1 forecast), DNI_OD and DNI_DO (the delay
// bounds, 0 for a forecast), FZ_DATA_ORYGINALU and FILTER.
QVariantMap OnDayParams(const TOnDayParams& Params);

// The caption of the printed list: "Stan na dzień <day>", ", filtr: <text>"
// when a filter is given, and for the kinds on the day the delay bounds
// (", spóźnione pomiędzy %d a %d dni", ", spóźnione więcej niż %d dni" or
// ", spóźnione mniej niż %d dni").
QString PrintCaption(const TOnDayParams& Params);

// The ageing of receivables on a day: one row per customer with an unpaid
// sales invoice (id, nazwazwyczajowa, nip, firma_adres, miasto), its open
// amounts in PLN at each invoice's own rate, rounded to grosze, in six
// delay bands (spoznienie0, spoznienie1_30, spoznienie31_60,
// spoznienie61_90, spoznienie91_120, spoznienie121) and suma, by name.
// Parameters DATA, DO and FILTER.
QString AgeingSql();
QVariantMap AgeingParams(const QDate& Day, const QString& Filter);
// "Stan na dzień <day>" and ", filtr: <text>" when a filter is given.
QString AgeingPrintCaption(const QDate& Day, const QString& Filter);

} // namespace kel::receivablesreport
