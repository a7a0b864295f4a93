// Creates a company database through the library's own routines, for
// administrators without a display and for tests.
//
//   kel_create_company NAME [--demo]
//
// The server comes from PGHOST, PGPORT, PGUSER and PGPASSWORD (a user allowed
// to create roles and databases); the company role's password from
// KEL_COMPANY_PASSWORD, else the library's setting. --demo adds a handful of
// demo goods, customers and one user.
#include "KelUpdate.h"

#include "platform/db/ScriptProcessor.h"
#include "platform/db/Transaction.h"
#include "ui/MessageSink.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

using namespace kel;

namespace {

// Without a display every message goes to the error output.
class ConsoleSink : public ui::MessageSink {
public:
    ui::DialogAnswer show(const ui::DialogRequest& request) override
    {
        QString text = request.text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        fprintf(stderr, "%s\n", text.toUtf8().constData());
        return {ui::ModalResult::OK, false};
    }
    QWidget* showNonModal(const ui::DialogRequest&) override { return nullptr; }
};

QString env(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

void addDemoData(const db::ConnectionSettings& server, const QString& name, const QString& password)
{
    QFile f(QStringLiteral(":/demo/demo.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("brak danych demonstracyjnych");
    db::ConnectionSettings s = server;
    s.user = updater::CompanyIdentifier(name);
    s.database = s.user;
    s.password = password;
    db::Connection c(s);
    c.open();
    db::TransactionGuard tx(c);
    db::ScriptProcessor p(&c);
    p.setScript(QString::fromUtf8(f.readAll()));
    p.execute();
    tx.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ConsoleSink sink;
    ui::setMessageSink(&sink);

    QStringList args = app.arguments();
    args.removeFirst();
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    if (args.size() != 1 || args[0].isEmpty() || args[0].startsWith(u'-')) {
        fprintf(stderr, "użycie: create-company NAZWA [--demo]\n");
        return 2;
    }
    const QString name = args[0];

    db::ConnectionSettings admin;
    admin.host = env("PGHOST", QStringLiteral("localhost"));
    admin.port = env("PGPORT", QStringLiteral("5432")).toInt();
    admin.user = env("PGUSER", QStringLiteral("postgres"));
    admin.password = qEnvironmentVariable("PGPASSWORD");
    admin.database = QStringLiteral("postgres");
    admin.options = QStringLiteral("connect_timeout=10");
    const QString password = env("KEL_COMPANY_PASSWORD", updater::CompanyRolePassword());

    try {
        db::Connection c(admin);
        c.open();
        if (updater::CreateCompanyDatabase(c, name, password) != 0)
            return 1;
        if (demo)
            addDemoData(admin, name, password);
        printf("Utworzono bazę podmiotu %s.\n", qPrintable(updater::CompanyIdentifier(name)));
        return 0;
    } catch (const db::DbError& e) {
        fprintf(stderr, "Błąd: %s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        fprintf(stderr, "Błąd: %s\n", e.what());
    }
    return 1;
}
