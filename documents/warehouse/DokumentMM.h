#pragma once

// The move window: one row of MM with its lines in MM_X_TOWAR, moving goods
// out of a source warehouse (X_MAGAZYN1) into a target warehouse
// (X_MAGAZYN2). Two options widen a move: substitute goods (the goods leave
// the source and their substitute arrives in the target, through an
// internal issue and receipt rebuilt by every save that changed the move)
// and a customs duty added to the value of the moved goods, which the
// database spreads over the lines by the goods' duty rates.
//
// Everything runs on the window's transaction connection; a new move's
// header is inserted when the window opens. The warehouses can be changed
// only while the move has no lines. Lines are added through the move
// picker and deleted; an existing line is never changed in place.

#include "documents/warehouse/DocumentLinesModel.h"
#include "documents/warehouse/WarehouseDocumentForm.h"

class QDateTimeEdit;
class QPlainTextEdit;
class QTabWidget;

class TDokumentMMForm : public TWarehouseDocumentForm {
    Q_OBJECT
public:
    explicit TDokumentMMForm(const TDocumentWindowInputs& In);

    // ---- header controls
    QComboBox* cmbMagazyn1 = nullptr;  // "Z magazynu:"
    QComboBox* cmbMagazyn2 = nullptr;  // "Na magazyn:"
    QToolButton* btnZamiennik = nullptr;
    QToolButton* btnClo = nullptr;
    QLabel* lblClo = nullptr;
    QLineEdit* edtClo = nullptr;
    QLabel* lblWartoscClo = nullptr;
    QLabel* lblFaktura = nullptr;
    QToolBar* PasekMM = nullptr;

    // ---- actions
    QAction* actDodajPozycje = nullptr;
    QAction* actUsunPozycje = nullptr;
    QAction* actKoszt = nullptr;
    QAction* actNumerySeryjne = nullptr;
    QAction* actTowarEdycja = nullptr;
    QAction* actExportPozycjiXLS = nullptr;
    QAction* actZamiennik = nullptr;

    // (id, name) of the warehouses each list offers.
    QVector<QPair<int, QString>> SourceWarehouses;
    QVector<QPair<int, QString>> TargetWarehouses;

    // ---- slots of the base
    void UpdateLinesView() override;
    void LoadDocument(int Id) override;

    // ---- actions
    void actDrukujMMExecute();
    void actDodajPozycjeExecute();
    void actUsunPozycjeExecute();
    void actKosztExecute();
    void actTowarEdycjaExecute();
    void actExportPozycjiXLSExecute();
    void OpenSerialNumbers(int Row) override;
    // The substitute button's and the duty button's layouts (their clicks
    // and the loading run them).
    void ApplySubstituteLayout();
    void ApplyDutyLayout(bool ByUser);
    // A value typed into the duty field: stored in CLO, the header posted
    // and the header and lines read again, so the duty per line follows.
    void SetDutyText(const QString& Text);

    // ---- what the window shows
    int SourceWarehouseId() const;
    int TargetWarehouseId() const;
    bool Substitute() const;

protected:
    void FormShow() override;
    void CheckPostedLine(kel::db::Query& Line) override;
    bool ScanAllowed() override;
    TScanResult AddScannedGoods(const kel::lines::TScannedGoods& Goods, const kel::Decimal& Quantity) override;
    void UpdateCaption() override;
    void ShowHeader() override;
    QVector<int> SaveWarehouses() override;
    bool SaveChecks(bool WasNew, bool WasModified) override;
    bool AfterNumbering(bool WasModified) override;
    void UpdateWarehouseEditable() override;
    void EditModeEntered() override;
    void PrintSavedDocument() override { printMove(); }

private:
    void buildControls();
    void buildActions();
    void buildColumns();
    void loadWarehouses();
    void updateActions();
    void printMove();

};
