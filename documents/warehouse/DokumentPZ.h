#pragma once

// The goods receipt window: one row of PZ with its lines in PZ_X_TOWAR, in
// three subtypes (TYP_PRZYJECIA) that share the window: PZ a receipt from a
// supplier, PW an internal receipt without one, ZZ the goods of an issue
// coming back (tied to that issue, its lines limited by what the issue
// lines still have to give back).
//
// Everything runs on the window's transaction connection; a new receipt's
// header is inserted when the window opens. Each line operation runs under
// a savepoint: a refused statement (a lock another workstation holds
// included) is undone and shown once and the receipt stays editable. A
// save checks rights, quantities, the supplier and the dates, ties a
// return to its issue and the invoice, numbers a new receipt,
// writes the one audit entry of the window and commits.

#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/warehouse/WarehouseDocumentForm.h"

#include "platform/base/Decimal.h"

class QDateTimeEdit;
class QPlainTextEdit;

class TDokumentPZForm : public TWarehouseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentPZForm(const TDocumentWindowInputs& In);

    // ---- header controls
    QToolButton* btnWybierzDostawce = nullptr;
    QToolButton* btnNowyKontrahent = nullptr;
    QLabel* lblWaluta = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QLabel* lblKurs = nullptr;
    QLineEdit* edtKurs = nullptr;
    QToolBar* PasekPZ = nullptr;

    // ---- actions
    QAction* actWybierzDostawce = nullptr;
    QAction* actRozchod = nullptr;

    // ---- state
    int TypPrzyjecia = 0;
    // The issue whose goods a return brings back (0: none).
    int ReturnedWzId = 0;

    // ---- slots of the base
    void SetModified(bool Value) override;
    void ApplyCustomerDefaults() override;
    void LoadDocument(int Id) override;
    void UpdateLinesView() override;
    QString RelatedDocumentsSql() const override;

    // ---- actions
    void actDrukujPZExecute();
    void actDodajTowarExecute();
    void actEdytujTowarExecute();
    void actUsunTowarExecute();
    void actRozchodExecute();
    void actDokumentExecute();
    void NewSupplier();
    void OpenSerialNumbers(int Row) override;
    void ShowBuyerText();
    void ShowSellerText();

    // Writes a value typed into a line cell (the grid's writer): quantity
    // and price pass their limits first. False keeps the old value.
    bool WriteLineValue(int Row, const QString& Field, const QVariant& Value) override;
    // The refusal of a quantity or price for the current line of QTowary
    // (empty: it may be taken).
    QString ValueRefusal(const QString& Field, const kel::Decimal& Value);

    // After lines were written (the picker, an import): numbered again,
    // lines and header read again keeping the position, the receipt marked
    // modified. False when a step failed (shown).
    bool LinesChanged();

    bool CurrencyShown() const;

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
    bool ReloadHeader() override;
    void DocumentSaved() override;
    void PrintSavedDocument() override { printReceipt(); }

private:
    void buildControls();
    void buildActions();
    void buildColumns();
    void applyLayout();
    void updateSerialColumn();
    void updateCurrency();
    void loadCurrencies();
    void printReceipt();

    bool m_headerReading = false;
};
