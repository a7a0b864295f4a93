#pragma once

// "Faktura korygująca - ZAKUPY": the purchase corrections dated within the
// chosen period, made to purchase invoices of this system or outside it,
// with their attachments and the invoice they correct.

#include "lists/documents/DocumentListForm.h"

#include <functional>

class TListKFZFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    TListKFZFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actOtworzFZ = nullptr;     // "Otwórz fakturę zakupu"
    QAction* actZalaczniki = nullptr;   // "Załączniki"

    // The invoice the new correction corrects: its id, -1 for a correction
    // of an invoice outside the system, 0 when cancelled. By default the
    // purchase invoice picker with "Korekta pozasystemowa"; tests answer
    // through it.
    std::function<int(QWidget* Owner)> PickInvoice;

    // "&Nowa faktura korygująca": made from the chosen invoice, or blank,
    // opened modally in its window on a transaction it owns.
    void NewDocument() override;
    void OpenCorrectedInvoice();
    void Attachments();

    void UpdateActions() override;

private:
    bool hasRow() const;
};
