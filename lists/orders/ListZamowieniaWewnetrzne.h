#pragma once

// "Zamówienia wewnętrzne - MAGAZYN": the internal orders of a period, with
// whether each still waits to be realised. A new order needs the right to
// make warehouse orders and the right to make sales documents; a delete
// is written into the audit log.

#include "lists/orders/OrderListForm.h"

class TListZamowieniaFloatForm : public TOrderListForm {
    Q_OBJECT
public:
    TListZamowieniaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actDrukujZO = nullptr;  // "Drukuj zamówienie"

    bool CanAdd() override;
    void NewDocument() override;
    void DeleteOrder();
    // The current order printed at once by its window.
    void PrintOrder();
    // "Drukuj listę" under the caption with the period.
    void PrintList();
    QString ListPrintTitle() const;

    void UpdateActions() override;
};
