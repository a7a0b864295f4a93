#pragma once

// The contact person of a customer and the customer groups: the person
// editor (on the connection of the customer card that opens it, so that a
// customer not yet committed can get persons), the group list and the
// group editor.

#include "masterdata/common/MasterListForm.h"
#include "ui/BaseEditForm.h"

class QLineEdit;
class QPlainTextEdit;

class TEditOsobaForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditOsobaForm(QWidget* Owner, kel::db::Connection* Connection, int PersonId, int CustomerId);

    QLineEdit* edtNazwisko = nullptr;
    QLineEdit* edtImie = nullptr;
    QLineEdit* edtFirma = nullptr;

protected:
    void FormShow() override;

private:
    int m_customerId = 0;
};

class TEditGrupaKontrahentowFloatForm : public TBaseEditForm {
    Q_OBJECT
public:
    TEditGrupaKontrahentowFloatForm(QWidget* Owner, int GroupId);

    QLineEdit* edtNazwa = nullptr;
    QPlainTextEdit* memOpis = nullptr;
    QPlainTextEdit* memUwagiWydruk = nullptr;
};

class TListGrupaFirmForm : public TMasterListForm {
    Q_OBJECT
public:
    TListGrupaFirmForm(QWidget* Owner, TBaseListMode Mode, int AppWindow, kel::db::Connection* Connection = nullptr);

    QAction* actKontoBankowe = nullptr;

    void AddGroup();
    void EditGroup();
    void DeleteGroup();
    void GroupBankAccount();
    void UpdateActions() override;
};
