#pragma once

// The print options of the sales correction window, shown in the print
// dialog's detail panel: printouts and marking, duplicate with its date,
// logo, the lines the correction leaves unchanged, and the goods receipts
// and cash receipts printed with it.

#include <QDate>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;

namespace kel::db {
class Connection;
}

class TKFSPrintPanel : public QWidget {
    Q_OBJECT
public:
    explicit TKFSPrintPanel(QWidget* Parent = nullptr);

    QSpinBox* edtKopie = nullptr;                  // "Liczba wydruków"
    QComboBox* cmbOznaczenieDokumentu = nullptr;   // "Napis na wydruku"
    QCheckBox* chkDuplikat = nullptr;              // "Duplikat dokumentu"
    QDateEdit* edtDataDuplikatu = nullptr;
    QCheckBox* chkLogo = nullptr;                  // "Logo i kolor"
    QCheckBox* chkNieskorygowane = nullptr;        // "Drukuj również pozycje nieskorygowane"
    QCheckBox* chkPrintPZ = nullptr;               // "Dokument przyjęcia"
    QSpinBox* edtLPZ = nullptr;
    QCheckBox* chkPrintKP = nullptr;               // "Dokument kasowy"
    QSpinBox* edtLKP = nullptr;

    // The markings with the default one chosen and its printouts.
    void Load(kel::db::Connection& Connection);
    // Made ready for one printout: an advance correction has no receipt,
    // cash or unchanged-lines options; a printed one offers a duplicate.
    void Prepare(bool Advance, bool Printed, const QDate& DuplicateDate);
    int Marking() const;

private:
    void updateDuplicateDate();
};
