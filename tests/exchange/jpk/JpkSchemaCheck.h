#pragma once

// Checks a written tax file against the project's copy of its schema with
// xmllint (no network): the empty text when the file is valid, else what
// xmllint said.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kel::test {

inline QString SchemaErrors(const QByteArray& Xml, const QString& SchemaFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Xml) != Xml.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    QProcess p;
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"),
             QDir(QStringLiteral(KEL_JPK_SCHEMA_DIR)).filePath(SchemaFile), path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish: %1").arg(p.errorString());
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardError()) + QString::fromUtf8(p.readAllStandardOutput());
}

inline QString JpkVat3SchemaErrors(const QByteArray& Xml)
{
    return SchemaErrors(Xml, QStringLiteral("JPK_VAT3.xsd"));
}

} // namespace kel::test
