#pragma once

// "Wezwania do zapłaty": the payment demands (of all customers or of one),
// and under them the documents of the demand the user is on; each demand
// printed, saved as PDF or mailed with its copies, its remarks changed, or
// deleted with its documents' links.

#include "core/OutputMode.h"
#include "ui/BaseListForm.h"

class QLabel;
class QSpinBox;
class QTableView;
class TDocumentGrid;

namespace kel::db {
class QueryModel;
}

class TListWezwanieForm : public TBaseListForm {
    Q_OBJECT
public:
    TListWezwanieForm(QWidget* Owner, kel::db::Connection* Connection = nullptr);

    // 0: every demand; a customer: only his, his name in the caption.
    void SetFirmaID(int CustomerId);
    int FirmaID() const { return m_customer; }

    TDocumentGrid* Grid = nullptr;
    // The documents of the expanded demand.
    kel::db::QueryModel* QDokumenty = nullptr;
    QTableView* GridDokumenty = nullptr;
    TDocumentGrid* DocumentsGrid = nullptr;
    QWidget* PrintPanel = nullptr;
    QSpinBox* edtKopie = nullptr;

    QAction* actDrukujWezwanie = nullptr;
    QAction* actZmienUwagi = nullptr;

    // The demand whose documents are shown (0: none).
    int ExpandedDemand() const { return m_expanded; }
    // Shows the documents of the demand: read again only for another
    // demand, else back on the first of them.
    void ExpandDemand(int DemandId);

    // The actions; each does nothing on an empty list.
    // Mode: print, PDF or e-mail, as the dialog starts.
    void PrintDemand(OutputMode Mode);
    void ChangeRemarks();
    void DeleteDemand();

    bool CanAdd() override { return false; }
    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    void currentDemandChanged();

    int m_customer = 0;
    int m_expanded = 0;
};
