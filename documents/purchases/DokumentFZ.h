#pragma once

// The purchase invoice window (FZ): the supplier, its own invoice number
// and date, the payable's date, currency and rate, payment form and term,
// the customs amount, the lines and the packaging received. The window
// works on its own transaction: a new invoice's FZ row is inserted when the
// window opens and every header and line change is posted at once (the
// database computes line values and totals); Close rolls it all back, so
// an invoice never saved leaves nothing behind.
//
// Each line operation runs under a savepoint of that transaction: a
// statement the server refuses undoes that operation whole, is shown once,
// and the next operation works on the invoice as it was.

#include "documents/base/BaseDokument.h"
#include "documents/base/MirtDocuments.h"

#include "platform/base/Decimal.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;
class TDecimalEdit;
class TInvoiceGridModel;
namespace kel::lines {
class TDocumentScanner;
}
namespace kel::documents {
class TDocumentPrintPanel;
}
namespace kel::purchases {
class TPurchaseInvoiceSave;
class TPurchaseInvoiceWindowDialogs;
enum class TPurchaseSaveFocus;
}

class TDokumentFZForm : public TBaseDokumentForm {
    Q_OBJECT
public:
    explicit TDokumentFZForm(const TDocumentWindowInputs& In);
    ~TDokumentFZForm() override;

    // ---- what the window holds, for its callers and tests
    kel::db::Query* LinesQuery() const { return QTowary; }
    kel::db::Query* VatRatesQuery() const { return QVat; }
    kel::db::Query* PackagingQuery() const { return QDokumentXOpakowanie; }
    QTableView* LinesGrid() const { return GridPozycje; }
    TInvoiceGridModel* LinesModel() const { return mdPozycje; }
    QTableView* PackagingGrid() const { return GridOpakowania; }
    // The footer's sum of "Wartość netto".
    QLabel* NetSumLabel() const { return lblSumaNetto; }

    // ---- the state the save reads
    bool LinesWereChanged() const { return LinesChanged; }
    bool CustomsWereChanged() const { return CustomsChanged; }
    bool QuantitiesWereChanged() const { return QuantityChanged; }
    bool PricesWereChanged() const { return PriceChanged; }
    int ReceiptCreatedBySave() const { return CreatedReceiptId; }
    // The invoice is new or has a receipt made of it.
    bool InvoiceHasReceipt() const { return HasReceipt; }
    // The lines cannot be changed (no right 203 on a new invoice or one
    // with a receipt).
    bool LinesReadOnly() const { return LinesLocked; }
    bool GrossMode() const;
    bool LinesLive() const;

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

    // ---- the barcode reader and the data collector (DokumentFZLines.cpp)
    // A scanned code (Quantity 0: the code's own): the goods' first line
    // takes it, else a new line. False when nothing was added; a refusal
    // the window showed also sets ScanRefused.
    bool AddGoodsByCode(const QString& Code, const kel::Decimal& Quantity);
    // "Wczytaj z kolektora": every code the collector sends, up to the
    // first one the window refuses.
    bool ReadFromCollector();
    kel::lines::TDocumentScanner* Scanner() const { return DocumentScanner; }

    // ---- the save (DokumentFZSave.cpp)
    bool ValidateDocument() override;
    bool BeforeSave() override;
    void StoreDocument() override;
    // Saving on close: complete, no printing questions.
    void SaveDocument() override;
    // "Zapisz" (Park false) and "Odłóż dokument" (Park true, no receipt and
    // no cash settlement); after the commit the printing questions.
    void btnOKClick(bool Park);

    // ---- header (DokumentFZHeader.cpp)
    // The bank's average rate of the supplier's invoice date (" KŚ");
    // nothing for the home currency.
    void FetchExchangeRate();
    // A rate date typed (null: cleared): that day's rate, or 0 without a
    // table of that day; nothing for the home currency.
    void RateDateEntered(const QDate& Date);
    // The customs rate of Date from the customs-rate library (" KC"); the
    // rate date stays.
    void FetchCustomsRate(const QDate& Date);
    // The discount combo left with Text (an item's text or a typed number).
    void DiscountEntered(const QString& Text);
    // A total typed by hand ("WARTOSCNETTO", "WARTOSCVAT", "WARTOSCBRUTTO").
    void TotalEntered(const QString& Field, const std::optional<kel::Decimal>& Value);
    // The header and its editors read again.
    void RefreshHeader();
    // The hint of the rate editor: the rate's currency and date, "Brak
    // określonej daty dla kursu waluty." without a date, none in złoty.
    QString RateHint() const;

