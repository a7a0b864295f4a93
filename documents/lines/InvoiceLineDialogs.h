#pragma once

// Two small dialogs of invoice windows: the exchange rate and VAT rate an
// internal invoice applies to the lines it builds, and the picker of
// additional invoice lines (lines without VAT) with its value dialog.
#include "masterdata/common/MasterListForm.h"
#include "platform/base/Decimal.h"
#include "ui/BaseModalForm.h"

#include <QDateTime>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class TDecimalEdit;

// "Faktura wewnętrzna": OK only; the currency is shown, not chosen.
class TEditParametryFZWForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditParametryFZWForm(QWidget* Owner, const kel::Decimal& Rate, int CurrencyId, const QDateTime& DocumentDate);

    TDecimalEdit* edtKurs = nullptr;
    QComboBox* cmbVat = nullptr;
    QComboBox* cmbWaluta = nullptr;

    // "Rate" (Decimal), "VatId", "CurrencyId".
    QVariantMap Values() const;
    void reject() override;

protected:
    void btnOKClick() override;
    void AfterFirstPaint() override;

private:
    int m_currency = 0;
};

// "Pozycja dodatkowa": the text beside the name and the line's value.
class TEditPozycjaDodatkowaDoFSForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditPozycjaDodatkowaDoFSForm(QWidget* Owner);

    QLineEdit* edtOpis = nullptr;
    TDecimalEdit* edtWartosc = nullptr;

protected:
    void btnOKClick() override;
};

// "Znajdź pozycję dodatkową": keeps the dictionary of names and adds one
// line to the invoice's additional lines for each OK of the value dialog;
// it stays open until "Zamknij".
class TSelectPozycjaDodatkowaForm : public TMasterListForm {
    Q_OBJECT
public:
    TSelectPozycjaDodatkowaForm(QWidget* Owner, kel::db::Query* Lines);

    void AddRecord();
    void EditRecord();
    void DeleteRecord();
    // Opens the value dialog for the current name and writes the line.
    void AddLine();

    static QString DeleteQuestion(const QString& Name);

protected:
    void AcceptSelection() override;
    // The value dialog; a test puts its own in place.
    virtual int RunValueDialog(TEditPozycjaDodatkowaDoFSForm& Dialog);

private:
    kel::db::Query* m_lines;
};

void RegisterInvoiceLineDialogs();
