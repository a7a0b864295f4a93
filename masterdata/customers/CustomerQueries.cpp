/*
 * Runs the card's reads and small writes as single statements: a function binds its parameters,
 * opens or executes one query on the connection it is given and copies the rows into plain lists
 * or structs. Nothing is cached and no transaction is opened or ended here, so the results include
 * the caller's own uncommitted work and the writes last only if the caller commits. Server errors
 * are not caught; they pass to the caller.
 */
#include "masterdata/customers/CustomerQueries.h"

#include "masterdata/customers/CustomerLogic.h"
#include "platform/db/Query.h"

using kel::db::Connection;
using kel::db::Query;
using kel::db::IdNameList;
using kel::db::queryIdNames;

namespace kel::customers {

// ---- lists for the combos

IdNameList ProfileChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM PROFIL ORDER BY NAZWA"));
}

IdNameList VoivodeshipChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM WOJEWODZTWO ORDER BY NAZWA"));
}

IdNameList PaymentFormChoices(Connection& C)
{
    // The statement text comes from PaymentFormsSql, so a change to the wording or order of the
    // payment forms is made there, not here.
    return queryIdNames(C, PaymentFormsSql());
}

IdNameList DiscountChoices(Connection& C)
{
    // Sorted by the rate itself, not the name; ID settles the order of discounts with equal rates.
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM RABAT ORDER BY RABAT, ID"));
}

IdNameList CurrencyChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("SELECT ID, NAZWA FROM WALUTA ORDER BY NAZWA, ID"));
}

IdNameList PriceListChoices(Connection& C)
{
    return queryIdNames(C, QStringLiteral("select id , nazwa from cennik"));
}

// ---- look-ups of the card

QString CustomerDisplayId(Connection& C, int CustomerId)
{
    // A SELECT without FROM gives exactly one row, so field(0) is read without an isEmpty test.
    Query q(C, QStringLiteral("SELECT GET_FIRMA_ID(:ID)"));
    q.setParam(QStringLiteral("ID"), CustomerId);
    q.open();
    return q.field(0).asString();
}

QString BankAccountText(Connection& C, int AccountId)
{
    Query q(C, QStringLiteral("SELECT BANK || '  ' || NRKONTA FROM KONTOBANKOWE WHERE ID = :ID"));
    q.setParam(QStringLiteral("ID"), AccountId);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QList<TCustomerGroupRow> CustomerGroupRows(Connection& C, int CustomerId)
{
    QList<TCustomerGroupRow> rows;
    // EXISTS keeps one row per group: a group without a link still appears with PR false, and a
    // doubled link row would not double the group.
    Query q(C, QStringLiteral("SELECT G.ID, G.NAZWA, EXISTS (SELECT 1 FROM FIRMA_X_GRUPAFIRM L "
                                       "WHERE L.X_GRUPAFIRM = G.ID AND L.X_FIRMA = :F) AS PR "
                                       "FROM GRUPAFIRM G ORDER BY G.NAZWA"));
    q.setParam(QStringLiteral("F"), CustomerId);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asBoolean()});
    return rows;
}

QList<TContactPersonRow> ContactPersonRows(Connection& C, int CustomerId)
{
    QList<TContactPersonRow> rows;
    // COALESCE keeps a missing name part from making the whole text null: with no IMIE and the
    // surname Nowak the result is "Nowak", with both parts "Jan Nowak". TRIM drops the space left
    // when only the first name is there.
    Query q(C, QStringLiteral("SELECT ID, CAST(TRIM(COALESCE(IMIE || ' ', '') || COALESCE(NAZWISKO, '')) "
                                       "AS varchar(80)) AS IMIENAZWISKO FROM OSOBA WHERE X_FIRMA = :F "
                                       "ORDER BY IMIE, NAZWISKO"));
    q.setParam(QStringLiteral("F"), CustomerId);
    q.open();
    for (bool more = q.first(); more; more = q.next())
        rows.append({q.field(0).asInteger(), q.field(1).asString()});
    return rows;
}

QList<TSalespersonRow> SalespersonRows(Connection& C, int CustomerId)
{
    QList<TSalespersonRow> rows;
    // The customer test stands in the ON clause; in a WHERE it would drop the users who have no
    // link. For those, the L columns are null, which gives PR false and no XID.
    Query q(C,
            QStringLiteral("SELECT U.ID, CAST(COALESCE(U.NAZWISKO, '') || ' ' || COALESCE(U.IMIE, '') AS varchar(100)) "
                           "AS NAZWISKOIMIE, (L.ID IS NOT NULL) AS PR, L.PROGPROC, COALESCE(U.B_AKTYWNY, true) AS B_AKTYWNY, L.ID AS XID "
                           "FROM UZYTKOWNIK U LEFT JOIN FIRMA_X_UZYTKOWNIK L ON L.X_UZYTKOWNIK = U.ID "
                           "AND L.X_FIRMA = :F ORDER BY U.NAZWISKO, U.IMIE"));
    q.setParam(QStringLiteral("F"), CustomerId);
    q.open();
    for (bool more = q.first(); more; more = q.next()) {
        TSalespersonRow row;
        row.UserId = q.field(0).asInteger();
        row.Name = q.field(1).asString();
        row.Linked = q.field(2).asBoolean();
        // A null stays an empty optional, so "no commission set" can be told from a commission of
        // 0.
        if (!q.field(3).isNull())
            row.Commission = q.field(3).asDecimal();
        row.Active = q.field(4).asBoolean();
        row.LinkId = q.field(5).isNull() ? 0 : q.field(5).asInteger();
        rows.append(row);
    }
    return rows;
}

// ---- writes

void DeleteContactPerson(Connection& C, int PersonId)
{
    Query q(C, QStringLiteral("DELETE FROM osoba WHERE id = :old_id"));
    q.setParam(QStringLiteral("old_id"), PersonId);
    q.exec();
}

void SetSalespersonCommission(Connection& C, int LinkId, std::optional<int> Percent)
{
    Query q(C, QStringLiteral("UPDATE FIRMA_X_UZYTKOWNIK SET PROGPROC = :P WHERE ID = :ID"));
    // An empty QVariant is bound as NULL and clears the percent; a given 0 is stored as 0.
    q.setParam(QStringLiteral("P"), Percent ? QVariant(*Percent) : QVariant());
    q.setParam(QStringLiteral("ID"), LinkId);
    q.exec();
}

void ReleaseCustomerSession(Connection& C, int CustomerId)
{
    // The second condition makes a repeated release touch no row, which matters because the card
    // releases at OK and once more when it closes.
    Query q(C, QStringLiteral("UPDATE FIRMA SET SESSION_ID = NULL WHERE ID = :ID AND SESSION_ID IS NOT NULL"));
    q.setParam(QStringLiteral("ID"), CustomerId);
    q.exec();
}

} // namespace kel::customers
