#pragma once

// "Cennik": the editor of one price list on the transaction its launcher
// (or the copy) opened; nothing is seen by others before OK commits. Its
// pages: the list's data and parameters, its customers and its goods
// lines. A change of the parameters after showing recomputes every line
// when the page is changed, or at OK from the saved values. Each
// statement of the editor runs under a savepoint: a refused one is said
// with the server's text and the editor stays usable.

#include "masterdata/common/TransactionEditForm.h"
#include "masterdata/pricelists/PriceListLogic.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TDecimalEdit;
class TPriceListGrid;

class TEditCennikForm : public TDictionaryTransactionEditForm {
    Q_OBJECT
public:
    TEditCennikForm(QWidget* Owner, kel::db::Connection* Connection);

    QTabWidget* pcMain = nullptr;
    QWidget* tsDane = nullptr;
    QWidget* tsKontrahenci = nullptr;
    QWidget* tsTowary = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QButtonGroup* rgCena = nullptr;      // Z, A, B, C
    QButtonGroup* rgBrutto = nullptr;    // Netto, Brutto
    TDecimalEdit* edtRabatMarza = nullptr;
    QCheckBox* chkProcent = nullptr;
    QLabel* lblAktualizacja = nullptr;
    TPriceListGrid* grdKontrahenci = nullptr;
    TPriceListGrid* grdTowary = nullptr;
    QMenu* pmKontrahenci = nullptr;
    QMenu* pmTowary = nullptr;
    QAction* actDodajKontrahenta = nullptr;
    QAction* actUsunKontrahenta = nullptr;
    QAction* actEdytujKontrahenta = nullptr;
    QAction* actDodajTowar = nullptr;
    QAction* actUsunTowar = nullptr;
    QAction* actAktualizuj = nullptr;
    QAction* actEdytujTowar = nullptr;

    // The parameters as the controls hold them now.
    kel::pricelists::TPriceListParams CurrentParams() const;
    bool ParamsChanged() const { return m_paramsChanged; }

    // The popup commands.
    void AddGoods();
    void RemoveGoods();
    // Recomputes every line with the current parameters; false (said) when
    // refused.
    bool UpdatePrices();
    void EditGoods();
    void AddCustomers();
    void RemoveCustomers();
    void EditCustomer();
    // The enabled state of the popup commands.
    void UpdateActions();

protected:
    void FormShow() override;
    bool CheckRecord() override;
    bool SaveBesideRow() override;

private:
    void paramChanged();
    void pageChanged();
    void showUpdateDate();
    void loadParams();
    bool runUpdate(const kel::pricelists::TPriceListParams& Params);
    void storeLinePrice(int Row, const QString& Field, const QVariant& Value);

    bool m_shown = false;
    bool m_paramsChanged = false;
    bool m_loading = false;
};
