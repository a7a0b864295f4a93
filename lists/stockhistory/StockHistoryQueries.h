#pragma once

// The statements of the stock history windows: the chain of cost layers
// before and after one warehouse document line, the documents one serial
// number went through, and the serial numbers of one stocktaking line.

#include <QString>

namespace kel::db {
class Connection;
}

namespace kel::stockhistory {

// The cost-layer history of the line :LINE of kind :KIND (10 receipt,
// 11 issue, 9 move, 14 stocktaking). The layers it records are those the
// tracing functions give backwards (GET_ZRODLO: the line's own layers and,
// through moves, theirs) and forwards (GET_KOSZT: the layers taken from the
// line and, through moves, from those); they are read as a set and written
// nowhere, so openings on several workstations cannot mix. Rows: the
// source line of every layer (its quantity, net price and value; a layer
// without a source as "Brak/nadwyżka mag."), unless its document issued a
// recorded layer itself; every layer under its issuing document; for a
// receipt line that gave nothing yet, the line itself. Columns KONTRAHENT,
// DOKUMENT, DATA, TOWAR, SYMBOL, ILOSC, CENAZAKUPU, KOSZT, TYP and X_DOKUMENT
// (the document to open; 0 for none) and ID (the row's key), by date.
QString CostHistorySql();
// The text of a layer without a source.
QString NoSourceText();

// The serial number :ID: NUMER, TOWAR (the goods' name), SYMBOL.
QString SerialHeaderSql();
// The documents the serial number :ID went through, once each: ID, TYP,
// NUMER, DATA, NAZWAZWYCZAJOWA (the customer of a receipt or issue), by
// date and kind.
QString SerialHistorySql();
// Gives the serial number its new text, as typed (bound, never quoted into
// the statement). False, and nothing written, when it is the same text.
// Throws DbError.
bool ChangeSerialNumber(kel::db::Connection& Connection, int SerialId, const QString& Number);

}  // namespace kel::stockhistory
