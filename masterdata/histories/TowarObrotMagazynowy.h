#pragma once

// "Obrót magazynowy": the stock movements of one goods item in a period,
// in one warehouse or all, with the running stock of every row from the
// warehouse start date on ("Narastająco" over the warehouses shown, "Stan"
// within the row's own warehouse). Moves between warehouses are listed
// only on request but always counted. The warehouse choice, the
// all-warehouses toggle and the moves switch are kept per user.

#include "masterdata/histories/HistoryViewForm.h"

class QCheckBox;
class QComboBox;
class QToolButton;

class TTowarObrotMagazynowyForm : public THistoryGridForm {
    Q_OBJECT
public:
    TTowarObrotMagazynowyForm(QWidget* Owner, int GoodsId);

    QComboBox* cbMagazyn = nullptr;             // "Magazyn:"
    QToolButton* btnWszystkieMagazyny = nullptr;  // "Wybierz wszystkie magazyny"
    QCheckBox* chkMM = nullptr;                 // "Obrót międzymagazynowy"
    QAction* actOtworzMagazynowy = nullptr;     // "Otwórz dokument magazynowy"
    QAction* actOtworzDokument = nullptr;       // "Otwórz dokument sprzedaży/zakupu"

    int GoodsId() const { return m_goodsId; }
    QString Description() const { return m_description; }
    int WarehouseId() const;
    bool Shown() const { return m_shown; }

    void OpenWarehouseDocument();
    void OpenRelatedDocument();
    QString PrintTitle() const override;

    // Where the user's choices are kept.
    QString SettingsKey() const;
    void LoadSettings() override;
    void SaveSettings() override;

protected:
    void FormShow() override;
    void BindParams() override;
    void OpenGrid() override;

private:
    void fillWarehouses();
    void warehouseChanged();
    void allWarehousesToggled(bool On);
    void movesToggled();
    void applyStockColumn();
    void updateRowActions();

    int m_goodsId = 0;
    QString m_description;
    bool m_ready = false;
    bool m_shown = false;
};
