#pragma once

// What a reader of the .xlsx format would refuse among the numbers of a
// written workbook: a cell value, a column width, a row height, a margin or
// a font size that is not a plain number with a decimal point ("133,4").
// Reads the sheets and the styles of the file (through minizip, which the
// spreadsheet writer links too). Each fault names its part and its text;
// a file that is no workbook gives one fault saying so.

#include <QString>
#include <QStringList>

namespace kel::test {

QStringList XlsxNumberFaults(const QString& Path);

} // namespace kel::test
