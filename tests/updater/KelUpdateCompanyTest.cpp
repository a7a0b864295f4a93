/*
 * Creates companies on a live PostgreSQL server through the library functions, the dialog and the
 * command-line tool, then reads the server's catalogues to see what was made. The fixture's
 * administrator connection does the setup, the catalogue queries and the teardown, while the
 * finished company is looked at through a second connection under its own role. A company name is
 * folded to lower case and becomes the name of role, database and schema alike. Tests put that
 * name into cleanup before creating anything, so that teardown finds it even after a failed
 * assertion. Messages meant for the user go to a shared recorder, whose count shows whether a call
 * spoke or stayed silent.
 */
#include "KelUpdateTestSupport.h"

#include "updater/KelUpdateDll/KelUpdate.h"
#include "updater/KelUpdateDll/KelUpdateForms.h"
#include "updater/KelUpdateDll/NowyPodmiotForm.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/Offscreen.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

using namespace kel;

namespace {

// Roles are cluster-wide: every test names its own and removes it again.
class CompanyFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is shared by the whole process; messages left by an earlier test would
        // spoil the exact counts expected below.
        test::recorder().clear();
        admin = std::make_unique<db::Connection>(test::adminSettings());
        admin->open();
        // libpq falls back on PGPORT when a connection names no port. The dialog tests enter a
        // host and a password but never a port.
        qputenv("PGPORT", QByteArray::number(test::adminSettings().port));
    }
    void TearDown() override
    {
        // The database has to go first, because PostgreSQL refuses to drop a role that still owns
        // one. FORCE ends sessions still open on it, and IF EXISTS lets a test register a name
        // that was never created.
        for (const QString& name : cleanup) {
            // DROP takes no bound parameters for names, so the name must be quoted into the text.
            // One test uses a name with quotes and a semicolon in it.
            const QString ident = db::Connection::quoteIdentifier(name);
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ident));
            admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(ident));
        }
        admin.reset();
    }
    // The name travels as a bound parameter, so quotes inside it need no escaping here.
    QVariant adminValue(const QString& sql, const QString& param) { return test::value(*admin, sql, {param}); }
    // The comparison is case-sensitive and the server holds the folded name: asking for "Firma"
    // would miss the role "firma".
    bool roleExists(const QString& name)
    {
        return adminValue(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = :N"), name).toInt() > 0;
    }
    // Asked separately from the role, since a role can exist without a database; the refusal tests
    // depend on that difference.
    bool databaseExists(const QString& name)
    {
        return adminValue(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = :N"), name).toInt() > 0;
    }
    // Takes the server address from the administrator's settings but logs in with the company's
    // own credentials. The session therefore has the company's rights and search path, not the
    // administrator's. The caller owns the connection.
    std::unique_ptr<db::Connection> asCompany(const QString& role, const QString& password)
    {
        db::ConnectionSettings s = test::adminSettings(role);
        s.user = role;
        s.password = password;
        auto c = std::make_unique<db::Connection>(s);
        c->open();
        return c;
    }
    // The role as the server keeps it.
    void expectPlainOwnerRole(const QString& role)
    {
        // pg_authid is read because pg_roles masks the password column; this needs a superuser
        // connection. A role created without an expiry has NULL in rolvaliduntil, so the
        // comparison is true only where infinity was set explicitly.
        db::Query q(*admin, QStringLiteral("SELECT rolsuper, rolcanlogin, rolinherit, rolcreatedb, rolcreaterole, "
                                           "rolvaliduntil = 'infinity' AS forever, rolpassword FROM pg_authid "
                                           "WHERE rolname = :N"));
        q.setParam(0, role);
        q.open();
        // A failed ASSERT leaves only this helper, not the calling test. It keeps the field reads
        // below from running on an empty result.
        ASSERT_FALSE(q.isEmpty()) << role.toStdString();
        EXPECT_FALSE(q.field(QStringLiteral("rolsuper")).asBoolean());
        EXPECT_TRUE(q.field(QStringLiteral("rolcanlogin")).asBoolean());
        // Without inheritance, membership in another role would not add that role's rights by
        // itself.
        EXPECT_FALSE(q.field(QStringLiteral("rolinherit")).asBoolean());
        EXPECT_TRUE(q.field(QStringLiteral("rolcreatedb")).asBoolean());
        EXPECT_FALSE(q.field(QStringLiteral("rolcreaterole")).asBoolean());
        EXPECT_TRUE(q.field(QStringLiteral("forever")).asBoolean());
        // Only the verifier reached the server, never the clear text.
        EXPECT_TRUE(q.field(QStringLiteral("rolpassword")).asString().startsWith(QLatin1String("SCRAM-SHA-256$")));
    }
    std::unique_ptr<db::Connection> admin;
    QStringList cleanup;
};

} // namespace

