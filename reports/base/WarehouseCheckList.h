#pragma once

// The warehouses of a report's parameter dialog as a check list: every
// warehouse by name, all ticked when the list is filled; the context menu
// ticks or clears them all ("Zaznacz wszystkie magazyny", "Odznacz
// wszystkie magazyny"). Each item carries the warehouse's id.

#include "core/vornIntegerDynArray.h"
#include "platform/db/Connection.h"

#include <QListWidget>
#include <QStringList>

class QAction;
class QMenu;

class TWarehouseCheckList : public QListWidget {
    Q_OBJECT
public:
    explicit TWarehouseCheckList(QWidget* Parent);

    QMenu* pmMagazyny = nullptr;
    QAction* actZaznacz = nullptr;  // "Zaznacz wszystkie magazyny"
    QAction* actOdznacz = nullptr;  // "Odznacz wszystkie magazyny"

    // The warehouses of Sql (ID, NAZWA, in the order to show), each ticked.
    // Throws kel::db::DbError.
    void Fill(kel::db::Connection& Connection, const QString& Sql);
    void CheckAll(bool Checked);
    // Ticks the warehouses of Ids and clears the others; an id that is not
    // in the list is left out.
    void SetCheckedIds(const TIntegerDynArray& Ids);
    // The ticked warehouses in the list's order, and their names.
    TIntegerDynArray CheckedIds() const;
    QStringList CheckedNames() const;

signals:
    // A tick was set or cleared, by the user or by the routines above.
    void CheckedChanged();
};
