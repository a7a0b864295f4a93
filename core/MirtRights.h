#pragma once

#include "core/Rights.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

class QObject;
class QWidget;

// The rights engine: lists loaded once after login answer every question
// from memory; the audit log writes KELLOG rows while logging is on.

struct TUprawnienia {
    int ID = 0;
    QString WARTOSC, GRUPA, OPIS;
};

struct TUprawnieniaUzytkownika {
    int UserId = 0;
    int RightId = 0;
    QString WARTOSC, GRUPA, OPIS;
};

struct TUprawnieniaMagazyn {
    int UserId = 0;
    int RightId = 0;
    int WarehouseId = 0;
    QString WarehouseName, WARTOSC, GRUPA, OPIS;
};

// The rights group "Handlowiec zewnętrzny".
constexpr int ExternalSalesRightsGroup = -1;

// The logged-in user's UZYTKOWNIK.B_MAGAZYN_PRAWA: whether warehouse limits apply.
extern bool WarehouseRightsActive;
// Mirrors MIRT.B_LOG: whether user actions are written to KELLOG.
extern bool AuditLogActive;

void LoadPrawa();
void LoadPrawaUzytkownika();
void LoadPrawaMagazyn();
const QList<TUprawnienia>& RightsList();
const QList<TUprawnieniaUzytkownika>& UserRightsList();
const QList<TUprawnieniaMagazyn>& WarehouseRightsList();

// The built-in administrator (a negative id) holds every right but
// Right::OnlyAssignedCustomers.
bool HasRight(int userId, Right right, bool showMessage);
bool HasWarehouseRight(int userId, Right right, int warehouseId, bool showMessage, QWidget* owner = nullptr);
bool HasDocumentWarehouseRight(int userId, Right right, int docKind, int docId, kel::db::Connection& connection,
                               bool showMessage, QWidget* owner = nullptr);
// Without the right an action is disabled and disconnected from its
// handlers; any other object is destroyed.
void DisableActionWithoutRight(int userId, Right right, QObject* target);
bool IsExternalSalesUser(int userId, kel::db::Connection& connection);
// Writes the audit entry on connection (in its transaction, if one is
// open) while logging is on. Shows nothing: a failed write throws
// kel::db::DbError, and the caller's transaction then stores nothing.
void LogUserAction(Right right, const QString& category, int userId, const QString& description,
                   kel::db::Connection& connection);
// For a window that records what is already stored (on the main
// connection, after its commit): a failed entry is shown, the action stands.
void LogUserActionOrShowError(Right right, const QString& category, int userId, const QString& description,
                              kel::db::Connection& connection);

// The refusal texts, exactly as shown.
QString NoRightMessage(const QString& rightName);
QString NoWarehouseRightMessage(const QString& rightName, const QString& warehouseName);
