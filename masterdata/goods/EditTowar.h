/*
 * Declares the window of the goods card: public widgets and actions grouped by tab, the overrides
 * that hook into TBaseEditForm, and the private state shared by the rules between the tabs. The
 * constructor does not say which goods is edited; that comes through SetInputs, so the call has to
 * precede showing the window. The tab actions have their counterparts in kel::goods, whose
 * functions hold the SQL for groups, price lists, symbols, suppliers, packaging and batteries.
 */
#pragma once

// "Towar": the card of one goods item or service. The launcher opens it on
// its own transaction with the row already there (a placeholder for a new
// item); everything the card and its tabs write goes into that transaction,
// which OK commits and Cancel rolls back.

#include "ui/BaseEditForm.h"

#include <QVariantMap>

#include <functional>

// Forward declarations are enough while only pointers to these classes appear here; a source that
// calls into one of the widgets has to include its header.
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class TAmountEdit;
class TMarkupEdit;
class TTabGrid;

class TEditTowarForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditTowarForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);
    ~TEditTowarForm() override;

    // Set by the launcher before showing: the goods, whether it is new, the
    // initial name and symbol (a copy's), whether the window runs modally.
    void SetInputs(int GoodsId, bool IsNew, const QString& Name, const QString& Symbol, bool Modal);
    // There is no separate field for the id: it is read from the base form's record id, so the
    // card and its base cannot disagree about the row.
    int GoodsId() const { return RecordId(); }
    bool IsNew() const { return m_isNew; }
    // The kind shown: 0 goods, 2 service.
    int Kind() const { return m_kind; }

    // The widget pointers start as null and are public, so code outside the class can reach an
    // editor directly, but only after the pages have been built.
    QTabWidget* pcMain = nullptr;
    QWidget* tsDane = nullptr;
    QWidget* tsGrupy = nullptr;
    QWidget* tsCeny = nullptr;
    QWidget* tsCenniki = nullptr;
    QWidget* tsStany = nullptr;
    QWidget* tsSymbole = nullptr;
    QWidget* tsDostawcy = nullptr;
    QWidget* tsCechy = nullptr;
    QWidget* tsOpakowania = nullptr;
    QWidget* tsBaterie = nullptr;

    // "Dane towaru"
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtSymbol = nullptr;
    QLineEdit* edtPKWiU = nullptr;
    QComboBox* cbVat = nullptr;
    QComboBox* cbJednostka = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QCheckBox* chkNumSer = nullptr;
    QLineEdit* edtKodKreskowy = nullptr;
    QComboBox* cbKodKreskowy = nullptr;
    QPushButton* btnGeneruj = nullptr;
    QPushButton* btnDrukuj = nullptr;
    QPushButton* btnKodyZbiorcze = nullptr;
    TAmountEdit* edtPcb = nullptr;
    QLabel* lblWaga = nullptr;
    TAmountEdit* edtWaga = nullptr;
    QLineEdit* edtSymbolProducenta = nullptr;
    QComboBox* cbKolor = nullptr;
    TAmountEdit* edtClo = nullptr;
    QLineEdit* edtKodTowaru = nullptr;
    QPlainTextEdit* memUwagiVatZw = nullptr;
    QRadioButton* rbTowar = nullptr;
    QRadioButton* rbUsluga = nullptr;
    QCheckBox* chkUkryty = nullptr;
    QLineEdit* edtShoperNazwa = nullptr;
    QLineEdit* edtShoperKolor = nullptr;
    QLineEdit* edtShoperRozmiar = nullptr;

    // "Grupy"
    TTabGrid* grdGrupy = nullptr;
    QWidget* pnlZamiennik = nullptr;
    QLineEdit* edtZamiennik = nullptr;
    QToolButton* btnZamiennik = nullptr;

    // "Ceny towaru"
    QLabel* lblBrakPrawaCen = nullptr;
    TAmountEdit* edtCenaMin = nullptr;
    TAmountEdit* edtCenaMax = nullptr;
    TAmountEdit* edtCena = nullptr;
    TAmountEdit* edtCenaBrutto = nullptr;
    TAmountEdit* edtCena1 = nullptr;
    TAmountEdit* edtCenaBrutto1 = nullptr;
    TAmountEdit* edtCena2 = nullptr;
    TAmountEdit* edtCenaBrutto2 = nullptr;
    QCheckBox* chkCenaPromocyjna = nullptr;
    TAmountEdit* edtCenaPromocyjna = nullptr;
    TAmountEdit* edtCenaPromocyjnaBrutto = nullptr;
    TAmountEdit* edtCenaZakupu = nullptr;
    QComboBox* cbWaluta = nullptr;
    QCheckBox* chkNarzut = nullptr;
    TMarkupEdit* edtNarzut = nullptr;

    // "Stany magazynowe"
    QCheckBox* chkMinimalny = nullptr;
    TAmountEdit* edtStanMinimalny = nullptr;
    QCheckBox* chkMaksymalny = nullptr;
    TAmountEdit* edtStanMaksymalny = nullptr;
    TTabGrid* grdStany = nullptr;

    TTabGrid* grdCenniki = nullptr;
    TTabGrid* grdSymbole = nullptr;
    TTabGrid* grdDostawcy = nullptr;
    TTabGrid* grdCechy = nullptr;
    TTabGrid* grdOpakowania = nullptr;
    TTabGrid* grdBaterie = nullptr;

    QToolBar* barTowar = nullptr;
    QAction* actObrotMagazynowy = nullptr;
    QAction* actSprzedaz = nullptr;
    QAction* actZakup = nullptr;
    QAction* actOdswiezGrupy = nullptr;
    QAction* actDodajCennik = nullptr;
    QAction* actUsunCennik = nullptr;
    QAction* actDodajSymbol = nullptr;
    QAction* actZmienSymbol = nullptr;
    QAction* actUsunSymbol = nullptr;
    QAction* actOdswiezSymbole = nullptr;
    QAction* actDodajDostawce = nullptr;
    QAction* actZmienDostawce = nullptr;
    QAction* actUsunDostawce = nullptr;
    QAction* actDodajOpakowanie = nullptr;
    QAction* actUsunOpakowanie = nullptr;
    QAction* actDodajBaterie = nullptr;
    QAction* actUsunBaterie = nullptr;

    // The actions of the window, also for tests: the replacement goods
    // button and its Delete key, "Generuj", a double-click on a warehouse.
    void ChooseReplacement();
    void ClearReplacement();
    void GenerateBarcode();
    void StockDoubleClick(int Row);

    // The bool is the only verdict the caller gets. refuse() returns void, so a failing check has
    // to call it and then return false itself.
    bool ValidateData() override;

