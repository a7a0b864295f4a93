#pragma once

// "Faktury korygujące - SPRZEDAŻ": the sales corrections dated within the
// chosen period, made to invoices or receipts of this system or to
// invoices kept outside it.

#include "lists/documents/DocumentListForm.h"

#include <functional>

// The list's query; the parameters of the document lists.
QString SalesCorrectionListSql();

class TListKorektyFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    TListKorektyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actOtworzKorygowany = nullptr;

    // The invoice the new correction corrects: its id, -1 for an invoice
    // outside the system, 0 when cancelled. By default the invoice picker
    // with its "Korekta pozasystemowa"; tests answer through it.
    std::function<int(QWidget* Owner)> PickInvoice;

    void NewDocument() override;
    void OpenCorrectedDocument();

    void UpdateActions() override;
};
