#pragma once

// Backup containers made from a small schema, and the company databases
// restored from them, for the tests of the restore routine and the restore
// program.

#include "maintenance/container/BackupContainer.h"
#include "platform/db/Connection.h"
#include "tests/support/RecordingPrograms.h"
#include "tests/support/SqlHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <memory>

namespace kel::test {

inline QVariant adminValue(const QString& sql, const QVariantList& params = {})
{
    db::Connection c(adminSettings());
    c.open();
    return value(c, sql, params);
}

inline bool databaseExists(const QString& name)
{
    return adminValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :N"), {name}).toInt() == 1;
}

inline bool roleExists(const QString& name)
{
    return adminValue(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :N"), {name}).toInt() == 1;
}

inline void dropCompany(const QString& name)
{
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db::Connection::quoteIdentifier(name)));
    adminExec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(db::Connection::quoteIdentifier(name)));
}

// Databases a run for the company makes under names of its own and must
// not leave behind (other test programs may be restoring at the same time:
// only the company role's count).
inline int strayDatabases(const QString& company)
{
    return adminValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE (datname LIKE 'kel\\_odtw\\_%' "
                                     "OR datname LIKE 'kel\\_stara\\_%') AND pg_get_userbyid(datdba) = :R"),
                      {company})
        .toInt();
}

// A connection to the company's database as its role.
inline std::unique_ptr<db::Connection> openAsCompany(const QString& name, const QString& password)
{
    db::ConnectionSettings s = adminSettings(name);
    s.user = name;
    s.password = password;
    auto c = std::make_unique<db::Connection>(s);
    c->open();
    return c;
}

// The name of the first goods row of a restored company.
inline QString companyMarker(const QString& name, const QString& password)
{
    auto c = openAsCompany(name, password);
    return value(*c, QStringLiteral("SELECT nazwa FROM towar WHERE id = 1")).toString();
}

// A container in Folder (file FileName, else "<schema>.kelb") of the schema
// Schema of the database Source, holding one table of goods whose first
// row's name is Marker.
inline QString makeContainer(const db::ConnectionSettings& source, const QString& folder, const QString& schema,
                             const QString& marker, const QString& password, const QString& fileName = QString())
{
    db::Connection c(source);
    c.open();
    const QString s = db::Connection::quoteIdentifier(schema);
    c.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1; "
                          "CREATE TABLE %1.towar (id integer PRIMARY KEY, nazwa varchar(40) NOT NULL); "
                          "INSERT INTO %1.towar VALUES (1, %2), (2, 'Żółta łódź'), (3, 'Gęś')")
               .arg(s, db::Connection::quoteLiteral(marker)));
    const QString file =
        QDir(folder).filePath(fileName.isEmpty() ? QStringLiteral("%1.kelb").arg(schema) : fileName);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), source.password);
    dump.setProcessEnvironment(env);
    dump.setProcessChannelMode(QProcess::MergedChannels);
    dump.start(QDir(PostgreSqlBinFolder()).filePath(QStringLiteral("pg_dump")),
               {QStringLiteral("-h"), source.host, QStringLiteral("-p"), QString::number(source.port),
                QStringLiteral("-U"), source.user, QStringLiteral("-F"), QStringLiteral("c"), QStringLiteral("-f"),
                file, QStringLiteral("-n"), u'"' + schema + u'"', QStringLiteral("-d"), source.database});
    EXPECT_TRUE(dump.waitForFinished(60000));
    EXPECT_EQ(dump.exitCode(), 0) << dump.readAll().toStdString();
    const auto wrapped = maintenance::WrapArchive(file, password, schema);
    EXPECT_TRUE(wrapped.ok()) << wrapped.Message.toStdString();
    return file;
}

} // namespace kel::test
