#pragma once

// "Faktury - ZAKUPY": the purchase invoices dated within the chosen period,
// filtered by the warehouse their goods went into and by kind (goods or
// cost invoices), with the actions that make a goods receipt, an internal
// VAT invoice or a sales invoice from an invoice, and the import of
// invoices from a supplier's web service through an outside library.

#include "lists/documents/DocumentListForm.h"
#include "platform/base/Decimal.h"

#include <functional>

class QComboBox;

class TListFakturyZakupuFloatForm : public TDocumentListForm {
    Q_OBJECT
public:
    TListFakturyZakupuFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection);

    QComboBox* cbMagazyn = nullptr;        // "Magazyn:"
    QAction* actWszystkieMagazyny = nullptr;  // the toggle "Wszystkie magazyny"
    QComboBox* cbWidok = nullptr;          // "Widok:"
    QAction* actImport = nullptr;          // the sub-menu "Import"
    QAction* actImportWeb = nullptr;       // "Import faktur ABC Data"
    QAction* actKorekta = nullptr;
    QAction* actFakturaWewnetrzna = nullptr;
    QAction* actPrzyjmijTowar = nullptr;
    QAction* actFSzFZ = nullptr;
    QAction* actFakturySprzedazy = nullptr;
    QAction* actZalaczniki = nullptr;

    // The outside import library: KelFaktury/libImportInvoiceFromWeb.so in
    // the program's folder, by its absolute path.
    static QString WebImportLibraryPath();

    // The warehouse (and rate) of "Przyjmij towar na magazyn"; -1 cancels.
    // By default the warehouse dialog; tests answer through it.
    std::function<int(QWidget* Owner, kel::Decimal& Rate, bool ShowRate)> AskReceiptWarehouse;

    void UpdateActions() override;
    // The rule read before the pop-up menu shows ("Przyjmij towar na
    // magazyn" only for an invoice whose goods are not received yet).
    void UpdatePopupActions();

    // The row's actions (each does nothing on an empty list).
    void NewDocument() override;
    void Correction();
    void InternalInvoice();
    void ReceiveGoods();
    void SalesInvoiceFromPurchase();
    void SalesInvoicesOfPurchase();
    void Attachments();
    void ImportFromWeb();

protected:
    void PrepareShow() override;
    void LoadSettings() override;
    void SaveSettings() override;
    QString GetColumnHint(const QString& Field, int Row) override;

private:
    void setWarehouseParams();
    void setViewParams();
    void allStoresToggled(bool On);
    bool hasRows() const;

    bool m_loading = false;
};
