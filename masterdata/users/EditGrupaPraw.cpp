/*
 * Builds the editor of one rights group from pages made by the base class: its rights, its users
 * and its warehouse limits. The loaders read EditedId() each time they run, not when they are
 * built, so one window can be pointed at another group through SetEditedId.
 */
#include "masterdata/users/EditGrupaPraw.h"

TEditGrupaPrawForm::TEditGrupaPrawForm(QWidget* Owner)
    : TBaseRightsEditForm(Owner, QStringLiteral(" Dane grupy uprawnień "))
{
    setObjectName(QStringLiteral("EditGrupaPrawForm"));
    gridUprawnienia = AddGridPage(QStringLiteral(" Uprawnienia w grupie "), QStringLiteral(" Uprawnienia w grupie praw "),
                                  QStringLiteral("gridUprawnienia"), QStringLiteral("Uprawnienia"),
                                  [this] { return Links().RightsOfRightsGroup(EditedId()); },
                                  QStringLiteral(" Uprawnienia w grupie uprawnień"), true, true);
    gridUzytkownicy = AddGridPage(QStringLiteral(" Użytkownicy w grupie "),
                                  QStringLiteral("Użytkownicy z przypisaną grupą uprawnień "),
                                  QStringLiteral("gridUzytkownicy"), QStringLiteral("Użytkownicy lub grupy użytkowników"),
                                  [this] { return Links().UsersOfRightsGroup(EditedId()); },
                                  QStringLiteral(" Użytkownicy z grupą uprawnień"), false, false);
    gridMagazyny = AddWarehousePage(THolderKind::RightsGroup);
    // Runs last, when the grids exist and virtual calls already reach this class's overrides.
    SetEditedId(0);
}

QString TEditGrupaPrawForm::CaptionFor(int Id)
{
    // A new group has no name to look up yet.
    return Id == 0 ? QStringLiteral("Grupa praw") : QStringLiteral("Grupa praw: ") + Links().RightsGroupName(Id);
}

void TEditGrupaPrawForm::WarehouseOwner(int& RightsGroup, int& UserGroup) const
{
    // One id is set and the other is zero: group 7 gives 7 and 0.
    RightsGroup = EditedId();
    UserGroup = 0;
}
