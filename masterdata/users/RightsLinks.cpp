/*
 * Loads the rows of the rights editors' grids and switches single links on or off. Each loading
 * method writes one query with the same leading columns and passes it to load with a template row
 * that already holds the edited end of the link; load fills in the other end. The finished row
 * carries its kind and all ids, so Toggle can pick the database function and its parameters from
 * the row alone. RunLinkStatement executes it so that a failure leaves earlier toggles of the same
 * transaction intact, and CommitEditorTransaction or RollbackEditorTransaction ends the work.
 */
#include "masterdata/users/RightsLinks.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

using kel::db::Connection;
using kel::db::DbError;
using kel::db::Query;

namespace {

// How long a toggle waits for a link another workstation holds locked (its
// transaction is still open) before it gives up with a message instead of
// freezing the window.
const QString kLockWait = QStringLiteral("5s");

// The shown name of a user: first name and surname, or the login.
const QString kUserName = QStringLiteral("COALESCE(NULLIF(V.IMIENAZWISKO, ''), V.LOGIN)");

// A right as the grids name it.
const QString kRightName = QStringLiteral("COALESCE(P.GRUPA, '') || ' - ' || P.WARTOSC");

// Whether a right can be limited per warehouse: it has a template row.
const QString kLimitable = QStringLiteral("EXISTS (SELECT 1 FROM MAGAZYN_X_PRAWA T WHERE T.X_PRAWA = P.ID AND T.ID < 0)");

int kindValue(TLinkKind Kind)
{
    return int(Kind);
}

// Puts the enum's number into the SQL text as the KIND column. The load method casts that number
// back, so a row tells which link it stands for even where one query mixes two kinds.
QString k(TLinkKind Kind)
{
    return QString::number(kindValue(Kind));
}

// The ends of each link; the one the editor holds is set before loading.
enum class TRole { User, UserGroup, RightsGroup, Right, Customer };

// The order within a pair does not matter, because load fills whichever end is still 0. Warehouse
// kinds and None give an empty list; load handles them separately, as they need a right and a
// warehouse.
QList<TRole> rolesOf(TLinkKind Kind)
{
    switch (Kind) {
    case TLinkKind::UserUserGroup:
    case TLinkKind::UserGroupUser:
        return {TRole::User, TRole::UserGroup};
    case TLinkKind::UserRightsGroup:
        return {TRole::User, TRole::RightsGroup};
    case TLinkKind::UserRight:
        return {TRole::User, TRole::Right};
    case TLinkKind::UserGroupRightsGroup:
        return {TRole::UserGroup, TRole::RightsGroup};
    case TLinkKind::UserGroupRight:
        return {TRole::UserGroup, TRole::Right};
    case TLinkKind::RightsGroupRight:
        return {TRole::RightsGroup, TRole::Right};
    case TLinkKind::CustomerUser:
        return {TRole::User, TRole::Customer};
    default:
        return {};
    }
}

// Returns a reference so that load can test an id and write it through the same call. The return
// after the switch is needed for a value outside the enum, where the function would otherwise end
// without a result.
int& field(TLinkRow& Row, TRole Role)
{
    switch (Role) {
    case TRole::User: return Row.User;
    case TRole::UserGroup: return Row.UserGroup;
    case TRole::RightsGroup: return Row.RightsGroup;
    case TRole::Right: return Row.Right;
    case TRole::Customer: return Row.Customer;
    }
    return Row.User;
}

} // namespace

// Identifies a row by its kind and ids, without name or link state, so the key is the same before
// and after a toggle. User 7 with right 12 gives the kind's number followed by ":7:0:0:12:0:0".
// All parts are numbers, so chained arg calls cannot meet a stray place marker in an inserted
// value.
QString TLinkRow::Key() const
{
    return QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
        .arg(int(Kind))
        .arg(User)
        .arg(UserGroup)
        .arg(RightsGroup)
        .arg(Right)
        .arg(Warehouse)
        .arg(Customer);
}

QString LinkLockedMessage()
{
    return QStringLiteral("Tego powiązania nie można teraz zmienić: zmienia je właśnie inne stanowisko, "
                          "które nie zapisało jeszcze swoich zmian.\r\nSpróbuj ponownie za chwilę.");
}