    // ---- lines (DokumentFZLines.cpp)
    void ReloadVatRates();
    void UpdatePriceColumns();
    void RefreshLines(int KeepId = 0);
    void AddLine();
    void EditLine();
    void DeleteLines();
    // The group update with the values ShowEditCenaNettoForm gave.
    void BulkUpdate(const kel::Decimal& NetPrice, int VatId);
    void FillCustomsRates();
    void ShowLineSerialNumbers(int Row);
    void ExportLines();
    void PrintLines();
    void ResetLinesLayout();
    // Writes one cell of a line (in-grid editing): validation first, then
    // the line is posted and lines and header re-read. False when refused.
    bool EditLineCell(int Row, const QString& Field, const QVariant& Value);
    // Writes the weight or the number of pieces of a packaging row.
    bool EditPackagingCell(int Row, const QString& Field, const QVariant& Value);
    // Runs one line operation under a savepoint: a refused statement undoes
    // it whole and is shown once; lines and header are re-read either way.
    bool RunLineOperation(const std::function<void()>& Operation);
    // The selected lines' ids, from the last selected to the first.
    QVector<int> SelectedLineIds() const;
    int CurrentLineId() const;

    // ---- the header's actions
    QAction* actWybierzDostawce = nullptr;
    QAction* actDrukujZob = nullptr;
    QAction* actDokumentyMagazynowe = nullptr;
    QAction* btnOtworzWystawFW = nullptr;
    QAction* btnUsunFZW = nullptr;
    QAction* actZwiazHandlowcow = nullptr;
    QAction* actZalacznik = nullptr;
    QAction* actOpakowanieDodaj = nullptr;
    QAction* actOpakowanieUsun = nullptr;
    QAction* btnOdloz = nullptr;
    QAction* actCzytnikKodow = nullptr;
    QAction* btnWczytajZKolektora = nullptr;
    QMenu* mnuDokument = nullptr;
    // ---- the lines' actions
    QAction* actDodajPozycje = nullptr;
    QAction* actEdytujPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actCenyHurtem = nullptr;
    QAction* actUzupelnijBrakujaceStawkiCelne = nullptr;
    QAction* actAllVat = nullptr;
    QAction* actExportGrid = nullptr;
    QAction* actPrintGrid = nullptr;
    QAction* actResetGrid = nullptr;

