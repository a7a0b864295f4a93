/*
 * Builds the SQL behind the demand list, its document pane and the payable picker, and deletes a
 * single demand. The builders only return text with named placeholders; the windows bind the
 * values and run it. The column aliases are a contract, because grids and forms read the results
 * by those names.
 */
#include "lists/demands/DemandQueries.h"

#include "platform/db/Query.h"

namespace kel::demands {

namespace {

// One side of a demand's documents; Sign negates the payables.
QString documentsBranch(const char* Link, const char* LinkColumn, const char* Table, const char* Full,
                        const char* Sign)
{
    // A null or zero currency falls back to the WALUTA row with ID -1, and the LEFT JOIN keeps a
    // document even if no currency row matches. A due date of today still gives "nie"; one three
    // days past gives "3 dni".
    return QStringLiteral(
               "SELECT I.ID, I.DATA, I.TERMINPLATNOSCI, I.DOKUMENT, %1I.KWOTA AS KWOTA, %1I.%2 AS NALEZNOSC, "
               "I.X_FIRMA, I.X_DOKUMENT, I.TYPDOKUMENTU, I.UWAGI, I.X_UZYTKOWNIK, I.X_WALUTA, X.X_WEZWANIE, "
               "W.SYMBOL AS WALUTA, 1 AS NALZOBTYP, "
               "CASE WHEN I.TERMINPLATNOSCI IS NULL OR I.TERMINPLATNOSCI >= CURRENT_DATE THEN 'nie' "
               "ELSE (CURRENT_DATE - I.TERMINPLATNOSCI) || ' dni' END AS SPOZNIENIE, "
               // The delay as text for the order: padded, so that it sorts by days.
               "CASE WHEN I.TERMINPLATNOSCI IS NULL OR I.TERMINPLATNOSCI >= CURRENT_DATE THEN 'nie' "
               "ELSE to_char(CURRENT_DATE - I.TERMINPLATNOSCI, '999999') || ' dni' END AS SPOZNIENIE_SORT "
               "FROM %3 X JOIN %4 I ON I.ID = X.%5 "
               "LEFT JOIN WALUTA W ON W.ID = COALESCE(NULLIF(I.X_WALUTA, 0), -1) "
               "WHERE X.X_WEZWANIE = :X_WEZWANIE")
        .arg(QLatin1String(Sign), QLatin1String(Full), QLatin1String(Link), QLatin1String(Table),
             QLatin1String(LinkColumn));
}

} // namespace

QString DemandListSql(bool OneCustomer)
{
    QString sql = QStringLiteral("SELECT W.ID, W.X_FIRMA, W.DATA, W.SPRZEDAWCA_OPIS, W.NABYWCA_OPIS, W.UWAGI, "
                                 "F.NAZWAZWYCZAJOWA FROM WEZWANIE W JOIN FIRMA F ON F.ID = W.X_FIRMA WHERE TRUE");
    // WHERE TRUE lets this condition be appended with AND. Only this variant contains :X_FIRMA, so
    // only then is a value bound.
    if (OneCustomer)
        sql += QStringLiteral("       AND W.X_FIRMA = :X_FIRMA");
    return sql + QStringLiteral(" ORDER BY W.DATA DESC, W.ID DESC");
}

QString DemandDocumentsSql()
{
    return documentsBranch("WEZWANIE_ZOBOWIAZANIE", "X_ZOBOWIAZANIE", "ZOBOWIAZANIE", "ZOBOWIAZANIE", "-") +
           QStringLiteral(" UNION ALL ") +
           documentsBranch("WEZWANIE_NALEZNOSC", "X_NALEZNOSC", "NALEZNOSC", "NALEZNOSC", "") +
           QStringLiteral(" ORDER BY NALZOBTYP, SPOZNIENIE_SORT, DATA, ID");
}

bool DeleteDemand(db::Connection& Connection, int DemandId)
{
    db::Query q(Connection, QStringLiteral("DELETE FROM WEZWANIE WHERE ID = :OLD_ID"));
    q.setParam(0, DemandId);
    return q.exec() > 0;
}

QString PayablePickerSql()
{
    // The period tests the payable's own DATA. For TYPDOKUMENTU 4 the subquery reads the FZ issue
    // date; for other kinds the CASE yields NULL and COALESCE takes Z.DATA. A payable dated 2
    // April for an FZ issued on 28 March is found in April, with 28 March as DATAWYSTAWIENIA.
    return QStringLiteral(
        "SELECT Z.ID, Z.DOKUMENT AS NR, Z.X_DOKUMENT, Z.TYPDOKUMENTU, Z.DATA, F.FIRMA_ADRES, F.NAZWAZWYCZAJOWA, "
        "F.NIP, Z.X_FIRMA, "
        "CAST(COALESCE(CASE WHEN Z.TYPDOKUMENTU = 4 "
        "                   THEN (SELECT FZ.DATAWYSTAWIENIA FROM FZ WHERE FZ.ID = Z.X_DOKUMENT) END, "
        "              Z.DATA) AS date) AS DATAWYSTAWIENIA "
        "FROM ZOBOWIAZANIE Z JOIN FIRMA F ON F.ID = Z.X_FIRMA "
        "WHERE Z.DATA >= :OD AND Z.DATA < :DO "
        "AND (UPPER(COALESCE(Z.DOKUMENT, '')) LIKE '%' || UPPER(:FILTER) || '%' "
        "  OR UPPER(COALESCE(F.NAZWAZWYCZAJOWA, '')) LIKE '%' || UPPER(:FILTER) || '%' "
        "  OR COALESCE(SameCyfry(F.NIP), '') LIKE '%' || UPPER(:FILTER) || '%' "
        "  OR UPPER(COALESCE(F.FIRMA_ADRES, '')) LIKE '%' || UPPER(:FILTER) || '%') "
        "ORDER BY Z.DATA DESC, Z.ID DESC");
}

} // namespace kel::demands