TToggleResult RunLinkStatement(Connection& Connection, const QString& Sql, const QVariantList& Params)
{
    TToggleResult result;
    // The statement outlives the savepoint: a failed one is freed only
    // after its transaction is usable again.
    Query q(Connection, Sql);
    q.setParams(Params);
    // Shared by both branches below, which differ only in who owns the transaction around it.
    auto run = [&] {
        // SET LOCAL holds until the transaction ends and has no lasting effect outside one, so
        // both branches open or join a transaction first. It is repeated for each statement
        // because rolling back to a savepoint also undoes settings made after it.
        Connection.exec(QStringLiteral("SET LOCAL lock_timeout = '%1'").arg(kLockWait));
        q.open();
        // The called function answers with the new state of the link; no row at all counts as not
        // linked.
        result.Linked = !q.isEmpty() && q.field(0).asBoolean();
    };
    try {
        // A connection without auto-commit keeps its work for the caller's
        // commit, also when its transaction is yet to begin.
        if (Connection.inTransaction() || !Connection.autoCommit()) {
            DbError error(QString{});
            // In PostgreSQL a failed statement blocks the whole transaction until a rollback.
            // Going back to the savepoint confines that to this toggle, and the earlier ones in
            // the window stay. The error is then thrown again so that both branches share one
            // handler.
            if (!kel::db::RunUnderSavepoint(Connection, run, &error))
                throw error;
        } else {
            // With auto-commit on and no transaction open, the statement gets one of its own and
            // is stored at once.
            kel::db::TransactionGuard tx(Connection);
            run();
            tx.commit();
        }
        // Set only after the commit in the branch above, so a commit that fails is not reported as
        // success.
        result.Ok = true;
    } catch (const DbError& e) {
        result.Ok = false;
        // The lambda may already have stored true before a later step failed, so the flag is
        // cleared again.
        result.Linked = false;
        // 55P03 is PostgreSQL's code for a lock that could not be obtained, here after the wait
        // has run out. It gets a message the user can act on; other errors keep the database's own
        // text.
        result.Error = e.sqlState() == QLatin1String("55P03") ? LinkLockedMessage() : e.message();
    }
    return result;
}

// Returns true when everything is stored. On false the transaction has been rolled back and Error
// holds the reason, so the caller must reload what it displays.
bool CommitEditorTransaction(Connection& Connection, QString& Error)
{
    try {
        // Runs inside the editor's transaction, so it sees the uncommitted changes and its own
        // work is stored or undone together with them. An error here prevents the commit.
        Connection.exec(QStringLiteral("SELECT PRZELICZ_TOWAR_BUFOR()"));
        // Ends the editor's transaction and refuses to report an aborted one
        // as stored.
        kel::db::TransactionGuard tx(Connection, kel::db::TransactionGuard::TakeOver{});
        tx.commit();
        return true;
    } catch (const DbError& e) {
        Error = e.message();
    }
    // Reached only from the handler. By then the guard, if it was created, has been destroyed, and
    // the rollback is the last step on the connection.
    RollbackEditorTransaction(Connection);
    return false;
}

void RollbackEditorTransaction(Connection& Connection)
{
    // A session that is gone took its transaction with it.
    kel::db::RollbackQuietly(Connection);
}

TRightsLinks::TRightsLinks(Connection& Connection)
    : m_c(Connection)
{
}

// The Template must hold a non-zero id for the end being edited. A zero there would look like the
// open end and be filled with the listed row's id.
QList<TLinkRow> TRightsLinks::load(const QString& Sql, const QVariantList& Params, const TLinkRow& Template)
{
    // Columns: KIND, ID (the other end), ID2 (the warehouse of a warehouse
    // row), NAZWA, OPIS, LINKED, BOLD, LIMITABLE.
    Query q(m_c, Sql);
    q.setParams(Params);
    q.open();
    QList<TLinkRow> rows;
    rows.reserve(q.recordCount());
    for (q.first(); !q.eof(); q.next()) {
        // Each row starts as a copy of the template, so the ids not touched below keep their
        // template values, and 0 means that the link has no such end.
        TLinkRow row = Template;
        row.Kind = TLinkKind(q[QStringLiteral("KIND")].asInteger());
        const int id = q[QStringLiteral("ID")].asInteger();
        switch (row.Kind) {
        case TLinkKind::None:
        case TLinkKind::UserWarehouse:
        case TLinkKind::UserGroupWarehouse:
        case TLinkKind::RightsGroupWarehouse:
            // Both ids are taken from the row here, since the template holds just the holder. A
            // heading has ID2 0 and therefore warehouse 0.
            row.Right = id;
            row.Warehouse = q[QStringLiteral("ID2")].asInteger();
            break;
        default:
            // For RightsOfUser(7) and a UserRight row with id 12, User is already 7 and is left
            // alone, while Right is 0 and becomes 12. UsersOfRight(12) arrives at the same pair
            // from the other side.
            for (TRole role : rolesOf(row.Kind))
                if (field(row, role) == 0)
                    field(row, role) = id;
        }
        row.Name = q[QStringLiteral("NAZWA")].asString();
        row.Description = q[QStringLiteral("OPIS")].asString();
        row.Linked = q[QStringLiteral("LINKED")].asBoolean();
        row.Bold = q[QStringLiteral("BOLD")].asBoolean();
        row.Limitable = q[QStringLiteral("LIMITABLE")].asBoolean();
        rows.append(row);
    }
    return rows;
}

