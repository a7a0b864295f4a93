#include "lists/audit/AuditLog.h"

QString TAuditLog::Sql()
{
    // Outer joins: an action of a removed user, or one that needed no right,
    // still shows. The period is half-open, so no fraction of the last
    // second of its last day falls outside it.
    return QStringLiteral(
        "SELECT TO_CHAR(K.CZAS, 'YYYY-MM-DD HH24:MI:SS') AS CZAS, U.IMIENAZWISKO, K.GRUPA AS KATEGORIA, K.OPIS, "
        "P.WARTOSC, P.GRUPA, K.STANOWISKO, K.ID "
        "FROM KELLOG K "
        "LEFT JOIN V_UZYTKOWNIK U ON U.ID = K.X_UZYTKOWNIK "
        "LEFT JOIN PRAWA P ON P.ID = K.X_PRAWA "
        "WHERE K.CZAS >= :OD AND K.CZAS < :DO "
        "ORDER BY K.CZAS, K.ID");
}

void TAuditLog::Open(kel::db::QueryModel& Model, const QDateTime& From, const QDateTime& Before)
{
    Model.setSql(Sql(), {From, Before});
    for (const Column& c : Columns())
        Model.setHeader(QString::fromLatin1(c.field), QString::fromUtf8(c.caption));
}

const QList<TAuditLog::Column>& TAuditLog::Columns()
{
    static const QList<Column> columns = {
        {"czas", "Czas", 140},
        {"imienazwisko", "Użytkownik", 200},
        {"kategoria", "Kategoria", 200},
        {"opis", "Czynność", 340},
        {"wartosc", "Wymagane prawo", 200},
        {"grupa", "Grupa", 200},
        {"stanowisko", "Stanowisko", 200},
    };
    return columns;
}
