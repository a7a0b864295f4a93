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

using namespace kel;

namespace {

QString sourceFile(const QString& relative)
{
    return QDir(QStringLiteral(KEL_SOURCE_DIR)).filePath(relative);
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(f.readAll());
}

struct Expected {
    QMap<QString, QStringList> columns;  // table -> columns, lower case
    QStringList functions;               // "name(type, type)" lower case
    QStringList sequences;
    QStringList types;
    QStringList triggers;  // "table.trigger", lower case
};

Expected readExpected()
{
    Expected e;
    QDir dir(sourceFile(QStringLiteral("tests/updater/schema")));
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        const QStringList lines = readText(dir.filePath(file)).split(u'\n');
        for (const QString& raw : lines) {
            QString line = raw.section(u'#', 0, 0).trimmed();
            if (line.isEmpty())
                continue;
            if (line.startsWith(QLatin1String("SEQUENCE "), Qt::CaseInsensitive)) {
                e.sequences << line.mid(9).trimmed().toLower();
            } else if (line.startsWith(QLatin1String("TRIGGER "), Qt::CaseInsensitive)) {
                e.triggers << line.mid(8).trimmed().toLower();
            } else if (line.startsWith(QLatin1String("TYPE "), Qt::CaseInsensitive)) {
                e.types << line.mid(5).trimmed().toLower();
            } else if (line.contains(u'(')) {
                e.functions << line.toLower();
            } else if (line.contains(u':')) {
                QString table = line.section(u':', 0, 0).trimmed().toLower();
                QStringList cols = line.section(u':', 1).simplified().toLower().split(u' ', Qt::SkipEmptyParts);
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
    s = s.toLower().simplified();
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
    int open = int(s.indexOf(u'('));
    if (open < 0)
        return s;
    QString name = s.left(open);
    QString inner = s.mid(open + 1);
    inner.chop(inner.endsWith(u')') ? 1 : 0);
    QStringList args = inner.isEmpty() ? QStringList() : inner.split(u',');
    for (QString& a : args) {
        a = a.trimmed();
        a.remove(QRegularExpression(QStringLiteral("\\(\\d+(,\\d+)?\\)")));  // numeric(16,2) -> numeric
        for (const auto& [from, to] : aliases)
            if (a == from)
                a = to;
    }
    return name + u'(' + args.join(u',') + u')';
}

class Schema : public ::testing::Test {
protected:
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
    db::Query q(*conn, QStringLiteral("SELECT WERSJABAZY, COUNT(*) OVER () AS N FROM MIRT"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("N")).asInteger(), 1);
    EXPECT_EQ(q.field(QStringLiteral("WERSJABAZY")).asInteger(), 20171026);
}

TEST_F(Schema, HoldsEveryExpectedTableAndColumn)
{
    Expected e = readExpected();
    ASSERT_FALSE(e.columns.isEmpty());
    db::Query q(*conn, QStringLiteral("SELECT table_name, column_name FROM information_schema.columns "
                                      "WHERE table_schema = current_schema()"));
    q.open();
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
            continue;
        }
        for (const QString& col : it.value())
            if (!have.contains(it.key() + u'.' + col))
                missing << it.key() + u'.' + col;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " missing: " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(Schema, HoldsEveryExpectedFunctionSequenceAndType)
{
    Expected e = readExpected();
    db::Query f(*conn, QStringLiteral("SELECT p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')' AS SIG "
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
    db::Query q(*conn, QStringLiteral(
        "SELECT c.relname || '.' || t.tgname AS NAME, p.proname AS FUNKCJA, t.tgtype AS TYP, t.tgenabled AS STAN "
        "FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN pg_proc p ON p.oid = t.tgfoid "
        "WHERE NOT t.tgisinternal AND c.relnamespace = current_schema()::regnamespace"));
    q.open();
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
            continue;
        }
        const QString trigger = name.section(u'.', 1);
        const auto& [function, type, state] = *it;
        EXPECT_EQ(function, trigger) << name.toStdString();
        EXPECT_NE(state, QStringLiteral("D")) << name.toStdString() << " is disabled";
        EXPECT_TRUE(type & 1) << name.toStdString() << " is not a row trigger";
        const bool before = type & 2;
        EXPECT_EQ(before, trigger.contains(QLatin1String("_before_"))) << name.toStdString();
        const int event = type & (4 | 8 | 16);  // insert, delete, update
        const int expected = trigger.endsWith(QLatin1String("_insert")) ? 4
            : trigger.endsWith(QLatin1String("_delete"))                ? 8
            : trigger.endsWith(QLatin1String("_update"))                ? 16
                                                                        : -1;
        if (expected > 0) {
            EXPECT_EQ(event, expected) << name.toStdString();
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << "missing triggers: " << missing.join(QStringLiteral("; ")).toStdString();
}

TEST_F(Schema, ServerFunctionsGiveTheirSpecifiedResults)
{
    QString path = sourceFile(QStringLiteral("tests/updater/sql/functions_check.sql"));
    ASSERT_TRUE(QFile::exists(path));
    db::Connection tx(conn->settings());
    tx.open();
    tx.exec(QStringLiteral("BEGIN"));
    db::ScriptProcessor p(&tx);
    p.setScript(readText(path));
    try {
        p.execute();
    } catch (const db::DbError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    tx.exec(QStringLiteral("ROLLBACK"));
}

TEST_F(Schema, PolishSeedTextsRoundTripAndSortInPolishOrder)
{
    db::Query q(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ = 9 AND D_DODATEK = 0"));
    q.open();
    EXPECT_EQ(q.field(QStringLiteral("OPIS")).asString(), QStringLiteral("przesunięcie międzymagazynowe"));
    db::Query w(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ = 17"));
    w.open();
    EXPECT_EQ(w.field(QStringLiteral("OPIS")).asString(), QStringLiteral("dzierżawa"));

    db::Query s(*conn, QStringLiteral("SELECT OPIS FROM TYP_DOKUMENTU WHERE D_RODZAJ IN (17, 18, 19, 3) ORDER BY OPIS"));
    s.open();
    QStringList got;
    for (s.first(); !s.eof(); s.next())
        got << s.field(QStringLiteral("OPIS")).asString();
    EXPECT_EQ(got.join(u'|'), QStringLiteral("dowód wydania/odbioru|dzierżawa|faktura pro forma|faktura vat|paragon|"
                                             "umowa-zlecenie warsztat"));
}
