#pragma once

// "Ustawienia administracyjne": the company's own data and the options of
// the company that steer documents, stock and VAT for every workstation.
// OK checks the required data, writes both rows in one transaction and
// brings this workstation's copies of the options up to date.

#include "masterdata/settings/CompanySettings.h"
#include "ui/BaseModalForm.h"

#include <QLineEdit>

#include <functional>
#include <map>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

// A read-only box whose value is chosen in a picker: its button, or a key
// (which keys, the box's owner decides), opens the picker; Delete clears.
class TPickerBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TPickerBox(QWidget* Parent);
    QToolButton* Button() const { return m_button; }
    // The key handler: true when the key was taken (the picker opened or
    // the value cleared).
    std::function<bool(QKeyEvent*)> keyHandler;

protected:
    bool event(QEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    QToolButton* m_button = nullptr;
};

class TEditUstawieniaForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditUstawieniaForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    QTabWidget* pcMain = nullptr;
    // Company data by PODMIOT column (NAZWA and ADRES are memos), and the
    // place of issue (MIRT.MIASTO_DOK).
    std::map<QString, QLineEdit*> Podmiot;
    QPlainTextEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtAdres = nullptr;
    QLineEdit* edtMiastoDok = nullptr;
    TPickerBox* edtKontoBankowe = nullptr;
    // Options by MIRT column.
    std::map<QString, QCheckBox*> Flags;
    QComboBox* cmbZKART = nullptr;
    QButtonGroup* rgDOCNR = nullptr;
    QComboBox* cmbWaluta = nullptr;
    QComboBox* cmbFormaPlatnosci = nullptr;
    QLineEdit* edtMiastoKlient = nullptr;
    QLineEdit* edtKrajKlient = nullptr;
    QButtonGroup* rgKursyWalut = nullptr;
    QButtonGroup* rgKursyWalutZakupu = nullptr;
    TPickerBox* edtFirma = nullptr;
    QComboBox* cmbMagazyn = nullptr;

    int BankAccountId() const { return m_bankAccountId; }
    int CustomerId() const { return m_customerId; }
    // The values the controls hold, as the save writes them.
    kel::settings::TCompanySettings Values() const;

    // Opens the bank-account picker (positioned on the current account);
    // a chosen account replaces the current one.
    void PickBankAccount();
    // Opens the customer picker with Filter as its first text.
    void PickCustomer(const QString& Filter);

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    QWidget* buildCompanyPage();
    QWidget* buildBusinessPage();
    QWidget* buildDocumentsPage();
    void loadLists();
    void setBankAccount(int Id);
    void setCustomer(int Id);
    bool refuse(QWidget* Control, const QString& Message, bool Error = false);

    kel::settings::TCompanySettings m_loaded;
    int m_bankAccountId = 0;
    int m_customerId = 0;
};
