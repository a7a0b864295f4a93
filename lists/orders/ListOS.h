#pragma once

// "Oferty sprzedaży": the sales offers of a period. It opens, prints,
// saves as PDF, mails and deletes them, and makes from the current offer a
// sales invoice, a pro forma invoice, an advance invoice, a sales order or
// a purchase order, each opened at once in its window as a new document
// not yet saved.

#include "lists/orders/OrderListForm.h"

class TListOSFloatForm : public TOrderListForm {
    Q_OBJECT
public:
    TListOSFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actGenerujFS = nullptr;          // "Utwórz fakturę sprzedaży do oferty"
    QAction* actGenerujFSProforma = nullptr;  // "Utwórz fakturę proforma do oferty"
    QAction* actGenerujFSZaliczka = nullptr;  // "Utwórz fakturę zaliczkową do oferty"
    QAction* actGenerujZMO = nullptr;         // "Utwórz zamówienie sprzedaży do oferty"
    QAction* actGenerujZMW = nullptr;         // "Utwórz zamówienie zakupu do oferty"

    // Print, PDF and mail ask the right to modify offers when run.
    void OutputCurrentDocument(OutputMode Mode) override;
    // Asks, deletes the offer (its lines go with it and the documents made
    // from it lose their link) and stays on the row's place.
    void DeleteOffer();
    // The five conversions of the current offer.
    void MakeInvoice();
    void MakeProForma();
    void MakeAdvanceInvoice();
    void MakeSalesOrder();
    void MakePurchaseOrder();

    void UpdateActions() override;
    // Before the pop-up menu: the conversions only for a row.
    void UpdatePopupActions();

protected:
    void FormShow() override;

private:
    // The question before a second order of the kind (Table "ZMO" or
    // "ZMW"; Question with the offer's number and the orders' numbers);
    // true when there is none yet or the user wants another.
    bool anotherOrder(const QString& Table, const QString& Question);
};