// Starts from the groups and not from the link table, so groups without a link are listed too.
// EXISTS yields one row per group even if a link were stored twice.
QList<TLinkRow> TRightsLinks::UserGroupsOfUser(int User)
{
    TLinkRow t;
    t.User = User;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW X "
                               "WHERE X.X_UZYTKOWNIK = :U AND X.X_GRUPAUZYTKOWNIKOW = G.ID) AS LINKED, "
                               "false AS BOLD, false AS LIMITABLE "
                               "FROM GRUPAUZYTKOWNIKOW G ORDER BY G.NAZWA, G.ID")
                    .arg(k(TLinkKind::UserUserGroup)),
                {User}, t);
}

// Joins two kinds of row: rights groups in bold, then single rights. ORD (0 or 1) keeps the groups
// on top whatever the names are; load does not read it. The second SELECT takes its column names
// from the first, so its columns must keep the same order. Only single rights can be limitable.
QList<TLinkRow> TRightsLinks::RightsOfUser(int User)
{
    TLinkRow t;
    t.User = User;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA || ' (grupa praw)' AS NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_GRUPAPRAW X "
                               "WHERE X.X_UZYTKOWNIK = :U AND X.X_GRUPAPRAW = G.ID) AS LINKED, "
                               "true AS BOLD, false AS LIMITABLE, 0 AS ORD "
                               "FROM GRUPAPRAW G "
                               "UNION ALL "
                               "SELECT %2, P.ID, 0, %3, P.OPIS, "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_PRAWA X WHERE X.X_UZYTKOWNIK = :U AND X.X_PRAWA = P.ID), "
                               "false, %4, 1 "
                               "FROM PRAWA P "
                               "ORDER BY ORD, NAZWA, ID")
                    .arg(k(TLinkKind::UserRightsGroup), k(TLinkKind::UserRight), kRightName, kLimitable),
                {User}, t);
}

// A customer without a usual name is shown with an empty one. Sorting uses the raw column, and
// PostgreSQL puts nulls last in ascending order, so such customers end up at the bottom. Ids of 0
// and below are left out.
QList<TLinkRow> TRightsLinks::CustomersOfUser(int User)
{
    TLinkRow t;
    t.User = User;
    return load(QStringLiteral("SELECT %1 AS KIND, F.ID, 0 AS ID2, COALESCE(F.NAZWAZWYCZAJOWA, '') AS NAZWA, "
                               "'' AS OPIS, "
                               "EXISTS (SELECT 1 FROM FIRMA_X_UZYTKOWNIK X WHERE X.X_FIRMA = F.ID AND X.X_UZYTKOWNIK = :U) "
                               "AS LINKED, false AS BOLD, false AS LIMITABLE "
                               "FROM FIRMA F WHERE F.ID > 0 ORDER BY F.NAZWAZWYCZAJOWA, F.ID")
                    .arg(k(TLinkKind::CustomerUser)),
                {User}, t);
}

