// Builds the base schema and the whole update catalogue into the schema mirt
// of a new, empty company database, connected as the company's role. Started
// by the install script.
//
//   kel_install_company --host SERVER --company NAME
//
// The port comes from PGPORT, the role's password from PGPASSWORD.
#include "KelUpdate.h"

#include "platform/db/Query.h"
#include "updater/Catalogue.h"

#include <QCoreApplication>

#include <cstdio>

using namespace kel;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString host;
    QString company;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--host"))
            host = args[i + 1];
        else if (args[i] == QLatin1String("--company"))
            company = args[i + 1];
        else {
            fprintf(stderr, "nieznany argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (args.size() % 2 != 0 || host.isEmpty() || company.isEmpty()) {
        fprintf(stderr, "użycie: kel_install_company --host SERWER --company NAZWA\n");
        return 2;
    }

    db::ConnectionSettings s;
    s.host = host;
    const int port = qEnvironmentVariableIntValue("PGPORT");
    if (port > 0)
        s.port = port;
    s.user = updater::CompanyIdentifier(company);
    s.database = s.user;
    s.password = qEnvironmentVariable("PGPASSWORD");
    try {
        updater::Catalogue catalogue = updater::Catalogue::builtIn();
        db::Connection c(s);
        c.open();
        // The base script makes the schema mirt and works in it.
        updater::buildCompanyDatabase(c, catalogue, [](const QString& name) {
            printf("%s\n", qPrintable(name));
            fflush(stdout);
        });
        printf("Baza %s zbudowana.\n", qPrintable(s.database));
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}
