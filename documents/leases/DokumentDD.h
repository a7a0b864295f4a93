#pragma once

// The lease issue and return proof window (window type 34): for one
// customer, the leased goods handed out ("Wydano:") and taken back
// ("Przyjęto:") on one occasion. It works on its caller's transaction
// connection. On a proof of a lease's issue, a quantity typed into either
// grid (or a row deleted) moves what the lease holds and its issue at once,
// through the database. A proof is marked printed only by a printout that
// went through, so a saved proof never printed prints without asking.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class TInvoiceGridModel;

class TDokumentDDForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentDDForm(const TDocumentWindowInputs& In);
    ~TDokumentDDForm() override;

    // ---- header
    QLabel* lblNaglowek = nullptr;          // "DD" and the number
    QPushButton* btnKontrahent = nullptr;   // "Kontrahent\r\n[K]"
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnWybierzKontrahenta = nullptr;
    QToolButton* btnNowyKontrahent = nullptr;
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
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;
    QCheckBox* chkLogo = nullptr;

    // ---- the base's steps
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void AssignNumber(bool Force) override;
    void ApplyCustomerDefaults() override;
    void EnterEditMode() override;
    void EnterViewMode() override;
    bool CanModify() override { return ModifyAllowed; }
    bool ValidateDocument() override;
    void StoreDocument() override;
    void SaveDocument() override;
    void PrintDocument() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;

    void ChooseCustomer(const QString& Filter = QString());
    void NewCustomer();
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
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildWindow();
    QTableView* buildGrid(const QString& Name, TInvoiceGridModel*& Model, bool Issued);
    void insertNewRow();
    void showHeader();
    void showCustomer();
    void updateCaption();
    void updateActions();
    bool quiet() const;
    int output(OutputMode Mode, bool Logo, int Copies);

    bool m_loading = false;
};
