#pragma once

// The goods issue window: one row of WZ with its lines in WZ_X_TOWAR, in
// six subtypes (TYP_WYDANIA) that share the window and differ in layout,
// printout and actions: WZ issue to a customer, WW internal issue, ZEZ
// return to a supplier, WZW issue with values, WZD issue with a proof of
// delivery, WZE export issue with a packing list by carton.
//
// Everything runs on the window's transaction connection; a new issue's
// header is inserted when the window opens. Each line operation runs under
// a savepoint: a refused statement is undone and shown once and the issue
// stays editable. A save checks rights, quantities, carton numbers, dates,
// the customer and the stock, numbers a new issue, writes the one audit
// entry of the window and commits.

#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/warehouse/WarehouseDocumentForm.h"

class QDateEdit;
class QDateTimeEdit;
class QPlainTextEdit;
class QTabWidget;

class TDokumentWZForm : public TWarehouseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentWZForm(const TDocumentWindowInputs& In);

    // ---- header controls
    QToolButton* btnWybierzOdbiorce = nullptr;
    QLabel* lblPalet = nullptr;
    QSpinBox* edtPalet = nullptr;
    QLabel* lblNrPojazdu = nullptr;
    QLineEdit* edtNrPojazdu = nullptr;
    QLabel* lblZamowienie = nullptr;
    QLineEdit* edtZamowienie = nullptr;
    QLabel* lblDataDostawy = nullptr;
    QDateEdit* edtDataDostawy = nullptr;
    QLabel* lblRabat = nullptr;
    QComboBox* cmbRabat = nullptr;
    QCheckBox* chkGrupujKartony = nullptr;
    QToolButton* btnTypRozchodu = nullptr;
    QToolButton* btnKontrahent = nullptr;
    QPlainTextEdit* memUwagiTransport = nullptr;
    QToolButton* btnFaktura = nullptr;
    QToolBar* PasekWZ = nullptr;

    // ---- actions
    QAction* actWybierzOdbiorce = nullptr;
    QAction* actKoszt = nullptr;
    QAction* actPozycjaSprzedazy = nullptr;
    QAction* actZmienTresc = nullptr;
    QAction* actKartony = nullptr;
    QAction* actFakturaDoWZ = nullptr;
    QAction* actFakturaDoWZPoNazwie = nullptr;
    QAction* actFakturaDoWZPoWartosciCechy = nullptr;
    QAction* actEksportXML = nullptr;
    QAction* actZO = nullptr;

    // ---- state
    int TypWydania = 0;
    // The receipt whose goods a return to the supplier gives back (0: none).
    int ZezPzId = 0;

    // ---- slots of the base
    void ApplyCustomerDefaults() override;
    void LoadDocument(int Id) override;
    void UpdateLinesView() override;

    // ---- actions
    void actDrukujWZExecute();
    void actDodajTowarExecute();
    void actEdytujTowarExecute();
    void actUsunTowarExecute();
    void actZmienTrescExecute();
    void actKartonyExecute();
    void actKosztExecute();
    void actPozycjaSprzedazyExecute();
    void actDokumentExecute();
    void OpenSerialNumbers(int Row) override;
    void ShowBuyerText();
    void ShowSellerText();

    // Writes a value typed into a line cell (the grid's writer): the
    // quantity passes its limits first. False keeps the old value.
    bool WriteLineValue(int Row, const QString& Field, const QVariant& Value) override;
    // The refusal of a quantity for the current line of QTowary (empty: it
    // may be taken).
    QString QuantityRefusal(const kel::Decimal& Value, bool Inserting);

    // The grid background's state (the header's ZWROT; -1: none).
    int BackgroundState() const { return m_background; }

protected:
    void FormShow() override;
    void CheckPostedLine(kel::db::Query& Line) override;
    TScanResult AddScannedGoods(const kel::lines::TScannedGoods& Goods, const kel::Decimal& Quantity) override;
    void UpdateCaption() override;
    void ShowHeader() override;
    bool SaveChecks(bool WasNew, bool WasModified) override;
    void WriteBeforeNumbering(bool WasNew, bool WasModified) override;
    bool AfterNumbering(bool WasModified) override;
    void EditModeEntered() override;
    void DocumentSaved() override;
    void PrintSavedDocument() override { actDrukujWZExecute(); }

private:
    void buildControls();
    void buildActions();
    void buildColumns();
    void applyLayout();
    void applyCartonMode();
    void applyCustomerChoice();
    void updateSerialColumn();
    void updateBackground();
    void updateInvoiceActions();
    void loadDictionaries();
    void printIssue();
    QList<int> selectedLineIds() const;

    QWidget* m_deliveryPanel = nullptr;
    QCheckBox* m_transport = nullptr;
    QCheckBox* m_barcode = nullptr;
    TWarehouseLookupDelegate* m_vatDelegate = nullptr;
    TWarehouseLookupDelegate* m_discountDelegate = nullptr;
    TWarehouseLookupDelegate* m_issueTypeDelegate = nullptr;
    QString m_invoiceText;
    int m_background = -1;
};
