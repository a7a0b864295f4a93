#pragma once

// Legacy .xls fixtures written at test time by python3-xlwt (the Debian
// interpreter, which holds that package): rows of texts, numbers or
// nothing, on the first sheet.

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QProcess>
#include <QString>
#include <QVariant>

namespace kel::test {

inline bool writeXlsFixture(const QString& Path, const QList<QVariantList>& Rows)
{
    QJsonArray rows;
    for (const QVariantList& row : Rows)
        rows.append(QJsonArray::fromVariantList(row));
    const QString script = QStringLiteral(
        "import sys, json, xlwt\n"
        "b = xlwt.Workbook(encoding='utf-8'); s = b.add_sheet('Arkusz1')\n"
        "for r, row in enumerate(json.loads(sys.argv[2])):\n"
        "    for c, v in enumerate(row):\n"
        "        if v is not None: s.write(r, c, v)\n"
        "b.save(sys.argv[1])\n");
    return QProcess::execute(QStringLiteral("/usr/bin/python3"),
                             {QStringLiteral("-c"), script, Path,
                              QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact))}) == 0;
}

}  // namespace kel::test