// Sorted by WARTOSC alone, although the displayed name begins with GRUPA, so rights of one GRUPA
// need not stand together. LIMITABLE decides which rows get the "..." button.
QList<TLinkRow> TRightsLinks::RightsOfRightsGroup(int RightsGroup)
{
    TLinkRow t;
    t.RightsGroup = RightsGroup;
    return load(QStringLiteral("SELECT %1 AS KIND, P.ID, 0 AS ID2, %2 AS NAZWA, P.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAPRAW_X_PRAWA X WHERE X.X_GRUPAPRAW = :G AND X.X_PRAWA = P.ID) "
                               "AS LINKED, false AS BOLD, %3 AS LIMITABLE "
                               "FROM PRAWA P ORDER BY P.WARTOSC, P.ID")
                    .arg(k(TLinkKind::RightsGroupRight), kRightName, kLimitable),
                {RightsGroup}, t);
}

// Lists what can hold this rights group: user groups first, then accounts with positive ids. The
// kinds are the ones the user and user-group editors use, so a row for user 9 and rights group 4
// toggles through the same database function from either window.
QList<TLinkRow> TRightsLinks::UsersOfRightsGroup(int RightsGroup)
{
    TLinkRow t;
    t.RightsGroup = RightsGroup;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA || ' (grupa użytkowników)' AS NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW X "
                               "WHERE X.X_GRUPAPRAW = :G AND X.X_GRUPAUZYTKOWNIKOW = G.ID) AS LINKED, "
                               "true AS BOLD, false AS LIMITABLE, 0 AS ORD "
                               "FROM GRUPAUZYTKOWNIKOW G "
                               "UNION ALL "
                               "SELECT %2, V.ID, 0, %3, '', "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_GRUPAPRAW X WHERE X.X_GRUPAPRAW = :G AND X.X_UZYTKOWNIK = V.ID), "
                               "false, false, 1 "
                               "FROM V_UZYTKOWNIK V WHERE V.ID > 0 "
                               "ORDER BY ORD, NAZWA, ID")
                    .arg(k(TLinkKind::UserGroupRightsGroup), k(TLinkKind::UserRightsGroup), kUserName),
                {RightsGroup}, t);
}

// Mirrors RightsOfUser with a user group as the holder, using the link tables and kinds of the
// user group. Bold rows on top are rights groups; single rights follow with their limitable flag.
QList<TLinkRow> TRightsLinks::RightsOfUserGroup(int UserGroup)
{
    TLinkRow t;
    t.UserGroup = UserGroup;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA || ' (grupa praw)' AS NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAUZYTKOWNIKOW_X_GRUPAPRAW X "
                               "WHERE X.X_GRUPAUZYTKOWNIKOW = :G AND X.X_GRUPAPRAW = G.ID) AS LINKED, "
                               "true AS BOLD, false AS LIMITABLE, 0 AS ORD "
                               "FROM GRUPAPRAW G "
                               "UNION ALL "
                               "SELECT %2, P.ID, 0, %3, P.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAUZYTKOWNIKOW_X_PRAWA X "
                               "WHERE X.X_GRUPAUZYTKOWNIKOW = :G AND X.X_PRAWA = P.ID), "
                               "false, %4, 1 "
                               "FROM PRAWA P "
                               "ORDER BY ORD, NAZWA, ID")
                    .arg(k(TLinkKind::UserGroupRightsGroup), k(TLinkKind::UserGroupRight), kRightName, kLimitable),
                {UserGroup}, t);
}

// Reads the same link table as UserGroupsOfUser from the other end, but marks its rows
// UserGroupUser. Toggle then calls a different function for them, with the parameters in the same
// order. NAZWA in the ORDER BY is the computed display name.
QList<TLinkRow> TRightsLinks::UsersOfUserGroup(int UserGroup)
{
    TLinkRow t;
    t.UserGroup = UserGroup;
    return load(QStringLiteral("SELECT %1 AS KIND, V.ID, 0 AS ID2, %2 AS NAZWA, '' AS OPIS, "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_GRUPAUZYTKOWNIKOW X "
                               "WHERE X.X_GRUPAUZYTKOWNIKOW = :G AND X.X_UZYTKOWNIK = V.ID) AS LINKED, "
                               "false AS BOLD, false AS LIMITABLE "
                               "FROM V_UZYTKOWNIK V WHERE V.ID > 0 ORDER BY NAZWA, V.ID")
                    .arg(k(TLinkKind::UserGroupUser), kUserName),
                {UserGroup}, t);
}

