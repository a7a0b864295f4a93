// Checks a company database built from the catalogue against the lists of
// tables, columns, functions, sequences and types kept in tests/updater/schema,
// so that a column or function missing from the scripts is caught.
#include "platform/db/Query.h"
#include "platform/db/ScriptProcessor.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>

using namespace kel;

namespace {

// KEL_SOURCE_DIR must be defined by the build as a string literal, since QStringLiteral accepts
// nothing else. The tests thus read their lists from the source tree whatever the working
// directory.
QString sourceFile(const QString& relative)
{
    return QDir(QStringLiteral(KEL_SOURCE_DIR)).filePath(relative);
}

// Throws when the file cannot be opened. Returning an empty text instead would leave nothing to
// compare, and the checks would pass without checking anything.
QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

// What the schema lists demand, kept in lower case because PostgreSQL folds unquoted names to
// lower case in its system catalogues.
struct Expected {
    QMap<QString, QStringList> columns;  // table -> columns, lower case
    QStringList functions;               // "name(type, type)" lower case
    QStringList sequences;
    QStringList types;
    QStringList triggers;  // "table.trigger", lower case
};

// Reads every .txt list in the schema directory, one entry a line, and sorts the entries by their
// form. The keywords are tried first, then a parenthesis marks a function, then a colon marks a
// table with its columns.
Expected readExpected()
{
    Expected e;
    QDir dir(sourceFile(QStringLiteral("tests/updater/schema")));
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QStringList lines = readText(dir.filePath(file)).split(u'\n');
        for (const QString& raw : lines) {
            // Everything from the first # on is a remark. Trimming also drops the carriage return
            // of a file with Windows line ends.
            QString line = raw.section(u'#', 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("SEQUENCE "), Qt::CaseInsensitive)) {
                // 9 is the length of "SEQUENCE " with its space, as 8 and 5 below are for "TRIGGER
                // " and "TYPE ".
                e.sequences << line.mid(9).trimmed().toLower();
            } else if (line.startsWith(QLatin1String("TRIGGER "), Qt::CaseInsensitive)) {
                e.triggers << line.mid(8).trimmed().toLower();
            } else if (line.startsWith(QLatin1String("TYPE "), Qt::CaseInsensitive)) {
                e.types << line.mid(5).trimmed().toLower();
            } else if (line.contains(u'(')) {
                e.functions << line.toLower();
            } else if (line.contains(u':')) {
                QString table = line.section(u':', 0, 0).trimmed().toLower();
                // A line such as "FS: ID  NR X_OS" gives table fs with columns id, nr and x_os;
                // runs of spaces collapse first.
                QStringList cols = line.section(u':', 1).simplified().toLower().split(u' ', Qt::SkipEmptyParts);
                // Adding to the entry lets a table be spread over several lines or files. A table
                // with no columns after the colon still gets an entry, so its existence is
                // checked.
                e.columns[table] += cols;
            }
        }
    }
    return e;
}

