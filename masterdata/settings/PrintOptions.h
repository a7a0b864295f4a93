#pragma once

// The company-wide texts and flags printed on documents (PARAMETRY_WYDRUKU,
// one row per kind of document and number) and the invoice headers the
// print options window lists.

#include "platform/db/Connection.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

namespace kel::settings {

struct TPrintParameter {
    int Kind;    // TYPDOKUMENTU: 0 every document, 3 sales invoices, 11 goods issues
    int Number;  // D_PARAMETR
    bool Flag;   // stored as "True" / "False"
};
using TPrintKey = QPair<int, int>;

// The rows the window edits, in the order it writes them.
const QVector<TPrintParameter>& PrintParameters();

// "True" in any case reads as true.
bool PrintFlag(const QString& Stored);
QString PrintFlagText(bool Value);

// The stored texts of the window's rows that exist; throws DbError.
QMap<TPrintKey, QString> LoadPrintParameters(db::Connection& Connection);
// Updates the rows of the table that exist (none is created), in one
// transaction; false with the server's text in Error, nothing stored.
bool SavePrintParameters(db::Connection& Connection, const QMap<TPrintKey, QString>& Values, QString* Error = nullptr);

// Invoice headers: 0 invoice (FS_NAGLOWEK), 1 advance invoice
// (FS_ZALICZKOWA_NAGLOWEK), 2 final invoice (FS_KONCOWA_NAGLOWEK).
QString InvoiceHeaderTable(int Kind);
// The union of the three tables ordered by kind and id, with a column
// RODZAJ holding the kind.
QString InvoiceHeadersSql();

} // namespace kel::settings
