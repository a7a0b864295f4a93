#pragma once

// The customer views that write the customer's own rows (the demand and
// the card elements), opened from the customer card on its connection: a
// card's transaction keeps or drops those rows with the card. nullptr is
// the main connection (the same as the two-argument launchers).

class QWidget;

namespace kel::db {
class Connection;
}

void ShowKlientZapotrzebowanieForm(int CustomerId, QWidget* CustomerEditor, kel::db::Connection* Connection);
void ShowKlientAnkietaForm(int CustomerId, QWidget* CustomerEditor, kel::db::Connection* Connection);