// "name(integer, character varying)" from the catalogue; argument types are
// compared in PostgreSQL's own spelling after mapping common aliases.
QString normaliseSignature(QString s)
{
    // Brings a signature from a list and one from the server to the same spelling, so that plain
    // string comparison works. For example "Foo( IN a int4, OUT b text, varchar(20) )" becomes
    // "foo(integer,character varying)". Both sides must pass through here before they are
    // compared.
    s = s.toLower().simplified();
    // Removes spaces around parentheses and commas, because the server writes ", " between types
    // while a list may use any spacing.
    s.replace(QRegularExpression(QStringLiteral("\\s*([(),])\\s*")), QStringLiteral("\\1"));
    static const QList<QPair<QString, QString>> aliases = {
        {QStringLiteral("varchar"), QStringLiteral("character varying")},
        {QStringLiteral("int4"), QStringLiteral("integer")},
        {QStringLiteral("int"), QStringLiteral("integer")},
        {QStringLiteral("int8"), QStringLiteral("bigint")},
        {QStringLiteral("int2"), QStringLiteral("smallint")},
        {QStringLiteral("bool"), QStringLiteral("boolean")},
        {QStringLiteral("float8"), QStringLiteral("double precision")},
        {QStringLiteral("float4"), QStringLiteral("real")},
        {QStringLiteral("timestamp"), QStringLiteral("timestamp without time zone")},
        {QStringLiteral("decimal"), QStringLiteral("numeric")},
    };
    // Without a parenthesis there are no arguments to treat, so only case and spacing change.
    int open = int(s.indexOf(u'('));
    if (open < 0)
        return s;
    QString name = s.left(open);
    QString inner = s.mid(open + 1);
    inner.chop(inner.endsWith(u')') ? 1 : 0);
    const QStringList given = inner.isEmpty() ? QStringList() : inner.split(u',');
    // Only the input types identify a function: output parameters and
    // parameter names are dropped.
    static const QStringList multiWord = {QStringLiteral("character varying"), QStringLiteral("double precision"),
                                          QStringLiteral("timestamp without time zone"),
                                          QStringLiteral("timestamp with time zone"), QStringLiteral("bit varying")};
    QStringList args;
    for (QString a : given) {
        a = a.trimmed();
        // pg_proc.proargtypes, which the server's side is built from, holds input types only, so
        // an output parameter left in would never match.
        if (a.startsWith(QLatin1String("out ")))
            continue;
        if (a.startsWith(QLatin1String("in ")))
            a = a.mid(3);
        // A space means either a parameter name before the type or a type of several words. "a
        // varchar" loses its first word, while "character varying(20)" is recognised by the part
        // before the parenthesis and kept whole.
        if (a.contains(u' ') && !multiWord.contains(a.section(u'(', 0, 0)))
            a = a.section(u' ', 1);
        a.remove(QRegularExpression(QStringLiteral("\\(\\d+(,\\d+)?\\)")));  // numeric(16,2) -> numeric
        // Aliases match the whole type, so "int" does not touch "interval" or "bigint". No
        // replacement is itself an alias, so the order of the list makes no difference.
        for (const auto& [from, to] : aliases)
            if (a == from)
                a = to;
        args << a;
    }
    return name + u'(' + args.join(u',') + u')';
}

// All tests of the suite share one connection to a company database, opened once. Tests that write
// open a connection of their own and roll back, so that no test sees another's rows.
class Schema : public ::testing::Test {
protected:
    // release() hands ownership to the static pointer, and TearDownTestSuite deletes it.
    static void SetUpTestSuite() { conn = test::openCompany().release(); }
    static void TearDownTestSuite()
    {
        delete conn;
        conn = nullptr;
    }
    static db::Connection* conn;
};
db::Connection* Schema::conn = nullptr;

} // namespace

TEST_F(Schema, VersionIsTheLastScriptOfTheCatalogue)
{
    // The window function puts the row count beside the version, so one read shows both that MIRT
    // has a single row and that it stands at the catalogue's last version.
    db::Query q(*conn, QStringLiteral("SELECT WERSJABAZY, COUNT(*) OVER () AS N FROM MIRT"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("WERSJABAZY")).asInteger(), 20180317);
}

