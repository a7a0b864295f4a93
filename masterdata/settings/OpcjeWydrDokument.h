#pragma once

// "Opcje wydruku dokumentów": the company-wide texts and flags printed on
// documents, the logo and watermark files, this workstation's own header
// line, the default ORYGINAŁ/KOPIA mark and the invoice headers.

#include "masterdata/settings/PrintOptions.h"
#include "ui/BaseModalForm.h"

#include <QMap>

class QAbstractButton;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTableWidget;
class QTabWidget;

class TOpcjeWydrukuDokumentu : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TOpcjeWydrukuDokumentu(QWidget* Owner);

    QTabWidget* pcMain = nullptr;
    QLineEdit* edtN1 = nullptr;
    QLineEdit* edtN2 = nullptr;
    QLineEdit* edtN3 = nullptr;
    QLineEdit* edtSciezkaLogo = nullptr;
    QLineEdit* edtPRNN1 = nullptr;
    QLineEdit* edtTekstDeklaracji = nullptr;
    QPlainTextEdit* memoFS = nullptr;
    QLineEdit* edtZnakWodny = nullptr;
    QComboBox* cmbOznaczenieDokumentu = nullptr;
    QRadioButton* rbPKWiUZamiastSymbolu = nullptr;
    QRadioButton* rbPKWiUPrzyNazwie = nullptr;
    QLineEdit* edtKodeks = nullptr;
    QLineEdit* edtSposobZaplaty = nullptr;
    QLineEdit* edtWezwanieNieaktualne = nullptr;
    QLineEdit* edtWZNumerDokumentu = nullptr;
    QLineEdit* edtWZOsobaOdbierajaca = nullptr;
    QTableWidget* tblNaglowki = nullptr;
    QMenu* pmNaglowek = nullptr;
    // Add, edit and delete per kind of invoice (0 invoice, 1 advance, 2 final).
    QAction* actDodaj[3] = {};
    QAction* actEdytuj[3] = {};
    QAction* actUsun[3] = {};

    // The control of a row of the table (a text, a memo or a flag).
    QWidget* Control(int Kind, int Number) const { return m_controls.value(kel::settings::TPrintKey(Kind, Number)); }
    // Shows the popup's actions for the current header row.
    void UpdateHeaderMenu();
    void RefreshHeaders();
    // The current header row's kind and id (-1, 0 without a row).
    int CurrentHeaderKind() const;
    int CurrentHeaderId() const;
    void AddHeader(int Kind);
    void EditHeader();
    void DeleteHeader();

    // The picture file dialog; tests replace it.
    std::function<QString(QWidget* Parent, const QString& Title)> chooseFile;

protected:
    void FormShow() override;
    void btnOKClick() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QWidget* pageCommon();
    QWidget* pageSales();
    QWidget* pageDemand();
    QWidget* pageWarehouse();
    QWidget* pageHeaders();
    QLineEdit* fileBox(QWidget* Parent, const QString& Name, const QString& Title);
    void pageChanged(int Index);
    void bind(int Kind, int Number, QWidget* Control);

    QMap<kel::settings::TPrintKey, QWidget*> m_controls;
    QMap<QLineEdit*, QString> m_fileTitles;
};
