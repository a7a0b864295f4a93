#pragma once

// The window "JPK VAT": the company's sales and purchase VAT registers of
// a period, shown in two grids and written as the VAT register file. The
// period and the kinds of documents come from its dialog; the seven kinds
// are remembered per workstation (read when the window is shown, written
// when it closes).

#include "exchange/jpk/RaportJPKVatRegisters.h"

class QLineEdit;
class QSpinBox;

class TRaportJPKVat3Form : public TRaportJPKVatRegistersForm {
    Q_OBJECT
public:
    TRaportJPKVat3Form(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QWidget* pnlHeader = nullptr;
    QSpinBox* edtCelZlozenia = nullptr;  // blank at opening: 0
    QLineEdit* edtDataOd = nullptr;
    QLineEdit* edtDataDo = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtNIP = nullptr;

    // The dialog, then (on "Wykonaj") the file name, the header dates and
    // both registers.
    void Execute() override;
    // Writes the file from the registers as the last run left them and the
    // header; any error is shown and nothing is saved.
    void BuildXML();

protected:
    void actZapiszXMLExecute() override;
    void FormShow() override;
};

// Registers the JPK windows and dialogs behind their launchers (the VAT
// register, the sales invoice and the warehouse files).
void RegisterJpkWindows();
