#pragma once

// The dialogs of one dictionary row: their launchers fill them from the
// list's current row and write back what they hand over (payment forms,
// discounts, document abbreviations, cash-document types), and the VAT
// symbol dialog, which edits the list's pending row itself.

#include "masterdata/common/BoundRowDialog.h"
#include "ui/BaseModalForm.h"

#include <QVariantMap>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TAmountEdit;

// "Forma płatności". At most one of the two settle options is ticked.
class TEditFormaPlatnosciForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditFormaPlatnosciForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* edtUwagi = nullptr;
    QSpinBox* edtDni = nullptr;
    QCheckBox* cbRozlicz = nullptr;
    QCheckBox* cbRozliczIstniejacym = nullptr;
    QCheckBox* chkDrukuj = nullptr;

    // NAZWA, UWAGI, DNI, ROZLICZ, B_ROZLICZ_ISTNIEJACYM, B_DRUKUJ_DNI.
    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;
};

// "Rabat": the name and percentage of a discount.
class TEditRabatForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditRabatForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    TAmountEdit* edtRabat = nullptr;

    // NAZWA and RABAT (a kel::Decimal, shown with two decimals).
    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;
};

// "Typ dokumentu": the abbreviation of a document kind, shown before every
// number of that kind.
class TEditTypDokumentuForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditTypDokumentuForm(QWidget* Owner = nullptr);
    QLabel* lblOpis = nullptr;
    QLineEdit* edtSkrot = nullptr;

    // SKROT in and out; Description (the kind's description) in.
    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;
};

// "Typ dokumentu kasowego": a kind of cash and bank documents and the
// documents it may stand on. OK refuses an empty name and a name another
// kind has (in any letter case) and asks when no document is ticked.
class TEditTypKwituForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditTypKwituForm(QWidget* Owner = nullptr);
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtOpis = nullptr;
    QCheckBox* chkKP = nullptr;
    QCheckBox* chkKW = nullptr;
    QCheckBox* chkBW = nullptr;
    QCheckBox* chkBP = nullptr;

    // The edited row's id (0 for a new one): its own name is no duplicate.
    void SetTypKwituId(int Id) { m_id = Id; }
    // NAZWA (trimmed), OPIS, B_KP, B_KW, B_BP, B_BW; "Id" in.
    void SetValues(const QVariantMap& Values);
    QVariantMap Values() const;

    static QString NoDocumentQuestion();

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    int m_id = 0;
};

// The VAT symbol of the list's pending row.
class TEditVatSymbolForm : public TBoundRowDialog {
    Q_OBJECT
public:
    explicit TEditVatSymbolForm(QWidget* Owner = nullptr);
    QLineEdit* edtSymbol = nullptr;
    QPlainTextEdit* edtOpis = nullptr;

protected:
    bool Validate() override;
};
