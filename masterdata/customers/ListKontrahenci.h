/*
 * Declares two windows that work on customer rows. The list window keeps the group filter and the
 * actions, and refreshes them through the UpdateActions override. The dialog is built from a list
 * of customer ids and hands its settings over as a single TBulkEdit value, so code that uses it
 * need not read the single controls.
 */
#pragma once

// "Kontrahenci": the customer register, a filtered multi-select list from
// which customers are created, edited, deleted, changed in bulk and printed
// as business cards; and the bulk edit dialog it opens.

#include "masterdata/common/MasterListForm.h"
#include "masterdata/customers/CustomerLogic.h"
#include "ui/BaseModalForm.h"

// Forward declarations are enough because this header only holds pointers to these widgets. Code
// that calls into them has to include the Qt headers itself.
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;

class TListKontrahenciFloatForm : public TMasterListForm {
    Q_OBJECT
public:
    TListKontrahenciFloatForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection = nullptr);

    // The public widget and action pointers start as null and can be used only once they have been
    // created.
    QComboBox* cbGrupa = nullptr;
    QAction* actPokazUkrytych = nullptr;
    QAction* actGrupowaZmiana = nullptr;
    QAction* actGrupy = nullptr;
    QAction* actWizytowki = nullptr;

    void NewCustomer();
    void EditCustomer();
    void DeleteCustomers();
    void BulkEdit();
    void UpdateActions() override;

protected:
    void FormShow() override;

private:
    void fillGroups();
    void filterChanged();
    bool m_shown = false;
};

class TEditGrupowoKlientForm : public TBaseModalForm {
    Q_OBJECT
public:
    TEditGrupowoKlientForm(QWidget* Owner, const ::QList<int>& Ids);

    QCheckBox* chkGrupy = nullptr;
    QListWidget* lstGrupy = nullptr;
    QCheckBox* chkFormaPlatnosci = nullptr;
    QComboBox* cbFormaPlatnosci = nullptr;
    QCheckBox* chkRabat = nullptr;
    QComboBox* cbRabat = nullptr;
    QCheckBox* chkRodzajCeny = nullptr;
    // The valid indexes are 0 to 2.
    QRadioButton* rbCena[3] = {nullptr, nullptr, nullptr};
    QCheckBox* chkWidocznosc = nullptr;
    QCheckBox* chkUkryty = nullptr;
    QCheckBox* chkKontoBankowe = nullptr;
    QComboBox* cbKontoBankowe = nullptr;
    QCheckBox* chkUwagiEksport = nullptr;
    QPlainTextEdit* memUwagiEksport = nullptr;
    QCheckBox* chkCenaZakupu = nullptr;
    QCheckBox* chkOstatniaCenaZakupu = nullptr;
    QCheckBox* chkCenaSprzedazy = nullptr;
    QCheckBox* chkOstatniaCenaSprzedazy = nullptr;
    QCheckBox* chkProfil = nullptr;
    QComboBox* cbProfil = nullptr;
    QCheckBox* chkBrutto = nullptr;
    QComboBox* cbBrutto = nullptr;

    // What the switches that are on ask for.
    kel::customers::TBulkEdit Edit() const;
    // Const like Edit(), so asking leaves the dialog's own members as they are.
    bool CanSave() const;

protected:
    void btnOKClick() override;

private:
    void updateState();
    ::QList<int> m_ids;
};
