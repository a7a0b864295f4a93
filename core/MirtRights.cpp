/*
 * Answers whether a user holds a right from lists copied out of the database, and writes audit
 * entries. The Load functions fill three file-wide lists, and the checks scan them; until a list
 * is loaded, a check that reaches it finds nothing and refuses. A change in the database counts
 * only after the matching Load runs again. Document checks find the document's warehouse on the
 * caller's connection and hand it to the warehouse check, which passes everything while its flag
 * is off. Refusal texts take the right's name from the list LoadPrawa fills.
 */
#include "MirtRights.h"

#include "MirtDM.h"
#include "ui/MirtDialog.h"
#include "core/vornNetId.h"

#include <QAction>

using kel::db::Connection;
using kel::db::Query;

// Starts off, so warehouse checks grant without reading the list until other code sets it.
bool WarehouseRightsActive = false;
bool AuditLogActive = false;

namespace {
QList<TUprawnienia> g_rights;
QList<TUprawnieniaUzytkownika> g_userRights;
QList<TUprawnieniaMagazyn> g_warehouseRights;

// Gives an empty name when the right is not in the loaded list; the refusal text then shows empty
// quotes.
QString rightName(Right right)
{
    for (const auto& r : g_rights)
        if (r.ID == RightId(right))
            return r.WARTOSC;
    return QString();
}
} // namespace

// The three getters return the live lists, so a later Load changes them under the holder and
// invalidates iterators and element references.
const QList<TUprawnienia>& RightsList() { return g_rights; }
const QList<TUprawnieniaUzytkownika>& UserRightsList() { return g_userRights; }
const QList<TUprawnieniaMagazyn>& WarehouseRightsList() { return g_warehouseRights; }

void LoadPrawa()
{
    Query q(*DM->MirtConnection, QStringLiteral("SELECT ID, WARTOSC, GRUPA, OPIS FROM PRAWA"));
    q.open();
    // Cleared only after open() has returned: if the query throws, the previous list stays in use.
    g_rights.clear();
    for (q.first(); !q.eof(); q.next())
        g_rights.append({q[QStringLiteral("ID")].asInteger(), q[QStringLiteral("WARTOSC")].asString(),
                         q[QStringLiteral("GRUPA")].asString(), q[QStringLiteral("OPIS")].asString()});
}

void LoadPrawaUzytkownika()
{
    // The inner join supplies the texts and drops rows whose right is not in PRAWA.
    Query q(*DM->MirtConnection,
            QStringLiteral("SELECT V.X_UZYTKOWNIK, V.X_PRAWA, P.WARTOSC, P.GRUPA, P.OPIS "
                           "FROM VIEW_PRAWA V JOIN PRAWA P ON P.ID = V.X_PRAWA"));
    q.open();
    g_userRights.clear();
    for (q.first(); !q.eof(); q.next())
        g_userRights.append({q[QStringLiteral("X_UZYTKOWNIK")].asInteger(), q[QStringLiteral("X_PRAWA")].asInteger(),
                             q[QStringLiteral("WARTOSC")].asString(), q[QStringLiteral("GRUPA")].asString(),
                             q[QStringLiteral("OPIS")].asString()});
}