// All rows are rights groups, so none is bold and no ORD column is needed. The kind is shared with
// RightsOfRightsGroup, which shows the same links from the group's side.
QList<TLinkRow> TRightsLinks::RightsGroupsOfRight(int Right)
{
    TLinkRow t;
    t.Right = Right;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA || ' (grupa praw)' AS NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAPRAW_X_PRAWA X WHERE X.X_PRAWA = :P AND X.X_GRUPAPRAW = G.ID) "
                               "AS LINKED, false AS BOLD, false AS LIMITABLE "
                               "FROM GRUPAPRAW G ORDER BY NAZWA, G.ID")
                    .arg(k(TLinkKind::RightsGroupRight)),
                {Right}, t);
}

// Covers direct grants: user groups and accounts linked to the right itself. A user who has the
// right through a group is not ticked in his own row, because the query looks at
// UZYTKOWNIK_X_PRAWA alone.
QList<TLinkRow> TRightsLinks::UsersOfRight(int Right)
{
    TLinkRow t;
    t.Right = Right;
    return load(QStringLiteral("SELECT %1 AS KIND, G.ID, 0 AS ID2, G.NAZWA || ' (grupa użytkowników)' AS NAZWA, G.OPIS, "
                               "EXISTS (SELECT 1 FROM GRUPAUZYTKOWNIKOW_X_PRAWA X "
                               "WHERE X.X_PRAWA = :P AND X.X_GRUPAUZYTKOWNIKOW = G.ID) AS LINKED, "
                               "true AS BOLD, false AS LIMITABLE, 0 AS ORD "
                               "FROM GRUPAUZYTKOWNIKOW G "
                               "UNION ALL "
                               "SELECT %2, V.ID, 0, %3, '', "
                               "EXISTS (SELECT 1 FROM UZYTKOWNIK_X_PRAWA X WHERE X.X_PRAWA = :P AND X.X_UZYTKOWNIK = V.ID), "
                               "false, false, 1 "
                               "FROM V_UZYTKOWNIK V WHERE V.ID > 0 "
                               "ORDER BY ORD, NAZWA, ID")
                    .arg(k(TLinkKind::UserGroupRight), k(TLinkKind::UserRight), kUserName),
                {Right}, t);
}

// Pairs each limitable right with every warehouse: 2 such rights and 3 warehouses give 2 headings
// and 6 rows to tick. Rows sort by the right's name, then its id, so two rights of equal name stay
// apart, and ORD puts the heading ahead of its warehouses. The test X.ID > 0 keeps template rows,
// which have negative ids, from counting as granted links.
QList<TLinkRow> TRightsLinks::WarehouseRightsOf(THolderKind Holder, int HolderId)
{
    TLinkRow t;
    // A column name cannot be bound as a parameter, so it goes into the SQL text. It comes from
    // the fixed names in this switch; the holder's id is bound as :H.
    QString column;
    TLinkKind kind = TLinkKind::None;
    switch (Holder) {
    case THolderKind::User:
        t.User = HolderId;
        column = QStringLiteral("X_UZYTKOWNIK");
        kind = TLinkKind::UserWarehouse;
        break;
    case THolderKind::UserGroup:
        t.UserGroup = HolderId;
        column = QStringLiteral("X_GRUPAUZYTKOWNIKOW");
        kind = TLinkKind::UserGroupWarehouse;
        break;
    case THolderKind::RightsGroup:
        t.RightsGroup = HolderId;
        column = QStringLiteral("X_GRUPAPRAW");
        kind = TLinkKind::RightsGroupWarehouse;
        break;
    // A right is not a holder of warehouse limits, so there is nothing to list and no query is
    // run.
    case THolderKind::Right:
        return {};
    }
    // A heading row per right (warehouse 0), then its warehouses.
    return load(QStringLiteral("SELECT %1 AS KIND, P.ID, 0 AS ID2, P.WARTOSC AS NAZWA, P.OPIS, false AS LINKED, "
                               "true AS BOLD, true AS LIMITABLE, P.WARTOSC AS R, 0 AS ORD, '' AS MNAZWA "
                               "FROM PRAWA P WHERE %3 "
                               "UNION ALL "
                               "SELECT %2, P.ID, M.ID, M.NAZWA, P.OPIS, "
                               "EXISTS (SELECT 1 FROM MAGAZYN_X_PRAWA X WHERE X.ID > 0 AND X.X_PRAWA = P.ID "
                               "AND X.X_MAGAZYN = M.ID AND X.%4 = :H), "
                               "false, true, P.WARTOSC, 1, M.NAZWA "
                               "FROM PRAWA P CROSS JOIN MAGAZYN M WHERE %3 "
                               "ORDER BY R, ID, ORD, MNAZWA, ID2")
                    .arg(k(TLinkKind::None), k(kind), kLimitable, column),
                {HolderId}, t);
}

