#pragma once

// "Uprawnienie": the rights groups holding one right and the users and
// user groups given it. The right itself is not edited here.

#include "masterdata/users/RightsEditBase.h"

class TEditPrawaForm : public TBaseRightsEditForm {
    Q_OBJECT
public:
    explicit TEditPrawaForm(QWidget* Owner = nullptr);
    void SetPrawoId(int Id) { SetEditedId(Id); }

    TLinkGrid* gridGrupy = nullptr;
    TLinkGrid* gridUzytkownicy = nullptr;

protected:
    QString CaptionFor(int Id) override;
    void WarehouseOwner(int& RightsGroup, int& UserGroup) const override;
};
