#pragma once

// The statements of the stock-at-a-day's-end and expiry-date reports.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kel::db {
class Connection;
}

namespace kel::stockday {

// The end of the chosen day as the queries compare it: the midnight after
// it, exclusive. A document stamped at any moment of the day is inside, one
// stamped at the next midnight is not.
QDateTime DayEnd(const QDate& Day);

// Per goods item with a movement in the chosen warehouses between the
// warehouse start date and the day's end: its quantity summed over the
// warehouses whose sum is not 0, and the purchase value of those stocks (as
// KEL_KOSZT_ZAKUPU values each at the day's end), with its group, unit and
// the values of the three predefined attributes. Parameters: :DATA (the
// day's end), :MAGAZYNSTARTDATA (the company's warehouse start date; Null:
// none), :MAGAZYNY (the warehouse ids, an integer list), :WSZYSTKIE (hidden
// goods too), :FILTER (a text the name, group or symbol contains).
QString StockAtDaySql();

// The current stock of the chosen warehouses by the receipt, stocktaking
// and move lines it came on, with their expiry dates and source documents.
// Parameters: :DATA (the day's end), :MAGAZYN (the warehouse ids joined by
// :SEPARATOR), :SEPARATOR, :PRZETERMINOWANE (expired on or before the day),
// :WAZNE (expiring after it), :BEZDATYWAZNOSCI (no expiry date),
// :WSZYSTKIE, :FILTER.
QString ExpiryStockSql();

// The captions of the attribute columns: the names of the attribute
// definitions -1, -2 and -3 (empty where one is missing). Throws DbError.
QStringList AttributeCaptions(kel::db::Connection& Connection);

} // namespace kel::stockday