// Sends the two or three ids of the link but no wanted state: the database function switches the
// link and answers with the result. The row's own Linked value is not consulted, so a stale grid
// cannot force a state.
TToggleResult TRightsLinks::Toggle(const TLinkRow& Row)
{
    QString sql;
    QVariantList params;
    switch (Row.Kind) {
    case TLinkKind::None:
        // A heading has no link behind it. Reporting success without touching the database means
        // that the caller shows no error and just reloads.
        return {true, false, QString()};
    case TLinkKind::UserUserGroup:
        sql = QStringLiteral("SELECT USTAWGRUPEUZYTKOWNIKA(:A, :B)");
        params = {Row.User, Row.UserGroup};
        break;
    case TLinkKind::UserGroupUser:
        sql = QStringLiteral("SELECT USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW(:A, :B)");
        params = {Row.User, Row.UserGroup};
        break;
    case TLinkKind::UserRightsGroup:
        sql = QStringLiteral("SELECT USTAWGRUPEPRAWUZYTKOWNIKA(:A, :B)");
        params = {Row.User, Row.RightsGroup};
        break;
    case TLinkKind::UserRight:
        sql = QStringLiteral("SELECT USTAWPRAWOUZYTKOWNIKA(:A, :B)");
        params = {Row.User, Row.Right};
        break;
    case TLinkKind::UserGroupRightsGroup:
        sql = QStringLiteral("SELECT USTAWGRUPEPRAWGRUPYUZYTKOWNIKOW(:A, :B)");
        params = {Row.UserGroup, Row.RightsGroup};
        break;
    case TLinkKind::UserGroupRight:
        sql = QStringLiteral("SELECT USTAWPRAWOGRUPYUZYTKOWNIKOW(:A, :B)");
        params = {Row.UserGroup, Row.Right};
        break;
    case TLinkKind::RightsGroupRight:
        sql = QStringLiteral("SELECT USTAWPRAWOGRUPYPRAW(:A, :B)");
        params = {Row.RightsGroup, Row.Right};
        break;
    case TLinkKind::UserWarehouse:
        sql = QStringLiteral("SELECT MAGAZYN_PRAWO_UZYTKOWNIK(:A, :B, :C)");
        // Warehouse kinds pass the warehouse first, then the right, then the holder. All are plain
        // integers, so a wrong order would go unnoticed until it linked the wrong ids.
        params = {Row.Warehouse, Row.Right, Row.User};
        break;
    case TLinkKind::UserGroupWarehouse:
        sql = QStringLiteral("SELECT MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW(:A, :B, :C)");
        params = {Row.Warehouse, Row.Right, Row.UserGroup};
        break;
    case TLinkKind::RightsGroupWarehouse:
        sql = QStringLiteral("SELECT MAGAZYN_PRAWO_GRUPAPRAW(:A, :B, :C)");
        params = {Row.Warehouse, Row.Right, Row.RightsGroup};
        break;
    case TLinkKind::CustomerUser:
        sql = QStringLiteral("SELECT USTAWPROWADZACEGO(:A, :B)");
        // The customer comes first here, unlike the other kinds with a user, where the user leads
        // or, for warehouses, closes the list.
        params = {Row.Customer, Row.User};
        break;
    }
    return RunLinkStatement(m_c, sql, params);
}

// An unknown id gives an empty string. A database error is not caught here and reaches the caller.
QString TRightsLinks::RightsGroupName(int Id)
{
    Query q(m_c, QStringLiteral("SELECT NAZWA FROM GRUPAPRAW WHERE ID = :ID"));
    q.setParams({Id});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

QString TRightsLinks::UserGroupName(int Id)
{
    Query q(m_c, QStringLiteral("SELECT NAZWA FROM GRUPAUZYTKOWNIKOW WHERE ID = :ID"));
    q.setParams({Id});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

// Returns WARTOSC alone, without the GRUPA prefix that the grids put before it.
QString TRightsLinks::RightName(int Id)
{
    Query q(m_c, QStringLiteral("SELECT WARTOSC FROM PRAWA WHERE ID = :ID"));
    q.setParams({Id});
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}
