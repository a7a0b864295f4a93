#pragma once

// Legacy Excel workbooks (.xls: Excel 5/95 and 97-2003 files, a compound
// document holding a "Workbook" or "Book" stream of BIFF records) read in
// our own code: the files come from suppliers and customers, so every
// offset, length and chain in them is checked before it is followed, and a
// damaged file is an error text, never a crash.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kel::sheet::detail {

enum class TXlsError {
    NotAWorkbook,  // no compound document, no workbook stream, broken records
    NoSheet,       // a workbook without a worksheet
    Encrypted      // protected with a password to open
};

// The first worksheet as the texts its cells show: texts as written;
// numbers in their shortest form with "." (the file's number formats are
// not applied, except that a date or time format shows the value as
// "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or "HH:mm:ss"); booleans as "1"/"0";
// error values empty. Rows up to the last one holding a value, each as
// long as the widest.
struct TXlsResult {
    std::optional<QList<QStringList>> Rows;
    TXlsError Error = TXlsError::NotAWorkbook;
};

TXlsResult ReadXlsFirstSheet(const QByteArray& File);

// A number in its shortest form: an integer without a point, anything else
// with up to 15 significant digits and "." (both workbook readers show a
// general number so).
QString ShortestNumberText(double Value);

}  // namespace kel::sheet::detail
