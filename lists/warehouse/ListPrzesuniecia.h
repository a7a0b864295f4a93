#pragma once

// "Przesunięcia magazynowe - MAGAZYN": the moves between the warehouses
// the user may see, listed under their source and their target, with the
// sales invoice made from a move; and "Inwentaryzacje - MAGAZYN", the
// stocktakings, opened modally.

#include "lists/warehouse/WarehouseListForm.h"

class TListPrzesunieciaFloatForm : public TWarehouseListForm {
    Q_OBJECT
public:
    TListPrzesunieciaFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actFaktura = nullptr;  // "Wystaw fakturę sprzedaży na podstawie przesunięcia"

    void NewMove();
    void OpenMove();
    // The invoice of the focused move, made on a transaction connection
    // that the invoice window takes over: nothing of it (the audit entry
    // included) stays unless the invoice is saved.
    void InvoiceFromMove();
    void DeleteMove();

    void UpdateActions() override;

protected:
    void PrepareShow() override;
};

class TListInwentaryzacjeFloatForm : public TWarehouseListForm {
    Q_OBJECT
public:
    TListInwentaryzacjeFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    void NewStocktaking();
    void OpenStocktaking();
    void DeleteStocktaking();

    void UpdateActions() override;

protected:
    void PrepareShow() override;
};
