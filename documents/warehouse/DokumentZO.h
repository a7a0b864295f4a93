#pragma once

// The internal order window: one row of ZO with its lines in ZO_X_TOWAR.
// One workstation orders goods for a counterparty, each line from the
// warehouse chosen in the receipt picker; another opens the order (the
// main window's poll of ZO_ALARM offers it), enters the quantities to
// issue and realises it: one goods issue per warehouse, shown in the issue
// window one after the other, each numbered and committed by its own save.
// The workstation that sent the order is then told which issue was saved.
//
// Everything of the window runs on its transaction connection; a new
// order's header is inserted when the window opens. What other
// workstations must see at once (the run's state of the order, its
// notices) goes through the main connection (TInternalOrderRealisation).

#include "documents/warehouse/WarehouseDocumentForm.h"

class QCheckBox;
class TWarehouseLookupDelegate;

class TDokumentZOForm : public TWarehouseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentZOForm(const TDocumentWindowInputs& In);

    // ---- header and tool bar
    QToolButton* btnWybierzKontrahenta = nullptr;
    QToolButton* btnNowyKontrahent = nullptr;
    QCheckBox* edtZrealizowane = nullptr;
    QTabWidget* tabInne = nullptr;

    // ---- actions
    QAction* actWybierzDostawce = nullptr;
    QAction* actRealizuj = nullptr;
    QAction* actWZ = nullptr;

    // The computer name of the workstation that sent the order (the
    // opener's first parameter; empty without one).
    QString SourceHost;

    // ---- the base's slots
    void LoadDocument(int Id) override;
    void UpdateLinesView() override;
    void ApplyCustomerDefaults() override {}
    bool CanModify() override;
    void EnterViewMode() override;
    bool WriteLineValue(int Row, const QString& Field, const QVariant& Value) override;

    // ---- actions
    // "Zapisz": a new order first asks which workstation to tell about it.
    void SaveOrder();
    // "Realizuj i wydaj towar".
    void actRealizujExecute();
    // The first issue made from the order, in a window of its own.
    void actWZExecute();
    void actDodajTowarExecute();
    void actEdytujTowarExecute();
    void actUsunTowarExecute();
    void actDrukujExecute();
    void NewCounterparty();

protected:
    void FormShow() override;
    bool ValidateDocument() override;
    void StoreDocument() override;
    void CheckPostedLine(kel::db::Query&) override {}
    void OpenSerialNumbers(int) override {}
    TScanResult AddScannedGoods(const kel::lines::TScannedGoods&, const kel::Decimal&) override
    {
        return TScanResult::Ignored;
    }
    QVector<int> SaveWarehouses() override { return {}; }
    bool SaveChecks(bool, bool) override { return true; }
    void UpdateCaption() override;
    void ShowHeader() override;
    void DocumentSaved() override;
    void EditModeEntered() override;

private:
    void buildControls();
    void buildActions();
    void buildColumns();
    void updateActions();
    void updateRealiseActions();

    TWarehouseLookupDelegate* m_unitDelegate = nullptr;
    // The workstation a new order's save tells (empty: none).
    QString m_notifiedHost;
};
