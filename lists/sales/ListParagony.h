#pragma once

// "Paragony  - SPRZEDAŻ": the fiscal receipts dated within the chosen
// period that carry no invoice (a receipt with an invoice is a row of the
// invoice list), and the rows that lost both sides, marked "BŁĄD".

#include "lists/documents/DocumentListForm.h"

// The list's query; its parameters are :OD, :DO, :FILTER and those of the
// own-customer restriction. Its rows come in the list's order.
QString FiscalReceiptListSql();

class TListParagonyFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    TListParagonyFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QAction* actRozlicz = nullptr;        // "Rozlicz należność"
    QAction* actFaktura = nullptr;        // "Wystaw fakturę do paragonu"
    QAction* actKorekta = nullptr;        // "Wystaw korektę do paragonu"
    QAction* actZarejestrowany = nullptr; // "Paragon został zarejestrowany na drukarce fiskalnej"

    void UpdateActions() override;

    // The row's actions (each does nothing on an empty list).
    void NewDocument() override;
    void OpenCurrentDocument() override;
    void OutputCurrentDocument(OutputMode Mode) override;
    void MarkRegistered();
    void InvoiceForReceipt();
    void Correction();
    void Settle();
};
