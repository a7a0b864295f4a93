/*
 * Turns a statement with named parameters into rows and puts a failed run into words. One parser
 * serves both the parameter list and the run, so the names a user fills in are the ones Run looks
 * up. Run pairs values with names, opens a cloned connection, sets the time limit inside a
 * read-only transaction, fetches the rows and rolls back.
 */
#include "reports/sql/RaportSQLQuery.h"

#include "core/MirtSettings.h"
#include "platform/base/CodePage.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/db/Transaction.h"

#include <QFile>

#include <algorithm>

QStringList TRaportSQLQuery::ParameterNames(const QString& Sql)
{
    return kel::db::parseParameters(Sql).names;
}

// Names are compared exactly and the first match in Previous wins. The result follows the order of
// the new text, not that of Previous.
QList<TRaportSQLQuery::Param> TRaportSQLQuery::ParameterList(const QString& Sql, const QList<Param>& Previous)
{
    QList<Param> out;
    for (const QString& name : ParameterNames(Sql)) {
        Param p{name, QString()};
        for (const Param& old : Previous)
            if (old.Name == name) {
                p.Value = old.Value;
                break;
            }
        out.append(p);
    }
    return out;
}

int TRaportSQLQuery::TimeoutSeconds()
{
    // A negative setting becomes 0, which PostgreSQL takes as no time limit.
    return std::max(0, ReadSettingInt(QStringLiteral("SQL_REPORT_TIMEOUT")));
}

kel::db::ResultTable TRaportSQLQuery::Run(const kel::db::Connection& Main, const QString& Sql, const QList<Param>& Values,
                                          int TimeoutSeconds)
{
    const kel::db::ParsedSql parsed = kel::db::parseParameters(Sql);
    QStringList values;
    for (const QString& name : parsed.names) {
        // One value is added for each parsed name, found or not, so that the values stay in step
        // with the parameters of parsed.text.
        QString v = QStringLiteral("");
        for (const Param& p : Values)
            if (p.Name == name) {
                v = p.Value.isNull() ? QStringLiteral("") : p.Value;
                break;
            }
        values.append(v);
    }

    // A session of its own: whatever the statement does to its session
    // (settings, locks, a cancelled transaction) ends with it.
    std::unique_ptr<kel::db::Connection> connection = Main.clone();
    connection->setAutoCommit(true);
    connection->open();
    kel::db::TransactionGuard transaction(*connection, kel::db::TransactionGuard::Mode::ReadOnly);
    // The third argument, true, makes the setting local to the current transaction, so it must
    // follow the start of the transaction and precede the statement it limits.
    kel::db::Query limit(*connection, QStringLiteral("SELECT set_config('statement_timeout', :MS, true)"));
    // The server reads the number as milliseconds: 30 s is sent as "30000". The product is made in
    // 64 bits because 2,147,484 s times 1000 no longer fits an int.
    limit.setParam(QStringLiteral("MS"), QString::number(qint64(TimeoutSeconds) * 1000));
    limit.open();
    kel::db::ResultTable rows = kel::db::runSingleStatement(*connection, parsed.text, values);
    transaction.rollback();
    return rows;
}

QString TRaportSQLQuery::ErrorMessage(const kel::db::DbError& Error, int TimeoutSeconds)
{
    QString lead;
    const QString& state = Error.sqlState();
    // These are PostgreSQL states: 25006 is a write in a read-only transaction, 57014 a cancelled
    // statement. 42601 covers every syntax error, so the message text is checked too; other syntax
    // errors get the server's text alone.
    if (state == QLatin1String("25006"))
        lead = QStringLiteral("Raport SQL tylko odczytuje dane: polecenie zmieniające dane zostało odrzucone.");
    else if (state == QLatin1String("57014"))
        lead = QStringLiteral("Raport został przerwany, bo trwał dłużej niż %1 s.").arg(TimeoutSeconds);
    else if (state == QLatin1String("42601") && Error.message().contains(QLatin1String("multiple commands")))
        lead = QStringLiteral("Raport SQL może zawierać tylko jedno polecenie.");
    return lead.isEmpty() ? Error.message() : lead + QStringLiteral("\r\n\r\n") + Error.message();
}

bool TRaportSQLQuery::ReadSqlFile(const QString& Path, QString& Text, QString& Error)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly)) {
        // Text is left untouched on this path; only Error is set.
        Error = QStringLiteral("Nie można odczytać pliku „%1”.\r\n%2").arg(Path, f.errorString());
        return false;
    }
    Text = kel::DecodeUtf8OrCp1250(f.readAll());
    // Lines as the memo keeps them.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return true;
}
