#pragma once

// "Definicja parametrów kodów kreskowych": the drawing parameters of each
// barcode symbology (kept in KOD_KRESKOWY_PARAMETR), a preview of the
// goods' barcode, saving it as a bitmap and printing it as labels on the
// label printer of this user's settings (key BARCODE).

#include "masterdata/goodstools/BarcodeSymbologies.h"
#include "ui/BaseModalForm.h"

#include <QImage>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPrinter;
class QPushButton;
class QTableWidget;

namespace kel::goodstools {

// The label printer settings under "\Software\VORN\KEL\BARCODE".
struct TLabelSettings {
    int Printer = -1;  // index among the system's printers; -1: the default one
    double Left = 2, Top = 2, Width = 30, Height = 15, Module = 0.2, Angle = 0, Copies = 1;
    static TLabelSettings Read();
    void Write() const;
};

// Prints Image as labels: one page per copy, the printer's own copy count
// 1 (a driver that honours it would multiply the labels otherwise).
bool PrintLabels(QPrinter& Printer, const QImage& Image, const TLabelSettings& Settings, const QString& Title);

}  // namespace kel::goodstools

class TEditKodKreskowyForm : public TBaseModalForm {
    Q_OBJECT
public:
    explicit TEditKodKreskowyForm(QWidget* Owner);

    // The goods' barcode (may be empty) and its definition (0: the first).
    void SetInputs(const QString& Barcode, int DefinitionId);

    QComboBox* cbTyp = nullptr;
    QTableWidget* Grid = nullptr;
    QPushButton* btnDomyslne = nullptr;
    QPushButton* btnWyczysc = nullptr;
    QPushButton* btnPrzerysuj = nullptr;
    QPushButton* btnKopiuj = nullptr;
    QPushButton* btnZapisz = nullptr;
    QPushButton* btnDrukuj = nullptr;
    QLabel* imgPodglad = nullptr;
    QLabel* lblTyp = nullptr;
    QLabel* lblKod = nullptr;
    QLabel* lblStan = nullptr;
    QComboBox* cbDrukarka = nullptr;
    QDoubleSpinBox* edtLeft = nullptr;
    QDoubleSpinBox* edtTop = nullptr;
    QDoubleSpinBox* edtWidth = nullptr;
    QDoubleSpinBox* edtHeight = nullptr;
    QDoubleSpinBox* edtModule = nullptr;
    QDoubleSpinBox* edtAngle = nullptr;
    QDoubleSpinBox* edtCopies = nullptr;

    int DefinitionId() const;
    // The grid row's value of a parameter (any case); empty when none.
    QString ParamValue(const QString& Name) const;
    bool ParamEnabled(const QString& Name) const;
    // As if the value were typed into the grid.
    void SetParamValue(const QString& Name, const QString& Value);
    void RestoreDefaults();
    const QImage& Barcode() const { return m_image; }
    bool OutputEnabled() const;
    bool SaveBitmap(const QString& Path) const;
    bool PrintTo(QPrinter& Printer) const;

protected:
    void FormShow() override;
    void resizeEvent(QResizeEvent* Event) override;

private:
    void loadSymbology();
    void redraw();
    void fillGrid();
    void storeValue(const QString& Name, const QString& Value);
    void printerSettingsChanged();
    void print();
    kel::goodstools::TParamValues values() const;
    kel::goodstools::TLabelSettings settingsFromEditors() const;

    QString m_barcode;
    int m_initialDefinition = 0;
    const kel::goodstools::TSymbology* m_symbology = nullptr;
    QList<std::pair<QString, QString>> m_params;  // name and value, in order
    QImage m_image;
    bool m_loading = false;
    bool m_shown = false;
    bool m_outputEnabled = false;
};
