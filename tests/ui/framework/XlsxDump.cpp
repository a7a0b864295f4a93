// Prints the cells of the first sheet of an .xlsx file: one line per row,
// cells separated by tabs, as UTF-8. With --part NAME FILE it prints that
// part of the file as it is stored (the sheet's own XML).
#include "XlsxReader.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--part") == 0) {
        const QByteArray part = ReadXlsxPart(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[2]));
        if (part.isEmpty())
            return 1;
        return std::fwrite(part.constData(), 1, size_t(part.size()), stdout) == size_t(part.size()) ? 0 : 1;
    }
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