void LoadPrawaMagazyn()
{
    // Collects rights granted to the user directly, through a user group and through a rights
    // group. The first SELECT names the result columns, so the other two must keep its column
    // order. UNION ALL keeps duplicates: a right held for one warehouse both directly and through
    // a group gives two rows, which does no harm because HasWarehouseRight stops at the first
    // match.
    Query q(*DM->MirtConnection,
            QStringLiteral(
                "SELECT MP.X_UZYTKOWNIK AS X_UZYTKOWNIK, MP.X_PRAWA, MP.X_MAGAZYN, M.NAZWA, P.WARTOSC, P.GRUPA, P.OPIS "
                "FROM MAGAZYN_X_PRAWA MP JOIN PRAWA P ON P.ID = MP.X_PRAWA JOIN MAGAZYN M ON M.ID = MP.X_MAGAZYN "
                "WHERE MP.X_UZYTKOWNIK IS NOT NULL "
                "UNION ALL "
                "SELECT UG.X_UZYTKOWNIK, MP.X_PRAWA, MP.X_MAGAZYN, M.NAZWA, P.WARTOSC, P.GRUPA, P.OPIS "
                "FROM MAGAZYN_X_PRAWA MP JOIN PRAWA P ON P.ID = MP.X_PRAWA JOIN MAGAZYN M ON M.ID = MP.X_MAGAZYN "
                "JOIN UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW UG ON UG.X_GRUPAUZYTKOWNIKOW = MP.X_GRUPAUZYTKOWNIKOW "
                "UNION ALL "
                "SELECT UR.X_UZYTKOWNIK, MP.X_PRAWA, MP.X_MAGAZYN, M.NAZWA, P.WARTOSC, P.GRUPA, P.OPIS "
                "FROM MAGAZYN_X_PRAWA MP JOIN PRAWA P ON P.ID = MP.X_PRAWA JOIN MAGAZYN M ON M.ID = MP.X_MAGAZYN "
                "JOIN UZYTKOWNIK_X_GRUPAPRAW UR ON UR.X_GRUPAPRAW = MP.X_GRUPAPRAW"));
    q.open();
    g_warehouseRights.clear();
    // The braces fill TUprawnieniaMagazyn by position, so swapping two texts here would still
    // compile.
    for (q.first(); !q.eof(); q.next())
        g_warehouseRights.append({q[QStringLiteral("X_UZYTKOWNIK")].asInteger(), q[QStringLiteral("X_PRAWA")].asInteger(),
                                  q[QStringLiteral("X_MAGAZYN")].asInteger(), q[QStringLiteral("NAZWA")].asString(),
                                  q[QStringLiteral("WARTOSC")].asString(), q[QStringLiteral("GRUPA")].asString(),
                                  q[QStringLiteral("OPIS")].asString()});
}

QString NoRightMessage(const QString& name)
{
    return QStringLiteral("Brak wystarczających uprawnień do wykonania tej czynności.\nWymagane uprawnienie \"%1\".\n"
                          "Skontaktuj się z administratorem programu.")
        .arg(name);
}

QString NoWarehouseRightMessage(const QString& name, const QString& warehouse)
{
    // Both texts go in with one arg() call, so a "%2" inside the right's name is left as text
    // instead of being replaced by the warehouse.
    return QStringLiteral("Brak wystarczających uprawnień do wykonania tej czynności.\nWymagane uprawnienie \"%1\" "
                          "dla magazynu \"%2\".\nSkontaktuj się z administratorem programu.")
        .arg(name, warehouse);
}

bool HasRight(int userId, Right right, bool showMessage)
{
    // A negative id is settled before the list is read, and its one refusal shows no message even
    // when showMessage is set.
    if (userId < 0)
        return right != Right::OnlyAssignedCustomers;
    for (const auto& r : g_userRights)
        if (r.UserId == userId && r.RightId == RightId(right))
            return true;
    if (showMessage)
        ShowError(NoRightMessage(rightName(right)), ActiveMessageOwner(), QStringLiteral("Kel"), 400, 180);
    return false;
}

bool HasWarehouseRight(int userId, Right right, int warehouseId, bool showMessage, QWidget* owner)
{
    if (userId < 0 || !WarehouseRightsActive)
        return true;
    for (const auto& r : g_warehouseRights)
        if (r.UserId == userId && r.RightId == RightId(right) && r.WarehouseId == warehouseId)
            return true;
    if (showMessage) {
        QString name = rightName(right);
        QString warehouse;
        // Without the right in the list both names stay empty.
        bool known = false;
        for (const auto& r : g_rights)
            known = known || r.ID == RightId(right);
        // The database is asked only here, for the refusal text; a granted right is decided from
        // memory.
        if (known)
            warehouse = DM->QueryValueParams(QStringLiteral("SELECT NAZWA FROM MAGAZYN WHERE ID = :ID"), {warehouseId},
                                             TNullAs::EmptyString)
                            .toString();
        ShowError(NoWarehouseRightMessage(name, warehouse), owner, QStringLiteral("Kel"), 400, 180);
    }
    return false;
}

