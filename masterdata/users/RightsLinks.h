#pragma once

// The links through which rights reach a user (directly, through a rights
// group, through a user group, through a rights group given to a user
// group), the per-warehouse limits of rights, and the customers a salesman
// looks after: the rows the administration grids show and the toggles that
// change them. Every change goes through the database's toggle function of
// its link; inside a transaction each runs under a savepoint, so a refused
// toggle is undone alone and the rest of the editor's work stays usable.

#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// What a row links, named after the toggle function that changes it, with
// the function's arguments in the order the database declares them.
enum class TLinkKind {
    None,                  // a heading row of a warehouse grid: no link
    UserUserGroup,         // USTAWGRUPEUZYTKOWNIKA(user, user group)
    UserGroupUser,         // USTAWUZYTKOWNIKAGRUPYUZYTKOWNIKOW(user, user group)
    UserRightsGroup,       // USTAWGRUPEPRAWUZYTKOWNIKA(user, rights group)
    UserRight,             // USTAWPRAWOUZYTKOWNIKA(user, right)
    UserGroupRightsGroup,  // USTAWGRUPEPRAWGRUPYUZYTKOWNIKOW(user group, rights group)
    UserGroupRight,        // USTAWPRAWOGRUPYUZYTKOWNIKOW(user group, right)
    RightsGroupRight,      // USTAWPRAWOGRUPYPRAW(rights group, right)
    UserWarehouse,         // MAGAZYN_PRAWO_UZYTKOWNIK(warehouse, right, user)
    UserGroupWarehouse,    // MAGAZYN_PRAWO_GRUPAUZYTKOWNIKOW(warehouse, right, user group)
    RightsGroupWarehouse,  // MAGAZYN_PRAWO_GRUPAPRAW(warehouse, right, rights group)
    CustomerUser,          // USTAWPROWADZACEGO(customer, user)
};

// Who holds the links an editor edits.
enum class THolderKind { User, UserGroup, RightsGroup, Right };

// One row of an administration grid: both ends of its link, what it shows
// and whether the link exists.
struct TLinkRow {
    TLinkKind Kind = TLinkKind::None;
    int User = 0;
    int UserGroup = 0;
    int RightsGroup = 0;
    int Right = 0;
    int Warehouse = 0;
    int Customer = 0;
    QString Name;
    QString Description;  // OPIS of the group or right
    bool Linked = false;
    bool Bold = false;       // groups, listed before the single entries
    bool Limitable = false;  // a right that can be limited per warehouse
    bool Heading() const { return Kind == TLinkKind::None; }
    // Tells rows of one grid apart across reloads.
    QString Key() const;
};

struct TToggleResult {
    bool Ok = false;
    bool Linked = false;  // whether the link exists afterwards
    QString Error;        // the server's text, or the lock-wait message
};

// The text shown when another workstation holds the same link locked for
// longer than a toggle waits.
QString LinkLockedMessage();

// Runs a statement that changes links: under a savepoint inside a
// transaction the caller keeps, else in a transaction of its own; either
// way with a bounded wait for locks. The statement's first value is
// handed back in Linked.
TToggleResult RunLinkStatement(kel::db::Connection& Connection, const QString& Sql, const QVariantList& Params);

// Ends an administration editor's transaction: the goods stock buffer is
// settled and the transaction committed. False with the server's text in
// Error when anything failed; then nothing of the transaction is kept.
bool CommitEditorTransaction(kel::db::Connection& Connection, QString& Error);
// Rolls the editor's transaction back; a lost session needs nothing more.
void RollbackEditorTransaction(kel::db::Connection& Connection);

class TRightsLinks {
public:
    explicit TRightsLinks(kel::db::Connection& Connection);

    kel::db::Connection& connection() const { return m_c; }

    // The user editor's grids.
    QList<TLinkRow> UserGroupsOfUser(int User);
    // Rights groups (bold) first, then every right.
    QList<TLinkRow> RightsOfUser(int User);
    // Every customer by its usual name; the link is the salesman's assignment.
    QList<TLinkRow> CustomersOfUser(int User);

    // The rights-group editor's grids.
    QList<TLinkRow> RightsOfRightsGroup(int RightsGroup);
    // User groups (bold) first, then every user.
    QList<TLinkRow> UsersOfRightsGroup(int RightsGroup);

    // The user-group editor's grids.
    QList<TLinkRow> RightsOfUserGroup(int UserGroup);
    QList<TLinkRow> UsersOfUserGroup(int UserGroup);

    // The right editor's grids.
    QList<TLinkRow> RightsGroupsOfRight(int Right);
    QList<TLinkRow> UsersOfRight(int Right);

    // Every right that can be limited per warehouse, each as a heading row
    // followed by one row per warehouse, for a user, user group or rights
    // group.
    QList<TLinkRow> WarehouseRightsOf(THolderKind Holder, int HolderId);

    // Changes the link of the row (a heading row changes nothing).
    TToggleResult Toggle(const TLinkRow& Row);

    // The name the editors put into their captions; empty when none.
    QString RightsGroupName(int Id);
    QString UserGroupName(int Id);
    QString RightName(int Id);

private:
    QList<TLinkRow> load(const QString& Sql, const QVariantList& Params, const TLinkRow& Template);

    kel::db::Connection& m_c;
};
