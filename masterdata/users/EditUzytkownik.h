#pragma once

// The user editor: one account's login and password, names and notes,
// whether it may log in, its user groups, the rights and rights groups
// given to it directly, its per-warehouse limits, the customers it looks
// after as a salesman (with the goods per customer) and its outgoing-mail
// account. What it stores and checks is in TEditUzytkownikLogic.

#include "masterdata/users/EditUzytkownikLogic.h"

#include "ui/BaseModalForm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TLinkGrid;

class TEditUzytkownikForm : public TBaseModalForm {
    Q_OBJECT
public:
    // Transaction: the launcher's transaction connection (the new user's
    // row is already in it); null opens one of the window's own.
    TEditUzytkownikForm(QWidget* Owner, kel::db::Connection* Transaction, int UserId, bool IsNew);
    ~TEditUzytkownikForm() override;

    // The caller's values of the account (the password boxes start empty).
    void SetValues(const QString& Login, const QString& Surname, const QString& FirstName, const QString& Remarks,
                   bool Active);

    int UserId() const { return m_userId; }
    bool IsNew() const { return m_isNew; }
    TEditUzytkownikLogic& Logic() { return *m_logic; }
    bool MailChanged() const { return m_mailChanged; }

    QTabWidget* pcStrony = nullptr;
    // " Dane "
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtHaslo = nullptr;
    QLineEdit* edtPotwierdzenie = nullptr;
    QLineEdit* edtNazwisko = nullptr;
    QLineEdit* edtImie = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QCheckBox* chkAktywny = nullptr;
    QLabel* lblNazwisko = nullptr;
    QLabel* lblImie = nullptr;
    // The link pages.
    TLinkGrid* gridGrupy = nullptr;
    TLinkGrid* gridPrawa = nullptr;
    QLabel* lblOpisPrawa = nullptr;
    QCheckBox* chkMagazynPrawa = nullptr;
    TLinkGrid* gridMagazyny = nullptr;
    TLinkGrid* gridKontrahenci = nullptr;
    // "Poczta wychodząca"
    QRadioButton* rbSmtp = nullptr;
    QRadioButton* rbOutlook = nullptr;
    QLineEdit* edtSerwer = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtUzytkownikPoczty = nullptr;
    QLineEdit* edtHasloPoczty = nullptr;
    QComboBox* cbUwierzytelnienie = nullptr;
    QLineEdit* edtEmail = nullptr;
    QCheckBox* chkPotwierdzenieDostarczenia = nullptr;
    QCheckBox* chkPotwierdzeniePrzeczytania = nullptr;
    QCheckBox* chkUkrytaKopia = nullptr;
    QLineEdit* edtFolderWyslanych = nullptr;
    QLineEdit* edtFolderNiewyslanych = nullptr;

    QWidget* Page(TUzytkownikPage Page) const;
    bool PageVisible(TUzytkownikPage Page) const;
    QWidget* FieldWidget(TUzytkownikField Field) const;

protected:
    void FormShow() override;
    void btnOKClick() override;
    void btnCancelClick() override;

private:
    QWidget* buildDane();
    QWidget* buildGrupy();
    QWidget* buildPrawa();
    QWidget* buildMagazyny();
    QWidget* buildKontrahenci();
    QWidget* buildPoczta();
    void loadMail();
    void mailMethodChanged();
    TSmtpKonto mailFromControls() const;
    TUzytkownikKonto accountFromControls() const;
    void toggle(TLinkGrid* Grid, const TLinkRow& Row, bool OnTransaction);
    void openGoods(const TLinkRow& Row);
    void openWarehouses(const TLinkRow& Row);
    void refuse(const TUzytkownikRefusal& Refusal);
    void reloadAll();
    QString rowText(const TLinkRow& Row) const;

    kel::db::Connection* m_tx = nullptr;
    std::unique_ptr<TEditUzytkownikLogic> m_logic;
    int m_userId = 0;
    bool m_isNew = false;
    TSmtpKonto m_mail;
    bool m_mailLoaded = false;
    bool m_mailChanged = false;
    QList<QWidget*> m_pages;
};
