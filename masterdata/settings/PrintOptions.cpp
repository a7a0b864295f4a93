/*
 * Loads and saves the fixed set of print texts and flags in PARAMETRY_WYDRUKU and supplies the SQL
 * for listing invoice headers. PrintParameters is the one list both directions go by: loading
 * drops rows outside it, and saving walks it rather than the caller's map. Flags travel in that
 * map as text, which PrintFlag and PrintFlagText convert.
 */
#include "masterdata/settings/PrintOptions.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace kel::settings {

const QVector<TPrintParameter>& PrintParameters()
{
    static const QVector<TPrintParameter> rows = {
        {0, 1, false}, {0, 2, false}, {0, 3, false}, {0, 4, false}, {0, 5, false}, {0, 6, false}, {0, 7, false},
        {0, 9, true},  {3, 1, true},  {3, 2, false}, {3, 3, true},  {3, 4, false}, {3, 5, true},  {3, 6, true},
        {3, 7, false}, {3, 8, true},  {3, 9, true},  {11, 1, false}, {11, 2, false}, {11, 3, true}};
    return rows;
}

bool PrintFlag(const QString& Stored)
{
    // Other text reads as false, an empty string included: "TRUE" gives true, "1" gives false.
    return Stored.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString PrintFlagText(bool Value)
{
    return Value ? QStringLiteral("True") : QStringLiteral("False");
}

QMap<TPrintKey, QString> LoadPrintParameters(db::Connection& Connection)
{
    QMap<TPrintKey, QString> values;
    // The order by ID decides which of doubled rows is met first and so kept.
    db::Query q(Connection, QStringLiteral("SELECT TYPDOKUMENTU, D_PARAMETR, WARTOSC FROM PARAMETRY_WYDRUKU ORDER BY ID"));
    q.open();
    for (bool ok = q.first(); ok; ok = q.next()) {
        const TPrintKey key(q[QStringLiteral("TYPDOKUMENTU")].asInteger(), q[QStringLiteral("D_PARAMETR")].asInteger());
        // Rows of other kinds or numbers are not the window's; of doubled
        // rows the first counts, as the printouts read them.
        bool ours = false;
        for (const TPrintParameter& p : PrintParameters())
            ours = ours || (p.Kind == key.first && p.Number == key.second);
        if (ours && !values.contains(key))
            values.insert(key, q[QStringLiteral("WARTOSC")].asString());
    }
    return values;
}

bool SavePrintParameters(db::Connection& Connection, const QMap<TPrintKey, QString>& Values, QString* Error)
{
    try {
        db::TransactionGuard tx(Connection);
        db::Query u(Connection, QStringLiteral("UPDATE PARAMETRY_WYDRUKU SET WARTOSC = :WARTOSC "
                                               "WHERE TYPDOKUMENTU = :TYPDOKUMENTU AND D_PARAMETR = :D_PARAMETR"));
        for (const TPrintParameter& p : PrintParameters()) {
            const TPrintKey key(p.Kind, p.Number);
            // A key absent from Values leaves its row as stored, so a caller may save only part of
            // the set.
            if (!Values.contains(key))
                continue;
            const QString text = Values.value(key);
            u.setParam(QStringLiteral("WARTOSC"), text.isNull() ? QStringLiteral("") : text);
            u.setParam(QStringLiteral("TYPDOKUMENTU"), p.Kind);
            u.setParam(QStringLiteral("D_PARAMETR"), p.Number);
            // An UPDATE that matches no row is not an error, and doubled rows all receive the same
            // text.
            u.exec();
        }
        tx.commit();
    } catch (const db::DbError& e) {
        if (Error)
            *Error = e.message();
        return false;
    }
    return true;
}

QString InvoiceHeaderTable(int Kind)
{
    switch (Kind) {
    case 0:
        return QStringLiteral("FS_NAGLOWEK");
    case 1:
        return QStringLiteral("FS_ZALICZKOWA_NAGLOWEK");
    case 2:
        return QStringLiteral("FS_KONCOWA_NAGLOWEK");
    default:
        // An unknown kind gives a null string, so test the result before building SQL with it.
        return QString();
    }
}

QString InvoiceHeadersSql()
{
    // The numbers 0, 1 and 2 must stay in step with InvoiceHeaderTable. The same ID may occur in
    // more than one table, so a header is identified by RODZAJ and ID together.
    return QStringLiteral(
        "SELECT 0 AS RODZAJ, ID, NAZWA, START_DATE, END_DATE FROM FS_NAGLOWEK "
        "UNION ALL SELECT 1, ID, NAZWA, START_DATE, END_DATE FROM FS_ZALICZKOWA_NAGLOWEK "
        "UNION ALL SELECT 2, ID, NAZWA, START_DATE, END_DATE FROM FS_KONCOWA_NAGLOWEK "
        "ORDER BY 1, 2");
}

} // namespace kel::settings
