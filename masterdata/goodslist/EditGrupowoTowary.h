#pragma once

// "Grupowe ustawianie parametrów dotyczących towarów i usług": chosen
// attributes of many goods set at once. Every family of attributes has a
// switch; only the switched-on families are written, all in one
// transaction, and nothing before OK.

#include "masterdata/goodslist/GoodsBulkEdit.h"
#include "ui/BaseModalForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TAmountEdit;

class TEditGrupowoTowaryForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Ids: the goods (duplicates and zeros are dropped). The goods list
    // passes every initial switch off.
    TEditGrupowoTowaryForm(QWidget* Owner, const ::QList<int>& Ids, bool Groups = false, bool Prices = false,
                           bool Vat = false, bool Unit = false, bool Weight = false);

    QTabWidget* pcSekcje = nullptr;
    // "Parametry towaru"
    QCheckBox* chkVat = nullptr;
    QComboBox* cbVat = nullptr;
    QCheckBox* chkJm = nullptr;
    QComboBox* cbJm = nullptr;
    QCheckBox* chkWaga = nullptr;
    TAmountEdit* edtWaga = nullptr;
    QCheckBox* chkKolor = nullptr;
    QComboBox* cbKolor = nullptr;
    QCheckBox* chkClo = nullptr;
    TAmountEdit* edtClo = nullptr;
    QCheckBox* chkWidocznosc = nullptr;
    QCheckBox* chkUkryty = nullptr;
    QCheckBox* chkPkwiu = nullptr;
    QLineEdit* edtPkwiu = nullptr;
    // " Cennik "
    QCheckBox* chkCeny = nullptr;
    TAmountEdit* edtCena1 = nullptr;
    TAmountEdit* edtCena2 = nullptr;
    TAmountEdit* edtCena3 = nullptr;
    QCheckBox* chkNarzut = nullptr;
    QSpinBox* edtNarzut = nullptr;
    QCheckBox* chkPromocja = nullptr;
    TAmountEdit* edtPromocja = nullptr;
    TAmountEdit* edtCenaMin = nullptr;
    TAmountEdit* edtCenaMax = nullptr;
    TAmountEdit* edtCenaZakupu = nullptr;
    QComboBox* cbWaluta = nullptr;
    // " Stany magazynowe"
    QCheckBox* chkStany = nullptr;
    QCheckBox* chkMinimalny = nullptr;
    TAmountEdit* edtMinimalny = nullptr;
    QCheckBox* chkMaksymalny = nullptr;
    TAmountEdit* edtMaksymalny = nullptr;
    // " Grupy towarów "
    QCheckBox* chkGrupy = nullptr;
    QListWidget* lstGrupy = nullptr;  // grey: as is, ticked: assign, clear: remove
    // " Cechy towarów"
    QCheckBox* chkCechy = nullptr;
    QTableWidget* grdCechy = nullptr;
    // "Dostawca"
    QCheckBox* chkDostawca = nullptr;
    QTableWidget* grdDostawcy = nullptr;
    QPushButton* btnDodajDostawce = nullptr;
    QPushButton* btnUsunDostawce = nullptr;
    // "Opakowanie"
    QCheckBox* chkOpakowanie = nullptr;
    QTableWidget* grdOpakowania = nullptr;
    QPushButton* btnDodajOpakowanie = nullptr;
    QPushButton* btnUsunOpakowanie = nullptr;
    // "Bateria"
    QCheckBox* chkBateria = nullptr;
    QTableWidget* grdBaterie = nullptr;
    QPushButton* btnDodajBaterie = nullptr;
    QPushButton* btnUsunBaterie = nullptr;

    const ::QList<int>& Ids() const { return m_ids; }
    // What the switches that are on ask for (the two replace questions aside).
    kel::goodslist::TGoodsBulkEdit Edit() const;
    bool CanSave() const;

    // The list rows the pickers add; the pickers' windows call them too.
    void AddSupplier(int Id, const QString& Name);
    void AddPackaging(const ::QList<int>& Ids);
    void AddBatteries(const ::QList<int>& Ids);

protected:
    void btnOKClick() override;

private:
    void updateState();
    bool stockValid() const;
    ::QList<int> m_ids;
};
