#pragma once

// The print options of the sales invoice window, which the print dialog
// shows in its detail panel: the companion documents and their copies, the
// number of printouts, logo, the duplicate with its date, the export
// invoice's transport document and goods schedule, the printout language,
// the barcode column and the marking printed on the document.

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QSpinBox;

namespace kel::db {
class Connection;
}

class TFSPrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TFSPrintPanel(QWidget* Parent = nullptr);

    QCheckBox* chkPrintWZ = nullptr;   // "Dokument wydania"
    QSpinBox* edtLWZ = nullptr;        // its copies (at least 1)
    QCheckBox* chkPrintKP = nullptr;   // "Dokument kasowy"
    QSpinBox* edtLKP = nullptr;
    QSpinBox* edtKopie = nullptr;      // the number of printouts
    QCheckBox* chkLogo = nullptr;      // "Logo i kolor"
    QCheckBox* chkDD = nullptr;        // "Dowód dostawy"
    QSpinBox* edtDD = nullptr;
    QCheckBox* chkDuplikat = nullptr;  // "Duplikat dokumentu"
    QDateEdit* edtDataDuplikatu = nullptr;
    QCheckBox* chkTransportowy = nullptr;
    QCheckBox* chkSpecyfikacjaDoFakturyEksportowej = nullptr;
    QLabel* lblJezyk = nullptr;
    QComboBox* cmbJezyk = nullptr;     // value -1: Polish
    QCheckBox* chkKodKreskowy = nullptr;
    QComboBox* cmbOznaczenieDokumentu = nullptr;  // "Napis na wydruku"

    // Fills the language list (hidden unless there is a choice) and the
    // markings with the default one selected. Choosing a marking sets the
    // printouts to the number remembered for it.
    void Load(kel::db::Connection& Connection);
    // Made ready for one printout: an export invoice shows its schedule
    // box; the transport box follows "Dokument wydania".
    void Prepare(bool ExportInvoice, const QDate& DuplicateDate);

    int Language() const;
    // The marking chosen (OZNACZENIE_DOKUMENTU id), -1 when none.
    int Marking() const;
    void SetMarking(int Id);

    void UpdateDuplicateDateEdit();
    void UpdateTransportBox();

private:
    bool m_export = false;
};
