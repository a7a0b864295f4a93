#pragma once

// The parameter dialog of the sales invoice file: the period, documents in
// every currency or in one (and which), whether amounts and VAT are
// converted to PLN by the documents' rates, and whether invoices and
// corrections are taken. Its seven properties change only with "Wykonaj";
// the export hands its values in and gets the properties back whether or
// not the user confirmed (after Cancel they are what it gave, the currency
// symbol empty). The dialog always opens on "Wszystkie dokumenty"; the
// currency and the boxes keep what the export gave.

#include "exchange/jpk/JpkFaExport.h"
#include "exchange/jpk/RaportJPK.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

class TRaportJPKFaParamForm : public TRaportJPKParamForm {
    Q_OBJECT
public:
    explicit TRaportJPKFaParamForm(QWidget* Owner);

    QGroupBox* gbDokumentyWaluta = nullptr;  // "Dokumenty:"
    QButtonGroup* rgDokumenty = nullptr;     // value 1 "Wszystkie dokumenty", 0 "Dokumenty w walucie"
    QRadioButton* rbWszystkie = nullptr;
    QRadioButton* rbWWalucie = nullptr;
    QComboBox* cmbWaluta = nullptr;  // the currencies' symbols, keyed by id
    QGroupBox* gbOpcje = nullptr;    // "Opcje dla faktur walutowych"
    QCheckBox* chkPLN = nullptr;
    QCheckBox* chkVatPLN = nullptr;
    QGroupBox* gbDokumenty = nullptr;  // "Dokumenty"
    QCheckBox* chkFaktura = nullptr;
    QCheckBox* chkKorekta = nullptr;

    // The properties: the values of SetParams until "Wykonaj" takes the
    // dialog's choices (Waluta stays empty until then).
    int WalutaID = -1;
    bool Wszystkie = true;
    QString Waluta;
    bool PLN = true;
    bool VatPLN = true;
    bool Faktura = true;
    bool Korekta = true;

    // The caption, the period (dates that are not null) and the export's
    // values; the currency list is read and the combo shows WalutaID's
    // currency (none for an id not in the list).
    void SetParams(const QString& Caption, bool Wszystkie, const QDateTime& DataOd, const QDateTime& DataDo,
                   int WalutaID, bool Faktura, bool Korekta, bool PLN, bool VatPLN);
    // The launcher's values: DateFrom, DateTo and the properties by name.
    void SetValues(const QString& Caption, const QVariantMap& Values) override;
    // The period panel's start and end and the seven properties.
    QVariantMap Results() const override;

    // The value of the chosen radio button (1 or 0).
    int DokumentyValue() const;

protected:
    void FormShow() override;
    void btnOKClick() override;

private:
    // The currency table as "select id, nazwa, symbol from waluta" gives it.
    struct TWalutaRow {
        int Id = 0;
        QString Symbol;
    };
    void openWaluty();
    // The row the currency query stands on: the one the combo shows, else
    // the first; none for an empty table.
    const TWalutaRow* currentWaluta() const;

    QList<TWalutaRow> m_waluty;
};

// Registers the dialog behind its launcher.
void RegisterRaportJPKFaParamForm();

// The launcher's call with the export's own values: true only for
// "Wykonaj"; the period and the seven values are copied back in any case.
bool ShowRaportJPKFaParamForm(QWidget* Owner, const QString& Caption, QDate& DateFrom, QDate& DateTo,
                              TJpkFaParams& Params);
