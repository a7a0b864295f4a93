#pragma once

// "Luki w numeracji dokumentów": the numbers missing from the numbering of
// every document kind in one year, grouped by kind (and by cash desk, and
// across the invoices' numbering-change date), each with a colour swatch.

#include "ui/BaseForm.h"

#include <QStringList>

class QPushButton;
class QSpinBox;
class QStandardItemModel;
class QTreeView;

class TDokumentLukiForm : public TBaseForm {
    Q_OBJECT
public:
    TDokumentLukiForm(QWidget* Owner, int AppWindow, QWidget* CallerForm, kel::db::Connection* Connection);

    QSpinBox* edtRok = nullptr;              // "Rok:"
    QPushButton* btnSzukaj = nullptr;        // "Znajdź luki w numeracji"
    QTreeView* GridLuki = nullptr;
    QStandardItemModel* mdLuki = nullptr;    // groups "Dokument", their rows "Numer" and "Kolor"

    // Empties the result and searches the year of the edit; the failure of
    // one kind is shown in an error box and the next kind is searched.
    void Search();

    // What the grid shows: the groups in order, the numbers of one group.
    QStringList Groups() const;
    QStringList Numbers(const QString& Group) const;

protected:
    void FormShow() override;

private:
    void clearResult();
};
