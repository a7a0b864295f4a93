#pragma once

// The statements of the commission windows, without a window: the
// settlement commission list, the salespeople lists of the parameter
// controls, the margin commission report over the session's rate table,
// the commission calculation of paid invoice lines and the flat
// commission on turnover, and the customers a salesperson handles.
//
// Periods are half-open (ReportPeriod.h): :OD the first moment, :DO the
// first moment after the period.

#include "platform/base/Decimal.h"
#include "platform/db/Connection.h"
#include "reports/base/ReportPeriod.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kel::commissions {

// ---- salespeople

// Every user with at least one handled customer: ID, NAZWA (surname and
// first name), by name.
QString HandledSalespeopleSql();
// Every user with an id above 0: ID, NAZWA (first name and surname), by
// first name and surname.
QString SalespeopleSql();

// ---- settlement commission list

// Every settlement of a receivable (not of a BW or KW counter item) and,
// negated, of a payable (not of a BP or KP counter item) of the customers
// :USER_ID handles (0: any salesperson, one row per salesperson), settled
// in the period or at any time with :CALYOKRES, that pass the text filter
// :FILTER (empty: every row), newest operation first. Fields: UZYTKOWNIK,
// ID, STRONA (0 receivable, 1 payable), NR, DATAROZLICZENIA, KWOTA,
// DOKUMENT, NAZWAZWYCZAJOWA, FIRMA_ADRES, TERMINPLATNOSCI, SPOZNIENIE, DNI
// (days late, 0 on time), DATAOPERACJI, UWAGI, TYPDOKUMENTU, X_DOKUMENT,
// SYMBOL, PROGPROC, PROWIZJA, WALUTA.
QString SettlementCommissionSql();
QVariantMap SettlementCommissionParams(int UserId, bool WholePeriod, const TReportPeriod& Period,
                                       const QString& Filter = QString());
// The late text of a settlement: "w terminie", or "spóźnione N dni".
QString LateText(int DaysLate);

// ---- margin commission report

// The session's rate table of the margin report: every currency but the
// home currency (-1) with rate 0. Created once per session; the rates of a
// table already there stay, a currency added since gets its row.
void CreateRateTable(kel::db::Connection& C);
struct TCurrencyRate {
    int Id = 0;
    QString Name;
    kel::Decimal Rate;  // 0: none known
};
QList<TCurrencyRate> ReadRates(kel::db::Connection& C);
void WriteRate(kel::db::Connection& C, int CurrencyId, const kel::Decimal& Rate);

// The report's rows: one per sales line, or per issue line of an issued
// sales line, with its purchase side from the cost layers and the
// margins. Parameters: OD, DO, X_UZYTKOWNIK (0: all), X_GRUPATOWAROW (0:
// all), CLO and NARZUT (whole per cent).
QString MarginSql();
// The names of the currencies without a rate that a source of the period's
// lines is in (the same parameters), by name.
QString MissingRateCurrenciesSql();
QVariantMap MarginParams(const TReportPeriod& Period, int UserId, int GoodsGroupId, int Duty, int Markup);
// A source's commission price: the currency price at today's rate, then
// with the duty, then with the markup, each step rounded to 2 decimals
// (as the report computes it on the server).
kel::Decimal CommissionPrice(const kel::Decimal& CurrencyPrice, const kel::Decimal& Rate, int Duty, int Markup);

// ---- commission calculation

// The parameters of the calculation (the defaults of the window).
struct TCommissionParams {
    kel::Decimal P1 = kel::Decimal(100000), P2 = kel::Decimal(200000), P3 = kel::Decimal(300000);
    kel::Decimal R1 = *kel::Decimal::parse(u"0.5"), R2 = *kel::Decimal::parse(u"0.75"), R3 = kel::Decimal(1),
                 R4 = kel::Decimal(2);
    int T1 = 10, T2 = 25, T3 = 40;
    kel::Decimal S1 = kel::Decimal(100), S2 = kel::Decimal(75), S3 = kel::Decimal(40), S4 = kel::Decimal(0);
    kel::Decimal InRange = kel::Decimal(100);   // shown only: lines inside the price range earn in full
    kel::Decimal OutOfRange = kel::Decimal(50);  // W
    kel::Decimal FlatPercent = kel::Decimal(0);
};