    // ---- header controls
    QLabel* lblTytul = nullptr;
    QComboBox* cmbBrutto = nullptr;
    QCheckBox* chkFK = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLineEdit* edtKontrahent = nullptr;
    QToolButton* btnKontrahentWybierz = nullptr;
    QToolButton* btnKontrahentNowy = nullptr;
    QToolButton* btnKontrahentMenu = nullptr;
    QDateTimeEdit* edtData = nullptr;
    QLineEdit* edtNrOrg = nullptr;
    QDateEdit* edtDataWystawienia = nullptr;
    QDateEdit* edtDataZobowiazania = nullptr;
    QTabWidget* pcNaglowek = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QDateEdit* edtTerminPlatnosci = nullptr;
    QSpinBox* edtDni = nullptr;
    QComboBox* cmbWaluta = nullptr;
    TDecimalEdit* edtKurs = nullptr;
    QToolButton* btnGet = nullptr;
    QToolButton* btnGetKC = nullptr;
    // The rate date: yyyy-MM-dd, empty for none.
    QLineEdit* edtDataKursu = nullptr;
    QComboBox* cmbRabat = nullptr;
    TDecimalEdit* edtClo = nullptr;
    TDecimalEdit* edtWartoscNetto = nullptr;
    TDecimalEdit* edtWartoscVat = nullptr;
    TDecimalEdit* edtWartoscBrutto = nullptr;
    QLabel* lblDoZaplaty = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QLineEdit* edtOdebral = nullptr;
    QLineEdit* edtWystawil = nullptr;

public slots:
    // The header's actions. Each is one slot, so that the purchase
    // invoice actions can be put behind it.
    virtual void OnHeaderActionPickSupplier();
    virtual void OnHeaderActionNewSupplier();
    virtual void OnHeaderActionChangeNumber();
    virtual void OnHeaderActionBuyerText();
    virtual void OnHeaderActionSellerText();
    virtual void OnHeaderActionPrintPayable();
    virtual void OnHeaderActionOpenInternalInvoice();
    virtual void OnHeaderActionDeleteInternalInvoice();
    virtual void OnHeaderActionLinkSalespeople();
    virtual void OnHeaderActionAddPackaging();
    virtual void OnHeaderActionDeletePackaging();
    virtual void OnHeaderActionAttachments();
    virtual void OnHeaderActionRelatedDocuments();
    virtual void OnHeaderActionPark();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void FormShow() override;

private:
    kel::db::Query* QTowary = nullptr;
    kel::db::Query* QVat = nullptr;
    kel::db::Query* QDokumentXOpakowanie = nullptr;

    // ---- state (Loading also while the window fills its editors)
    bool Loading = false;
    bool WindowReady = false;
    bool LinesChanged = false;
    bool CustomsChanged = false;
    bool QuantityChanged = false;
    bool PriceChanged = false;
    int CreatedReceiptId = 0;
    bool HasReceipt = false;
    bool RateDateGuard = false;
    bool LinesLocked = false;
    bool m_showing = false;
    bool m_handlersBound = false;

    // ---- lines controls
    QTableView* GridPozycje = nullptr;
    TInvoiceGridModel* mdPozycje = nullptr;
    QLabel* lblSumaNetto = nullptr;
    QTableView* GridOpakowania = nullptr;
    TInvoiceGridModel* mdOpakowania = nullptr;
    kel::lines::TDocumentScanner* DocumentScanner = nullptr;
    bool ScanRefused = false;
    // The payable print's options, kept between prints.
    kel::documents::TDocumentPrintPanel* PayablePrintPanel = nullptr;
    // The save under way (between ValidateDocument and the commit).
    std::unique_ptr<kel::purchases::TPurchaseInvoiceWindowDialogs> m_saveDialogs;
    std::unique_ptr<kel::purchases::TPurchaseInvoiceSave> m_save;
    bool m_savePark = false;
    bool m_saveWasNew = false;
    bool m_saveWasModified = false;

    void buildHeader();
    void buildPaymentPage(QWidget* Page);
    void buildLines();
    void buildActions();
    void openLists();
    void insertNewRow();
    void lockLines();
    void updateCaption();
    void updateActions();
    // The editors show the header row (no reaction runs).
    void showHeader();
    // The reactions of the editors, bound once the window is about to show.
    void bindHeaderHandlers();
    // The flags a change of a header column sets.
    void headerFieldChanged(const QString& Field);
    // Writes one header column and posts it; Refresh reads lines and header
    // again (a change the database carries into the lines).
    bool writeHeader(const QString& Field, const QVariant& Value, bool Refresh);
    void storeRate(const kel::Decimal& Rate, const QVariant& Date);
    void dueDateFromDays();
    void connectSaveActions();
    void focusSaveEditor(kel::purchases::TPurchaseSaveFocus Focus);
    // One save through the base; true when committed.
    bool SaveInvoice(bool Park);
    // After a header action that changed the invoice: read it again, mark
    // the window modified.
    void takeActionChange();
    // The supplier picker (Filter: the key typed into the supplier edit).
    void pickSupplier(const QString& Filter);
    bool quiet() const;
    QString currencyName() const;
    int currencyId() const;
};

// Registers the purchase invoice window with the document opener for
// window type 4.
void RegisterPurchaseWindows();
