#pragma once

// The statements of the yearly sales reports and of the goods demand
// report. Everything here is program text with ":NAME" parameters; no user
// text becomes part of a statement.
//
// The months of a year are columns of one row: for month m (1..12) and for
// the whole year (month 0, "Suma") MonthField gives the field, with the
// prefix N for the net turnover, D for the number of sales documents and I
// for the quantity. A cell without a sale is Null (an empty cell).

#include <QString>
#include <QVariantMap>

namespace kel::yearly {

// "N01".."N12", and "NSUMA" for month 0.
QString MonthField(QChar Prefix, int Month);
// "I".."XII", and "Suma" for month 0.
QString MonthBand(int Month);

// Every customer (ID above 0) of the group, or every customer, by short
// name: ID, NAZWA (short name), the net turnover N.. of the year's rows of
// V_FS_POZYCJA by their date's month (each row's value to two decimals) and
// the number D.. of rows of FS (invoices and receipts of any kind, pro
// forma and advance invoices included). Parameters :ROK, :GRUPA_ID,
// :WSZYSTKIE.
QString CustomerYearSql();
QVariantMap CustomerYearParams(int Year, int CustomerGroupId);

// Every goods group by name, and the row "Brak grupy" (ID Null) of goods
// without one: ID, NAZWA, the quantity I.. and net turnover N.. of the
// year's rows of V_FS_POZYCJA by month. A goods item counts in every month
// under its main group (the group the turnover reports use, see
// KEL_GET_GRUPATOWARU_ID), so it is counted once. Parameter :ROK.
QString GroupYearSql();
QVariantMap GroupYearParams(int Year);

// One row per customer demand row (and per group of its goods): GRUPA,
// TOWAR, SYMBOL, ZAPOTRZEBOWANIE (the days × the quantity ÷ its days, to
// three decimals; Null when the row's days are 0), STAN (the stock in every
// warehouse, to three decimals), by group name and goods name. Parameter
// :ILOSC (the days).
QString DemandSql();
QVariantMap DemandParams(int Days);

} // namespace kel::yearly