TEST_F(Schema, HoldsEveryExpectedTableAndColumn)
{
    Expected e = readExpected();
    // With no tables read there would be nothing to miss, and the test would pass for the wrong
    // reason.
    ASSERT_FALSE(e.columns.isEmpty());
    db::Query q(*conn, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema()"));
    q.open();
    // Columns are held as "table.column", for instance "fs.x_os", beside a separate set of table
    // names that tells a missing table from a missing column.
    QSet<QString> have;
    QSet<QString> tables;
    for (q.first(); !q.eof(); q.next()) {
        have.insert(q.field(QStringLiteral("table_name")).asString() + u'.' + q.field(QStringLiteral("column_name")).asString());
        tables.insert(q.field(QStringLiteral("table_name")).asString());
    }
    QStringList missing;
    for (auto it = e.columns.cbegin(); it != e.columns.cend(); ++it) {
        if (!tables.contains(it.key())) {
            missing << it.key() + QStringLiteral(" (table)");
            // A missing table is reported once, not again for each of its columns.
            continue;
        }
        for (const QString& col : it.value())
            if (!have.contains(it.key() + u'.' + col))
                missing << it.key() + u'.' + col;
    }
    // All gaps are gathered before the assertion, so one run shows the full list.
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing: " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(Schema, HoldsEveryExpectedFunctionSequenceAndType)
{
    Expected e = readExpected();
    // oidvectortypes spells out the input types, so each overload has its own signature, and a
    // function of the right name with other argument types still counts as missing.
    db::Query f(*conn, QStringLiteral("SELECT p.proname || '(' || oidvectortypes(p.proargtypes) || ')' AS SIG "
                                      "FROM pg_proc p WHERE p.pronamespace = current_schema()::regnamespace"));
    f.open();
    QSet<QString> have;
    for (f.first(); !f.eof(); f.next())
        have.insert(normaliseSignature(f.field(QStringLiteral("SIG")).asString()));
    QStringList missing;
    for (const QString& sig : e.functions)
        if (!have.contains(normaliseSignature(sig)))
            missing << sig;
    EXPECT_TRUE(missing.isEmpty()) << "missing functions: " << missing.join(QStringLiteral("; ")).toStdString();

    // pg_class also holds tables, indexes and views; relkind 'S' picks out the sequences,
    // including those made by serial columns.
    db::Query s(*conn, QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c "
                                      "WHERE c.relnamespace = current_schema()::regnamespace"));
    s.open();
    QSet<QString> sequences;
    for (s.first(); !s.eof(); s.next())
        if (s.field(QStringLiteral("relkind")).asString() == QLatin1String("S"))
            sequences.insert(s.field(QStringLiteral("relname")).asString());
    db::Query t(*conn, QStringLiteral("SELECT typname FROM pg_type WHERE typnamespace = current_schema()::regnamespace"));
    t.open();
    QSet<QString> types;
    for (t.first(); !t.eof(); t.next())
        types.insert(t.field(QStringLiteral("typname")).asString());
    for (const QString& name : e.sequences)
        EXPECT_TRUE(sequences.contains(name)) << "missing sequence " << name.toStdString();
    for (const QString& name : e.types)
        EXPECT_TRUE(types.contains(name)) << "missing type " << name.toStdString();
}

// Every trigger listed exists on its table under its name, fires per row
// at the time and on the event its name gives, and calls the function of
// its own name.
TEST_F(Schema, HoldsEveryExpectedTrigger)
{
    Expected e = readExpected();
    // Internal triggers are left out because PostgreSQL creates them itself to enforce foreign
    // keys. The key "table.trigger" has the same form as the entries in the lists.
    db::Query q(*conn, QStringLiteral(
        "SELECT c.relname || '.' || t.tgname AS NAME, p.proname AS FUNKCJA, t.tgtype AS TYP, t.tgenabled AS STAN "
        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_proc p ON p.oid = t.tgfoid "
        "WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace"));
    q.open();
    // Maps "table.trigger" to the function called, the tgtype bit mask and the enabled state.
    QHash<QString, std::tuple<QString, int, QString>> have;
    for (q.first(); !q.eof(); q.next())
        have.insert(q[QStringLiteral("NAME")].asString(),
                    {q[QStringLiteral("FUNKCJA")].asString(), q[QStringLiteral("TYP")].asInteger(),
                     q[QStringLiteral("STAN")].asString()});
    QStringList missing;
    for (const QString& name : e.triggers) {
        auto it = have.constFind(name);
        if (it == have.cend()) {
            missing << name;
            // A missing trigger has no row to examine, so the checks on its function and type are
            // skipped.
            continue;
        }
        const QString trigger = name.section(u'.', 1);
        const auto& [function, type, state] = *it;
        EXPECT_EQ(function, trigger) << name.toStdString();
        // tgenabled holds 'D' for a trigger that exists but has been switched off.
        EXPECT_NE(state, QStringLiteral("D")) << name.toStdString() << " is disabled";
        // In tgtype bit 1 means per row, 2 before, and 4, 8 and 16 insert, delete and update. A
        // row trigger before insert is 1 + 2 + 4 = 7, one after update 1 + 16 = 17.
        EXPECT_TRUE(type & 1) << name.toStdString() << " is not a row trigger";
        const bool before = type & 2;
        // This works both ways: a name without "_before_" must belong to a trigger that lacks the
        // before bit.
        EXPECT_EQ(before, trigger.contains(QLatin1String("_before_"))) << name.toStdString();
        // The event bits are compared as a whole, so a trigger ending in "_insert" that also fires
        // on update gives 4 + 16 = 20 and fails.
        const int event = type & (4 | 8 | 16);  // insert, delete, update
        const int expected = trigger.endsWith(QLatin1String("_insert")) ? 4
            : trigger.endsWith(QLatin1String("_delete"))                ? 8
            : trigger.endsWith(QLatin1String("_update"))                ? 16
                                                                        : -1;
        // A name with none of the three endings makes no promise about its event, so that part is
        // not checked.
        if (expected > 0) {
            EXPECT_EQ(event, expected) << name.toStdString();
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "missing triggers: " << missing.join(QStringLiteral("; ")).toStdString();
}

namespace {

// Runs a check script in a transaction that is rolled back; the error of
// whichever of its commands failed, or nothing.
std::optional<db::DbError> runChecks(const db::ConnectionSettings& settings, const QString& script)
{
    // A separate connection keeps the transaction, and any error that aborts it, away from the
    // suite's shared one.
    db::Connection tx(settings);
    tx.open();
    tx.exec(QStringLiteral("BEGIN"));
    db::ScriptProcessor p(&tx);
    p.setScript(script);
    std::optional<db::DbError> failure;
    try {
        p.execute();
    } catch (const db::DbError& e) {
        // Copied out of the handler so that the rollback below runs on both paths. After an error
        // PostgreSQL refuses further commands in the transaction until it is rolled back.
        failure = e;
    }
    tx.exec(QStringLiteral("ROLLBACK"));
    return failure;
}

QString functionsCheck()
{
    const QString path = sourceFile(QStringLiteral("tests/updater/sql/functions_check.sql"));
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
    // compile in a function that returns one. It records the full path before readText throws on a
    // missing file.
    EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    return readText(path);
}

} // namespace

TEST_F(Schema, NumberDisplayNumberingAndHelperFunctionsPassTheirChecks)
{
    const std::optional<db::DbError> failure = runChecks(conn->settings(), functionsCheck());
    // The streamed text is evaluated only when the expectation fails, which is exactly when
    // failure holds an error to dereference.
    EXPECT_FALSE(failure) << failure->message().toStdString() << "\nin: " << failure->statement().toStdString();
}

// The harness itself: a check that must fail, appended after all the
// others, is reported with its own message and command.
TEST_F(Schema, ACheckFailingAtTheEndOfTheScriptIsReported)
{
    // kel_expect lives in pg_temp, which is private to a session, so this command has to run in
    // the same script as the checks and not on a connection of its own.
    const QString failing = QStringLiteral("SELECT pg_temp.kel_expect(1 = 2, 'a check that always fails')");
    const std::optional<db::DbError> failure =
        runChecks(conn->settings(), functionsCheck() + QStringLiteral("\n") + failing + QStringLiteral(";\n"));
    // Stops here if nothing was reported, since the lines below dereference the optional.
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->message().contains(QLatin1String("functions_check failed: a check that always fails")))
        << failure->message().toStdString();
    // The reported command comes without the semicolon and line break that end it in the script.
    EXPECT_EQ(failure->statement(), failing);
}

TEST_F(Schema, PolishSeedTextsRoundTripAndSortInPolishOrder)
{
    // Compares whole texts with letters such as ę and ż, so a seed text damaged by a wrong
    // encoding on the way in or out would show up here.
    db::Query q(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ = 9 AND D_DODATEK = 0"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("OPIS")).asString(), QStringLiteral("przesunięcie międzymagazynowe"));
    db::Query w(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ = 17"));
    w.open();
    EXPECT_EQ(w.field(QStringLiteral("OPIS")).asString(), QStringLiteral("dzierżawa"));

    // No COLLATE is given, so the order is that of the collation in force for the column. The four
    // kinds yield six rows, and joining them with "|" compares content, order and number at once.
    db::Query s(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ IN (17, 18, 19, 3) ORDER BY OPIS"));
    s.open();
    QStringList got;
    for (s.first(); !s.eof(); s.next())
        got << s.field(QStringLiteral("OPIS")).asString();
    EXPECT_EQ(got.join(u'|'), QStringLiteral("dowód wydania/odbioru|dzierżawa|faktura pro forma|faktura vat|paragon|"
                                             "umowa-zlecenie warsztat"));
}

// Representative references keep the delete action the data model gives
// them: cascade (c), set null (n), restrict or no action (r/a).
TEST_F(Schema, ReferencesKeepTheirDeleteActions)
{
    // actions lists the confdeltype letters that are acceptable. "ra" allows either restrict or no
    // action, because both refuse to delete a row that is still referenced.
    struct Case { const char* table; const char* column; const char* target; const char* actions; };
    const Case cases[] = {
        {"uzytkownik_x_prawa", "x_uzytkownik", "uzytkownik", "c"},
        {"uzytkownik_x_prawa", "x_prawa", "prawa", "c"},
        {"wz_x_uz", "x_uz", "uz", "c"},
        {"dokument_x_opakowanie", "x_fs", "fs", "c"},
        {"profil", "x_magazyn", "magazyn", "n"},
        {"wz_x_towar", "x_fs_x_pozycja", "fs_x_pozycja", "n"},
        {"fs_oznaczenie", "x_pole", "pole", "n"},
        {"fs", "x_os", "os", "n"},
        {"dokument_x_opakowanie", "x_opakowanie", "opakowanie", "ra"},
        {"wt", "x_firma", "firma", "ra"},
        {"fs", "x_odbiorca", "firma", "ra"},
    };
    // conkey[1] is the first column of the constraint, which is enough for the single-column
    // references listed here. The table, the column and the referenced table must all match, so a
    // reference pointing elsewhere is not found.
    db::Query q(*conn, QStringLiteral(
        "SELECT c.confdeltype::text AS A FROM pg_constraint c JOIN pg_class r ON r.oid = c.conrelid "
        "JOIN pg_class f ON f.oid = c.confrelid JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1] "
        "WHERE c.contype = 'f' AND r.relnamespace = current_schema()::regnamespace AND r.relname = :T AND a.attname = :C "
        "AND f.relname = :F"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        q.setParams({QString::fromLatin1(c.table), QString::fromLatin1(c.column), QString::fromLatin1(c.target)});
        q.open();
        // Exactly one constraint is required: none means the reference is gone, and two could
        // carry different actions.
        ASSERT_EQ(q.recordCount(), 1) << "no reference";
        EXPECT_TRUE(QString::fromLatin1(c.actions).contains(q[QStringLiteral("A")].asString()))
            << "action " << q[QStringLiteral("A")].asString().toStdString();
    }
}

TEST_F(Schema, DeletesCascadeSetNullOrAreRefused)
{
    // The rows below are never committed; they exist only in this connection's transaction.
    db::Connection tx(conn->settings());
    tx.open();
    tx.exec(QStringLiteral("BEGIN"));
    // Counts through tx, because the uncommitted rows are invisible to the shared connection.
    auto count = [&](const QString& sql) {
        db::Query q(tx, sql);
        q.open();
        return q.field(0).asInteger();
    };
    // Sets up one example of each action: a user with a right attached (cascade), a profile
    // pointing at a warehouse (set null), and a customer named on a document (refused).
    tx.exec(QStringLiteral("INSERT INTO UZYTKOWNIK (ID, LOGIN) VALUES (9901, 'usuwany');"
                           "INSERT INTO UZYTKOWNIK_X_PRAWA (X_UZYTKOWNIK, X_PRAWA) VALUES (9901, 101);"
                           "INSERT INTO MAGAZYN (ID, NAZWA) VALUES (9902, 'Zamknięty');"
                           "INSERT INTO PROFIL (ID, NAZWA, X_MAGAZYN) VALUES (9903, 'Profil', 9902);"
                           "INSERT INTO FIRMA (ID, NAZWA) VALUES (9904, 'Odbiorca');"
                           "INSERT INTO WT (ID, NR, X_FIRMA) VALUES (9905, '1/2017', 9904)"));
    tx.exec(QStringLiteral("DELETE FROM UZYTKOWNIK WHERE ID = 9901"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_PRAWA WHERE X_UZYTKOWNIK = 9901")), 0);
    tx.exec(QStringLiteral("DELETE FROM MAGAZYN WHERE ID = 9902"));
    // The profile itself has to survive with its reference emptied, so the row is looked up by ID
    // and by the null column together.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM PROFIL WHERE ID = 9903 AND X_MAGAZYN IS NULL")), 1);
    // The refused delete aborts the transaction. Without a savepoint to return to, the count that
    // follows would be rejected as well.
    tx.exec(QStringLiteral("SAVEPOINT s"));
    try {
        tx.exec(QStringLiteral("DELETE FROM FIRMA WHERE ID = 9904"));
        // Reached only if the delete went through, which would mean the reference no longer
        // protects the customer.
        ADD_FAILURE() << "a customer with a document must not go";
    } catch (const db::DbError&) {
        tx.exec(QStringLiteral("ROLLBACK TO SAVEPOINT s"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FIRMA WHERE ID = 9904")), 1);
    tx.exec(QStringLiteral("ROLLBACK"));
}

// The link tables between documents hold one row per pair of documents.
TEST_F(Schema, LinkTablesRefuseADuplicatePair)
{
    struct Link { const char* table; const char* a; const char* b; };
    const Link links[] = {{"wz_x_fs", "x_wz", "x_fs"},   {"wz_x_kfs", "x_wz", "x_kfs"}, {"wz_x_kfz", "x_wz", "x_kfz"},
                          {"pz_x_fs", "x_pz", "x_fs"},   {"pz_x_fz", "x_pz", "x_fz"},   {"pz_x_kfs", "x_pz", "x_kfs"},
                          {"pz_x_kfz", "x_pz", "x_kfz"}, {"wz_x_zo", "x_wz", "x_zo"}};
    // Counts the table's unique indexes whose columns, sorted by name, are exactly the given pair.
    // An index over one of the two columns or over a third as well does not match, since neither
    // keeps just the pair unique.
    db::Query q(*conn, QStringLiteral(
        "SELECT COUNT(*) AS N FROM pg_index x JOIN pg_class t ON t.oid = x.indrelid "
        "WHERE t.relnamespace = current_schema()::regnamespace AND t.relname = :T AND x.indisunique "
        "AND (SELECT array_agg(a.attname::text ORDER BY a.attname) FROM pg_attribute a "
        "     WHERE a.attrelid = t.oid AND a.attnum = ANY (x.indkey)) = ARRAY[:A, :B]::text[]"));
    for (const Link& l : links) {
        SCOPED_TRACE(l.table);
        QStringList keys{QString::fromLatin1(l.a), QString::fromLatin1(l.b)};
        // For wz_x_fs the pair x_wz, x_fs becomes x_fs, x_wz, which is how array_agg orders it.
        keys.sort();  // the index's columns are compared in name order
        q.setParams({QString::fromLatin1(l.table), keys[0], keys[1]});
        q.open();
        EXPECT_GE(q[QStringLiteral("N")].asInteger(), 1);
    }
    db::Connection tx(conn->settings());
    tx.open();
    tx.exec(QStringLiteral("BEGIN"));
    // One table is also tried in practice: the first row goes in, and the same pair again must be
    // refused.
    tx.exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (9911, 9912)"));
    try {
        tx.exec(QStringLiteral("INSERT INTO PZ_X_FZ (X_PZ, X_FZ) VALUES (9911, 9912)"));
        ADD_FAILURE() << "a pair twice";
    } catch (const db::DbError& e) {
        // 23505 is PostgreSQL's unique_violation. Checking the code keeps another error, such as a
        // foreign key violation, from passing as the expected refusal.
        EXPECT_EQ(e.sqlState(), QStringLiteral("23505"));
    }
    tx.exec(QStringLiteral("ROLLBACK"));
}

// Numbering reads the largest IDX of a year for every new document; on a
// table of many years that must not read the whole table.
TEST_F(Schema, LargestNumberOfAYearIsFoundThroughAnIndex)
{
    // Each of these tables must have the columns IDX and DATA, or EXPLAIN itself fails with an
    // error.
    const char* const numbered[] = {"FS", "FZ", "KFS", "KFZ", "PZ", "WZ", "MM", "IW", "KP", "KW", "BP", "BW", "FZW",
                                    "DZ", "DD", "UZ", "ZO", "ZMO", "ZMW", "OS", "ZP", "NK", "WT"};
    db::Connection tx(conn->settings());
    tx.open();
    // SET LOCAL lasts only until the end of a transaction and has no effect outside one, so the
    // BEGIN has to come first.
    tx.exec(QStringLiteral("BEGIN"));
    // Without a usable index the planner still scans the table, so the plan
    // shows whether an index serves the lookup.
    tx.exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
    for (const char* table : numbered) {
        SCOPED_TRACE(table);
        // EXPLAIN only plans the query, so the result does not depend on rows for 2020 being
        // present. The range includes 1 January 2020 and excludes 1 January 2021. The table name
        // is put into the text because an identifier cannot be a bound parameter; it comes from
        // the fixed list above.
        db::Query q(tx, QStringLiteral("EXPLAIN SELECT MAX(D.IDX) FROM %1 D "
                                       "WHERE D.DATA >= TIMESTAMP '2020-01-01' AND D.DATA < TIMESTAMP '2021-01-01'")
                            .arg(QString::fromLatin1(table)));
        q.open();
        QStringList plan;
        // Each row is one line of the plan, and open() already stands on the first, so the loop
        // needs no first().
        for (; !q.eof(); q.next())
            plan << q.field(0).asString();
        // Looks at the whole plan, as the scan node may sit several lines below the top one.
        EXPECT_FALSE(plan.join(u'\n').contains(QLatin1String("Seq Scan"))) << plan.join(u'\n').toStdString();
    }
    tx.exec(QStringLiteral("ROLLBACK"));
}
