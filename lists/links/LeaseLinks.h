#pragma once

// The two windows a lease agreement opens: the invoices that settled it
// and the delivery proofs of its issues with the goods each gave out and
// took back. Both read on the main connection what was saved.

#include "masterdata/common/MasterListForm.h"

class QLabel;
class QTableView;

namespace kel::db {
class QueryModel;
}

// "Rozliczenia dzierżawy": the invoice lines of the lease's own goods item
// that settle a period of it; "Edytuj fakturę" (or a double click) opens
// the invoice.
class TListRozliczeniaDZForm : public TMasterListForm {
    Q_OBJECT
public:
    TListRozliczeniaDZForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, int LeaseId);

    QLabel* lblNumer = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;

    void OpenInvoice();
    void UpdateActions() override;
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }

protected:
    void FormShow() override;

private:
    int m_lease = 0;
};

// "Dowody dostaw związane z dzierżawą": the delivery proofs of the lease's
// issues and, below, the goods of the focused proof summed per item. A
// double click on either grid opens the proof and reads everything again.
class TEditSzczegolyDzierzawyForm : public TMasterListForm {
    Q_OBJECT
public:
    TEditSzczegolyDzierzawyForm(QWidget* Owner, int LeaseId);

    QLabel* lblDokument = nullptr;
    QLabel* lblKontrahent = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblHistoria = nullptr;
    kel::db::QueryModel* QTowary = nullptr;
    QTableView* GridTowary = nullptr;

    void OpenProof();
    bool CanAdd() override { return false; }
    bool CanDelete() override { return false; }
    bool CanEdit() override { return false; }

protected:
    void FormShow() override;

private:
    void loadHeader();
    void loadGoods();

    int m_lease = 0;
};
