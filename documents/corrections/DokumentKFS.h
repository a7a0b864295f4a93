#pragma once

// The sales correction window (KFS): the corrected invoice or receipt, the
// customer, dates, payment form and term, bank account, currency and rate,
// the lines with the change of quantity, price and VAT rate of each, the
// additional lines, the advance's correction and the remarks. The window
// works on its own transaction: a correction made from an invoice arrives
// new and uncommitted, one written from scratch gets its row when the
// window opens; every header and line change is posted at once (the
// database computes the line values and the totals) and Close rolls it all
// back. A save checks and asks first (TCorrectionSave::Prepare), then
// numbers, writes the payables and the goods return and commits once.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"
#include "documents/corrections/CorrectionSave.h"

#include "platform/base/Decimal.h"
#include "core/OutputMode.h"

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TDecimalEdit;
class TInvoiceGridModel;
class TKFSPrintPanel;

class TDokumentKFSForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentKFSForm(const TDocumentWindowInputs& In);
    ~TDokumentKFSForm() override;

    kel::db::Query* LinesQuery() const { return QTowary; }
    kel::db::Query* ExtraLinesQuery() const { return QDodatkowe; }
    kel::db::Query* VatRatesQuery() const { return QVat; }
    QTableView* LinesGrid() const { return GridPozycje; }
    TInvoiceGridModel* LinesModel() const { return mdPozycje; }
    QTableView* ExtraLinesGrid() const { return GridDodatkowe; }
    TKFSPrintPanel* PrintOptions() const { return PrintPanel; }

    bool AdvanceCorrection() const { return Advance; }
    bool CorrectsReceipt() const { return ReceiptCorrected; }
    bool QuantitiesChangedAfterSave() const { return QuantityChanged; }
    // Read-only for good: a later correction of the invoice, or no right 103.
    bool ReadOnlyCorrection() const { return LockedForGood; }
    bool GrossMode() const;
    bool LinesLive() const;
    // The return receipt the last save wrote or renewed (-1 none).
    int ReceiptOfLastSave() const { return LastReceiptId; }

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

    // ---- the save (DokumentKFSSave.cpp)
    bool ValidateDocument() override;
    bool BeforeSave() override;
    void StoreDocument() override;
    // The close question's Yes: the final save.
    void SaveDocument() override;
    // The checks and the whole save (the payables, the goods return),
    // committed: for the Save button, the close question and printing
    // alike. True when committed (or nothing to save).
    bool SaveCorrection();
    // "Zapisz": the final save, the print question of a new correction,
    // then the base's close or refresh.
    void btnOKClick();

    // ---- printing (DokumentKFSPrint.cpp)
    void actDrukujExecute();
    void RunPrintInMode(::OutputMode Mode);
    // A printout whose marks could not be committed.
    static QString PrintMarksNotStoredText();
    ::OutputMode OutputMode = ::OutputMode::Print;

    // ---- header
    void RefreshHeader();
    void FetchExchangeRate();
    void RateDateEntered(const QDate& Date);
    QString RateHint() const;
    void ChangeNumber();

    // ---- lines (DokumentKFSLines.cpp)
    void ReloadVatRates();
    void UpdatePriceColumns();
    void RefreshLines(int KeepId = 0);
    void AddLine();
    void EditLine();
    void DeleteLine();
    void ShowLineSerialNumbers(int Row);
    bool EditLineCell(int Row, const QString& Field, const QVariant& Value);
    bool EditExtraLineCell(int Row, const QString& Field, const QVariant& Value);
    // A new additional line, through the additional lines picker.
    void AddExtraLine();
    bool RunLineOperation(const std::function<void()>& Operation);
    int CurrentLineId() const;

    // ---- actions
    QAction* actWybierzKlienta = nullptr;
    QAction* actDokumentyMagazynowe = nullptr;
    QAction* actDodajPozycje = nullptr;
    QAction* actEdytujPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actAllVat = nullptr;
    QAction* actDodajPozycjeDodatkowa = nullptr;

    // ---- header controls
    QLabel* lblTytul = nullptr;
    QComboBox* cmbBrutto = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahentWybierz = nullptr;
    QLabel* lblDoFaktury = nullptr;
    QLabel* lblNumerFS = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QDateEdit* edtDataSprzedazy = nullptr;
    QTabWidget* pcNaglowek = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QDateEdit* edtTerminPlatnosci = nullptr;
    QSpinBox* edtDni = nullptr;
    QComboBox* cmbKonto = nullptr;
    QComboBox* cmbWaluta = nullptr;
    TDecimalEdit* edtKurs = nullptr;
    QToolButton* btnGet = nullptr;
    QLineEdit* edtDataKursu = nullptr;
    QLabel* lblZmianaWartosci = nullptr;
    QLabel* lblKorektaZaliczki = nullptr;
    TDecimalEdit* edtZaliczka = nullptr;
    QLabel* lblDoWartosciZaliczki = nullptr;
    QComboBox* cmbUwagi = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QComboBox* cmbOdebral = nullptr;
    QLineEdit* edtWystawil = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    kel::db::Query* QTowary = nullptr;
    kel::db::Query* QDodatkowe = nullptr;
    kel::db::Query* QVat = nullptr;

    bool Advance = false;
    bool QuantityChanged = false;
    bool Loading = false;
    bool ReceiptCorrected = false;
    bool RateDateGuard = false;
    bool LockedForGood = false;
    bool WindowReady = false;
    bool m_showing = false;
    bool m_handlersBound = false;
    bool m_printing = false;
    int DefaultBankAccount = 0;
    int LastReceiptId = -1;

    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;
    QTableView* GridDodatkowe = nullptr;
    TInvoiceGridModel* mdDodatkowe = nullptr;
    QLabel* lblSumaIloscPrzed = nullptr;
    QLabel* lblSumaKorektaIlosci = nullptr;
    TKFSPrintPanel* PrintPanel = nullptr;

    // The save under way (between ValidateDocument and the commit).
    std::unique_ptr<kel::corrections::TCorrectionSaveDialogs> m_saveDialogs;
    std::unique_ptr<kel::corrections::TCorrectionSave> m_save;
    bool m_saveWasNew = false;
    bool m_saveWasModified = false;

    void buildActions();
    void buildHeader();
    void buildLines();
    void openLists();
    void insertNewRow();
    void lockForGood();
    void updateCaption();
    void updateActions();
    void showHeader();
    void bindHeaderHandlers();
    bool writeHeader(const QString& Field, const QVariant& Value, bool Refresh);
    void storeRate(const kel::Decimal& Rate, const QVariant& Date);
    void dueDateFromDays();
    void applyAdvanceLayout();
    void focusSaveEditor(kel::corrections::TCorrectionSaveFocus Focus);
    void pickCustomer(const QString& Filter);
    void printCorrection(QWidget* Owner);
    bool quiet() const;
    int currencyId() const;
    QString currencyName() const;
};

// Registers the sales correction window with the document opener for
// window type 5.
void RegisterCorrectionWindows();