TEST_F(CompanyFixture, FirmaGetsRoleDatabaseAndSchemaFirma)
{
    cleanup << QStringLiteral("firma");
    // A role left over from an earlier run stops the test here; TearDown then drops it, as the
    // name is already registered.
    ASSERT_FALSE(roleExists(QStringLiteral("firma")));
    // The name goes in with a capital letter and every later check looks for "firma", so the
    // folding is tested along the way.
    ASSERT_EQ(updater::CreateCompanyDatabase(*admin, QStringLiteral("Firma"), QStringLiteral("tajne-haslo")), 0);

    expectPlainOwnerRole(QStringLiteral("firma"));
    EXPECT_EQ(adminValue(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = :N"),
                         QStringLiteral("firma")).toString(), QStringLiteral("firma"));
    // The encoding is fixed per database when it is created, and it limits stored text to the
    // characters of Windows-1250.
    EXPECT_EQ(adminValue(QStringLiteral("SELECT pg_encoding_to_char(encoding) FROM pg_database WHERE datname = :N"),
                         QStringLiteral("firma")).toString(), QStringLiteral("WIN1250"));

    // The reconnection as firma finds its schema by the default search path.
    auto company = asCompany(QStringLiteral("firma"), QStringLiteral("tajne-haslo"));
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT nspowner::regrole::text FROM pg_namespace WHERE nspname = 'firma'"))
                  .toString(), QStringLiteral("firma"));
    // to_regnamespace gives NULL for an unknown schema, where a cast to regnamespace would raise
    // an error.
    EXPECT_TRUE(test::scalar(*company, QStringLiteral("SELECT to_regnamespace('mirt')")).isNull());
    // PostgreSQL's default search path begins with "$user". For this login it means firma, so the
    // schema is found only because it bears the role's name.
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT current_schema()")).toString(), QStringLiteral("firma"));
    const updater::Catalogue builtIn = updater::Catalogue::builtIn();
    // A catalogue without base scripts creates no MIRT table, and the queries below would fail on
    // it.
    if (!builtIn.baseScripts().isEmpty()) {
        // A new company starts at the newest version, with no updates left to run.
        EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(), builtIn.lastVersion());
        EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT relnamespace::regnamespace::text FROM pg_class "
                                                         "WHERE relname = 'mirt'")).toString(),
                  QStringLiteral("firma"));
    }
}

TEST_F(CompanyFixture, ExistingNameInAnyLetterCaseIsRefusedWithAWarning)
{
    cleanup << QStringLiteral("kel_h8_istnieje");
    // Only the role is made, without a database, so the refusal must come from the role's
    // existence.
    admin->exec(QStringLiteral("CREATE ROLE kel_h8_istnieje LOGIN"));
    // Both spellings fold to kel_h8_istnieje. Were the name compared unfolded, the second one
    // would pass as new.
    for (const char* name : {"kel_h8_istnieje", "KEL_H8_Istnieje"}) {
        test::recorder().clear();
        // Refusal is a return value of 1 together with a message, not an exception.
        EXPECT_EQ(updater::CreatePodmiot(*admin, QString::fromLatin1(name), QStringLiteral("x")), 1) << name;
        ASSERT_EQ(test::recorder().count(), 1u);
        EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Podmiot o takiej nazwie jest już założony."));
        EXPECT_TRUE(test::recorder().last().request.showOk);
    }
    // The name is checked before anything is created, so a refused call leaves no database behind.
    EXPECT_FALSE(databaseExists(QStringLiteral("kel_h8_istnieje")));
}

