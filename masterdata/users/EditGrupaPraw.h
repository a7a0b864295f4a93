#pragma once

// "Grupa praw": the rights in a rights group, the users and user groups
// given the group, and its per-warehouse limits.

#include "masterdata/users/RightsEditBase.h"

class TEditGrupaPrawForm : public TBaseRightsEditForm {
    Q_OBJECT
public:
    explicit TEditGrupaPrawForm(QWidget* Owner = nullptr);
    // 0 for a new group: only " Dane " is shown.
    void SetGrupaPrawId(int Id) { SetEditedId(Id); }

    TLinkGrid* gridUprawnienia = nullptr;
    TLinkGrid* gridUzytkownicy = nullptr;
    TLinkGrid* gridMagazyny = nullptr;

protected:
    QString CaptionFor(int Id) override;
    void WarehouseOwner(int& RightsGroup, int& UserGroup) const override;
};
