// Prints the cells of the first sheet of an .xlsx file: one line per row,
// cells separated by tabs, as UTF-8.
#include "XlsxReader.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const auto rows = ReadXlsxFirstSheet(QString::fromLocal8Bit(argv[1]));
    if (rows.isEmpty())
        return 1;
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    for (const auto& row : rows)
        out << QStringList(row.begin(), row.end()).join(QLatin1Char('\t')) << '\n';
    return 0;
}
