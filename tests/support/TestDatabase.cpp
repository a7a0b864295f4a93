/*
 * Creates and drops PostgreSQL databases on the test cluster described by the environment.
 * Database names carry the process id, so test binaries running side by side on one cluster don't
 * collide. createDatabase is the only place that adds to g_created, and dropCreatedDatabases walks
 * that list at the end. Creation and dropping go through adminExec, which opens a short connection
 * as the cluster's administrator.
 */
#include "TestDatabase.h"

#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

namespace kel::test {
namespace {

QStringList g_created;
QString g_companyName;

QString env(const char* name, const QString& fallback = {})
{
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

// Anything but ASCII letters and digits becomes an underscore: KEL_TEST_NAME "Sale.Test-1" in
// process 4321 gives "kel_t_sale_test_1_4321".
QString baseName()
{
    QString n = env("KEL_TEST_NAME", QStringLiteral("test")).toLower();
    QString clean;
    for (QChar c : n)
        clean += (c.isLetterOrNumber() && c.unicode() < 128) ? c : u'_';
    return QStringLiteral("kel_t_%1_%2").arg(clean).arg(::getpid());
}

} // namespace

bool haveCluster()
{
    return !qgetenv("KEL_TEST_PGPORT").isEmpty();
}

db::ConnectionSettings adminSettings(const QString& database)
{
    if (!haveCluster())
        throw std::runtime_error("no test cluster: run the tests through scripts/test");
    db::ConnectionSettings s;
    s.host = env("KEL_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = env("KEL_TEST_PGPORT").toInt();
    s.user = env("KEL_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = env("KEL_TEST_PGPASSWORD");
    s.database = database;
    return s;
}

QString companyRole()
{
    return env("KEL_TEST_COMPANY_ROLE", QStringLiteral("mirt"));
}

QString templateDatabase()
{
    QString name = env("KEL_TEST_TEMPLATE", QStringLiteral("kel_template"));
    db::Connection c(adminSettings());
    c.open();
    db::Query q(c, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :N"));
    q.setParam(QStringLiteral("N"), name);
    q.open();
    return q.isEmpty() ? QString() : name;
}

void adminExec(const QString& sql, const QString& database)
{
    db::Connection c(adminSettings(database));
    c.open();
    c.exec(sql);
}

// A clone is handed back with the company role as user; a database made empty keeps the
// administrator's user.
db::ConnectionSettings createDatabase(const QString& suffix, bool fromTemplate)
{
    QString name = baseName() + (suffix.isEmpty() ? QString() : u'_' + suffix.toLower());
    QString tpl = fromTemplate ? templateDatabase() : QString();
    db::ConnectionSettings s = adminSettings(name);
    if (!tpl.isEmpty()) {
        adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 OWNER %3")
                      .arg(db::Connection::quoteIdentifier(name), db::Connection::quoteIdentifier(tpl),
                           db::Connection::quoteIdentifier(companyRole())));
        s.user = companyRole();
    } else {
        // PostgreSQL accepts an encoding and locale that differ from the template's only when
        // copying template0.
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'WIN1250' LOCALE_PROVIDER icu ICU_LOCALE 'pl-PL' "
                                 "LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                      .arg(db::Connection::quoteIdentifier(name)));
    }
    // Reached only when CREATE DATABASE did not throw, so a failed creation leaves nothing to
    // drop.
    g_created.append(name);
    return s;
}

void dropDatabase(const QString& name)
{
    // FORCE ends sessions still open on the database, which would otherwise make the drop fail.
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db::Connection::quoteIdentifier(name)));
    g_created.removeAll(name);
}

db::ConnectionSettings companyDatabase()
{
    static db::ConnectionSettings settings;
    // The name is set only after creation succeeds, so a call that threw is tried again by the
    // next one.
    if (g_companyName.isEmpty()) {
        settings = createDatabase(QString());
        g_companyName = settings.database;
    }
    return settings;
}

std::unique_ptr<db::Connection> openCompany()
{
    auto c = std::make_unique<db::Connection>(companyDatabase());
    c->open();
    return c;
}

void dropCreatedDatabases()
{
    // A copy, because dropDatabase removes names from g_created during the loop.
    const QStringList names = g_created;
    for (const QString& n : names) {
        // Caught per database, so one failed drop doesn't keep the others from being tried.
        try {
            dropDatabase(n);
        } catch (const std::exception& e) {
            fprintf(stderr, "could not drop test database %s: %s\n", qPrintable(n), e.what());
        }
    }
}

} // namespace kel::test
