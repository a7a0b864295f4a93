#pragma once

// The lease issue and return proof window (window type 34): for one
// customer, the leased goods handed out ("Wydano:") and taken back
// ("Przyjęto:") on one occasion. It works on its caller's transaction
// connection. On a proof of a lease's issue, a quantity typed into either
// grid (or a row deleted) moves what the lease holds and its issue at once,
// through the database. A proof is marked printed only by a printout that
// went through, so a saved proof never printed prints without asking.

#include "documents/base/DocumentPrintPanel.h"
#include "documents/leases/LeaseDocumentForm.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;
class QToolButton;
class TInvoiceGridModel;

class TDokumentDDForm : public TLeaseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentDDForm(const TDocumentWindowInputs& In);
    ~TDokumentDDForm() override;

    // ---- header
    QLabel* lblNaglowek = nullptr;          // "DD" and the number
    QDateTimeEdit* edtData = nullptr;
    QLineEdit* edtOdebral = nullptr;
    QLineEdit* edtWystawil = nullptr;
    // ---- the two line sets: [0] "Wydano:", [1] "Przyjęto:"
    QTableView* GridWydano = nullptr;
    QTableView* GridPrzyjeto = nullptr;
    TInvoiceGridModel* mdWydano = nullptr;
    TInvoiceGridModel* mdPrzyjeto = nullptr;
    QAction* actDodajWydano = nullptr;
    QAction* actUsunWydano = nullptr;
    QAction* actDodajPrzyjeto = nullptr;
    QAction* actUsunPrzyjeto = nullptr;
    // ---- print panel
    kel::documents::TDocumentPrintPanel* PrintPanel = nullptr;

    // ---- the base's steps
    void LoadDocument(int Id) override;
    bool ValidateDocument() override { return CheckCustomer(); }
    void StoreDocument() override;
    void PrintDocument() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;

    // Numbered and committed; true when it went through.
    bool SaveProof();
    // The print command: the printed question (right 103) or refusal, the
    // save, the print dialog; a printout that went through marks it printed.
    void PrintCommand();

    // A goods item through the picker's select-only mode, on its own side
    // at quantity 0.
    void AddLine(bool Issued);
    void DeleteLine(bool Issued);
    bool WriteQuantity(bool Issued, int Row, const QVariant& Value);
    void RefreshLines();

protected:
    // The caption also heads the window.
    void UpdateCaption() override;
    void UpdateActions() override;

private:
    void buildWindow();
    QTableView* buildGrid(const QString& Name, TInvoiceGridModel*& Model, bool Issued);
    void showHeader();
    int output(OutputMode Mode, bool Logo, int Copies);
};
