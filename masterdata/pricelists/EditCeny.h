#pragma once

// "Ceny sprzedaży": the goods catalogue's main price list. One row per
// visible goods item, grouped by its main group (by the group's id, so two
// groups of one name stay apart; "<nieprzypisany>" for goods of none);
// each changed cell is written to the goods item at once on the main
// connection. Prices for a selection of goods or of whole groups are set
// through "Cenniki towarów" (`TEditCenaMinMaxForm`). Closing writes the
// audit entry of the opening.

#include "ui/BaseModalForm.h"

#include <QHash>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class TAmountEdit;
class TMarkupEdit;
class TPriceListGrid;

class TEditCenaMinMaxForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditCenaMinMaxForm(QWidget* Owner = nullptr);

    TAmountEdit* edtMin = nullptr;
    TAmountEdit* edtMax = nullptr;
    TAmountEdit* edtSugerowana = nullptr;
    QComboBox* cbWaluta = nullptr;
    TAmountEdit* edtCena1 = nullptr;
    TAmountEdit* edtCena2 = nullptr;
    QCheckBox* chkNarzut = nullptr;
    TMarkupEdit* edtNarzut = nullptr;
    TAmountEdit* edtZakup = nullptr;

    // MIN, MAX, SUGGESTED, CURRENCY_ID, PRICE1, PRICE2, PURCHASE (kel::Decimal
    // or Null), IS_MARKUP, MARKUP.
    QVariantMap Values() const;

protected:
    void FormShow() override;

private:
    void markupSwitched();
};

class TEditCenyForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditCenyForm(QWidget* Owner = nullptr);

    QLineEdit* edtFiltr = nullptr;
    QComboBox* cbGrupa = nullptr;
    TPriceListGrid* grdCeny = nullptr;
    QMenu* pmCeny = nullptr;
    QAction* actUstawCeny = nullptr;
    QAction* actOdswiez = nullptr;
    QAction* actEksport = nullptr;
    QAction* actDrukuj = nullptr;

    // Reopens the rows by the filter and the group, back on the same goods.
    void OpenRows();
    // "Ustaw ceny dla wybranych pozycji".
    void SetPricesForSelection();
    // Writes one cell of a row to its goods item; false (said) when refused.
    bool StoreCell(int Row, const QString& Field, const QVariant& Value);

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void fillGroups();
    void loadCurrencies();

    QHash<int, QString> m_currencies;
    bool m_shown = false;
};
