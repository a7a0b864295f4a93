#pragma once

// "Grupa użytkowników": the rights and rights groups given to a user
// group, its members, and its per-warehouse limits.

#include "masterdata/users/RightsEditBase.h"

class TEditGrupaUzytkownikowForm : public TBaseRightsEditForm {
    Q_OBJECT
public:
    explicit TEditGrupaUzytkownikowForm(QWidget* Owner = nullptr);
    // 0 for a new group: only " Dane " is shown.
    void SetGrupaUzytkownikowId(int Id) { SetEditedId(Id); }

    TLinkGrid* gridUprawnienia = nullptr;
    TLinkGrid* gridUzytkownicy = nullptr;
    TLinkGrid* gridMagazyny = nullptr;

protected:
    QString CaptionFor(int Id) override;
    void WarehouseOwner(int& RightsGroup, int& UserGroup) const override;
};
