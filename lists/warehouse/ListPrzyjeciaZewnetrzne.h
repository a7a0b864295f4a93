#pragma once

// "Przyjęcia towaru - MAGAZYN": the goods receipts of one kind at a time
// (external, internal, customer returns) by warehouse and period, with the
// purchase invoice made from receipts, the return of a receipt's goods to
// the supplier, the link of a customer's return to the issue it returns,
// and the issues a receipt's goods went out with.

#include "lists/warehouse/WarehouseListForm.h"

#include <QList>

#include <functional>

class TListPrzyjeciaZewnetrzneFloatForm : public TWarehouseListForm {
    Q_OBJECT
public:
    TListPrzyjeciaZewnetrzneFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow,
                                      kel::db::Connection* Connection);

    QComboBox* cmbTypPrzyjecia = nullptr;  // "&Widok:" (the kind combo)
    QAction* actFakturaZakupu = nullptr;
    QAction* actKorekta = nullptr;
    QAction* actWydania = nullptr;
    QAction* actPodepnijWZ = nullptr;

    void OpenReceipt();
    void NewReceipt();
    void PurchaseInvoice();
    void CorrectReceipt();
    void AttachIssue();
    void ShowIssues();
    void DeleteReceipt();

    // The issue picker of a new customer's return; unset: the picker window.
    std::function<int(QWidget*)> IssuePicker;
    // The issues chosen for "Podepnij dokument WZ" from the invoice's
    // issues; unset: the issue list in document mode.
    std::function<::QList<int>(QWidget*, int InvoiceId, const QString& InvoiceNumber)> IssueChooser;

    void UpdateActions() override;
    // The rules read before the pop-up menu shows.
    void UpdatePopupActions();

protected:
    void PrepareShow() override;
    void KindChanged() override;

private:
    void applyKind();
};
