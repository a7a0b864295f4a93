#pragma once

// "Cennik i rabat", the price tab of the customer card: which prices
// documents take for the customer, its default discount and currency, its
// price list, and its special price list (a row per goods item with a
// special price or markup, a fixed discount and a currency). Everything
// runs on the card's transaction: the card's OK commits it, Cancel rolls
// it back. The list opens when the tab is first chosen.

#include "masterdata/customers/CustomerPrices.h"
#include "platform/db/IdNameList.h"

#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QVariant>
#include <QWidget>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QMenu;
class QTabWidget;
class QPushButton;
class TEditKlientForm;
class TPriceListGrid;

class TKlientCennikTab : public QWidget {
    Q_OBJECT
public:
    TKlientCennikTab(TEditKlientForm* Editor, QTabWidget* Pages);
    ~TKlientCennikTab() override;

    QButtonGroup* rgZestawCen = nullptr;  // D_CENA: 0 "Cena A", 1 "Cena B", 2 "Cena C", 3 "Cennik"
    QWidget* pnlZestawCen = nullptr;
    QComboBox* cbCennik = nullptr;
    QComboBox* cbRabat = nullptr;
    QComboBox* cbWaluta = nullptr;
    QCheckBox* chkOstatniaSprzedazy = nullptr;
    QCheckBox* chkOstatniaZakupu = nullptr;
    QComboBox* cbGrupa = nullptr;
    QPushButton* btnCennik = nullptr;
    TPriceListGrid* grdCennik = nullptr;
    QMenu* pmCennik = nullptr;
    QAction* actUaktualnij = nullptr;
    QAction* actWybierzTowary = nullptr;
    QAction* actUsunWybrane = nullptr;
    QAction* actUsunCennik = nullptr;
    QAction* actUstawCene = nullptr;
    QAction* actDrukuj = nullptr;
    QAction* actEksport = nullptr;
    QAction* actKopiuj = nullptr;
    QAction* actOdswiez = nullptr;

    // ---- what the card calls
    // At the card's show, after its record is read: the lists, the
    // record's price settings, the price-list choice and the permission.
    void FormShow();
    // Again after a salesperson was assigned or removed.
    void UpdatePermission();
    bool PricesEditable() const { return m_editable; }
    bool ListOpened() const { return m_opened; }
    // A special price below a goods minimum waits for acceptance at OK.
    bool AcceptancePending() const { return m_acceptancePending; }
    // At OK: asks for the acceptance when one is pending; false (the user
    // told) keeps the card open.
    bool ConfirmAcceptance();
    // At OK: stores the chosen price list; false (the error shown) keeps
    // the card open.
    bool StorePriceListChoice();

    // ---- the tab's commands (also for tests)
    void FirstDisplay();
    void UpdateList();
    void AddGoods();
    void DeleteSelected();
    void DeleteAll();
    void SetSpecialPrice();
    void CopyFromCustomer();
    void PrintPrices();
    void ExportPrices();
    void RefreshList();
    // Stores a cell of the grid as typed or chosen; false when refused.
    bool WriteCell(int Row, const QString& Field, const QVariant& Typed);
    // The goods ids of the selected rows (the current one when none).
    QList<int> SelectedGoods() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void build();
    void loadLookups();
    void loadRecord();
    void applyPermission();
    void updateActions();
    void openList();
    void checkMinimum(const QList<int>& Goods, kel::customers::TSpecialPriceBasis Basis, const kel::Decimal& Value);
    void setRecordValue(const QString& Field, const QVariant& Value);
    void reopenRejected(const QModelIndex& Index);
    QString shortName() const;
    bool audited() const;

    TEditKlientForm* m_editor;
    QTabWidget* m_pages;
    bool m_editable = false;
    bool m_opened = false;
    bool m_acceptancePending = false;
    bool m_loading = false;
    QPersistentModelIndex m_rejected;
    // The currencies and discounts the grid and the boxes choose from.
    kel::db::IdNameList m_currencies;
    kel::db::IdNameList m_discounts;
    friend class TSpecialPriceDelegate;
};
