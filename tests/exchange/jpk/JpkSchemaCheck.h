#pragma once

// Checks a written file against a schema with xmllint (no network): the
// empty text when the file is valid, else what xmllint said. The tax files
// are checked against the ministry's own schemas, kept byte for byte in
// exchange/jpk/schemas/<structure>/ with a catalog that points the
// schemas' import addresses at the copies beside them.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace kel::test {

// Xml against the schema at SchemaPath; Catalog, when given, resolves the
// addresses the schema imports.
inline QString SchemaErrorsAt(const QByteArray& Xml, const QString& SchemaPath, const QString& Catalog = {})
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("file.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Xml) != Xml.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    QProcess p;
    if (!Catalog.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XML_CATALOG_FILES"), Catalog);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), SchemaPath, path});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish: %1").arg(p.errorString());
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardError()) + QString::fromUtf8(p.readAllStandardOutput());
}

// Xml against the schema file SchemaFile of the test's schema folder.
inline QString SchemaErrors(const QByteArray& Xml, const QString& SchemaFile)
{
    return SchemaErrorsAt(Xml, QDir(QStringLiteral(KEL_JPK_SCHEMA_DIR)).filePath(SchemaFile));
}

// The published structures the program writes.
enum class JpkSchema { Vat3, Vat2, Fa1, Mag1 };

// Xml against the ministry's schema of Structure.
inline QString JpkSchemaErrors(const QByteArray& Xml, JpkSchema Structure)
{
    struct Published {
        const char* Folder;
        const char* Schema;
    };
    static const Published published[] = {
        {"JPK_VAT3", "Schemat_JPK_VAT(3)_v1-1.xsd"},
        {"JPK_VAT2", "Schemat_JPK_VAT(2)_v1-0.xsd"},
        {"JPK_FA1", "Schemat_JPK_FA(1)_v1-0.xsd"},
        {"JPK_MAG1", "Schemat_JPK_MAG(1)_v1-0.xsd"},
    };
    const Published& s = published[int(Structure)];
    const QDir dir(QDir(QStringLiteral(KEL_JPK_SCHEMA_DIR)).filePath(QString::fromLatin1(s.Folder)));
    return SchemaErrorsAt(Xml, dir.filePath(QString::fromLatin1(s.Schema)), dir.filePath(QStringLiteral("catalog.xml")));
}

inline QString JpkVat3SchemaErrors(const QByteArray& Xml)
{
    return JpkSchemaErrors(Xml, JpkSchema::Vat3);
}

} // namespace kel::test