// The tiered rate of a turnover (KEL_SREDNIAWAZONA with the parameters).
kel::Decimal TieredRate(kel::db::Connection& C, const kel::Decimal& Turnover, const TCommissionParams& P);

// Every paid line of the period: for each settlement of a sales-invoice
// receivable settled in the period, each line of the invoice (a set line
// issued through issue lines: each issue line) whose goods the salesperson
// handles, with its value, the three factors and the base. Fields:
// X_ROZ, X_FS, NR, FS_DATA, X_FIRMA, KONTRAHENT, DATAROZLICZENIA,
// TERMINPLATNOSCI, SPOZNIENIE (days late, 0 when early), UDZIAL, X_POZYCJA, X_TOWAR,
// TOWAR, SYMBOL, GRUPA, ILOSC, CENA (net price in PLN), CENA_MIN, CENA_MAX,
// WARTOSCNETTO, WSP_CENY, WSP_FIRMY, WSP_TERMINU, PODSTAWA, PROG, OBRH (his
// turnover with the customer in the period), ROK, MIESIAC, OBROT (his
// turnover in the invoice's month), STAWKA (its tiered rate), PROWIZJA
// (the base at that rate). The turnovers are those of
// KEL_OBROT_HANDLOWCA_OKRES and the handled goods those of
// KEL_CZYPROWADZITOWAR, computed for all lines at once.
QString PaidLinesSql();
// The settlement list: one row per invoice, settlement date and share:
// X_FS, NR, DATA, KONTRAHENT, DATAROZLICZENIA, CZESC (whole per cent),
// SPOZNIENIE, PROWIZJA, WARTOSCNETTO (of the invoice, PLN), PODSTAWA,
// PROG, WYSTAWIAJACY; by settlement date and number.
QString SettlementRowsSql();
// The months of the invoices whose lines were paid in the period, newest
// first: ROK, MIESIAC, OBROT, STAWKA, WYPRACOWANE, PROWIZJA.
QString MonthRowsSql();
// The paid lines of invoices dated in the month :MOD .. :MDO (half-open),
// each with its PROWIZJA (the base at the month's rate).
QString MonthPositionsSql();
QVariantMap CommissionParamValues(int UserId, const TReportPeriod& Period, const TCommissionParams& P);
QVariantMap MonthParamValues(int UserId, const TReportPeriod& Period, const TCommissionParams& P, int Year,
                             int Month);

// The turnover of the salesperson in the period (kind 1): OBROT.
QString TurnoverSql();
// The sales documents (neither pro forma nor advance) and the sales
// corrections (not of such a document) dated in the period with a line the
// salesperson handles: TYP (3 or 5), ID, DOKUMENT, KONTRAHENT, DATA,
// WARTOSCNETTO, WARTOSCBRUTTO (PLN).
QString SalesDocumentsSql();
QVariantMap TurnoverParamValues(int UserId, const TReportPeriod& Period);
// Turnover x percentage / 100, rounded to 2 decimals.
kel::Decimal FlatCommission(const kel::Decimal& Turnover, const kel::Decimal& Percent);

// ---- customers of a salesperson

// The customers for the assignment window: ID, PRZYPISANY, NAZWA,
// DNIPLATNOSCI (of the assignment); every customer with :WSZYSCY, else the
// assigned ones only; by common name.
QString AssignedCustomersSql();

// The half-open bounds of a month.
TReportPeriod MonthPeriod(int Year, int Month);

} // namespace kel::commissions
