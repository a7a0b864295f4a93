/*
 * Declares the customer card, a tabbed form on top of TBaseEditForm that holds its pages, editors,
 * grids and menu actions as public pointers. The base supplies the record id that CustomerId()
 * passes on, and overrides such as FormShow, ValidateData and btnOKClick hook the card into the
 * base's sequence. The price page is a separate class, TKlientCennikTab, which works back through
 * the card: it uses the card's connection, open record and IsNew(), and switches one of its
 * actions. Private loaders and rule methods serve the remaining pages, while the m_ fields keep
 * the state of one opening of the card.
 */
#pragma once

// "Kontrahent": the card of one customer (or supplier). The launcher opens
// it on its own transaction with the row already there (a placeholder for
// a new customer); the card, its groups, persons, salespeople and audit
// entries all write into that transaction, which OK commits and Cancel
// rolls back, so a cancelled new customer leaves nothing behind.

#include "ui/BaseEditForm.h"

#include <QVariantMap>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
// A forward declaration is enough because the card only holds a pointer to the page; code that
// calls its methods must include the page's own header.
class TKlientCennikTab;

// The customer of the open card (0 when none); the calendar reads it.
extern int CurrentCustomerId;

class TEditKlientForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditKlientForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);
    ~TEditKlientForm() override;

    void SetInputs(int CustomerId, bool IsNew, bool Modal);
    // Not a copy but the base form's record id. The price page passes it to its queries as the key
    // of the price list it reads and changes.
    int CustomerId() const { return RecordId(); }
    // The price page writes audit entries only when this is false, so price changes made while a
    // customer is being created are not logged there.
    bool IsNew() const { return m_isNew; }

    // The widget pointers start as null and stay so until the page that owns them is built. Code
    // that may run earlier has to test them first, as the price page does with actKopiujCennik.
    QTabWidget* pcMain = nullptr;
    QWidget* tsDane = nullptr;
    QWidget* tsDodatkowe = nullptr;
    QWidget* tsGrupy = nullptr;
    QWidget* tsCennik = nullptr;
    TKlientCennikTab* tabCennik = nullptr;  // the page "Cennik i rabat"
    QWidget* tsWydruki = nullptr;
    QWidget* tsOsoby = nullptr;
    QWidget* tsProwadzacy = nullptr;
    QWidget* tsNotatki = nullptr;
    QWidget* tsEkel = nullptr;

    QLineEdit* edtSymbol = nullptr;
    QLineEdit* edtId = nullptr;
    QCheckBox* chkUkryty = nullptr;
    QLineEdit* edtNazwaZwyczajowa = nullptr;
    QPlainTextEdit* memNazwa = nullptr;
    QCheckBox* chkPolska = nullptr;
    QCheckBox* chkUE = nullptr;
    QLineEdit* edtNip = nullptr;
    QLineEdit* edtNumerVat = nullptr;
    QLineEdit* edtAdres = nullptr;
    QLineEdit* edtKod = nullptr;
    QLineEdit* edtMiasto = nullptr;
    QLineEdit* edtKraj = nullptr;
    QComboBox* cbWojewodztwo = nullptr;

    QLineEdit* edtKontoBankowe = nullptr;
    QToolButton* btnKontoWybierz = nullptr;
    QToolButton* btnKontoUsun = nullptr;
    QComboBox* cbFormaPlatnosci = nullptr;
    QLineEdit* edtRegon = nullptr;
    QLineEdit* edtTelefon = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtKontakt = nullptr;
    QLineEdit* edtKonto = nullptr;
    QPlainTextEdit* memUwagi = nullptr;
    QComboBox* cbProfil = nullptr;
    QComboBox* cbBrutto = nullptr;

    QTableWidget* grdGrupy = nullptr;
    QTableWidget* grdOsoby = nullptr;
    QTableWidget* grdProwadzacy = nullptr;
    QMenu* pmOsoby = nullptr;
    QAction* actNowaOsoba = nullptr;
    QAction* actZmienOsobe = nullptr;
    QAction* actUsunOsobe = nullptr;

    QPlainTextEdit* memUwagiEksport = nullptr;
    QLineEdit* edtNrDostawcy = nullptr;
    QPlainTextEdit* memAdresDostawy = nullptr;
    QPlainTextEdit* memUwagiTransport = nullptr;
    QLineEdit* edtPodpisSprzedajacy = nullptr;
    QLineEdit* edtPodpisOdbierajacy = nullptr;
    QPlainTextEdit* memNotatka = nullptr;
    QCheckBox* chkEkelAktywne = nullptr;
    QLineEdit* edtEkelLogin = nullptr;
    QLineEdit* edtHaslo = nullptr;
    QLineEdit* edtPotwierdzenie = nullptr;

    QToolBar* barKlient = nullptr;
    QAction* actSprzedaz = nullptr;
    QAction* actZakupy = nullptr;
    QMenu* mnuFinanse = nullptr;
    QAction* actFinanse = nullptr;
    QAction* actWiarygodnosc = nullptr;
    QAction* actNaleznosci = nullptr;
    QAction* actZobowiazania = nullptr;
    QAction* actWezwania = nullptr;
    QAction* actRozliczeniaNaleznosci = nullptr;
    QAction* actRozliczeniaZobowiazan = nullptr;
    QAction* actMagazyn = nullptr;
    QAction* actWydania = nullptr;
    QAction* actPrzyjecia = nullptr;
    QAction* actZapotrzebowanie = nullptr;
    QAction* actAnkieta = nullptr;
    QAction* actKontrahent = nullptr;
    QAction* actPotwierdzenieSalda = nullptr;
    // Enabled and disabled by the price page, together with its own menu actions, whenever it
    // works out whether the user may edit prices.
    QAction* actKopiujCennik = nullptr;
    QWidget* pnlSaldo = nullptr;
    // The word class declares QDateEdit on the spot, since it is not in the list of forward
    // declarations above.
    class QDateEdit* edtSaldoNaDzien = nullptr;

    // The window's commands, also for tests.
    void ToggleGroup(int Row);
    void ToggleSalesperson(int Row);
    void SalespersonGoods(int Row);
    // The commission percent of a linked salesperson ("5", "5 %"; empty: none).
    void SetCommission(int Row, const QString& Text);
    void NewPerson();
    void ChangePerson();
    void DeletePerson();
    void ChooseBankAccount();
    void ClearBankAccount();
    void PrintBalanceConfirmation();

    bool ValidateData() override;

protected:
    void FormShow() override;
    void FormClose() override;
    void btnOKClick() override;
    void btnCancelClick() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void build();
    QWidget* buildDane();
    QWidget* buildDodatkowe();
    QWidget* buildWydruki();
    QWidget* buildEkel();
    void loadLookups();
    void loadGroups();
    // FocusId is optional; a call without it passes 0, so 0 cannot serve as the id of a person to
    // focus.
    void loadPersons(int FocusId = 0);
    void loadSalespeople();
    void applyPolskaRule();
    void applyRights();
    void showBankAccount();
    bool requireName();
    void refuse(const QString& Message, QWidget* Tab, QWidget* Editor);
    QVariantMap currentValues() const;
    QString fieldText(const QString& Field) const;

    bool m_isNew = false;
    bool m_modal = true;
    bool m_shown = false;
    bool m_clipboardKey = false;
    bool m_passwordStored = false;
    // Values keyed by name, the same shape that currentValues() returns, so an earlier state and
    // the present one can be compared key by key.
    QVariantMap m_before;
};
