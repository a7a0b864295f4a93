#pragma once

// The lease window (window type 32): the goods or packaging a customer
// holds on lease, each with its net price for one day. A new lease's row
// is inserted in the window's transaction when the window opens; its first
// save numbers it and issues its goods (a goods issue linked to the lease
// and a proof of the hand-over) in the same commit, so a failure leaves no
// number, issue or proof. Later line changes reach the lease's issue
// through the database at once; no save writes another issue.

#include "documents/leases/LeaseDocumentForm.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QToolButton;
class TInvoiceGridModel;

class TDokumentDZForm : public TLeaseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentDZForm(const TDocumentWindowInputs& In);
    ~TDokumentDZForm() override;

    static QString SecondLeaseQuestion()
    {
        return QStringLiteral("Wybrany kontrahent ma już założoną dzierżawę.\r\n"
                              "Czy na pewno chcesz założyć dla niego następną dzierżawę?");
    }
    static QString DeleteLineQuestion() { return QStringLiteral("Czy chcesz usunąć pozycję z dzierżawy?"); }

    // ---- header (the customer's controls are the base's)
    QDateTimeEdit* edtData = nullptr;
    QCheckBox* chkAktywna = nullptr;
    QLineEdit* edtWystawil = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    // ---- lines
    QLabel* lblPozycje = nullptr;
    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;
    kel::db::Query* QTowary = nullptr;
    QAction* actDodajPozycje = nullptr;
    QAction* actZmienPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actRozliczenia = nullptr;
    QAction* actDowodyDostaw = nullptr;
    QToolButton* btnSpecjalne = nullptr;

    // ---- the base's steps
    void LoadDocument(int Id) override;
    bool ValidateDocument() override { return CheckCustomer(); }
    void StoreDocument() override;
    void SaveDocument() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;

    // The lease saved: numbered, and on its first save its goods issued.
    // True when committed.
    bool SaveLease();

    // ---- lines
    void AddLine();
    void EditLine();
    void DeleteLine();
    // The "Towar" cell's button of the line Row: a line with its goods is
    // changed, one without goods gets them from the picker.
    void GoodsCellButton(int Row);
    // A typed cell (net price or quantity) written and the lines read again.
    bool WriteLineCell(int Row, const QString& Field, const QVariant& Value);
    void RefreshLines(int KeepId = 0);
    void ShowSettlements();
    void ShowProofs();
    void ChangeNumber();

protected:
    // For a new lease, a customer with a lease already is asked about; No
    // clears the customer and opens the picker again.
    bool KeepNewCustomer() override;
    void UpdateActions() override;

private:
    void buildHeader();
    void buildLines();
    void showHeader();

    // Whether the save in progress began on a lease never saved.
    bool m_firstSave = false;
};

// Registers the lease window (type 32), the proof window (type 34), and
// installs the billing-period dialog of the invoices' lease lines.
void RegisterLeaseWindows();