TEST_F(CompanyFixture, NameWithBlanksAndQuotesReachesTheServerOnlyAsAnIdentifier)
{
    // The double quotes would end a quoted identifier, the apostrophe a string literal, and the
    // rest would then run as a statement of its own. Folded, the name stays well below
    // PostgreSQL's limit of 63 bytes, beyond which identifiers are cut.
    const QString name = QStringLiteral("Zły \"Podmiot\" x'; DROP ROLE postgres; --");
    const QString role = name.toLower();
    cleanup << role;
    // The password carries both kinds of quote too, and must still work in the login further down.
    ASSERT_EQ(updater::CreateCompanyDatabase(*admin, name, QStringLiteral("pass'word\"")), 0);
    EXPECT_TRUE(roleExists(role));
    // The statement inside the name was not executed.
    EXPECT_TRUE(roleExists(QStringLiteral("postgres")));
    EXPECT_TRUE(databaseExists(role));
    expectPlainOwnerRole(role);
    // The install script got the name whole, as one argument, and the
    // schema bears it.
    auto company = asCompany(role, QStringLiteral("pass'word\""));
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT current_schema()")).toString(), role);
    if (!updater::Catalogue::builtIn().baseScripts().isEmpty()) {
        EXPECT_GT(test::scalar(*company, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(), 0);
    }
}

TEST_F(CompanyFixture, InstallScriptFailureIsReportedAndTheSchemaKeepsItsName)
{
    // A database that already has a schema mirt: the script fails.
    cleanup << QStringLiteral("kel_h8_zepsuty");
    // This first creation must succeed, so that the failure below can come only from the schema
    // added by hand.
    ASSERT_EQ(updater::CreatePodmiot(*admin, QStringLiteral("kel_h8_zepsuty"), QStringLiteral("h")), 0);
    {
        // The inner scope closes the company's session before the script is run.
        auto c = asCompany(QStringLiteral("kel_h8_zepsuty"), QStringLiteral("h"));
        c->exec(QStringLiteral("CREATE SCHEMA mirt"));
    }
    try {
        // The script is called directly because CreatePodmiot would refuse the existing role
        // before getting that far.
        updater::RunInstallScript(test::adminSettings(), QStringLiteral("kel_h8_zepsuty"), QStringLiteral("h"));
        // Without this line a script that succeeded would let the test pass unnoticed.
        FAIL() << "the script must fail";
    } catch (const std::runtime_error& e) {
        // The exception text is UTF-8 and has to be decoded as such, or the Polish letters of the
        // prefix would not match.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Skrypt instalacyjny zakończył się błędem (kod 1)")))
            << e.what();
        // The text must also name the schema in the way, so that the caller learns the cause and
        // not just the exit code.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("mirt"))) << e.what();
    }
}

TEST_F(CompanyFixture, DialogHasItsFieldsAndTestsTheConnection)
{
    // The form is built directly and shown without a modal loop, so the test can click and check
    // step by step.
    TNowyPodmiotForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Nowy podmiot"));
    EXPECT_EQ(form.grpPolaczenie->title(), QStringLiteral("Połączenie z bazą danych"));
    EXPECT_EQ(form.grpPodmiot->title(), QStringLiteral("Dane podmiotu"));
    EXPECT_EQ(form.edtHostName->text(), QStringLiteral("localhost"));
    EXPECT_EQ(form.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(form.edtPodmiot->text(), QStringLiteral("Firma"));
    EXPECT_EQ(form.Button1->text(), QStringLiteral("Test połączenia"));
    EXPECT_EQ(form.btnUtworz->text(), QStringLiteral("Utwórz"));
    EXPECT_EQ(form.btnAnuluj->text(), QStringLiteral("Anuluj"));
    QStringList labels;
    // Captions are gathered from the widget tree and looked up by text; neither the labels' order
    // nor their names matter.
    for (QLabel* l : form.findChildren<QLabel*>())
        labels << l->text();
    // These literals hold Polish letters. Read as Latin-1, each such letter would turn into two
    // characters and no caption would match.
    for (const char* caption : {"Adres IP lub nazwa serwera", "Hasło użytkownika postgres", "Nazwa skrócona"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
    // User and database are preset, so the person at the dialog supplies only the host and the
    // password.
    EXPECT_EQ(form.Connection->settings().user, QStringLiteral("postgres"));
    EXPECT_EQ(form.Connection->settings().database, QStringLiteral("postgres"));

    form.show();
    // Focus is settled by events that arrive after show(), so it can be checked only once they
    // have been processed.
    test::processEvents(50);
    EXPECT_EQ(QApplication::focusWidget(), form.edtPassword);
    test::grabToPng(&form, QStringLiteral("NowyPodmiotForm"));

    form.edtHostName->setText(test::adminSettings().host);
    // This step needs a server that asks for passwords; with trust authentication the wrong one
    // would be accepted.
    form.edtPassword->setText(QStringLiteral("nie to hasło"));
    form.Button1->click();
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().kind(), ui::DialogKind::Error);
    // The word looked for is English, so the server has to report its errors in that language.
    EXPECT_TRUE(test::recorder().last().text().contains(QLatin1String("password"))) << test::recorder().last().text().toStdString();

    // The same form is used again: a failed attempt must not keep the next one from connecting.
    // The recorder is not cleared, so the second message brings the count to 2.
    form.edtPassword->setText(test::adminSettings().password);
    form.Button1->click();
    ASSERT_EQ(test::recorder().count(), 2u);
    EXPECT_EQ(test::recorder().last().kind(), ui::DialogKind::Info);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Połączenie ustanowione pomyślnie"));
    EXPECT_TRUE(form.isVisible());  // the dialog stays open either way
}

TEST_F(CompanyFixture, NewCompanyDialogStopsAtAnExistingName)
{
    cleanup << QStringLiteral("kel_h8_jest");
    admin->exec(QStringLiteral("CREATE ROLE kel_h8_jest LOGIN"));
    {
        // NowyPodmiot returns only when its dialog is finished, so the input has to be prepared
        // beforehand as a callback. The static_cast checks nothing at run time and relies on the
        // window name belonging to this form class.
        test::WindowWatcher watcher(QStringLiteral("NowyPodmiotForm"), [](QWidget* w) {
            auto* form = static_cast<TNowyPodmiotForm*>(w);
            form->edtHostName->setText(test::adminSettings().host);
            form->edtPassword->setText(test::adminSettings().password);
            form->edtPodmiot->setText(QStringLiteral("Kel_H8_Jest"));
            form->btnUtworz->click();
        });
        EXPECT_EQ(updater::NowyPodmiot(), 1);
        // The dialog came up once and was not opened again after the refusal.
        EXPECT_EQ(watcher.seen(), 1);
    }
    ASSERT_EQ(test::recorder().count(), 1u);
    EXPECT_EQ(test::recorder().last().text(), QStringLiteral("Podmiot o takiej nazwie jest już założony."));
    EXPECT_FALSE(databaseExists(QStringLiteral("kel_h8_jest")));

    // Cancelled: nothing happens at all.
    test::WindowWatcher cancel(QStringLiteral("NowyPodmiotForm"),
                               [](QWidget* w) { static_cast<TNowyPodmiotForm*>(w)->btnAnuluj->click(); });
    // Cancelling returns 0, just as a successful creation does; a caller cannot tell the two apart
    // by this value.
    EXPECT_EQ(updater::NowyPodmiot(), 0);
    EXPECT_EQ(cancel.seen(), 1);
    // Still the one message from the refusal above, so cancelling added none.
    EXPECT_EQ(test::recorder().count(), 1u);
}

TEST_F(CompanyFixture, CommandLineToolCreatesACompanyAndFailsClearly)
{
    cleanup << QStringLiteral("kel_h8_cli");
    const QString tool = QCoreApplication::applicationDirPath() + QStringLiteral("/kel_create_company");
    // Runs the tool to its end, stores everything it printed in *output and returns its exit code.
    // A port of 0 means the test server's own port; another value sends the tool elsewhere. The
    // password is a parameter so that a wrong one can be tried.
    auto run = [&](const QStringList& args, const QString& password, QString* output, int port = 0) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const db::ConnectionSettings s = test::adminSettings();
        env.insert(QStringLiteral("PGHOST"), s.host);
        env.insert(QStringLiteral("PGPORT"), QString::number(port ? port : s.port));
        env.insert(QStringLiteral("PGUSER"), s.user);
        env.insert(QStringLiteral("PGPASSWORD"), password);
        env.insert(QStringLiteral("KEL_COMPANY_PASSWORD"), QStringLiteral("cli-haslo"));
        p.setProcessEnvironment(env);
        // With both channels merged, the checks hold whichever stream the tool writes its messages
        // to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(tool, args);
        p.waitForFinished(300000);
        *output = QString::fromUtf8(p.readAll());
        return p.exitCode();
    };
    QString out;
    EXPECT_EQ(run({QStringLiteral("KEL_H8_CLI")}, test::adminSettings().password, &out), 0) << out.toStdString();
    EXPECT_TRUE(databaseExists(QStringLiteral("kel_h8_cli")));
    auto company = asCompany(QStringLiteral("kel_h8_cli"), QStringLiteral("cli-haslo"));
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT current_schema()")).toString(), QStringLiteral("kel_h8_cli"));
    company.reset();

    // The second run differs only in letter case from the first, so it must meet the role just
    // created.
    EXPECT_NE(run({QStringLiteral("kel_h8_cli")}, test::adminSettings().password, &out), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("Podmiot o takiej nazwie jest już założony."))) << out.toStdString();

    EXPECT_NE(run({QStringLiteral("kel_h8_inny")}, QStringLiteral("złe hasło"), &out), 0);
    // startsWith also shows that nothing was printed ahead of the error.
    EXPECT_TRUE(out.startsWith(QStringLiteral("Błąd: "))) << out.toStdString();
    // This name is not in cleanup, so a role created here would outlive the test.
    EXPECT_FALSE(roleExists(QStringLiteral("kel_h8_inny")));

    // A server that does not answer.
    EXPECT_NE(run({QStringLiteral("kel_h8_inny")}, test::adminSettings().password, &out, 1), 0);
    EXPECT_TRUE(out.startsWith(QStringLiteral("Błąd: "))) << out.toStdString();

    // A missing company name gives exactly 2, while the failed creations above are only required
    // to be non-zero.
    EXPECT_EQ(run({}, QString(), &out), 2);
}

// The demo company is a shop that can sell at once: what the first invoice,
// the first receipt and a transfer settled by a bank document need is there.
TEST_F(CompanyFixture, TheDemoCompanyHoldsWhatTheFirstInvoiceAndReceiptNeed)
{
    cleanup << QStringLiteral("kel_h8_demo");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const db::ConnectionSettings s = test::adminSettings();
    env.insert(QStringLiteral("PGHOST"), s.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(s.port));
    env.insert(QStringLiteral("PGUSER"), s.user);
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("KEL_COMPANY_PASSWORD"), QStringLiteral("demo-haslo"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/kel_create_company"),
            {QStringLiteral("kel_h8_demo"), QStringLiteral("--demo")});
    // The limit is in milliseconds, so five minutes. An exit code has meaning only for a process
    // that has finished, hence the ASSERT.
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    auto c = asCompany(QStringLiteral("kel_h8_demo"), QStringLiteral("demo-haslo"));
    // Reads one integer from the company's database. Most callers count rows, but one below reads
    // a column's value with it.
    auto count = [&](const QString& sql) { return test::scalar(*c, sql).toInt(); };

    // Goods at 23, 8 and 5 %, gross prices at their own rates; the service
    // of the program's service kind; one row per rate value. (Rows below
    // id 0 are the catalogue's own.)
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT R.VAT) FROM TOWAR T JOIN VAT R ON R.ID = T.X_VAT "
                                   "WHERE R.VAT IN (23, 8, 5)")), 3);
    // Counts the goods that break the rule, so 0 is the good result. A net price of 10.00 at 23 %
    // must have a gross price of 12.30. The LEFT JOIN keeps goods whose rate row is missing; an
    // inner join would silently drop them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TOWAR T LEFT JOIN VAT R ON R.ID = T.X_VAT "
                                   "WHERE T.ID > 0 AND (R.ID IS NULL OR R.VAT NOT IN (23, 8, 5) "
                                   "   OR T.CENABRUTTO <> round(T.CENA * (100 + R.VAT) / 100, 2))")), 0);
    for (const int rate : {23, 8, 5})
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM VAT WHERE NAZWA <> 'zw' AND VAT = %1").arg(rate)), 1)
            << rate;
    // The value of B_USLUGA itself is compared here, not a number of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT B_USLUGA FROM TOWAR WHERE NAZWA = 'Usługa serwisowa'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TOWAR WHERE ID > 0 AND B_USLUGA NOT IN (0, 2)")), 0);

    // A warehouse holding the goods' opening stock from a numbered receipt.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MAGAZYN WHERE B_AKTYWNY")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PZ WHERE IDX = 1 AND NR IS NOT NULL AND X_MAGAZYN IS NOT NULL")),
              1);
    // A stock row with a quantity of 0 does not help: the item still counts as missing. Services
    // are left out by B_USLUGA = 0.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TOWAR T WHERE T.ID > 0 AND T.B_USLUGA = 0 AND NOT EXISTS "
                                   "(SELECT 1 FROM TOWAR_X_MAGAZYN S WHERE S.X_TOWAR = T.ID AND S.ILOSC > 0)")), 0);

    // Cash settling at once, transfers of 7 and 14 days, besides the hidden row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FORMAPLATNOSCI WHERE ID <> -1000 AND "
                                   "((DNI = 0 AND ROZLICZ) OR (DNI IN (7, 14) AND NOT ROZLICZ))")), 3);
    // A bank for transfer documents and the company's account on documents.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM BANK WHERE X_WALUTA = -1")), 1);
    // The inner join gives 0 when the account reference is null or points to no row, and the last
    // condition drops null as well as empty numbers.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MIRT M JOIN KONTOBANKOWE K ON K.ID = M.X_KONTOBANKOWE "
                                   "WHERE K.B_AKTYWNE = 1 AND K.NRKONTA <> ''")), 1);
    // Receipts go to the retail customer; documents default to cash.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MIRT M JOIN FIRMA F ON F.ID = M.X_FIRMA "
                                   "WHERE F.B_KLIENT AND F.NAZWA = 'Klient detaliczny'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM MIRT M JOIN FORMAPLATNOSCI F ON F.ID = M.X_FORMAPLATNOSCI "
                                   "WHERE F.ROZLICZ")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PODMIOT WHERE COALESCE(NAZWA, '') <> ''")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM UZYTKOWNIK WHERE LOGIN = 'demo' AND HASLO = 'reset_at_firstrun'")),
              1);
    // The company's data for the tax files whole, every party with an
    // address, every goods item in its main group (the reports by group
    // list only those).
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM PODMIOT WHERE '' NOT IN (ULICA, NR_DOMU, KOD_POCZTOWY, "
                                   "MIEJSCOWOSC, GMINA, POWIAT, WOJEWODZTWO, POCZTA, KOD_WALUTY, "
                                   "KOD_URZEDU_SKARBOWEGO, KOD_KRAJU)")),
              1);
    // COALESCE makes null and empty count alike, so one missing part of the address is enough to
    // fail.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM FIRMA WHERE ID > 0 AND (COALESCE(FIRMA_ADRES, '') = '' "
                                   "OR COALESCE(KOD, '') = '' OR COALESCE(MIASTO, '') = '')")),
              0);
    // An item that belongs only to groups not marked as main is counted as missing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TOWAR T WHERE T.ID > 0 AND NOT EXISTS (SELECT 1 FROM "
                                   "TOWAR_X_GRUPATOWAROW G WHERE G.X_TOWAR = T.ID AND G.B_GLOWNA)")),
              0);
}