bool HasDocumentWarehouseRight(int userId, Right right, int docKind, int docId, Connection& connection,
                               bool showMessage, QWidget* owner)
{
    if (docId == 0 || !WarehouseRightsActive)
        return true;
    // Reads on the caller's connection, so a document saved in its still open transaction is
    // found.
    auto warehouseOf = [&](const QString& sql) {
        return DM->QueryValueParamsOn(sql, {docId}, TNullAs::Zero, connection).toInt();
    };
    switch (docKind) {
    // An MM row names two warehouses and both must pass. With the right for X_MAGAZYN1 only, the
    // first check passes and the second refuses; a refused source returns at once, so at most one
    // message appears.
    case 9: {
        int source = warehouseOf(QStringLiteral("SELECT X_MAGAZYN1 FROM MM WHERE ID = :ID"));
        if (!HasWarehouseRight(userId, right, source, showMessage, owner))
            return false;
        int target = warehouseOf(QStringLiteral("SELECT X_MAGAZYN2 FROM MM WHERE ID = :ID"));
        return HasWarehouseRight(userId, right, target, showMessage, owner);
    }
    case 10:
        return HasWarehouseRight(userId, right, warehouseOf(QStringLiteral("SELECT X_MAGAZYN FROM PZ WHERE ID = :ID")),
                                 showMessage, owner);
    case 11:
        return HasWarehouseRight(userId, right, warehouseOf(QStringLiteral("SELECT X_MAGAZYN FROM WZ WHERE ID = :ID")),
                                 showMessage, owner);
    case 14:
        return HasWarehouseRight(userId, right, warehouseOf(QStringLiteral("SELECT X_MAGAZYN FROM IW WHERE ID = :ID")),
                                 showMessage, owner);
    // Other kinds are refused without a message, for a negative user id too, since
    // HasWarehouseRight is not reached.
    default:
        return false;
    }
}

void DisableActionWithoutRight(int userId, Right right, QObject* target)
{
    if (!target || HasRight(userId, right, false))
        return;
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setEnabled(false);
        // The null receiver and slot match every connection of triggered, so enabling the action
        // later does not bring its handlers back. Handlers connected after this call are not
        // affected, so call it once they are wired.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    } else {
        // Deletion waits for the event loop; the caller must not keep the pointer beyond that.
        target->deleteLater();
    }
}

bool IsExternalSalesUser(int userId, Connection& connection)
{
    // Asks the database on each call, so unlike the list checks it needs no Load first.
    return DM->QueryValueParamsOn(QStringLiteral("SELECT COUNT(*) FROM UZYTKOWNIK_X_GRUPAPRAW "
                                                 "WHERE X_UZYTKOWNIK = :U AND X_GRUPAPRAW = :G"),
                                  {userId, ExternalSalesRightsGroup}, TNullAs::Zero, connection)
               .toInt()
        > 0;
}

void LogUserAction(Right right, const QString& category, int userId, const QString& description, Connection& connection)
{
    if (!AuditLogActive)
        return;
    Query q(connection, QStringLiteral("INSERT INTO KELLOG (CZAS, X_PRAWA, X_UZYTKOWNIK, OPIS, GRUPA, STANOWISKO) "
                                       "VALUES (CURRENT_TIMESTAMP, :X_PRAWA, :X_UZYTKOWNIK, :OPIS, :GRUPA, :STANOWISKO)"));
    // The values follow the order of the placeholders: description goes to OPIS, category to
    // GRUPA.
    q.setParams({RightId(right), userId, description, category, GetLocalComputerName()});
    q.exec();
}

void LogUserActionOrShowError(Right right, const QString& category, int userId, const QString& description,
                              Connection& connection)
{
    // The error ends here, but a failed statement leaves an open PostgreSQL transaction unusable,
    // so the caller must have committed its own work before.
    try {
        LogUserAction(right, category, userId, description, connection);
    } catch (const kel::db::DbError& e) {
        DM->ShowExecError(e);
    }
}
