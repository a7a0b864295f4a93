#pragma once

// The window "JPK-Vat": the VAT register file in its second variant. The
// company block and the header as the company record holds them (read
// only, the purpose alone chosen), the sales and purchase registers of a
// period in two grids numbered as the database functions number them, and
// the file written from them. The period and the kinds of documents come
// from the VAT dialog, whose seven kinds the "JPK VAT" window shares. The
// file keeps its name "RaportJPKVat.xml" or the last one chosen.

#include "exchange/jpk/JpkHeaderEdits.h"
#include "exchange/jpk/RaportJPKVatRegisters.h"

class QComboBox;
class QLineEdit;

class TRaportJPKVatForm : public TRaportJPKVatRegistersForm {
    Q_OBJECT
public:
    TRaportJPKVatForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QWidget* pnlHeader = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtNIP = nullptr;
    QLineEdit* edtRegon = nullptr;
    QLineEdit* edtUlica = nullptr;
    QLineEdit* edtNrDomu = nullptr;
    QLineEdit* edtNrLokalu = nullptr;
    QLineEdit* edtKodPocztowy = nullptr;
    QLineEdit* edtMiejscowosc = nullptr;
    QLineEdit* edtGmina = nullptr;
    QLineEdit* edtPowiat = nullptr;
    QLineEdit* edtWojewodztwo = nullptr;
    QLineEdit* edtPoczta = nullptr;
    QLineEdit* edtKodKraju = nullptr;
    QLineEdit* edtWaluta = nullptr;
    QLineEdit* edtKodUrzeduSkarbowego = nullptr;
    QLineEdit* edtDataOd = nullptr;
    QLineEdit* edtDataDo = nullptr;
    QComboBox* cmbCelZlozenia = nullptr;  // "złożenie po raz pierwszy" / "złożenie korekty"

    // The dialog, then (on "Wykonaj") the header's period and both
    // registers; the file name stays.
    void Execute() override;
    // Writes the file from the registers as the last run left them and the
    // header; any error is shown and nothing is saved.
    void BuildXML();

protected:
    void actZapiszXMLExecute() override;
    void FormShow() override;

private:
    TJpkHeaderEdits m_header{cmbCelZlozenia, edtDataOd, edtDataDo, edtWaluta, "edtWaluta", edtKodUrzeduSkarbowego,
                             edtNIP, edtNazwa, edtRegon, edtKodKraju, edtWojewodztwo, edtPowiat, edtGmina, edtUlica,
                             edtNrDomu, edtNrLokalu, edtMiejscowosc, edtKodPocztowy, edtPoczta};
};
