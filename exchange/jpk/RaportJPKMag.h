#pragma once

// The window "JPK MAG": the goods receipts, issues, internal issues and
// moves of a period and a warehouse (or all warehouses), each as documents
// and as their lines on eight grid pages, written as the warehouse file.
// The period and the warehouse come from its dialog; only the period is
// remembered. The company block is shown read-only, but for the REGON,
// which may be typed for the file.

#include "exchange/jpk/JpkHeaderEdits.h"
#include "exchange/jpk/JpkMagExport.h"
#include "exchange/jpk/RaportJPK.h"

#include <array>

class QComboBox;
class QLineEdit;
class QTabWidget;

class TRaportJPKMagForm : public TRaportJPKForm {
    Q_OBJECT
public:
    TRaportJPKMagForm(QWidget* Owner, int AppWindow, kel::db::Connection* Connection = nullptr);

    QWidget* pnlHeader = nullptr;
    QLineEdit* edtNazwa = nullptr;
    QLineEdit* edtNIP = nullptr;
    QLineEdit* edtRegon = nullptr;  // the one header edit that may be typed in
    QLineEdit* edtUlica = nullptr;
    QLineEdit* edtNrDomu = nullptr;
    QLineEdit* edtNrLokalu = nullptr;
    QLineEdit* edtKodPocztowy = nullptr;
    QLineEdit* edtMiejscowosc = nullptr;
    QLineEdit* edtPoczta = nullptr;
    QLineEdit* edtGmina = nullptr;
    QLineEdit* edtPowiat = nullptr;
    QLineEdit* edtWojewodztwo = nullptr;
    QLineEdit* edtKodKraju = nullptr;
    QLineEdit* edtKodWaluty = nullptr;
    QLineEdit* edtKodUrzeduSkarbowego = nullptr;
    QLineEdit* edtDataOd = nullptr;
    QLineEdit* edtDataDo = nullptr;
    QLineEdit* edtMagazyn = nullptr;
    QComboBox* cmbCelZlozenia = nullptr;  // "złożenie po raz pierwszy" / "złożenie korekty"
    QTabWidget* pcJPK = nullptr;
    // The pages in their order: PZ, Pozycje PZ, WZ, Pozycje WZ, RW,
    // Pozycje RW, MM, Pozycje MM.
    TReportGrid* gridPZ = nullptr;
    TReportGrid* gridPozycjePZ = nullptr;
    TReportGrid* gridWZ = nullptr;
    TReportGrid* gridPozycjeWZ = nullptr;
    TReportGrid* gridRW = nullptr;
    TReportGrid* gridPozycjeRW = nullptr;
    TReportGrid* gridMM = nullptr;
    TReportGrid* gridPozycjeMM = nullptr;

    // The warehouse of the last dialog (0: all warehouses) and the name the
    // last confirmed run gave ("-wszystkie-" for all).
    int WarehouseId = 0;
    QString WarehouseName;

    // The dialog, then (on "Wykonaj") the file name, the header's period
    // and warehouse and all eight grids.
    void Execute() override;
    // Writes the file from the grids as the last run left them and the
    // header; any error is shown and nothing is saved.
    void BuildXML();

    TReportGrid* ActiveGrid() const override;

protected:
    void actZapiszXMLExecute() override;
    void RunQueries() override;
    void FormShow() override;

private:
    TJpkHeaderEdits m_header{cmbCelZlozenia, edtDataOd, edtDataDo, edtKodWaluty, "edtKodWaluty",
                             edtKodUrzeduSkarbowego, edtNIP, edtNazwa, edtRegon, edtKodKraju, edtWojewodztwo,
                             edtPowiat, edtGmina, edtUlica, edtNrDomu, edtNrLokalu, edtMiejscowosc, edtKodPocztowy,
                             edtPoczta};
    // The documents' and the lines' grid of a section.
    TReportGrid* documentsGrid(TJpkMagSection Section) const;
    TReportGrid* linesGrid(TJpkMagSection Section) const;

    // The warehouse the grids were last read for.
    int m_read = 0;
};
