#pragma once

// The window of a cash or bank document: cash received (KP), cash paid
// (KW), bank transfer in (BP) and out (BW). One window serves the four
// kinds; what differs between them is the kind's row (CashBankDocuments.h).
//
// A new document is inserted when the window opens, in the window's own
// transaction, and numbered at its first save: KP and KW per cash desk and
// year with the desk's symbol behind the number, BP and BW per kind and
// year, under the numbering lock of the series. Closing without saving
// rolls the transaction back: a new document disappears, and so does a
// settlement operation that handed the window its connection.

#include "core/OutputMode.h"
#include "documents/base/BaseDokument.h"
#include "documents/base/DocumentPrintPanel.h"
#include "documents/cashbank/CashBankDocuments.h"
#include "documents/base/MirtDocuments.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TDecimalEdit;

class TDokumentKasowyForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    TDokumentKasowyForm(const TDocumentWindowInputs& In, const kel::cashbank::TCashBankKind& Row);

    const kel::cashbank::TCashBankKind& CashKind() const { return m_kind; }

    // ---- Controls ----
    QDateEdit* edtData = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahent = nullptr;
    QAction* actKontrahent = nullptr;
    QPlainTextEdit* edtTytulem = nullptr;
    TDecimalEdit* edtKwota = nullptr;
    QComboBox* cmbOdebral = nullptr;
    QLabel* lblWystawil = nullptr;
    QCheckBox* chkNierozliczone = nullptr;  // KP only
    QComboBox* cmbTyp = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QLabel* lblKasa = nullptr;
    QComboBox* cmbKasa = nullptr;  // the cash desk or the bank
    QCheckBox* chkDoRozliczenia = nullptr;
    QTabWidget* tabUwagi = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QPlainTextEdit* edtUwagiWystawcy = nullptr;
    QToolButton* btnDokument = nullptr;  // the menu "Dokument"
    QAction* actSzczegoly = nullptr;
    QAction* actSprzedawcaOpis = nullptr;
    QAction* actKontrahentOpis = nullptr;  // cash documents only

    // The print panel shown inside the print dialog.
    kel::documents::TDocumentPrintPanel* PrintPanel = nullptr;
    QCheckBox* chkDwaNaStronie = nullptr;  // KP and KW only

    bool AmountLocked() const { return m_amountLocked; }

    // ---- What the controls do ----
    // A customer chosen in the picker (or by the caller).
    void ChooseCustomer(const QString& Filter = QString());
    // The currency of the document: its first desk (bank) by name, or none.
    void CurrencyChosen(int CurrencyId);
    void RegisterChosen(int RegisterId);
    // The amount as typed: refused below what the document has settled
    // (false, the user told, the stored amount shown again).
    bool AmountEdited();
    // "Drukuj": the reprint rules, the store, the print dialog.
    void PrintCommand();
    // "&Zapisz": the store, for a new document the print question, then the
    // base's close-or-stay.
    void SaveCommand();
    void ShowSettlementDetails();
    // "Zmień numer": the number the launcher accepts goes into IDX and NR.
    void ChangeNumber();
    void EditSellerText();
    void EditCustomerText();

    // ---- Base slots ----
    void LoadDocument(int Id) override;
    void AssignNumber(bool Force) override;
    void SaveDocument() override;
    bool ValidateDocument() override;
    void StoreDocument() override;
    void SetCustomer(int Id) override;
    void ApplyCustomerDefaults() override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void EnterEditMode() override;
    void UpdateHeaderView() override;
    void PrintDocument() override;
    void SavePdfDocument() override;
    void SendDocumentByEmail() override;
    void PrepareShow(bool& CanShow) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    void buildControls();
    void fillEditors();
    void fillRegisters(int CurrencyId);
    void fillSlipTypes(int CurrentType);
    void fillCurrencies();
    void refreshCustomer();
    void updateCaption();
    void setHeader(const QString& Field, const QVariant& Value);
    int registerId() const;
    // Runs the kind's printout in the engine's current mode: its result.
    int output(OutputMode Mode, bool TwoOnPage, bool Logo, int Copies);
    QString templateName(bool TwoOnPage) const;
    QString twoOnPageSetting() const;

    const kel::cashbank::TCashBankKind& m_kind;
    bool m_amountLocked = false;
    bool m_loading = false;
};

// The named windows of the four kinds (their geometry is kept apart).
class TDokumentKPForm : public TDokumentKasowyForm {
    Q_OBJECT
public:
    explicit TDokumentKPForm(const TDocumentWindowInputs& In);
};
class TDokumentKWForm : public TDokumentKasowyForm {
    Q_OBJECT
public:
    explicit TDokumentKWForm(const TDocumentWindowInputs& In);
};
class TDokumentBPForm : public TDokumentKasowyForm {
    Q_OBJECT
public:
    explicit TDokumentBPForm(const TDocumentWindowInputs& In);
};
class TDokumentBWForm : public TDokumentKasowyForm {
    Q_OBJECT
public:
    explicit TDokumentBWForm(const TDocumentWindowInputs& In);
};

// Creates the window of a window type 1, 2, 7 or 8; nullptr otherwise.
TBaseDokumentForm* CreateCashBankWindow(const TDocumentWindowInputs& In);
