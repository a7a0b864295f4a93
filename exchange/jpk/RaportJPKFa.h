#pragma once

// The window "JPK FA": the company's sales invoices and corrections of a
// period with their lines, shown in two grids and written as the sales
// invoice file. The period, the currencies, the conversions and the kinds
// of documents come from its dialog; all but the period and the currency
// symbol are remembered per workstation (read when the window is shown,
// written when it closes).

#include "exchange/jpk/JpkFaExport.h"
#include "exchange/jpk/JpkHeaderEdits.h"
#include "exchange/jpk/RaportJPK.h"

class QComboBox;
class QLineEdit;
class QTabWidget;

class TRaportJPKFaForm : public TRaportJPKForm {
    Q_OBJECT
public:
    TRaportJPKFaForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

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
    QLineEdit* edtKodUrzeduSkarbowego = nullptr;
    QLineEdit* edtDataOd = nullptr;
    QLineEdit* edtDataDo = nullptr;
    QLineEdit* edtWaluta = nullptr;
    QComboBox* cmbCelZlozenia = nullptr;  // "złożenie po raz pierwszy" / "złożenie korekty"
    QTabWidget* pcJPKFa = nullptr;
    TReportGrid* gridFA = nullptr;         // the invoices
    TReportGrid* gridPozycjeFA = nullptr;  // their lines

    // The remembered choices (Waluta only as the dialog last gave it).
    TJpkFaParams Params;

    // The dialog, then (on "Wykonaj") the header dates and currency, the
    // file name and both grids.
    void Execute() override;
    // Writes the file from the grids as the last run left them and the
    // header; any error is shown and nothing is saved.
    void BuildXML();

    TReportGrid* ActiveGrid() const override;

protected:
    void actZapiszXMLExecute() override;
    void RunQueries() override;
    void FormShow() override;
    void FormClose() override;

private:
    TJpkHeaderEdits m_header{cmbCelZlozenia, edtDataOd, edtDataDo, edtWaluta, "edtWaluta", edtKodUrzeduSkarbowego,
                             edtNIP, edtNazwa, edtRegon, edtKodKraju, edtWojewodztwo, edtPowiat, edtGmina, edtUlica,
                             edtNrDomu, edtNrLokalu, edtMiejscowosc, edtKodPocztowy, edtPoczta};
    // The choices the grids were last read with.
    TJpkFaParams m_read;
};
