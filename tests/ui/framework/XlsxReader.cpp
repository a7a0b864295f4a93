/*
 * Reads an .xlsx file as the zip archive it is. ReadXlsxFirstSheet loads the shared string table
 * first, because cells of sheet1.xml may refer to it by index, and then places each cell in a grid
 * by its reference. Both public functions open the archive themselves and go through readEntry, so
 * a missing part ends as an empty result, not as an error.
 */
#include "XlsxReader.h"

#include <quazip.h>
#include <quazipfile.h>

#include <QXmlStreamReader>

namespace {

QByteArray readEntry(QuaZip& zip, const QString& name)
{
    if (!zip.setCurrentFile(name))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// "B3" -> column 1, row 2.
void cellPosition(const QString& ref, int& row, int& column)
{
    // The letters are digits from 1 to 26 with no zero, hence the final minus one: "AA" gives 1 *
    // 26 + 1 = 27, so column 26 counted from 0.
    column = 0;
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        column = column * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    column -= 1;
    row = ref.mid(i).toInt() - 1;
}

} // namespace

QVector<QVector<QString>> ReadXlsxFirstSheet(const QString& Path)
{
    QVector<QVector<QString>> rows;
    QuaZip zip(Path);
    if (!zip.open(QuaZip::mdUnzip))
        return rows;
    QStringList shared;
    {
        QXmlStreamReader xml(readEntry(zip, QStringLiteral("xl/sharedStrings.xml")));
        QString current;
        bool inSi = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inSi = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inSi) {
                // One entry may be split into several formatted runs, each with its own t element,
                // so the pieces are joined until the si element ends.
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                shared << current;
                inSi = false;
            }
        }
    }
    QXmlStreamReader xml(readEntry(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    int row = 0, column = 0;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            cellPosition(xml.attributes().value(QLatin1String("r")).toString(), row, column);
            type = xml.attributes().value(QLatin1String("t")).toString();
        } else if (xml.isStartElement() && (xml.name() == QLatin1String("v") || xml.name() == QLatin1String("t"))) {
            QString value = xml.readElementText();
            // For type "s" the cell holds an index into the shared strings; value() gives an empty
            // string when the index is out of range.
            if (type == QLatin1String("s"))
                value = shared.value(value.toInt());
            // A sheet may leave out empty rows and cells, so the grid grows on demand. If B3 comes
            // first, two empty rows and one empty cell go before it. Rows can therefore differ in
            // length.
            while (rows.size() <= row)
                rows.append(QVector<QString>());
            while (rows[row].size() <= column)
                rows[row].append(QString());
            rows[row][column] = value;
        }
    }
    return rows;
}

QByteArray ReadXlsxPart(const QString& Path, const QString& Part)
{
    QuaZip zip(Path);
    if (!zip.open(QuaZip::mdUnzip))
        return {};
    return readEntry(zip, Part);
}