protected:
    void ApplyCommonLook() override;
    void FormShow() override;
    void FormClose() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    // By the Qt rule, returning true ends the event here and returning false passes it on to the
    // watched widget, so events not handled must not yield true.
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void build();
    QWidget* buildDataTab();
    QWidget* buildGroupsTab();
    QWidget* buildPricesTab();
    QWidget* buildStockTab();
    QWidget* buildSymbolsTab();
    QWidget* buildSuppliersTab();
    QWidget* buildFeaturesTab();
    QWidget* buildPackagingTab();
    QWidget* buildBatteriesTab();
    // The SQL builders in kel::goods name the goods as :TOWAR, so a grid on one of them needs the
    // goods id bound before its query opens.
    TTabGrid* addGrid(QWidget* Tab, const QString& Sql, const QString& UpdateTable, const QList<QAction*>& Actions);
    void bindAmount(TAmountEdit* Edit, const QString& Field);
    void loadAmounts();
    void fillLookups();
    void fillColours();
    void openTabs();
    void applyKindRules();
    void applyLevelRules(bool Focus);
    void applyMarkupRule(bool Focus);
    void applySerialRule();
    void kindChosen(int Kind);
    void serialToggled(bool On);
    void updateTabActions();
    void setComboValue(QComboBox* Combo, const QVariant& Value);
    // Fails the check of OK: the message, the tab and the editor to go to.
    void refuse(const QString& Message, QWidget* Tab, QWidget* Editor);
    // Returned by value in the same type as m_before: a map taken earlier does not follow later
    // edits, so the two can be compared key by key.
    QVariantMap currentValues() const;
    QString fieldText(const QString& Field) const;
    bool afterPost();
    // Tab actions.
    void groupCellChanged(int Row, const QString& Field, bool On);
    // AddToPriceLists skips lists already linked and reports the number added, so 0 is a normal
    // outcome, while -1 means an error the user has already seen.
    void addPriceLists();
    void addSymbol(bool Change);
    // Adding and changing a supplier are separate statements in kel::goods, and neither looks for
    // an existing link; SupplierLinked is the question to ask before both.
    void addSupplier(bool Change);
    void deleteSupplier();
    void addPackaging();
    void addBatteries();

    bool m_isNew = false;
    // The one flag here that starts as true; the others start as false.
    bool m_modal = true;
    QString m_initialName;
    QString m_initialSymbol;
    // Starts as 0, so Kind() reports goods until a service is set.
    int m_kind = 0;
    bool m_shown = false;
    bool m_serialSwitchedOn = false;
    bool m_hasHistory = false;
    bool m_serialLockedOn = false;
    bool m_loadingAmounts = false;
    QVariantMap m_before;
    // Pairs an editor with the name of its field. The list holds plain pointers and owns nothing,
    // so an entry is good only while its editor exists, and nothing in the type stops the same
    // field from being listed twice.
    QList<QPair<TAmountEdit*, QString>> m_amounts;
};
