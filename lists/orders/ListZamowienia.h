#pragma once

// "Zamówienia sprzedaży" and "Zamówienia zakupu": the orders of a period
// in the status of the view. From a sales order a sales invoice, a pro
// forma, an advance invoice, a receipt or a purchase order is made and
// opened at once as a new document; several sales orders are merged into
// a new one; web-shop orders are imported by an outside library. From a
// purchase order a purchase invoice or a sales order is made, and a new
// purchase order can be filled by the demand analysis.

#include "lists/orders/OrderListForm.h"

class TRowPreview;

class TListZamowieniaObceFloatForm : public TStatusOrderListForm {
    Q_OBJECT
public:
    TListZamowieniaObceFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actGenerujFS = nullptr;          // "Wystaw fakturę sprzedaży do zamówienia"
    QAction* actGenerujFSProForma = nullptr;  // "Wystaw fakturę proforma do zamówienia"
    QAction* actGenerujFSZaliczka = nullptr;  // "Wystaw fakturę zaliczkową do zamówienia"
    QAction* actGenerujPF = nullptr;          // "Wystaw paragon do zamówienia"
    QAction* actGenerujZMW = nullptr;         // "Utwórz zamówienie zakupu"
    QAction* actNoweZamowienie = nullptr;     // the merge of the selected orders
    QAction* actImportOSCOrder = nullptr;     // "Import zamówień"

    // The web-shop import library: libKelOSCDLL.so in the program's folder.
    virtual QString WebShopLibraryPath() const;

    void DeleteOrder();
    void MakeInvoice();
    void MakeProForma();
    void MakeAdvanceInvoice();
    void MakeReceipt();
    void MakePurchaseOrder();
    // The selected orders merged into a new order, opened at once.
    void MergeOrders();
    // The web-shop import, then the list refreshed on its row.
    void ImportWebShopOrders();

    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    TRowPreview* m_preview = nullptr;
};

class TListZamowieniaWlasneFloatForm : public TStatusOrderListForm {
    Q_OBJECT
public:
    TListZamowieniaWlasneFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actGenerujZamowienie = nullptr;  // "Generuj zamówienie zakupu"
    QAction* actGenerujFZ = nullptr;          // "Utwórz fakturę zakupu do zamówienia"
    QAction* actGenerujZMO = nullptr;         // "Utwórz zamówienie sprzedaży"

    void DeleteOrder();
    // A new purchase order that starts in the demand analysis.
    void GenerateOrder();
    void MakePurchaseInvoice();
    void MakeSalesOrder();

    void UpdateActions() override;

protected:
    void FormShow() override;
};