TEST_F(CompanyFixture, OlderCompanyDatabaseReachesTheLastVersionThroughTheBuiltInCatalogue)
{
    // A company database of 2010, built as its own role (no superuser),
    // brought up to date by the library as the main program would.
    cleanup << QStringLiteral("kel_h8_stara");
    ASSERT_EQ(updater::CreatePodmiot(*admin, QStringLiteral("kel_h8_stara"), QStringLiteral("s")), 0);
    auto company = asCompany(QStringLiteral("kel_h8_stara"), QStringLiteral("s"));
    const updater::Catalogue builtIn = updater::Catalogue::builtIn();
    // Copies the built-in catalogue with only the updates older than 20100119. That update itself
    // fails the strict comparison, which makes it the first one pending later.
    const updater::Catalogue upTo2010 = updater::Catalogue::fromScripts(builtIn.baseScripts(), [&] {
        QList<updater::CatalogueScript> older;
        for (const auto& s : builtIn.updates())
            if (s.version < 20100119)
                older << s;
        return older;
    }());
    // Runs over the company's own connection, so the tables belong to its role and the later
    // update works with the same rights.
    updater::buildCompanyDatabase(*company, upTo2010);
    const int before = test::scalar(*company, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt();
    ASSERT_LT(before, 20100119);

    // CheckUpdate leaves its list of pending scripts in this shared state and UpdateKel works from
    // it. The reset drops what an earlier test left, and the check must come before the update.
    updater::TDM::reset();
    int last = 0;
    ASSERT_TRUE(updater::CheckUpdate(before, last));
    // Tied to the newest script in the built-in catalogue; adding an update there means raising
    // this number and the one after the update.
    EXPECT_EQ(last, 20180317);
    // Taken as a copy before the update runs, because the log is measured against it afterwards.
    const auto pending = updater::TDM::instance().pending;
    ASSERT_FALSE(pending.isEmpty());
    EXPECT_EQ(pending.first().name, QStringLiteral("update_20100119"));
    // UpdateKel shows this window at its end, so the watcher has to exist before the call.
    test::WindowWatcher watcher(QStringLiteral("KelUpdateFinishForm"));
    EXPECT_EQ(updater::UpdateKel(company.get(), 0, nullptr), 0) << updater::TDM::instance().lastLog.join(u'\n').toStdString();
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT WERSJABAZY FROM MIRT")).toInt(), 20180317);
    const QStringList log = updater::TDM::instance().lastLog;
    // One line for each script and six more. The first script's line is at index 3, so three of
    // the six come before it. With 10 pending scripts the log would have 16 lines.
    EXPECT_EQ(log.size(), pending.size() + 6);
    EXPECT_EQ(log.value(3), QStringLiteral("update_20100119 ...ok"));
    EXPECT_EQ(log.last(), QStringLiteral("Aktualizacja zakończona sukcesem."));
    updater::TDM::reset();
}

TEST_F(CompanyFixture, NewCompanyDialogCreatesTheCompanyWithTheRolePasswordSetting)
{
    // With no setting stored, a default applies. A value left in the settings from elsewhere would
    // fail this line.
    EXPECT_EQ(updater::CompanyRolePassword(), QStringLiteral("kreda"));
    {
        // Leaving the scope destroys the QSettings object, which writes the value out before the
        // dialog needs it.
        QSettings settings(QStringLiteral("VORN"), QStringLiteral("KEL"));
        settings.setValue(QStringLiteral("KelUpdateDll/HasloPodmiotu"), QStringLiteral("z-ustawien"));
    }
    cleanup << QStringLiteral("kel_h8_okno");
    test::WindowWatcher watcher(QStringLiteral("NowyPodmiotForm"), [](QWidget* w) {
        auto* form = static_cast<TNowyPodmiotForm*>(w);
        form->edtHostName->setText(test::adminSettings().host);
        form->edtPassword->setText(test::adminSettings().password);
        form->edtPodmiot->setText(QStringLiteral("Kel_H8_Okno"));
        form->btnUtworz->click();
    });
    EXPECT_EQ(updater::NowyPodmiot(), 0);
    // Success is silent: nothing is shown when the company has been created.
    EXPECT_EQ(test::recorder().count(), 0u);
    // This login works with the password from the settings, so the role got that one and not the
    // default.
    auto company = asCompany(QStringLiteral("kel_h8_okno"), QStringLiteral("z-ustawien"));
    EXPECT_EQ(test::scalar(*company, QStringLiteral("SELECT current_schema()")).toString(), QStringLiteral("kel_h8_okno"));
    {
        // The setting would outlast the process, and the check of the default at the top would
        // fail on the next run.
        QSettings settings(QStringLiteral("VORN"), QStringLiteral("KEL"));
        settings.remove(QStringLiteral("KelUpdateDll/HasloPodmiotu"));
    }
}
