/*
 * Walks the entries of the zip archive, unpacks the style and sheet parts one at a time and scans
 * their XML for numbers that don't parse. Faults from all parts gather in one list in archive
 * order, and scanning goes on after a fault. An empty list means that at least one part was read
 * and nothing was found.
 */
#include "tests/support/XlsxNumbers.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

namespace kel::test {

namespace {

// The parts whose numbers the check reads: the sheets and the styles.
bool numbersPart(const QString& Name)
{
    return Name == QLatin1String("xl/styles.xml") ||
           (Name.startsWith(QLatin1String("xl/worksheets/")) && Name.endsWith(QLatin1String(".xml")));
}

// Ok ends true only if the entry opened, the last read returned 0 (end of data, negative being an
// error) and closing succeeded, which is where minizip reports a checksum mismatch.
QByteArray currentEntry(unzFile Zip, bool& Ok)
{
    QByteArray data;
    Ok = unzOpenCurrentFile(Zip) == UNZ_OK;
    if (!Ok)
        return data;
    char buffer[65536];
    int n = 0;
    while ((n = unzReadCurrentFile(Zip, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    Ok = unzCloseCurrentFile(Zip) == UNZ_OK && n == 0;
    return data;
}

void checkPart(const QString& Part, const QByteArray& Xml, QStringList& Faults)
{
    // A number written with a decimal comma, in an attribute or a value.
    static const QRegularExpression comma(QStringLiteral("^-?[0-9]+,[0-9]+$"));
    QXmlStreamReader x(Xml);
    bool numericCell = false;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        for (const QXmlStreamAttribute& a : x.attributes())
            if (comma.match(a.value()).hasMatch())
                Faults << QStringLiteral("%1: <%2 %3=\"%4\">").arg(Part, x.name(), a.name(), a.value());
        if (x.name() == QLatin1String("c")) {
            const QStringView type = x.attributes().value(QLatin1String("t"));
            // A cell without a type is numeric by default; the value of any other type, such as a
            // shared string index, is not checked.
            numericCell = type.isEmpty() || type == QLatin1String("n");
        } else if (x.name() == QLatin1String("v") && numericCell) {
            const QString v = x.readElementText();
            bool ok = false;
            v.toDouble(&ok);
            if (!ok)
                Faults << QStringLiteral("%1: <v>%2</v>").arg(Part, v);
        }
    }
    // Broken XML also ends the loop above; faults found before the break are kept.
    if (x.hasError())
        Faults << QStringLiteral("%1: %2").arg(Part, x.errorString());
}

} // namespace

QStringList XlsxNumberFaults(const QString& Path)
{
    QStringList faults;
    unzFile zip = unzOpen64(QFile::encodeName(Path).constData());
    if (!zip)
        return {QStringLiteral("%1 is no workbook").arg(Path)};
    int parts = 0;
    for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
        char name[512];
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        const QString part = QString::fromUtf8(name);
        if (!numbersPart(part))
            continue;
        bool ok = false;
        const QByteArray xml = currentEntry(zip, ok);
        if (!ok) {
            faults << QStringLiteral("%1: unreadable").arg(part);
            continue;
        }
        ++parts;
        checkPart(part, xml, faults);
    }
    unzClose(zip);
    // Unreadable parts aren't counted, so a workbook with no readable part gets this fault besides
    // theirs.
    if (parts == 0)
        faults << QStringLiteral("%1 has no sheet").arg(Path);
    return faults;
}

} // namespace kel::test
