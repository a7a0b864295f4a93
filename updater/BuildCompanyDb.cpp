// Creates a company database and builds its schema from the catalogue.
//
//   kel_build_company_db [--host H] [--port P] [--admin USER] [--owner ROLE]
//                        [--database NAME] [--replace] [--test-template]
//
// Passwords come from the environment, never from the command line:
// KEL_ADMIN_PASSWORD for the administrator, KEL_OWNER_PASSWORD for the owner
// role (the administrator's password when unset). --test-template takes the
// test cluster's address and password from KEL_TEST_* and builds the
// template database of a test run.
#include "Catalogue.h"

#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace kel;

namespace {

QString env(const char* name, const QString& fallback = {})
{
    QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

void createOwnerRole(db::Connection& admin, const QString& role, const QString& password)
{
    db::Query q(admin, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = :R"));
    q.setParam(0, role);
    q.open();
    const QString ident = db::Connection::quoteIdentifier(role);
    if (q.isEmpty())
        admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEROLE NOINHERIT").arg(ident));
    admin.exec(QStringLiteral("ALTER ROLE %1 PASSWORD %2").arg(ident, db::Connection::quoteLiteral(password)));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    db::ConnectionSettings admin;
    admin.host = QStringLiteral("127.0.0.1");
    admin.user = QStringLiteral("postgres");
    admin.database = QStringLiteral("postgres");
    admin.password = env("KEL_ADMIN_PASSWORD");
    QString owner = QStringLiteral("mirt");
    QString database = QStringLiteral("kel");
    bool replace = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                fprintf(stderr, "missing value after %s\n", qPrintable(a));
                exit(2);
            }
            return args[++i];
        };
        if (a == QLatin1String("--host"))
            admin.host = value();
        else if (a == QLatin1String("--port"))
            admin.port = value().toInt();
        else if (a == QLatin1String("--admin"))
            admin.user = value();
        else if (a == QLatin1String("--owner"))
            owner = value();
        else if (a == QLatin1String("--database"))
            database = value();
        else if (a == QLatin1String("--replace"))
            replace = true;
        else if (a == QLatin1String("--test-template")) {
            admin.host = env("KEL_TEST_PGHOST", QStringLiteral("127.0.0.1"));
            admin.port = env("KEL_TEST_PGPORT").toInt();
            admin.user = env("KEL_TEST_PGUSER", QStringLiteral("postgres"));
            admin.password = env("KEL_TEST_PGPASSWORD");
            owner = env("KEL_TEST_COMPANY_ROLE", QStringLiteral("mirt"));
            database = env("KEL_TEST_TEMPLATE", QStringLiteral("kel_template"));
            replace = true;
        } else {
            fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
    }
    const QString ownerPassword = env("KEL_OWNER_PASSWORD", admin.password);

    try {
        QElapsedTimer timer;
        timer.start();
        updater::Catalogue catalogue = updater::Catalogue::builtIn();
        {
            db::Connection c(admin);
            c.open();
            createOwnerRole(c, owner, ownerPassword);
            const QString ident = db::Connection::quoteIdentifier(database);
            if (replace)
                c.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ident));
            c.exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'WIN1250' LOCALE_PROVIDER icu "
                                  "ICU_LOCALE 'pl-PL' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0")
                       .arg(ident, db::Connection::quoteIdentifier(owner)));
        }
        db::ConnectionSettings s = admin;
        s.database = database;
        s.user = owner;
        s.password = ownerPassword;
        db::Connection c(s);
        c.open();
        // The scripts' "IF EXISTS ... skipping" notices are no news here.
        c.exec(QStringLiteral("SET client_min_messages = warning"));
        int scripts = 0;
        updater::buildCompanyDatabase(c, catalogue, [&](const QString&) { ++scripts; });
        db::Query q(c, QStringLiteral("SELECT WERSJABAZY FROM MIRT"));
        q.open();
        printf("%s: %d scripts, schema version %d, %.1f s\n", qPrintable(database), scripts,
               q.field(QStringLiteral("WERSJABAZY")).asInteger(), double(timer.elapsed()) / 1000.0);
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        // The command that failed, so that a later command of a script is
        // not mistaken for its first.
        if (!e.statement().isEmpty())
            fprintf(stderr, "in the command:\n%s\n", e.statement().left(2000).toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
