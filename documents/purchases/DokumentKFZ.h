#pragma once

// The purchase correction window (KFZ): a correcting invoice received from
// a supplier, which names the invoice it corrects and the supplier's own
// correction number, and holds per line the quantity and price before the
// correction and their change. A correction is prepared from a purchase
// invoice (its lines come from the invoice and cannot be deleted) or typed
// by hand through the purchase goods picker. The database keeps the values
// and the resulting receivable or payable; a save that returns goods
// offers the return issue to the supplier.
//
// Like every document window it works on its own transaction: a new
// correction's row is inserted when the window opens, each header and line
// change is posted at once, and Close rolls it all back.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "documents/generators/IssueGenerators.h"

#include "platform/base/Decimal.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TDecimalEdit;
class TEditTowarDoKFZPozycjaForm;
class TInvoiceGridModel;
namespace kel::purchases {
class TPurchaseCorrectionSave;
class TPurchaseCorrectionWindowDialogs;
enum class TCorrectionSaveFocus;
}

class TDokumentKFZForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentKFZForm(const TDocumentWindowInputs& In);
    ~TDokumentKFZForm() override;

    // ---- what the window holds, for its callers and tests
    kel::db::Query* LinesQuery() const { return QTowary; }
    kel::db::Query* VatRatesQuery() const { return QVat; }
    QTableView* LinesGrid() const { return GridPozycje; }
    TInvoiceGridModel* LinesModel() const { return mdPozycje; }
    bool GrossMode() const;
    bool LinesLive() const;
    // The correction is prepared from a purchase invoice (X_FZ above 0).
    int CorrectedInvoiceId() const;
    // The net/gross switch may be changed: no lines and no invoice.
    bool GrossSwitchEnabled() const;

    // ---- overrides
    void LoadDocument(int Id) override;
    void PrepareShow(bool& CanShow) override;
    void ApplyCustomerDefaults() override;
    void SetCustomer(int Id) override;
    void AssignNumber(bool Force) override;
    void GetWorkDocumentDataSets(kel::db::Query*& Header, kel::db::Query*& Lines) override;
    void UpdateHeaderView() override;
    void UpdateLinesView() override;
    QString RelatedDocumentsSql() const override;
    void EnterViewMode() override;
    void EnterEditMode() override;

    // ---- the save (DokumentKFZSave.cpp)
    bool ValidateDocument() override;
    bool BeforeSave() override;
    void StoreDocument() override;
    void SaveDocument() override;
    // The whole save; true when committed.
    bool SavePurchaseCorrection();
    // Answers about the return issue given before the save asks them
    // (a caller that chose the lines' warehouses itself).
    TIssueAnswers SaveAnswers;
    // The return issue the last save made (0: none).
    int IssueCreatedBySave() const { return CreatedIssueId; }

    // ---- header (DokumentKFZ.cpp)
    void RefreshHeader();
    // " KŚ": the bank's average rate for the correction's date; nothing in
    // the home currency.
    void FetchExchangeRate();
    // A rate date typed (null: cleared): that day's rate, or 0.
    void RateDateEntered(const QDate& Date);
    QString RateHint() const;
    // The payment form chosen: its days, then the due date from them.
    void PaymentFormChosen(int FormId);
    // The day count typed: the due date follows from DATA.
    void DaysEntered(int Days);
    // The due date typed: the day count follows.
    void DueDateEntered(const QDate& Date);
    // The correction's date changed: the due date keeps its day count.
    void DateEntered(const QDate& Date);
    // The net/gross switch.
    void GrossEntered(bool Gross);

    // ---- lines (DokumentKFZLines.cpp)
    void ReloadVatRates();
    void UpdatePriceColumns();
    void RefreshLines(int KeepId = 0);
    void AddLine();
    void EditLine();
    void DeleteLine();
    void ShowLineSerialNumbers(int Row);
    // What of the current line's goods may still be returned: under chosen
    // cost batches the receipts' unissued quantity, else the quantity before.
    kel::Decimal ReturnableQuantityOfLine(int LineId);
    // Fills the line dialog for a line (false: the line is gone or a read
    // failed, told); ApplyLineEditor writes what it holds after OK.
    bool PrepareLineEditor(TEditTowarDoKFZPozycjaForm& Editor, int LineId);
    bool ApplyLineEditor(const TEditTowarDoKFZPozycjaForm& Editor, int LineId);
    // One line operation under a savepoint; lines and header re-read.
    bool RunLineOperation(const std::function<void()>& Operation);
    bool EditLineCell(int Row, const QString& Field, const QVariant& Value);
    int CurrentLineId() const;

    // ---- actions
    QAction* actDodajTowar = nullptr;
    QAction* actEdytujTowar = nullptr;
    QAction* actUsunTowar = nullptr;
    QAction* actDokumentyMagazynowe = nullptr;
    QAction* actZalacznik = nullptr;
    QMenu* mnuDokument = nullptr;

    // ---- header controls
    QLabel* lblTytul = nullptr;
    QDateEdit* edtData = nullptr;
    QDateEdit* edtDataZakupu = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahentWybierz = nullptr;
    QToolButton* btnKontrahentNowy = nullptr;
    QLineEdit* edtDoFaktury = nullptr;
    QLineEdit* edtNrOrg = nullptr;
    QWidget* rgBrutto = nullptr;
    QRadioButton* rbNetto = nullptr;
    QRadioButton* rbBrutto = nullptr;
    QTabWidget* pcNaglowek = nullptr;
    QLabel* lblZmianaWartosci = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QDateEdit* edtTerminPlatnosci = nullptr;
    QSpinBox* edtDni = nullptr;
    QComboBox* cmbWaluta = nullptr;
    TDecimalEdit* edtKurs = nullptr;
    QToolButton* btnGet = nullptr;
    // The rate date: yyyy-MM-dd, empty for none.
    QLineEdit* edtDataKursu = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QLineEdit* edtWystawil = nullptr;

public slots:
    virtual void OnPickSupplier();
    virtual void OnNewSupplier();
    virtual void OnChangeNumber();
    virtual void OnAttachments();
    virtual void OnWarehouseDocuments();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    kel::db::Query* QTowary = nullptr;
    kel::db::Query* QVat = nullptr;

    bool Loading = false;
    bool WindowReady = false;
    bool RateDateGuard = false;
    bool m_showing = false;
    bool m_handlersBound = false;
    int CreatedIssueId = 0;

    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;

    // The save's dialogs outlive the save that uses them.
    std::unique_ptr<kel::purchases::TPurchaseCorrectionWindowDialogs> m_saveDialogs;
    std::unique_ptr<kel::purchases::TPurchaseCorrectionSave> m_save;
    bool m_saveWasNew = false;
    bool m_saveWasModified = false;

    void buildActions();
    void buildHeader();
    void buildLines();
    void openLists();
    void insertNewRow();
    void updateCaption();
    void updateActions();
    void showHeader();
    void bindHeaderHandlers();
    bool writeHeader(const QString& Field, const QVariant& Value, bool Refresh);
    void storeRate(const kel::Decimal& Rate, const QVariant& Date);
    void focusSaveEditor(kel::purchases::TCorrectionSaveFocus Focus);
    void pickSupplier(const QString& Filter);
    bool quiet() const;
    QString currencyName() const;
    int currencyId() const;
};

// Registers the purchase correction window with the document opener for
// window type 6.
void RegisterPurchaseCorrectionWindows();
